// The match set-up page: the league lines with placeholders, choosing two to
// four teams (one played by a person in scenario mode), the 36-tick repeat of
// a held button, the start and back items acting at once, the statistics
// switch with out-of-range values, and the list halves keeping the choice.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ct = chosen_teams;
namespace ms = menu_state_block;
namespace tx = menu_texts;

constexpr u32 lines = 0x520000, line_size = 40;
constexpr u32 teams_in_use = 11;  // records 0..10

class match_set_up_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        for (u32 t = 0; t < 16; ++t) {
            mem_write32(ms::team_line_table + 4 * t, lines + line_size * t);
            const std::string name{'T', static_cast<char>('A' + t)};
            write_guest_string(lines + line_size * t, name);
            write_guest_bytes(team_record::at(t), name + "      ");
            if (t < teams_in_use) mem_write32(team_record::at(t) + team_record::in_use, 1);
            mem_write32(settings_image::team_control + 4 * t, t % 2 == 0 ? 3 : 1);
        }
        tick = 1000;
    }
    void open() {
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::open_page_10));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // One tick of the handler with the buttons and the pointer on an item (0: off every item).
    void run(u32 item, u32 left = 1, u32 right = 0) { run_handler(krnx::run_page_10, tick++, item, left, right); }
    void click(u32 item, u32 left = 1, u32 right = 0) {
        run(0, 0, 0);
        run(item, left, right);
    }
    static u32 count() { return mem_read32(ct::chosen_team_count); }
    static u32 mask() { return mem_read32(ct::chosen_team_mask); }
    static bool start_shown() { return shows_glyph(190, 150, 0, 7); }  // "GO" centred on 200

    u32 tick = 0;
    recording_double fade{krnx::start_fade_out};
    recording_double sound{krnx::play_sound};
};

TEST_F(match_set_up_test, the_page_opens_with_no_team_chosen_and_the_start_hidden) {
    mem_write32(ct::chosen_team_mask, 0xFF);
    mem_write32(ct::chosen_team_count, 3);
    mem_write32(ct::team_list_half, 1);
    mem_write32(turn_state_block::game_tick_count, 55);
    open();
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(mask(), 0u);
    EXPECT_EQ(mem_read32(ms::page_id), 10u);
    EXPECT_EQ(mem_read32(ms::page_open_tick), 55u);
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::slide_offset)), -168);
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 12u);
    for (u32 k = 1; k <= 8; ++k) {
        EXPECT_EQ(item_text(k), lines + line_size * (k - 1)) << k;
        EXPECT_EQ(item_top(k), static_cast<i32>(30 + 12 * k));
    }
    EXPECT_EQ(item_text(9), tx::back);
    EXPECT_EQ(item_text(10), tx::page_10_start);
    EXPECT_EQ(item_text(11), tx::page_10_record_on);
    EXPECT_EQ(item_text(12), tx::other_half);
    EXPECT_FALSE(start_shown());
    EXPECT_TRUE(shows_background(188, 150, 24, 10));
    regs.eax = mem_read32(ms::pointer_x);
    regs.edx = mem_read32(ms::pointer_y);
    ASSERT_TRUE(call_guest(krnx::menu_hit_test));
    EXPECT_EQ(regs.eax, 9u);
    EXPECT_TRUE(shows_glyph(135, 0, 0, 13));  // "MATCH"

    // The second half: records 11..15 are out of use and show the placeholder.
    run(12);
    EXPECT_EQ(mem_read32(ct::team_list_half), 1u);
    EXPECT_EQ(item_text(3), lines + line_size * 10);
    EXPECT_EQ(item_text(4), tx::placeholder);
    EXPECT_EQ(item_text(12), tx::page_10_first_half);
}

TEST_F(match_set_up_test, two_to_four_teams_are_chosen_and_a_fifth_is_refused) {
    open();
    click(3);
    EXPECT_EQ(mask(), 1u << 2);
    EXPECT_EQ(mem_read32(ms::sound_bank_team), 2u);  // the first chosen team
    EXPECT_EQ(highlight_count(3), 1);
    EXPECT_FALSE(start_shown());
    click(1);
    EXPECT_EQ(count(), 2u);
    EXPECT_TRUE(start_shown());
    EXPECT_EQ(mem_read32(ms::sound_bank_team), 2u);
    click(5);
    click(6);
    EXPECT_EQ(count(), 4u);
    click(8);
    EXPECT_EQ(count(), 4u);  // a fifth: nothing
    EXPECT_EQ(mask(), 0b110101u);
    EXPECT_EQ(highlight_count(8), 0);
    click(5);  // unchosen, then another may be chosen
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(highlight_count(5), 0);
    click(8);
    EXPECT_EQ(mask(), 0b10100101u);
    EXPECT_EQ(sound.count(), 0u);
}

