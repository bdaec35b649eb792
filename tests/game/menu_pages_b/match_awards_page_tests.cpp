// The match awards page: the four categories' winners by their keys (ties to
// the higher index, the out-of-play creature first at equal damage), the
// categories without a winner leaving no gap, figures and names as drawn, the
// match tallied into the team records once per opening for every creature
// that played it, with or without a turn (not a place that does not play,
// not in a demonstration, not with the statistics option, not for a team
// position without a record), the save four handler calls after item 2, and
// a jump table entry of no category running through the entry table.
#include <array>
#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_file_pages.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/page_handler_table.h"
#include "tests/game/menu_pages_b/match_flow_support.h"
#include "tests/game/menu_pages_b/match_pages_support.h"
#include "tests/game/menu_pages_b/menu_page_support.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace cs = creature_stats_record;
namespace ma = match_awards;
namespace tx = match_page_texts;
using names = std::vector<std::string>;
using lines = std::vector<drawn_text>;

const char* const headings[] = {"DAMAGE BALANCE", "BEST TURN", "MOST KILLS", "LEAST DAMAGE"};

struct stats {
    i32 kills = 0, state = 1, best = 0, taken = 0, dealt = 0, killed = 0, turns = 1, out_of_play = 0;
};

void set_stats(u32 i, const stats& s) {
    const u32 r = cs::at(i);
    write_i32(r + cs::enemy_kills, s.kills);
    write_i32(r + cs::state, s.state);
    write_i32(r + cs::best_turn_kills, s.best);
    write_i32(r + cs::damage_taken, s.taken);
    write_i32(r + cs::damage_dealt, s.dealt);
    write_i32(r + cs::times_killed, s.killed);
    write_i32(r + cs::turns, s.turns);
    write_i32(creature_record::at(i) + creature_record::out_of_play, s.out_of_play);
}
std::string name_of(u32 i) { return "CRITTER" + std::to_string(10 + i); }

// The three lines of a category drawn in slot n.
void add_category(lines& l, u32 n, u32 category, u32 winner, const std::string& figure) {
    l.push_back({160, 24 + 30 * n, headings[category]});
    l.push_back({90, 36 + 30 * n, name_of(winner)});
    l.push_back({260, 36 + 30 * n, figure});
}

class match_awards_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        plant_match_awards_tables();
        for (u32 k = 0; k < 4; ++k) plant_text(ma::heading_texts[k], headings[k]);
        for (u32 i = 0; i < 16; ++i) {
            const std::string n = name_of(i);
            write_guest_bytes(creature_names::at(i), n + std::string(16 - n.size(), ' '));
            set_stats(i, stats{.turns = 0});
        }
        mem_write32(game_options_block::team_count, 2);
        for (u32 t = 0; t < 4; ++t) write_i32(ms::slot_team_table + 4 * t, t < 2 ? 3 + 8 * t : -1);
        plant_text(tx::awards_title, "AWARDS");
        plant_text(menu_texts::back, "BACK");
        plant_text(tx::save_item, "SAVE");
        plant_text(settings_file_pages::save_message, "SAVING");
        mem_write32(settings_image::music_volume_option, 4);
        mem_write32(page_music::awards_entry, 23);
    }

    lines draw() {
        texts.lines.clear();
        EXPECT_TRUE(call_guest(draw_match_awards));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return texts.lines;
    }

    // Creature i's running kills, deaths and tallied matches in its team record.
    std::array<i32, 3> tallies(u32 record, u32 c) const {
        const u32 e = team_record::at(record) + 4 * c;
        return {read_i32(e + team_record::sum_a), read_i32(e + team_record::sum_b), read_i32(e + team_record::rounds)};
    }

    call_trace trace;
    recording_double& freeze = trace.watch(freeze_game_clock, "freeze_game_clock");
    recording_double& music = trace.watch(play_music, "play_music");
    recording_double& resume = trace.watch(resume_game_clock, "resume_game_clock");
    recording_double& save = trace.watch(save_settings, "save_settings");
    text_recorder texts;
};

