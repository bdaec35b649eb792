// The display page over the real menu widgets: the " ON"/"OFF" state texts,
// the opener, and the handler: a switch flips on the first press and again
// every 36 ticks while held, the display behind a fade and a new video
// set-up, either button alike, and the way back at once.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/display_page.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/entries.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace dp = display_page;
using names = std::vector<std::string>;

// Labels lie 0x40 bytes apart, which leaves room for 27 characters and the terminator.
constexpr u32 label_area = 0x4a0000;
u32 label_at(u32 i) { return label_area + 0x40 * i; }
// Labels of 27 characters, the state in 24-26.
const char* const labels[] = {"MOVIES                  ???", "DISPLAY                 ???",
                              "HAND-OVER               ???"};
// In the order of the labels and of the index that format_display_item takes. The page's item
// numbers are one higher, so item 2 is switches[1].
const u32 switches[] = {settings_image::movie_option, frame_globals_block::display_flag,
                        settings_image::handover_transition_option};

// Starts each test with the movies on, the display off and the hand-over at 0x100, and records the
// fades and the display set-up in one trace so that their order can be compared.
class display_page_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        for (u32 i = 0; i < dp::switch_items; ++i) {
            write_guest_string(label_at(i), labels[i]);
            mem_write32(dp::display_item_labels + 4 * i, label_at(i));
        }
        write_guest_string(dp::title, "DISPLAY");
        mem_write32(settings_image::movie_option, 1);
        mem_write32(frame_globals_block::display_flag, 0);
        // As a whole dword this is not 0, so the label reads " ON", yet a flip of the low byte
        // gives 0x101 and not 0.
        mem_write32(settings_image::handover_transition_option, 0x100);  // only the low byte is the switch
        // Set beforehand so that a 0 seen during the set-up proves the handler cleared it.
        mem_write32(game_options_block::mode_set_flag, 1);
        trace.watch(fade_out_blocking, "fade_out");
        trace.watch(fade_in_blocking, "fade_in");
        // Both values are taken at the moment of the call, because the state after the handler
        // returns would not show what the set-up was given.
        trace.watch(setup_display, "setup_display", 0, [this](const recorded_call& c) {
            flag_at_setup = c.registers.eax;
            mode_set_at_setup = mem_read32(game_options_block::mode_set_flag);
        });
    }
    void open(u32 at = 60) {
        mem_write32(turn_state_block::game_tick_count, at);
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::open_page_9));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // Runs the handler for one tick and returns only the calls recorded during that run, so
    // earlier fades don't count.
    names hold(u32 item, u32 left, u32 right) {
        const std::size_t before = trace.names().size();
        run_handler(krnx::run_page_9, tick++, item, left, right);
        return trace.names_from(before);
    }
    // The run without buttons resets the repeat tick to 0, which makes the next press a first
    // press. A click therefore uses two ticks: from 800, the release is at 800 and the press at
    // 801.
    names click(u32 item, u32 left = 1, u32 right = 0) {
        run_handler(krnx::run_page_9, tick++, 0, 0, 0);
        return hold(item, left, right);
    }
    // Takes the item number, counted from 1, and returns characters 24 to 26 of its label.
    static std::string state(u32 item) { return read_guest_string(label_at(item - 1)).substr(24); }

    call_trace trace;
    // Far enough from 0 for a first press to act: the handler compares the count with a repeat
    // tick of 0 and needs 36 ticks between them.
    u32 tick = 2000;
    // 99 is neither state of a flag, so it remains only if setup_display was not called.
    u32 flag_at_setup = 99, mode_set_at_setup = 99;
};

TEST_F(display_page_test, each_label_shows_its_switch_and_index_3_writes_nothing) {
    struct label_case {
        u32 index, value;
        const char* shown;
    };
    const label_case cases[] = {
        {0, 1, " ON"}, {0, 0, "OFF"}, {1, 1, " ON"}, {1, 0, "OFF"}, {2, 0x100, " ON"}, {2, 0, "OFF"},
    };
    for (const label_case& c : cases) {
        SCOPED_TRACE(c.index);
        mem_write32(switches[c.index], c.value);
        // Taken after the switch is written, so that only the formatter's own writes are compared:
        // three label characters and one stack dword.
        guest_memory_snapshot snapshot;
        reset_markers();
        regs.eax = c.index;
        ASSERT_TRUE(call_guest(krnx::format_display_item));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{label_at(c.index) + 24, 3}, {regs.esp - 4, 4}}), "");
        EXPECT_EQ(state(c.index + 1), c.shown);
    }
    // 3 is the first index past the table, and 0xffffffff is -1 if read as signed, so both ends of
    // the range are tried.
    for (u32 index : {3u, 0xffffffffu}) {
        guest_memory_snapshot snapshot;
        regs.eax = index;
        ASSERT_TRUE(call_guest(krnx::format_display_item));
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 4, 4}}), "");
    }
}

