// The game options page: the value texts in the labels' characters 24-29,
// the cases taken from the game's switch tables at use (a foreign entry runs
// through the entry table), the 13 items, and the steps with their wraps
// (turn time with the turn length, round time, mines, out-of-range words
// from the settings file), the 36-tick repeat, and the buttons to pages 8, 4
// and 41 acting at once.
#include <cstdint>
#include <string>
#include <vector>

#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/option_labels.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace si = settings_image;

constexpr u32 label_texts = 0x452200, label_size = 40;
// The option word of each index (none for the button to page 8).
constexpr u32 words[11] = {si::wins_option,
                           si::round_time_option,
                           si::turn_time_option,
                           si::random_placement_option,
                           si::mine_count_option,
                           si::replay_option,
                           si::round_clock_option,
                           si::extra_time_option,
                           0,
                           si::big_explosion_option,
                           si::game_option_a44};

std::string value_field(u32 index) { return read_guest_string(label_texts + label_size * index + 24); }
i32 word(u32 index) { return static_cast<i32>(mem_read32(words[index])); }
void set_word(u32 index, i32 v) { mem_write32(words[index], static_cast<u32>(v)); }

void plant_switch_tables() {
    for (u32 i = 0; i < 11; ++i) {
        mem_write32(game_option_value_cases::table + 4 * i, game_option_value_cases::cases[i]);
        mem_write32(game_option_action_cases::table + 4 * i, game_option_action_cases::cases[i]);
    }
}