TEST_F(match_awards_test, the_four_categories_take_their_winners_by_key) {
    set_stats(0, {.kills = 2, .best = 2, .taken = 30, .dealt = 100, .turns = 3});
    set_stats(1, {.kills = 3, .best = 1, .dealt = 50, .turns = 3});
    set_stats(4, {.kills = 1, .best = 1, .taken = 10, .dealt = 40, .turns = 2});
    set_stats(5, {.state = 2, .taken = 90, .dealt = 10, .turns = 2});  // died: takes part all the same
    set_stats(6, {.state = 0, .dealt = 1, .turns = 4});                // not in the match
    set_stats(7, {.kills = 9, .dealt = 500, .turns = 0});              // no turn taken
    lines expected;
    add_category(expected, 0, 0, 0, "( 2 K)");
    add_category(expected, 1, 1, 0, "( 2 K)");
    add_category(expected, 2, 2, 1, "( 3 K)");
    add_category(expected, 3, 3, 5, "( 0 K)");
    EXPECT_EQ(draw(), expected);
}

TEST_F(match_awards_test, categories_without_a_winner_leave_no_gap) {
    struct gap_case {
        const char* name;
        std::vector<std::pair<u32, stats>> creatures;
        lines drawn;
    };
    auto only = [](std::initializer_list<std::tuple<u32, u32, u32, const char*>> c) {
        lines l;
        for (auto [slot, category, winner, figure] : c) add_category(l, slot, category, winner, figure);
        return l;
    };
    const gap_case cases[] = {
        {"nobody dealt or killed: only the least damage, ties to the higher index",
         {{2, {}}, {6, {}}},
         only({{0, 3, 6, "( 0 K)"}})},
        {"every creature dealt less than it received: no damage balance",
         {{0, {.taken = 20, .dealt = 10}}, {3, {.taken = 9, .dealt = 8}}},
         only({{0, 1, 0, "( 0 K)"}, {1, 2, 0, "( 0 K)"}, {2, 3, 3, "( 0 K)"}})},
        {"dealt as much as received: the balance key is the damage dealt",
         {{1, {.taken = 7, .dealt = 7}}},
         only({{0, 0, 1, "( 0 K)"}, {1, 1, 1, "( 0 K)"}, {2, 2, 1, "( 0 K)"}, {3, 3, 1, "( 0 K)"}})},
        {"equal keys: the higher index wins every category",
         {{1, {.kills = 1, .best = 1, .dealt = 9}}, {4, {.kills = 1, .best = 1, .dealt = 9}}},
         only({{0, 0, 4, "( 1 K)"}, {1, 1, 4, "( 1 K)"}, {2, 2, 4, "( 1 K)"}, {3, 3, 4, "( 1 K)"}})},
        {"equal damage: the creature out of play has the least",
         {{1, {.dealt = 5, .out_of_play = 1}}, {3, {.dealt = 5}}},
         only({{0, 0, 3, "( 0 K)"}, {1, 1, 3, "( 0 K)"}, {2, 2, 3, "( 0 K)"}, {3, 3, 1, "( 0 K)"}})},
        {"nobody took a turn: nothing at all", {}, {}},
    };
    for (const gap_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 i = 0; i < 16; ++i) set_stats(i, stats{.turns = 0});
        for (const auto& [i, s] : c.creatures) set_stats(i, s);
        EXPECT_EQ(draw(), c.drawn);
    }
}

TEST_F(match_awards_test, figures_keep_two_digits_and_names_end_at_their_last_letter) {
    set_stats(2, {.kills = 123, .best = 7, .dealt = 4000});
    write_guest_bytes(creature_names::at(2), "ABC             ", 16);
    set_stats(3, {.kills = 0, .dealt = 1});
    write_guest_bytes(creature_names::at(3), std::string(16, ' '));
    const lines drawn = draw();
    ASSERT_EQ(drawn.size(), 12u);
    EXPECT_EQ(drawn[1], (drawn_text{90, 36, "ABC"}));
    EXPECT_EQ(drawn[2], (drawn_text{260, 36, "(23 K)"}));
    EXPECT_EQ(drawn[5], (drawn_text{260, 66, "( 7 K)"}));
    EXPECT_EQ(drawn[10], (drawn_text{90, 126, " "}));  // the least damage: all spaces
}