TEST_F(match_set_up_test, a_held_button_repeats_every_36_ticks_but_back_and_start_act_at_once) {
    open();
    tick = 36;
    run(1);  // tick 36: 36 - 0 > 35
    EXPECT_EQ(count(), 1u);
    for (u32 i = 0; i < 35; ++i) run(1);  // ticks 37..71
    EXPECT_EQ(count(), 1u);
    run(1);  // tick 72
    EXPECT_EQ(count(), 0u);
    run(2);  // within 35 ticks of the last step: the line waits
    EXPECT_EQ(count(), 0u);
    run(0, 0, 0);  // released: the next press acts at once
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 0u);
    run(2);
    run(1, 0, 1);
    EXPECT_EQ(count(), 1u);
    run(0, 0, 0);
    run(1, 0, 1);
    EXPECT_EQ(count(), 2u);
    run(10, 0, 1);  // start at once, within the 35 ticks
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), -1);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    EXPECT_EQ(fade.count(), 1u);
    ASSERT_EQ(sound.count(), 1u);
    EXPECT_EQ(sound.calls()[0].registers.eax, 26u);
    EXPECT_EQ(sound.calls()[0].registers.edx, 128u);
    EXPECT_EQ(sound.calls()[0].registers.ebx, 255u);
    EXPECT_EQ(sound.calls()[0].registers.ecx, 0u);
    EXPECT_EQ(mask(), 0b11u);  // the choice stays for new_game
}

TEST_F(match_set_up_test, start_does_nothing_with_one_team_and_back_ends_scenario_mode) {
    mem_write32(menu_driver_words::quiet_flag, 1);
    open();
    click(1);
    run(10);
    EXPECT_EQ(mem_read32(ms::page_id), 10u);
    EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), 1u);
    click(2);
    click(10);
    EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), 0u);
    mem_write32(ms::page_id, 10);
    mem_write32(ms::slide_in, 1);
    mem_write32(round_globals_block::scenario_mode_flag, 1);
    run(9);
    EXPECT_EQ(mem_read32(ms::page_id), 1u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    EXPECT_EQ(mem_read32(round_globals_block::scenario_mode_flag), 0u);
}

TEST_F(match_set_up_test, scenario_mode_takes_one_team_played_by_a_person) {
    mem_write32(round_globals_block::scenario_mode_flag, 1);
    open();
    EXPECT_EQ(item_text(11), tx::placeholder);
    EXPECT_TRUE(shows_glyph(120, 0, 0, 19));  // "SCENARIO" title
    click(2);                                 // record 1, computer-controlled: becomes the bank team, not chosen
    EXPECT_EQ(mem_read32(settings_image::team_limit_option), 1u);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(mem_read32(ms::sound_bank_team), 1u);
    click(3);  // record 2 is played by a person: the bank team and chosen
    EXPECT_EQ(mem_read32(ms::sound_bank_team), 2u);
    EXPECT_EQ(count(), 1u);
    EXPECT_TRUE(start_shown());
    click(5);
    EXPECT_EQ(count(), 1u);  // the limit is 1
    click(11);               // the statistics switch does nothing in scenario mode
    EXPECT_EQ(mem_read32(settings_image::record_off_option), 0u);
    click(10);
    EXPECT_EQ(mem_read32(ms::page_id), 43u);
    EXPECT_EQ(fade.count(), 0u);
    EXPECT_EQ(sound.count(), 1u);
}

TEST_F(match_set_up_test, the_statistics_switch_steps_both_ways_and_mends_other_values) {
    open();
    click(11);
    EXPECT_EQ(mem_read32(settings_image::record_off_option), 1u);
    EXPECT_EQ(item_text(11), tx::page_10_record_off);
    EXPECT_TRUE(shows_glyph(90, 150, 0, 18));  // "REC OFF" redrawn in the rectangle of "REC ON"
    click(11, 0, 1);
    EXPECT_EQ(mem_read32(settings_image::record_off_option), 0u);
    EXPECT_EQ(item_text(11), tx::page_10_record_on);

    struct value_case {
        u32 value;
        u32 left, after;
    };
    for (const value_case c :
         {value_case{2, 1, 0}, value_case{2, 0, 1}, value_case{0x80000000u, 1, 1}, value_case{0x7FFFFFFFu, 1, 1}}) {
        mem_write32(settings_image::record_off_option, c.value);
        open();
        EXPECT_EQ(mem_read32(menu_items::menu_item_count), 11u);  // no switch item: the list half is item 11
        EXPECT_EQ(item_text(11), tx::other_half);
        // A click on it steps the option as the switch would, and relabels it.
        click(11, c.left, c.left ? 0 : 1);
        EXPECT_EQ(mem_read32(settings_image::record_off_option), c.after) << std::hex << c.value << " " << c.left;
        EXPECT_EQ(item_text(11), c.after == 0 ? tx::page_10_record_on : tx::page_10_record_off);
    }
}

TEST_F(match_set_up_test, a_team_chosen_on_the_second_half_stays_chosen_across_the_halves) {
    open();
    run(12);
    click(2);  // team order entry 9: record 9
    EXPECT_EQ(mask(), 1u << 9);
    click(12);
    EXPECT_EQ(mem_read32(ct::team_list_half), 0u);
    for (u32 k = 1; k <= 8; ++k) EXPECT_EQ(highlight_count(k), 0) << k;
    click(12);
    EXPECT_EQ(highlight_count(2), 1);
    EXPECT_TRUE(shows_glyph(120, 54, 1, 20));  // "TJ      " highlighted
    click(4);                                  // a placeholder line: nothing
    EXPECT_EQ(mask(), 1u << 9);
}

}  // namespace
