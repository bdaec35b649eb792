// The file list page over a directory scan of 20 names and one of 3: the
// eight names shown, scrolling within 0..count - 8 every 6 ticks while held,
// the kind switched every 26 ticks with its label and scan, back to page 12;
// and the settings-file page's build and opener.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace tx = menu_texts;
namespace words = menu_page_words;

// Names of the scan: "LEVEL" + two digits for the page's own pattern (20), "BANK" + a digit for the banks (3);
// name 7 of the first is 8 characters long.
std::string level_name(u32 n) { return n == 7 ? "LEVELS07" : "LEVEL" + std::to_string(10 + n); }

void scan_as_the_directory_holds(const recorded_call& call) {
    fill_guest_memory(0, directory_names::first, directory_names::size);
    const bool levels = call.registers.eax == tx::page_40_pattern;
    const u32 count = levels ? 20 : 3;
    for (u32 n = 0; n < count; ++n) {
        const std::string name = levels ? level_name(n) : "BANK" + std::to_string(n);
        write_guest_bytes(directory_names::at(n), name);
    }
    mem_write32(directory_names::directory_count, count);
}

class file_list_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        mem_write32(turn_state_block::game_tick_count, tick);
    }
    void open() {
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::open_page_40));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    void run(u32 item, u32 left = 1, u32 right = 0) { run_handler(krnx::run_page_40, tick++, item, left, right); }
    void click(u32 item, u32 left = 1, u32 right = 0) {
        run(0, 0, 0);
        run(item, left, right);
    }
    static i32 position() { return static_cast<i32>(mem_read32(round_globals_block::file_list_position)); }
    // The name shown on row 48 + 12 k, as the glyph of its first and last characters.
    static bool shows_name(u32 k, const std::string& name) {
        const u32 left = 160 - 5 * static_cast<u32>(name.size());
        return shows_glyph(left, 48 + 12 * k, 0, name[0] - 64) &&
               shows_glyph(left + 10 * static_cast<u32>(name.size() - 1), 48 + 12 * k, 0,
                           name.back() == '0' ? 43 : name.back() - 15);
    }

    u32 tick = 100;
    recording_double scan{krnx::scan_directory, 0, scan_as_the_directory_holds};
};

TEST_F(file_list_test, the_page_opens_on_the_first_kind_at_the_first_name) {
    mem_write32(round_globals_block::file_list_position, 5);
    mem_write32(words::file_list_kind, 0);
    open();
    ASSERT_EQ(scan.count(), 1u);
    EXPECT_EQ(scan.calls()[0].registers.eax, tx::page_40_pattern);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(mem_read32(words::file_list_kind), 1u);
    EXPECT_EQ(read_guest_string(words::file_list_label), "LEVELS");
    EXPECT_EQ(mem_read32(ms::page_id), 40u);
    EXPECT_EQ(mem_read32(ms::pointer_x), 265u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 4u);
    const u32 texts[] = {tx::page_40_back_one, tx::other_half, tx::back, words::file_list_label};
    const i32 tops[] = {36, 144, 144, 36};
    for (u32 i = 1; i <= 4; ++i) {
        EXPECT_EQ(item_text(i), texts[i - 1]);
        EXPECT_EQ(item_top(i), tops[i - 1]);
    }
    for (u32 k = 0; k < 8; ++k) EXPECT_TRUE(shows_name(k, level_name(k))) << k;  // a name of 8 shown whole
    EXPECT_TRUE(shows_glyph(135, 12, 0, 6));                                     // "FILES"
}

TEST_F(file_list_test, the_list_scrolls_within_its_names_every_six_ticks_while_held) {
    open();
    run(2);  // tick 100: acts at once
    EXPECT_EQ(position(), 1);
    for (u32 i = 0; i < 5; ++i) run(2);
    EXPECT_EQ(position(), 1);
    run(2);  // the 6th tick after
    EXPECT_EQ(position(), 2);
    for (u32 i = 0; i < 100; ++i) run(2);
    EXPECT_EQ(position(), 12);  // 20 names: no further than 12
    for (u32 k = 0; k < 8; ++k) EXPECT_TRUE(shows_name(k, level_name(12 + k))) << k;
    click(1, 0, 1);  // the right button alike
    EXPECT_EQ(position(), 11);
    mem_write32(round_globals_block::file_list_position, 0);
    click(1);
    EXPECT_EQ(position(), 0);
}

TEST_F(file_list_test, the_kind_switches_every_26_ticks_with_its_label_and_scan) {
    open();
    click(2);
    run(0, 0, 0);
    run(4);
    EXPECT_EQ(mem_read32(words::file_list_kind), 0u);
    EXPECT_EQ(read_guest_string(words::file_list_label), "BANKS");
    ASSERT_EQ(scan.count(), 2u);
    EXPECT_EQ(scan.calls()[1].registers.eax, tx::bank_pattern);
    EXPECT_EQ(position(), 0);
    EXPECT_TRUE(shows_name(0, "BANK0"));
    EXPECT_TRUE(shows_background(100, 84, 120, 10));  // no fourth name
    click(2);                                         // fewer than 9 names: the list stays
    EXPECT_EQ(position(), 0);
    for (u32 i = 0; i < 25; ++i) run(4);
    EXPECT_EQ(mem_read32(words::file_list_kind), 0u);
    run(4);
    EXPECT_EQ(mem_read32(words::file_list_kind), 1u);
    EXPECT_EQ(read_guest_string(words::file_list_label), "LEVELS");
    // Leaving on kind 0 and opening again shows kind 1.
    run(4);
    for (u32 i = 0; i < 26; ++i) run(4);
    EXPECT_EQ(mem_read32(words::file_list_kind), 0u);
    mem_write32(ms::button_repeat_tick, tick + 100);  // whatever the repeat tick holds
    run(3);
    EXPECT_EQ(mem_read32(ms::page_id), 12u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    open();
    EXPECT_EQ(mem_read32(words::file_list_kind), 1u);
    EXPECT_EQ(read_guest_string(words::file_list_label), "LEVELS");
}

TEST_F(file_list_test, with_no_button_the_repeat_tick_is_reset) {
    open();
    mem_write32(ms::button_repeat_tick, 55);
    run(2, 0, 0);
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 0u);
    EXPECT_EQ(position(), 0);
}

TEST_F(file_list_test, the_settings_file_page) {
    for (u32 i = 0; i < 5; ++i) {
        write_guest_string(0x500000 + 16 * i, "CHOICE" + std::to_string(i));
        mem_write32(words::settings_item_labels + 4 * i, 0x500000 + 16 * i);
    }
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::open_page_12));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 100u);
    EXPECT_EQ(mem_read32(ms::page_id), 12u);
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::slide_offset)), -168);
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 6u);
    for (u32 i = 1; i <= 5; ++i) {
        EXPECT_EQ(item_text(i), 0x500000 + 16 * (i - 1));
        EXPECT_EQ(item_top(i), static_cast<i32>(48 + 12 * i));
    }
    EXPECT_EQ(item_text(6), tx::back);
    EXPECT_EQ(item_top(6), 144);
    EXPECT_TRUE(shows_glyph(120, 12, 0, 19));  // "SETTINGS"
}

}  // namespace