class game_options_page_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        // Labels of 30 characters: 24 of the name, "......" for the value.
        for (u32 i = 0; i < 11; ++i) {
            mem_write32(option_labels::page_5 + 4 * i, label_texts + label_size * i);
            write_guest_string(label_texts + label_size * i, "OPTION " + std::string(1, static_cast<char>('A' + i)) +
                                                                 std::string(16, ' ') + "......");
        }
        write_guest_string(game_options_page_texts::title, "GAME");
        plant_switch_tables();
        const i32 start[11] = {3, 20, 40, 0, 4, 1, 0, 1, 0, 0, 1};
        for (u32 i = 0; i < 11; ++i)
            if (words[i] != 0) set_word(i, start[i]);
    }
    void draw(u32 index) {
        reset_markers();
        regs.eax = index;
        ASSERT_TRUE(call_guest(draw_game_option_values));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    void open() {
        reset_markers();
        ASSERT_TRUE(call_guest(open_page_5));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    void run(u32 item, u32 left, u32 right = 0) { run_handler(run_page_5, tick++, item, left, right); }
    void click(u32 item, u32 left, u32 right = 0) {
        run(0, 0, 0);
        run(item, left, right);
    }
    u32 tick = 2000;
};

TEST_F(game_options_page_test, the_value_texts_of_each_option) {
    const struct {
        u32 index;
        i32 value;
        const char* field;
    } cases[] = {
        {0, 3, "...  3"},  {0, 12, "... 12"}, {0, -4, "...  4"},  // the absolute value, as int_to_text writes it
        {1, 35, "...OFF"}, {1, 40, "...OFF"}, {1, 20, "... 20"}, {1, 5, "...  5"}, {2, 70, "...OFF"}, {2, 10, "... 10"},
        {2, 69, "... 69"}, {3, 0, " TEAMS"},  {3, 1, "RANDOM"},  {3, 2, "RANDOM"}, {4, 0, "...OFF"},  {4, 8, "...  8"},
        {5, 1, "... ON"},  {5, 0, "...OFF"},  {6, 4, "... ON"},  {7, 0, "...OFF"}, {9, 1, "... ON"},  {10, 0, "...OFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.value);
        write_guest_string(label_texts + label_size * c.index + 24, "......");
        set_word(c.index, c.value);
        draw(c.index);
        EXPECT_EQ(value_field(c.index), c.field);
    }
    // The button to page 8 and indexes above 10 write nothing.
    guest_memory_snapshot before;
    for (u32 index : {8u, 11u, 0x80000000u, 0xFFFFFFFFu}) draw(index);
    EXPECT_EQ(before.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(game_options_page_test, the_cases_come_from_the_game_s_tables_at_use) {
    // Index 0's entry planted with the replay switch's case: label 0 shows it.
    mem_write32(game_option_value_cases::table, game_option_value_cases::cases[5]);
    set_word(5, 1);
    draw(0);
    EXPECT_EQ(value_field(0), "... ON");
    // An entry that names none of the cases runs through the entry table in
    // place of the rest, with the registers as they came.
    recording_double foreign{have_two_teams};
    mem_write32(game_option_value_cases::table + 4 * 2, have_two_teams_address);
    reset_markers();
    regs.eax = 2;
    ASSERT_TRUE(call_guest(draw_game_option_values));
    ASSERT_EQ(foreign.count(), 1u);
    EXPECT_EQ(foreign.calls()[0].return_address, test_return_address);
    EXPECT_EQ(foreign.calls()[0].registers.ebx, register_marker(reg_ebx));
    EXPECT_EQ(value_field(2), "......");
    // The same for the handler's table.
    plant_switch_tables();
    open();
    mem_write32(game_option_action_cases::table + 4 * 4, have_two_teams_address);
    click(5, 1);
    EXPECT_EQ(foreign.count(), 2u);
    EXPECT_EQ(word(4), 4);
}

TEST_F(game_options_page_test, the_page_shows_eleven_options_and_the_two_further_items) {
    call_trace trace;
    const pass_through& items = trace.pass(add_menu_item, "add_menu_item");
    mem_write32(turn_state_block::game_tick_count, 77);
    open();
    EXPECT_EQ(mem_read32(ms::pointer_x), 105u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 161u);
    expect_page_opened(5, 77);
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 13u);
    const u32 rows[11] = {15, 27, 39, 51, 63, 75, 87, 99, 140, 111, 123};
    for (u32 i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(item_text(i + 1), label_texts + label_size * i);
        EXPECT_EQ(item_left(i + 1), 10);  // 30 characters centred on 160
        EXPECT_EQ(item_top(i + 1), static_cast<i32>(rows[i]));
    }
    EXPECT_EQ(value_field(1), "... 20");  // written before the item was drawn
    EXPECT_EQ(value_field(2), "... 40");
    EXPECT_EQ(value_field(8), "......");
    EXPECT_EQ(item_text(12), menu_texts::back);
    EXPECT_EQ(item_left(12), 195);
    EXPECT_EQ(item_top(12), 157);
    EXPECT_EQ(item_text(13), menu_texts::editor_next);
    EXPECT_EQ(item_left(13), 85);
    EXPECT_EQ(item_top(13), 157);
    // Item 13 goes through the builders' shared tail.
    ASSERT_EQ(items.count(), 13u);
    EXPECT_EQ(items.calls()[11].return_address, build_page_5_address);
    EXPECT_EQ(items.calls()[12].return_address, 0x412b09u);
}

TEST_F(game_options_page_test, clicks_step_the_options_and_wrap_them) {
    open();
    const struct {
        u32 index;
        i32 before;
        u32 left, right;
        i32 after;
        const char* field;
    } cases[] = {
        {2, 70, 1, 0, 10, " 10"},
        {2, 10, 0, 2, 70, "OFF"},
        {2, 40, 1, 2, 50, " 50"},
        {1, 35, 1, 0, 5, "  5"},
        {1, 5, 0, 2, 35, "OFF"},
        {1, 30, 1, 0, 35, "OFF"},
        {4, 8, 1, 0, 0, "OFF"},
        {4, 0, 0, 2, 8, "  8"},
        {0, 9, 1, 0, 1, "  1"},
        {0, 1, 0, 2, 9, "  9"},
        {0, 12, 1, 0, 1, "  1"},
        {0, 12, 0, 2, 1, "  1"},
        {3, 0, 0, 2, 1, "RANDOM"},
        {3, 3, 1, 0, 2, "RANDOM"},
        {5, 1, 1, 0, 0, "OFF"},
        {6, 0, 0, 2, 1, " ON"},
        {7, 0x101, 1, 0, 0x100, " ON"},
        {9, 0, 1, 0, 1, " ON"},
        {10, 1, 0, 2, 0, "OFF"},
        // Words from a settings file at the ends of the range: the guest's add
        // wraps (0x7ffffffb + 10 is 0x80000005, below 10).
        {2, 0x7ffffffb, 1, 0, 70, "OFF"},
        {1, INT32_MIN, 0, 2, 5, "  5"},
        {0, INT32_MAX, 1, 0, 9, "  9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.before << " " << c.left << c.right);
        set_word(c.index, c.before);
        mem_write32(turn_state_block::turn_length, 1299);
        click(c.index + 1, c.left, c.right);
        EXPECT_EQ(word(c.index), c.after);
        const std::string field = c.field;
        EXPECT_EQ(value_field(c.index).substr(6 - field.size()), field);
        EXPECT_EQ(static_cast<i32>(mem_read32(turn_state_block::turn_length)), c.index == 2 ? 50 * c.after : 1299);
        EXPECT_EQ(mem_read32(ms::page_id), 5u);
    }
    // The items were redrawn: the picture equals a fresh build's.
    const std::vector<u8> shown = read_guest_bytes(menu_buffer::first, menu_buffer::size);
    ASSERT_TRUE(call_guest(build_page_5));
    EXPECT_EQ(read_guest_bytes(menu_buffer::first, menu_buffer::size), shown);
}

TEST_F(game_options_page_test, a_value_from_the_settings_file_shows_as_stored_until_a_step_wraps_it) {
    set_word(0, 12);
    set_word(4, 11);
    open();
    EXPECT_EQ(value_field(0), "... 12");
    EXPECT_EQ(value_field(4), "... 11");
    click(1, 1);  // 13 is above 9: 1
    EXPECT_EQ(word(0), 1);
    click(5, 0, 2);  // 10 is above 8: 0
    EXPECT_EQ(word(4), 0);
    EXPECT_EQ(value_field(4), "...OFF");
}

TEST_F(game_options_page_test, a_held_button_repeats_every_36_ticks_and_the_buttons_leave_at_once) {
    open();
    set_word(4, 0);
    run(5, 1);
    EXPECT_EQ(word(4), 1);
    for (int k = 0; k < 35; ++k) run(5, 1);
    EXPECT_EQ(word(4), 1);
    run(5, 1);
    EXPECT_EQ(word(4), 2);
    // Items 12 and 13 while the gate is shut.
    run(12, 1);
    EXPECT_EQ(mem_read32(ms::page_id), 4u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    open();
    run(13, 0, 2);
    EXPECT_EQ(mem_read32(ms::page_id), 41u);
    EXPECT_EQ(word(4), 2);
}

TEST_F(game_options_page_test, item_9_opens_page_8_and_changes_no_option) {
    open();
    guest_memory_snapshot before(si::first, si::first + si::size);
    click(9, 1);
    EXPECT_EQ(before.writes_outside({}), "");
    EXPECT_EQ(mem_read32(ms::page_id), 8u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    EXPECT_EQ(value_field(8), "......");
    // Once the page has slid out the dispatch runs page 8's opener.
    recording_double page_8{open_page_8};
    ASSERT_TRUE(call_guest(open_page));
    EXPECT_EQ(page_8.count(), 1u);
}

}  // namespace