TEST_F(match_awards_test, open_page_23_tallies_the_match_once_and_plays_the_awards_music) {
    set_stats(0, {.kills = 2, .dealt = 30, .killed = 1, .turns = 4});
    set_stats(5, {.kills = 1, .dealt = 20, .killed = 3, .turns = 2});
    set_stats(6, {.kills = 7, .turns = 0});  // took no turn: tallied all the same
    set_stats(7, {.state = 0});              // does not play: not tallied
    mem_write32(turn_state_block::game_tick_count, 3131);
    ASSERT_TRUE(call_guest(open_page_23));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(tallies(3, 1), (std::array<i32, 3>{2, 1, 1}));
    EXPECT_EQ(tallies(11, 2), (std::array<i32, 3>{1, 3, 1}));
    EXPECT_EQ(tallies(11, 3), (std::array<i32, 3>{7, 0, 1}));
    EXPECT_EQ(tallies(11, 4), (std::array<i32, 3>{0, 0, 0}));
    EXPECT_EQ(mem_read32(ms::pointer_x), 120u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    expect_page_words(23, 3131);
    EXPECT_EQ(trace.names(), (names{"freeze_game_clock", "play_music", "resume_game_clock"}));
    EXPECT_EQ(music.calls()[0].registers.eax, 23u);
    EXPECT_EQ(music.calls()[0].registers.edx, 102u);  // 4 x 255 / 10
    EXPECT_EQ(texts.lines.front(), (drawn_text{160, 0, "AWARDS"}));
    EXPECT_EQ(registered_items(),
              (std::vector<registered_item>{{266, 144, menu_texts::back}, {114, 144, tx::save_item}}));

    // Item 2: three redraws with the saving message and no item, the save
    // in the fourth call; the mouse is not looked at meanwhile.
    fixed_hit_test hit{2};
    mem_write32(frame_globals_block::mouse_left_button, 1);
    ASSERT_TRUE(call_guest(run_page_23));
    EXPECT_EQ(mem_read32(ma::save_countdown), 4u);
    hit.item = 1;
    const u32 tests = hit.calls.count();
    for (u32 call = 1; call <= 4; ++call) {
        SCOPED_TRACE(call);
        texts.lines.clear();
        ASSERT_TRUE(call_guest(run_page_23));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_esi, reg_edi}));
        EXPECT_EQ(mem_read32(ma::save_countdown), 4 - call);
        EXPECT_EQ(save.count(), call == 4 ? 1u : 0u);
        if (call < 4) {
            EXPECT_EQ(texts.lines.back(), (drawn_text{160, 144, "SAVING"}));
            EXPECT_EQ(mem_read32(menu_items::menu_item_count), 0u);
            EXPECT_EQ(mem_read32(ms::page_id), 23u);
        }
    }
    EXPECT_EQ(hit.calls.count(), tests);
    EXPECT_EQ(mem_read32(ms::page_id), 1u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    // The redraws tallied nothing more.
    EXPECT_EQ(tallies(3, 1), (std::array<i32, 3>{2, 1, 1}));
    EXPECT_EQ(tallies(11, 2), (std::array<i32, 3>{1, 3, 1}));
    EXPECT_EQ(tallies(11, 3), (std::array<i32, 3>{7, 0, 1}));
}

// A creature killed before its first turn (in every round of the match) has
// its deaths and the match booked like one that ended turns; a place that
// does not play, or a team position beyond the match's teams, is left alone.
// Only the creatures that ended a turn can win: those killed before their
// first turn, out of play and without damage dealt, would have the least
// damage.
TEST_F(match_awards_test, every_creature_that_played_is_tallied_and_only_one_that_ended_a_turn_wins) {
    // Figures of earlier matches, which the tally adds to.
    for (u32 record : {3u, 5u, 11u})
        for (u32 c = 1; c <= 4; ++c) {
            const u32 e = team_record::at(record) + 4 * c;
            write_i32(e + team_record::sum_a, 10);
            write_i32(e + team_record::sum_b, 20);
            write_i32(e + team_record::rounds, 5);
        }
    write_i32(ms::slot_team_table + 8, 5);  // position 2 has a record but does not play
    struct tally_case {
        const char* name;
        u32 creature;
        stats s;
        u32 record, c;
        std::array<i32, 3> tallied;
    };
    const tally_case cases[] = {
        {"ended turns and killed", 0, {.kills = 2, .best = 2, .dealt = 30, .killed = 1, .turns = 3}, 3, 1, {12, 21, 6}},
        {"killed before its first turn", 1, {.state = 2, .killed = 1, .turns = 0, .out_of_play = 1}, 3, 2, {10, 21, 6}},
        {"standing at the end, never had a turn", 2, {.turns = 0}, 3, 3, {10, 20, 6}},
        {"a place that does not play", 3, {.state = 0, .turns = 0}, 3, 4, {10, 20, 5}},
        {"killed after its turn",
         4,
         {.kills = 1, .state = 2, .best = 1, .taken = 20, .dealt = 10, .killed = 1, .turns = 1, .out_of_play = 1},
         11,
         1,
         {11, 21, 6}},
        {"killed before its first turn in two rounds",
         5,
         {.state = 2, .killed = 2, .turns = 0, .out_of_play = 1},
         11,
         2,
         {10, 22, 6}},
        {"a place that does not play, of the other team", 6, {.state = 0, .turns = 0}, 11, 3, {10, 20, 5}},
        {"in play, never had a turn", 7, {.turns = 0}, 11, 4, {10, 20, 6}},
        {"a team position beyond the match's teams", 8, {.kills = 3, .killed = 1}, 5, 1, {10, 20, 5}},
    };
    for (const tally_case& t : cases) set_stats(t.creature, t.s);
    guest_memory_snapshot settings(settings_image::first, settings_image::first + settings_image::size);
    ASSERT_TRUE(call_guest(open_page_23));
    for (const tally_case& t : cases) EXPECT_EQ(tallies(t.record, t.c), t.tallied) << t.name;
    std::vector<guest_range> entries;
    for (u32 record : {3u, 11u})
        for (u32 field : {team_record::sum_a, team_record::sum_b, team_record::rounds})
            entries.push_back({team_record::at(record) + field + 4, 16});
    EXPECT_EQ(settings.writes_outside(entries), "");
    // The awards among creatures 0 and 4, the least damage to 4.
    lines expected{{160, 0, "AWARDS"}};
    add_category(expected, 0, 0, 0, "( 2 K)");
    add_category(expected, 1, 1, 0, "( 2 K)");
    add_category(expected, 2, 2, 0, "( 2 K)");
    add_category(expected, 3, 3, 4, "( 1 K)");
    EXPECT_EQ(texts.lines, expected);
}

