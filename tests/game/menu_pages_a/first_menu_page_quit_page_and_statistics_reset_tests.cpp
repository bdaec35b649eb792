// The first menu page with one team, two teams and link play; the state it
// leaves play in; the end of a scenario series; the quit page; the test for
// two usable teams and the statistics reset.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/link/clock_freeze_stack.h"
#include "game/link/link_play.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/key_queues.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace tx = menu_texts;

// SetUp plants this tick and expect_entered looks for it in page_open_tick, so a page that failed
// to store the tick at its opening would be noticed.
constexpr u32 now = 4321;

class first_page_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        mem_write32(turn_state_block::game_tick_count, now);
    }
    // Only ever sets flags: teams from earlier calls in the same test stay in use, so calls add
    // up.
    static void teams_in_use(std::initializer_list<u32> teams) {
        for (u32 t : teams) mem_write32(team_record::at(t) + team_record::in_use, 1);
    }
    // Returns the guest's answer from eax, which is why eax is missing from the preserved
    // registers.
    u32 two_teams() {
        reset_markers();
        EXPECT_TRUE(call_guest(krnx::have_two_teams));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // ecx is left out of the check because this opener may change it. A failed ASSERT here leaves
    // only this helper, and the test body goes on.
    void open_page_1() {
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::open_page_1));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // A page that has just opened stands one whole span (168) off its place, at offset -168, with
    // slide_in set to bring it in.
    static void expect_entered(u32 page) {
        EXPECT_EQ(mem_read32(ms::page_id), page);
        EXPECT_EQ(mem_read32(ms::page_slide_span), 168u);
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::slide_offset)), -168);
        EXPECT_EQ(mem_read32(ms::slide_in), 1u);
        EXPECT_EQ(mem_read32(ms::page_open_tick), now);
    }
    // Items are numbered from 1, so the loop includes the count itself and element 0 of the result
    // is item 1.
    static std::vector<u32> item_texts() {
        std::vector<u32> v;
        for (u32 i = 1; i <= mem_read32(menu_items::menu_item_count); ++i) v.push_back(item_text(i));
        return v;
    }

    recording_double restore{krnx::restore_team_data};
    recording_double reset_meters{krnx::reset_power_and_wind};
    // Starts at a value no test expects, so a music call that never came cannot pass for a depth
    // of 1.
    u32 depth_at_music = 99;
    // The depth has to be read during the call: once the opener returns it is back at 0.
    recording_double music{krnx::play_music, 0,
                           [this](const recorded_call&) { depth_at_music = mem_read32(clock_freeze_stack::depth); }};
};

TEST_F(first_page_test, two_usable_teams_among_records_0_to_15) {
    EXPECT_EQ(two_teams(), 0u);
    // Record 15 is the last that counts; 16 and 19 bound the group that does not. If they counted,
    // three teams would be in use and the answer would be 1.
    teams_in_use({15});
    mem_write32(team_record::at(16) + team_record::in_use, 1);
    mem_write32(team_record::at(19) + team_record::in_use, 1);
    EXPECT_EQ(two_teams(), 0u);  // records 16..19 do not count
    mem_write32(team_record::at(4) + team_record::in_use, 0xFFFFFFFF);
    EXPECT_EQ(two_teams(), 1u);  // any value but 0 counts
}

TEST_F(first_page_test, with_one_team_item_1_shows_the_placeholder_and_the_pointer_starts_on_item_2) {
    teams_in_use({2});
    open_page_1();
    expect_entered(1);
    // Listed by item number, not from top to bottom: the quit item is number 3 but stands lowest,
    // at 150.
    const std::vector<u32> texts = {tx::placeholder,   tx::page_1_teams,  tx::page_1_quit,     tx::page_1_options,
                                    tx::page_1_item_5, tx::page_1_item_6, tx::page_1_scenario, tx::page_1_item_8};
    EXPECT_EQ(item_texts(), texts);
    const i32 tops[] = {48, 60, 150, 72, 120, 84, 96, 108};
    for (u32 i = 1; i <= 8; ++i) EXPECT_EQ(item_top(i), tops[i - 1]) << i;
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 66u);      // inside item 2's rows 61..69
    // Only the first letter of each line is checked. Characters are 10 wide, so five take 50 and
    // start at 160 - 25 = 135; the last argument is the letter's place in the alphabet, K being
    // 11.
    EXPECT_TRUE(shows_glyph(135, 0, 0, 11));        // "KRANX" centred on row 0
    EXPECT_TRUE(shows_glyph(130, 12, 0, 13));       // "MEDLEY" on row 12
    EXPECT_TRUE(shows_glyph(140, 24, 0, 13));       // "MENU" on row 24
    EXPECT_TRUE(shows_background(0, 160, 320, 8));  // the page started from the background
    ASSERT_EQ(music.count(), 1u);
    EXPECT_EQ(music.calls()[0].registers.eax, 16u);
    EXPECT_EQ(music.calls()[0].registers.edx, 255u);
    EXPECT_EQ(depth_at_music, 1u);  // the game clock frozen around the music
    EXPECT_EQ(mem_read32(clock_freeze_stack::depth), 0u);
}