TEST_F(display_page_test, the_page_opens_on_the_way_back_with_each_state_shown) {
    mem_write32(frame_globals_block::display_flag, 1);
    // A leftover count, which opening must discard: the page ends with 4 items, not 11.
    mem_write32(menu_items::menu_item_count, 7);
    open(3210);
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    expect_page_opened(9, 3210);
    EXPECT_EQ(state(1), " ON");
    EXPECT_EQ(state(2), " ON");
    EXPECT_EQ(state(3), " ON");
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 4u);
    for (u32 n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(item_text(n), label_at(n - 1));
        EXPECT_EQ(item_top(n), static_cast<i32>(24 + 24 * n));
        // 27 characters of 10 pixels centred on column 160 start at 160 - 135 = 25. The tops are
        // 48, 72 and 96.
        EXPECT_EQ(item_left(n), 160 - 5 * 27);
    }
    EXPECT_EQ(item_text(4), menu_texts::back);
    EXPECT_EQ(item_top(4), 144);
    EXPECT_TRUE(shows_glyph(160 - 5 * 27, 72, 0, 'D' - 64)) << "item 2 drawn";
    EXPECT_EQ(trace.names(), names{});
}

TEST_F(display_page_test, the_display_switches_at_once_behind_a_fade_and_again_after_36_ticks_held) {
    open();
    tick = 800;
    EXPECT_EQ(click(2), (names{"fade_out", "setup_display", "fade_in"}));  // tick 801
    EXPECT_EQ(mem_read32(frame_globals_block::display_flag), 1u);
    EXPECT_EQ(flag_at_setup, 1u);
    EXPECT_EQ(mode_set_at_setup, 0u) << "the mode is set again";
    EXPECT_EQ(state(2), " ON");
    // The 'O' of " ON" is character 25 of the label, hence 250 pixels right of its left edge.
    EXPECT_TRUE(shows_glyph(160 - 5 * 27 + 250, 72, 0, 'O' - 64)) << "the item redrawn";
    // These are 1 to 35 ticks after the flip at 801. Tick 837 is the 36th, and the button need not
    // be released before it.
    for (u32 t = 802; t <= 836; ++t) EXPECT_EQ(hold(2, 1, 0), names{});
    EXPECT_EQ(hold(2, 0, 2), (names{"fade_out", "setup_display", "fade_in"})) << "tick 837, the right button alike";
    EXPECT_EQ(mem_read32(frame_globals_block::display_flag), 0u);
    EXPECT_EQ(flag_at_setup, 0u);
    EXPECT_EQ(state(2), "OFF");
    // A flip stamps the repeat tick with its own tick, from which the next 36 are counted.
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 837u);
}

TEST_F(display_page_test, the_other_switches_flip_their_low_byte_only) {
    open();
    EXPECT_EQ(click(1), names{});
    EXPECT_EQ(mem_read32(settings_image::movie_option), 0u);
    EXPECT_EQ(state(1), "OFF");
    EXPECT_EQ(click(3, 0, 2), names{});
    // The low byte goes from 0 to 1 and the byte above it is untouched.
    EXPECT_EQ(mem_read32(settings_image::handover_transition_option), 0x101u);
    EXPECT_EQ(state(3), " ON");
    EXPECT_EQ(mem_read32(frame_globals_block::display_flag), 0u);
    EXPECT_EQ(mem_read32(game_options_block::mode_set_flag), 1u);
}

// With the repeat tick at 0 and a count of 20 to 22, fewer than 36 ticks have passed, so even a
// first press flips nothing. Item 4 acts at tick 23 because it does not wait for the gate.
TEST_F(display_page_test, early_in_the_count_only_the_way_back_acts) {
    open();
    mem_write32(ms::button_repeat_tick, 0);
    tick = 20;
    for (u32 item : {1u, 2u, 3u}) EXPECT_EQ(hold(item, 1, 0), names{});
    EXPECT_EQ(mem_read32(settings_image::movie_option), 1u);
    EXPECT_EQ(mem_read32(frame_globals_block::display_flag), 0u);
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 0u);
    EXPECT_EQ(mem_read32(ms::page_id), 9u);
    hold(4, 0, 2);
    EXPECT_EQ(mem_read32(ms::page_id), 4u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);

    run_handler(krnx::run_page_9, 500, 1, 0, 0);
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 0u);
    // 100 ticks lie between 400 and 500, so the gate is open and the press gets through although
    // no item is under the pointer.
    mem_write32(ms::button_repeat_tick, 400);
    run_handler(krnx::run_page_9, 500, 0, 1, 0);
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 500u) << "a click off the items renews the gate";
}

}  // namespace