TEST_F(match_awards_test, nothing_is_tallied_in_a_demonstration_or_with_the_statistics_option) {
    set_stats(0, {.kills = 2, .dealt = 30, .killed = 1});
    for (auto [demo, option] : {std::pair<u32, u32>{1, 0}, {0, 1}}) {
        SCOPED_TRACE(demo);
        mem_write32(menu_driver_words::quiet_flag, demo);
        mem_write32(settings_image::record_off_option, option);
        texts.lines.clear();
        guest_memory_snapshot settings(settings_image::first, settings_image::first + settings_image::size);
        ASSERT_TRUE(call_guest(open_page_23));
        EXPECT_EQ(settings.writes_outside({}), "");
        EXPECT_EQ(texts.lines.size(), 13u);  // the title and the same four categories
    }
}

TEST_F(match_awards_test, a_team_position_without_a_record_is_not_tallied) {
    write_i32(ms::slot_team_table + 4, -1);
    set_stats(1, {.kills = 2, .dealt = 30, .killed = 1});
    set_stats(5, {.kills = 4, .dealt = 60, .killed = 2});
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(open_page_23));
    EXPECT_EQ(tallies(3, 2), (std::array<i32, 3>{2, 1, 1}));
    // Position 1's creature 5 adds nothing, neither in front of the image nor
    // anywhere; position 0's four creatures, which play, are tallied.
    const u32 entries = team_record::at(3) + 4;
    std::vector<guest_range> expected{{entries + team_record::sum_a, 16},
                                      {entries + team_record::sum_b, 16},
                                      {entries + team_record::rounds, 16},
                                      {ms::pointer_x, 8},
                                      {ms::page_slide_span, 16},
                                      {ms::page_id, 4},
                                      {ma::save_countdown, 4},
                                      {menu_items::menu_item_count, 4},
                                      {menu_item_entry::at(1), 40},
                                      {0x633c7c, 128},  // highlight counts cleared by the page start
                                      {ms::hovered_item, 8},
                                      {ms::editor_state, 4},
                                      {0x63a3bc, 320 * 168},  // menu_buffer
                                      stack_below()};
    EXPECT_EQ(snapshot.writes_outside(expected), "");
}