TEST_F(first_page_test, with_two_teams_the_pointer_starts_on_item_1_and_link_play_drops_two_items) {
    teams_in_use({0, 9});
    mem_write32(link_play::link_play_on, 1);
    open_page_1();
    EXPECT_EQ(mem_read32(menu_items::menu_item_count), 6u);
    EXPECT_EQ(item_text(1), tx::page_1_play);
    // With all eight items, 96 was the top of item 7; two items fewer make it item 5.
    EXPECT_EQ(item_top(5), 96);
    EXPECT_EQ(mem_read32(ms::pointer_y), 54u);  // inside item 1's rows 49..57
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::pointer_x)), 160);
}

// Every word expected to end at 0 is first set to 1, so the checks show that the opener itself
// clears it.
TEST_F(first_page_test, the_page_puts_play_into_the_menu_state) {
    mem_write32(menu_page_words::bank_chosen_flag, 1);
    mem_write32(round_globals_block::game_pause_flag, 1);
    mem_write32(game_options_block::pointer_hide, 1);
    mem_write32(turn_state_block::name_entry_active, 1);
    // The space key is set as down in both the key table and the snapshot, as clearing one would
    // leave the other still reporting it.
    mem_write8(key_table::first + key_state_snapshot::space, 1);
    mem_write8(key_state_snapshot::at(key_state_snapshot::space), 1);
    mem_write32(turn_state_block::round_in_play, 1);
    mem_write32(menu_driver_words::quiet_flag, 1);
    open_page_1();
    for (u32 a :
         {menu_page_words::bank_chosen_flag, round_globals_block::game_pause_flag, game_options_block::pointer_hide,
          turn_state_block::name_entry_active, turn_state_block::round_in_play, menu_driver_words::quiet_flag})
        EXPECT_EQ(mem_read32(a), 0u) << std::hex << a;
    EXPECT_EQ(mem_read8(key_table::first + key_state_snapshot::space), 0u);
    EXPECT_EQ(mem_read8(key_state_snapshot::at(key_state_snapshot::space)), 0u);
    EXPECT_EQ(mem_read32(turn_state_block::zoom_transition), 1u);
    EXPECT_EQ(mem_read32(turn_state_block::new_wind_flag), 1u);
    EXPECT_EQ(reset_meters.count(), 1u);
    EXPECT_EQ(restore.count(), 0u);  // no scenario: the team data stay
}

TEST_F(first_page_test, after_a_scenario_series_the_team_data_come_back) {
    mem_write32(round_globals_block::scenario_mode_flag, 1);
    mem_write32(menu_page_words::scenario_backup_done, 1);
    open_page_1();
    EXPECT_EQ(restore.count(), 1u);
    // The return address shows that the opener itself makes the call.
    EXPECT_EQ(restore.calls()[0].return_address, open_page_1_address);
    EXPECT_EQ(mem_read32(round_globals_block::scenario_mode_flag), 0u);
    EXPECT_EQ(mem_read32(menu_page_words::scenario_backup_done), 0u);
}

TEST_F(first_page_test, the_quit_page_starts_on_its_second_answer) {
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::open_page_2));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    expect_entered(2);
    EXPECT_EQ(item_texts(), (std::vector<u32>{tx::answer_yes, tx::answer_no}));
    // Each answer is centred on its own column, 144 and 176, less half its width: 15 for three
    // characters, 10 for two.
    EXPECT_EQ(item_left(1), 144 - 15);
    EXPECT_EQ(item_left(2), 176 - 10);
    EXPECT_EQ(item_top(2), 90);
    // The pointer goes through the game's own hit test, x in eax and y in edx, which returns the
    // item number in eax.
    regs.eax = mem_read32(ms::pointer_x);
    regs.edx = mem_read32(ms::pointer_y);
    ASSERT_TRUE(call_guest(krnx::menu_hit_test));
    EXPECT_EQ(regs.eax, 2u);
    EXPECT_TRUE(shows_glyph(135, 78, 0, 17));  // "QUIT?" centred on row 78
}

TEST_F(first_page_test, the_statistics_reset_leaves_records_16_to_19) {
    // Fills all 20 records with a pattern, before the snapshot is taken, so that the fill does not
    // count as a write of the routine.
    for (u32 a = team_stats_record::first; a < team_stats_record::at(20); a += 4) mem_write32(a, 0x11111111);
    guest_memory_snapshot snapshot;
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::clear_team_stats));
    EXPECT_EQ(regs.eax, 384u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // 384 bytes are 16 records of 24. Apart from them, only the 16 bytes of stack below esp may
    // change.
    EXPECT_EQ(snapshot.writes_outside({{team_stats_record::first, 384}, {regs.esp - 16, 16}}), "");
    EXPECT_EQ(read_guest_bytes(team_stats_record::first, 384), std::vector<u8>(384, 0));
    EXPECT_EQ(mem_read32(team_stats_record::at(16)), 0x11111111u);
}

}  // namespace