TEST_F(match_awards_test, item_1_leaves_only_while_the_leave_lock_is_0) {
    fixed_hit_test hit{1};
    mem_write32(frame_globals_block::mouse_left_button, 1);
    for (auto [lock, page, hit_tests] : {std::tuple<u32, u32, u32>{1, 23, 1}, {0, 1, 2}}) {
        SCOPED_TRACE(lock);
        mem_write32(ma::leave_lock, lock);
        mem_write32(ms::page_id, 23);
        mem_write32(ms::slide_in, 1);
        const u32 before = hit.calls.count();
        ASSERT_TRUE(call_guest(run_page_23));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_esi, reg_edi}));
        EXPECT_EQ(hit.calls.count() - before, hit_tests);
        EXPECT_EQ(mem_read32(ms::page_id), page);
        EXPECT_EQ(mem_read32(ma::save_countdown), 0u);
    }
    mem_write32(frame_globals_block::mouse_left_button, 0);
    mem_write32(frame_globals_block::mouse_right, 2);
    const u32 before = hit.calls.count();
    ASSERT_TRUE(call_guest(run_page_23));
    EXPECT_EQ(hit.calls.count(), before);
    EXPECT_EQ(save.count(), 0u);
}

TEST_F(match_awards_test, a_table_entry_of_no_category_runs_through_the_entry_table) {
    set_stats(0, {.kills = 1, .dealt = 10});
    // The third category's heading step names other code of the game.
    mem_write32(ma::heading_steps + 8, stop_replay_address);
    recording_double other{stop_replay};
    ASSERT_EQ(draw().size(), 6u);  // the first two categories, then the jump
    ASSERT_EQ(other.count(), 1u);
    EXPECT_EQ(other.calls()[0].return_address, test_return_address);  // frame and registers released
    for (auto [r, name] : {std::pair<u32 guest_registers::*, guest_register_name>{&guest_registers::ebx, reg_ebx},
                           {&guest_registers::esi, reg_esi},
                           {&guest_registers::edi, reg_edi},
                           {&guest_registers::ebp, reg_ebp}})
        EXPECT_EQ(other.calls()[0].registers.*r, register_marker(name));
}

TEST_F(match_awards_test, a_decided_match_goes_from_page_22_through_the_awards_to_page_1_by_the_dispatch) {
    // The handler table as the game's image holds it: pages 22 and 23 at their
    // call sites, the other pages at the exit.
    for (u32 p = 1; p <= page_handler_table::count; ++p)
        mem_write32(page_handler_table::at(p - 1), page_handler_table::exit);
    mem_write32(page_handler_table::at(21), 0x416b48);
    mem_write32(page_handler_table::at(22), 0x416b52);
    plant_team_line_templates();
    write_guest_bytes(team_record::at(3), std::string("WINNERS         "));
    plant_text(tx::match_title, "MATCH OVER");
    recording_double time_line{draw_match_time_line};
    recording_double first_page{open_page_1};
    set_stats(0, {.kills = 3, .dealt = 80, .killed = 1, .turns = 5});
    mem_write32(turn_state_block::game_tick_count, 100);
    regs.eax = 0b0001;
    ASSERT_TRUE(call_guest(open_page_22));
    // One menu tick: the dispatch, then the clock; the left button as given.
    auto tick = [](u32 left) {
        mem_write32(frame_globals_block::mouse_left_button, left);
        EXPECT_TRUE(call_guest(menu_dispatch));
        mem_write32(turn_state_block::game_tick_count, mem_read32(turn_state_block::game_tick_count) + 1);
    };
    // Page 22 slides in over 34 ticks; a click on its item (under the pointer
    // where the opener put it) lets it go for page 23.
    for (int t = 0; t < 34; ++t) tick(0);
    tick(1);
    EXPECT_EQ(mem_read32(ms::page_id), 23u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    // 34 ticks out, then open_page opens page 23, which tallies the match once.
    for (int t = 0; t < 35; ++t) tick(0);
    EXPECT_EQ(mem_read32(ms::slide_in), 1u);
    EXPECT_EQ(tallies(3, 1), (std::array<i32, 3>{3, 1, 1}));
    EXPECT_EQ(music.count(), 2u);  // page 22's music, then the awards'
    // In, then item 2 under the opener's pointer: the save comes with the
    // fourth handler call after the click.
    for (int t = 0; t < 34; ++t) tick(0);
    tick(1);
    EXPECT_EQ(mem_read32(ma::save_countdown), 4u);
    for (int call = 1; call <= 3; ++call) tick(1);
    EXPECT_EQ(save.count(), 0u);
    tick(1);
    EXPECT_EQ(save.count(), 1u);
    EXPECT_EQ(mem_read32(ms::page_id), 1u);
    for (int t = 0; t < 35; ++t) tick(0);
    EXPECT_EQ(first_page.count(), 1u);
    EXPECT_EQ(tallies(3, 1), (std::array<i32, 3>{3, 1, 1}));
}

}  // namespace
