// The turn change: what the ending creature keeps and the next one gets back,
// the tool that a used-up stock or an ending tool state drops, the computer
// team's start, the creature switch that keeps the wind, the count and the
// music, the announcement of a tool whose delay is reached, the look-ahead and
// the distance that choose the zoomed hand-over, the conditions under which
// end_turn passes no turn, and in ticks: the second shot, the replay of the
// last shot, the crate and the end of the round.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/tool_stock_table.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/creatures_text/message_queue.h"
#include "tests/game/turn/turn_change_doubles.h"

namespace {

using namespace turn_change_test;
namespace go = game_options_block;
using names = std::vector<std::string>;

// Creature positions are held in 1/512 pixel, while the camera and the target cursor use quarter
// pixels. Pixel 300 is thus 153600 in a creature record and 1200 in a camera word.
constexpr i32 px = 512;
// Creature indices are team * 4 + member, so creature 7 is member 3 of team 1. The tests get it as
// the next one by seeding team 1's last index with 2.
constexpr u32 ending = 1, next = 7;  // creature 1 of team 0 ends; creature 7 of team 1 is next
constexpr u32 turn_length = 1500;

// Sets up one ending turn: team 0 plays creature 1 and team 1 is due with creature 7. The two
// creatures get different tools, aims and timers, so an expected value shows whose setting was
// stored or restored. Tests that run several rows write the turn words again before each call,
// because a call moves the current creature and team on.
class turn_change_fixture : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        callees = std::make_unique<turn_callees>();
        turn_callees::fill_tool_slot_table();
        mem_write32(go::team_count, 2);
        // Only creatures 0 to 7 get a position here. An x of 0 is how these tests take a creature
        // off, so none is placed there: creature 1 stands at pixel 160 and creature 7 at pixel
        // 520.
        for (u32 n = 0; n < 8; ++n) {
            const u32 r = cr::at(n);
            mem_write32(r + cr::x, static_cast<u32>((100 + 60 * static_cast<i32>(n)) * px));
            mem_write32(r + cr::y, static_cast<u32>(200 * px));
            mem_write32(r + cr::health, 100);
            mem_write32(r + cr::saved_timer_setting, 150);
            mem_write32(r + cr::saved_switch_setting, 1);
        }
        mem_write32(ts::current_creature, ending);
        mem_write32(ts::current_team, 0);
        // The member each team played last. The search starts one after it: team 0 goes on with
        // member 2, team 1 with member 3, and teams 2 and 3 wrap round to member 0.
        for (u32 t = 0; t < 4; ++t) mem_write32(ts::team_last_index + 4 * t, t == 0 ? 1 : t == 1 ? 2 : 3);
        mem_write32(ts::round_in_play, 1);
        mem_write32(ts::turn_length, turn_length);
        // Different from turn_length, so that a countdown left running (700) can be told from one
        // started afresh (1500).
        mem_write32(ts::turn_countdown, 700);
        // 0x10000 is the unzoomed view. One more, 0x10001, already counts as zoomed and rules out
        // the zoomed hand-over.
        mem_write32(ts::zoom, 0x10000);
        // Above zero, so that start_next_turn adds no music restart to the call lists the tests
        // compare.
        mem_write32(frame_globals_block::music_ticks_left, 500);
        mem_write32(ts::turn_counter, 10);
        mem_write32(ts::round_turn_count, 4);
        // Creature 1 ends with tool 4 (three left), aim 0x11, timer 100, switch 0.
        mem_write32(ts::current_tool, 4);
        mem_write32(tool_stock_table::at(0, 4), 3);
        // State 6 is not among the states that drop a tool, so with three in stock tool 4 is kept
        // unless a test changes one of the two.
        mem_write32(cr::at(ending) + cr::tool_state, 6);
        mem_write32(ts::aim_angle, 0x11);
        mem_write32(ts::tool_timer_setting, 100);
        mem_write32(ts::tool_switch_setting, 0);
        // Creature 7 ended its last turn with tool 9, aim -0x22, timer 200, switch 1.
        mem_write32(cr::at(next) + cr::kept_tool, 9);
        mem_write32(cr::at(next) + cr::kept_aim_angle, static_cast<u32>(-0x22));
        mem_write32(cr::at(next) + cr::saved_timer_setting, 200);
    }
    // Takes things down in the reverse order of SetUp: the doubles go before the base fixture they
    // were built on.
    void TearDown() override {
        callees.reset();
        game_fixture::TearDown();
    }

    // True for both kinds of hand-over. The step is 1 when the next creature was chosen at once
    // and also when the zoomed hand-over has only begun and the old creature is still current, so
    // tests that care about the difference check current_creature too.
    static bool turn_passed() { return mem_read32(ts::handover_step) == 1; }

    std::unique_ptr<turn_callees> callees;
};

// ---- the hand-over ---------------------------------------------------------

TEST_F(turn_change_fixture, start_next_turn_stores_the_ending_creature_and_gives_the_next_one_its_own_back) {
    const u32 o = cr::at(ending);
    const u32 cleared[] = {cr::speed_x,         cr::speed_y,     cr::slippery,       cr::box_offset_x,
                           cr::box_offset_y,    cr::motion_word, cr::walking,        cr::action_state,
                           cr::animation_phase, cr::action_word, cr::pending_damage, cr::marker_release};
    // A different non-zero pattern in each field, so that a field which is skipped shows up by its
    // own value. update_request is left out of the list because it has to end as 1, not 0.
    for (u32 field : cleared) mem_write32(o + field, 0x5a5a0000 + field);
    mem_write32(o + cr::update_request, 9);
    // The five extra units tell the two ways of rounding apart: -153605 / 512 is -300 toward zero
    // but -301 rounded down. The cursor expected below, -1200, is -300 * 4; rounding down would
    // give -1204.
    mem_write32(cr::at(next) + cr::x, static_cast<u32>(-(300 * px + 5)));  // toward zero: pixel -300
    ASSERT_TRUE(call_guest(start_next_turn));

    for (u32 field : cleared) EXPECT_EQ(mem_read32(o + field), 0u) << "field +" << std::hex << field;
    EXPECT_EQ(mem_read32(o + cr::update_request), 1u);
    EXPECT_EQ(mem_read32(o + cr::kept_tool), 4u);
    EXPECT_EQ(mem_read32(o + cr::tool_state), 4u);
    EXPECT_EQ(mem_read32(o + cr::kept_aim_angle), 0x11u);
    // SetUp had stored 150 and 1 in the ending creature, so 100 and 0 can only have come from the
    // live timer and switch settings.
    EXPECT_EQ(mem_read32(o + cr::saved_timer_setting), 100u);
    EXPECT_EQ(mem_read32(o + cr::saved_switch_setting), 0u);

    EXPECT_EQ(mem_read32(ts::current_creature), next);
    // Read as signed, since an aim angle may be negative. The live angle has to be stored in the
    // ending creature before this one replaces it, or creature 1 would keep creature 7's aim.
    EXPECT_EQ(read_i32(ts::aim_angle), -0x22);
    EXPECT_EQ(mem_read32(ts::tool_timer_setting), 200u);
    EXPECT_EQ(mem_read32(ts::tool_switch_setting), 1u);
    // The double notes the timer and switch at the moment of the refresh. Checking the words after
    // the call would not show whether they were restored before the lines were redrawn or only
    // afterwards.
    ASSERT_EQ(callees->settings_at_refresh.size(), 1u);
    EXPECT_EQ(callees->settings_at_refresh[0], (std::pair<u32, u32>{200, 1})) << "the lines get the new settings";
    EXPECT_EQ(read_i32(ts::target_cursor_x), -1200);
    EXPECT_EQ(read_i32(ts::target_cursor_y), 800);
    // The kept tool through its slot, quietly, with the camera in mode 3 until
    // set_tool sets it back.
    ASSERT_EQ(callees->selector_calls.size(), 1u);
    EXPECT_EQ(callees->selector_calls[0].tool, 9u);
    EXPECT_EQ(callees->selector_calls[0].message_queued, 1u);
    EXPECT_EQ(callees->selector_calls[0].camera_follow_mode, 3u);
    // The flag was 1 while the selector ran and is 0 again here. If it stayed set, the quiet
    // choice would not be limited to this one hand-over.
    EXPECT_EQ(mem_read32(ts::tool_message_queued), 0u);
    EXPECT_EQ(mem_read32(go::tool_panel_refresh_ticks), 75u);
    EXPECT_EQ(mem_read32(ts::tool_choice_flag), 0u);
    // The turn counted and announced for the new creature.
    EXPECT_EQ(mem_read32(ts::turn_counter), 11u);
    EXPECT_EQ(mem_read32(ts::round_turn_count), 5u);
    // The queue starts empty, so the first slot holds the turn's message. A posted count of 1 also
    // shows that no tool announcement went in with it.
    const u32 slot = message_queue::at(0);
    EXPECT_EQ(mem_read32(slot + message_queue::text), text_line_table::round_start_line);
    EXPECT_EQ(mem_read32(slot + message_queue::creature), next);
    EXPECT_EQ(mem_read32(slot + message_queue::time), 50u);
    EXPECT_EQ(mem_read32(message_queue::posted_count), 1u);

    // Compares the order as well as the set of calls. The creature is chosen before its setting
    // lines are refreshed, and slots 5, 3 and 9 are set up before the kept tool is chosen, because
    // what a slot selects depends on the creature that plays next.
    EXPECT_EQ(callees->calls_from(start_next_turn_address),
              (names{"reset_turn_state", "select_next_creature", "refresh_tool_setting_lines", "select_tool_slot_5",
                     "select_tool_slot_3", "select_tool_slot_9", "begin_turn", "post_message", "select_tool_9",
                     "is_computer_turn"}));
    EXPECT_EQ(regs.eax, 0u) << "as is_computer_turn returned it";
    // The callers rely on these registers. eax is left out because it carries the result.
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

// Goes through switch_to_next_creature, which stores the ending creature's tool by the rules in
// the table. Three things drop a tool, each leaving 0: no stock, a reset asked for, or one of the
// states 11, 22, 31, 38, 43, 51 and 52. A stock of -1 is not zero and counts as unlimited.
TEST_F(turn_change_fixture, the_tool_kept_for_the_next_turn) {
    struct row {
        const char* what;
        u32 tool, state;
        // Tools 18, 19 and 20 share the slots of tools 5, 9 and 3, and the stock of the slot's
        // tool decides. With 0 of tool 5 and 7 of tool 18, tool 18 is dropped.
        i32 stock_of_tool, stock_of_variant;  // stock of the tool kept, and of the tool held when it differs
        u32 reset_pending;
        u32 kept;
    } rows[] = {
        {"a tool with stock", 4, 6, 3, 0, 0, 4},
        {"an unlimited tool", 4, 6, -1, 0, 0, 4},
        {"a used-up tool", 4, 6, 0, 0, 0, 0},
        {"tool 18 is kept as tool 5", 18, 6, 2, 0, 0, 5},
        {"tool 19 is kept as tool 9", 19, 6, 2, 0, 0, 9},
        {"tool 20 is kept as tool 3", 20, 6, 2, 0, 0, 3},
        {"the stock of tool 5 counts for tool 18, not its own", 18, 6, 0, 7, 0, 0},
        {"a reset asked for drops the tool", 4, 6, 3, 0, 1, 0},
        {"state 10 keeps it", 4, 10, 3, 0, 0, 4},
        {"state 11 drops it", 4, 11, 3, 0, 0, 0},
        {"state 22", 4, 22, 3, 0, 0, 0},
        {"state 31", 4, 31, 3, 0, 0, 0},
        {"state 38", 4, 38, 3, 0, 0, 0},
        {"state 43", 4, 43, 3, 0, 0, 0},
        {"state 51", 4, 51, 3, 0, 0, 0},
        {"state 52", 4, 52, 3, 0, 0, 0},
        {"state 53 keeps it", 4, 53, 3, 0, 0, 4},
        {"a state above 52 unsigned keeps it", 4, 0xffffffdd, 3, 0, 0, 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Repeats the mapping of the three variants, to know which stock entry the first stock
        // column belongs to. For the other tools both names are the same tool.
        const u32 held = r.tool, kept_as = r.tool == 18 ? 5 : r.tool == 19 ? 9 : r.tool == 20 ? 3 : r.tool;
        // Clears what the row before left, so that only the one or two entries written below can
        // make a tool count as in stock.
        for (u32 t = 0; t < 22; ++t) mem_write32(tool_stock_table::at(0, t), 0);
        // Were the stock read after the team had changed, the row of the used-up tool would find
        // these 5 and wrongly keep tool 4.
        mem_write32(tool_stock_table::at(1, kept_as), 5);  // the next team's stock does not count
        mem_write32(tool_stock_table::at(0, kept_as), static_cast<u32>(r.stock_of_tool));
        if (held != kept_as) mem_write32(tool_stock_table::at(0, held), static_cast<u32>(r.stock_of_variant));
        // The call before moved on to team 1. Putting back the creature, the team and team 1's
        // last index lets each row end creature 1's turn again.
        mem_write32(ts::current_creature, ending);
        mem_write32(ts::current_team, 0);
        mem_write32(ts::team_last_index + 4, 2);
        mem_write32(ts::current_tool, held);
        mem_write32(cr::at(ending) + cr::tool_state, r.state);
        mem_write32(ts::tool_reset_pending, r.reset_pending);
        ASSERT_TRUE(call_guest(switch_to_next_creature));
        EXPECT_EQ(mem_read32(cr::at(ending) + cr::kept_tool), r.kept);
        // The ending creature's state becomes 4 whether its tool was kept or dropped, so the state
        // that dropped a tool cannot do so again later.
        EXPECT_EQ(mem_read32(cr::at(ending) + cr::tool_state), 4u);
        EXPECT_EQ(mem_read32(ts::tool_reset_pending), 0u);
    }
}

TEST_F(turn_change_fixture, a_computer_team_starts_at_once_with_the_keys_blocked) {
    for (const u32 computer : {0u, 1u}) {
        SCOPED_TRACE(computer ? "computer" : "human");
        mem_write32(ts::current_creature, ending);
        mem_write32(ts::current_team, 0);
        mem_write32(ts::team_last_index + 4, 2);
        // A value that is neither 0 nor 1, so that the human case proves the word was left alone
        // and not merely cleared.
        mem_write32(ts::input_blocked, 0x5a);
        // One bit for each team: 1 << 1 marks team 1 as a computer team, and 0 leaves both teams
        // human.
        callees->computer_teams = computer << 1;  // team 1 plays next
        ASSERT_TRUE(call_guest(start_next_turn));
        EXPECT_EQ(mem_read32(ts::current_creature), next);
        EXPECT_EQ(mem_read32(ts::turn_start_delay), computer ? 0u : 50u);
        EXPECT_EQ(mem_read32(ts::input_blocked), computer ? 1u : 0x5au);
        EXPECT_EQ(regs.eax, computer);
    }
}

// Sets up the things that would make start_next_turn act, namely music run out and a tool delay
// one turn away, and expects switch_to_next_creature to pass over them. It still stores the old
// creature, restores the new one and chooses its tool.
TEST_F(turn_change_fixture, a_creature_switch_keeps_the_wind_the_count_the_music_and_the_running_countdown) {
    mem_write32(ts::current_team, 0);
    mem_write32(ts::team_last_index, 1);
    mem_write32(ts::current_creature, ending);
    mem_write32(frame_globals_block::music_ticks_left, 0);
    mem_write32(ts::turn_counter, 5);  // 5 + 1 would reach tool 10's delay
    // With two teams a delay of 3 is reached at turn count 6. The count stays at 5 here, and the
    // queue has to stay empty although team 0 has tool 10 in stock.
    mem_write32(settings_image::tool_10_delay, 3);
    mem_write32(tool_stock_table::at(0, 10), 1);
    // Only team 0 is left: the switch goes to the team's next member.
    for (u32 n = 4; n < 8; ++n) mem_write32(cr::at(n) + cr::x, 0);
    mem_write32(cr::at(2) + cr::kept_tool, 5);
    cycle_budget = 1000;
    ASSERT_TRUE(call_guest(switch_to_next_creature));
    // A call takes one unit of the budget, so a caller that loops over it still comes to an end.
    EXPECT_EQ(1000 - cycle_budget, 1);
    EXPECT_EQ(mem_read32(ts::current_creature), 2u);
    EXPECT_EQ(mem_read32(ts::new_wind_flag), 0u);
    EXPECT_EQ(mem_read32(ts::turn_counter), 5u);
    EXPECT_EQ(mem_read32(ts::round_turn_count), 4u);
    EXPECT_EQ(mem_read32(ts::turn_countdown), 700u);
    EXPECT_EQ(mem_read32(message_queue::posted_count), 0u);
    // Next to the list of start_next_turn only post_message is absent; the rest runs in the same
    // order. With its option flag unset, creature 2 gets tool 5 itself from slot 5.
    EXPECT_EQ(callees->calls_from(switch_to_next_creature_address),
              (names{"reset_turn_state", "select_next_creature", "refresh_tool_setting_lines", "select_tool_slot_5",
                     "select_tool_slot_3", "select_tool_slot_9", "begin_turn", "select_tool_5", "is_computer_turn"}));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(turn_change_fixture, the_kept_tool_follows_the_option_flag_of_the_next_creature) {
    // Slot 5 holds tool 18's selector for a creature with the flag of slot 5.
    mem_write32(cr::at(next) + cr::kept_tool, 5);
    // The counterpart of storing tool 18 as tool 5: the record keeps the slot's tool, and the flag
    // of the creature that plays next turns it into 18 again. A variant therefore survives the
    // hand-over only through this flag.
    mem_write32(cr::at(next) + cr::option_slot_5, 1);
    ASSERT_TRUE(call_guest(start_next_turn));
    ASSERT_EQ(callees->selector_calls.size(), 1u);
    EXPECT_EQ(callees->selector_calls[0].tool, 18u);
}

TEST_F(turn_change_fixture, the_music_is_restarted_with_the_clock_frozen_once_it_has_run_out) {
    // Covers both sides of the limit and a count already below zero. The test is signed: as an
    // unsigned number -5 would look like a great deal of music left.
    for (const i32 left : {1, 0, -5}) {
        SCOPED_TRACE(left);
        callees->trace.clear();
        mem_write32(frame_globals_block::music_ticks_left, static_cast<u32>(left));
        mem_write32(ts::current_creature, ending);
        mem_write32(ts::current_team, 0);
        ASSERT_TRUE(call_guest(start_next_turn));
        names first_calls = callees->calls_from(start_next_turn_address);
        // Keeps just the start of the list. With music left the first call must already be
        // reset_turn_state; otherwise the three music calls come before it.
        first_calls.resize(left > 0 ? 1 : 4);
        const names expected =
            left > 0 ? names{"reset_turn_state"}
                     : names{"freeze_game_clock", "restart_music", "resume_game_clock", "reset_turn_state"};
        EXPECT_EQ(first_calls, expected);
        if (left <= 0) {
            // The depth is 1 inside the restart and 0 after the turn change, so each freeze is
            // matched by one resume. A depth left at 1 would keep the game clock standing.
            EXPECT_EQ(callees->freeze_depth_at_restart, 1);
        }
        EXPECT_EQ(callees->freeze_depth, 0);
    }
}

// A tool is announced when the new turn count equals delay * team count exactly. For tool 10, 5 +
// 1 = 6 = 3 * 2 announces; 7 and 5 do not. A delay of 0 asks for turn 0, but the count is already
// 1 after the first change, and -3 gives -6, which is not reached either.
TEST_F(turn_change_fixture, a_tool_is_announced_on_the_turn_its_delay_is_reached) {
    struct row {
        const char* what;
        i32 counter_before;
        i32 delay_10, delay_11, delay_1;
        // The stock only has to differ from 0, so -1 counts. Tool 10 without stock does not end
        // the search: tool 11 is still looked at in the same turn.
        i32 stock_10, stock_11, stock_1;  // team 0's
        bool announced;
    } rows[] = {
        {"tool 10 at 3 rounds of 2 teams", 5, 3, 9, 9, 1, 0, 0, true},
        {"one turn later it is not announced again", 6, 3, 9, 9, 1, 0, 0, false},
        {"one turn earlier neither", 4, 3, 9, 9, 1, 0, 0, false},
        {"an unlimited stock counts", 5, 3, 9, 9, -1, 0, 0, true},
        {"team 0 without the tool: no announcement", 5, 3, 9, 9, 0, 0, 0, false},
        {"tool 11", 7, 9, 4, 9, 0, 2, 0, true},
        {"tool 1", 1, 9, 9, 1, 0, 0, 1, true},
        {"tool 10 without stock, then tool 11 at the same turn", 5, 3, 3, 9, 0, 1, 0, true},
        {"all three at once: one announcement", 5, 3, 3, 3, 1, 1, 1, true},
        {"a delay of 0 after the first turn", 0, 0, 9, 9, 1, 0, 0, false},
        {"a negative delay", 5, -3, 9, 9, 1, 0, 0, false},
    };
    mem_write32(go::team_count, 2);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        callees->trace.clear();
        mem_write32(ts::current_creature, ending);
        mem_write32(ts::current_team, 0);
        mem_write32(ts::team_last_index + 4, 2);
        mem_write32(ts::turn_counter, static_cast<u32>(r.counter_before));
        mem_write32(settings_image::tool_10_delay, static_cast<u32>(r.delay_10));
        mem_write32(settings_image::tool_11_delay, static_cast<u32>(r.delay_11));
        mem_write32(settings_image::tool_1_delay, static_cast<u32>(r.delay_1));
        mem_write32(tool_stock_table::at(0, 10), static_cast<u32>(r.stock_10));
        mem_write32(tool_stock_table::at(0, 11), static_cast<u32>(r.stock_11));
        mem_write32(tool_stock_table::at(0, 1), static_cast<u32>(r.stock_1));
        // Team 1 has all three tools in every row. The rows without an announcement show that its
        // stock is not consulted, although it is the team that plays next.
        for (u32 tool : {10u, 11u, 1u}) mem_write32(tool_stock_table::at(1, tool), 4);
        // The queue is not emptied between rows, so the row's messages are found by the count and
        // write index taken before the call.
        const u32 posted = mem_read32(message_queue::posted_count);
        const u32 write_index = mem_read32(message_queue::write_index);
        ASSERT_TRUE(call_guest(start_next_turn));
        const names calls = callees->calls_from(start_next_turn_address);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "play_sound"), r.announced ? 1 : 0);
        // The line that opens the turn is posted in either case; an announcement adds one more.
        // With three tools due at once it is still 2, and the sound is played once.
        EXPECT_EQ(mem_read32(message_queue::posted_count) - posted, r.announced ? 2u : 1u);
        if (!r.announced) continue;
        // The announcement takes the slot that was free before the call, so it is posted ahead of
        // the opening line. It names the ending creature, because it is made before the next one
        // takes over.
        const u32 slot = message_queue::at(write_index);
        EXPECT_EQ(mem_read32(slot + message_queue::text), text_line_table::tool_unlock_text);
        EXPECT_EQ(mem_read32(slot + message_queue::creature), ending);
        EXPECT_EQ(mem_read32(slot + message_queue::time), 75u);
        const recorded_call& sound = callees->calls("play_sound").back();
        EXPECT_EQ(sound.registers.eax, 66u);
        EXPECT_EQ(sound.registers.ebx, 64u);
        EXPECT_EQ(sound.registers.ecx, next) << "the bank of the creature that plays next";
        EXPECT_EQ(sound.registers.edx, 127u) << "at the ending creature, 160 pixels into the view";
    }
}

// ---- end_turn: the look-ahead and the zoomed hand-over ---------------------

// Every creature at the view's centre but the one the look-ahead should
// find, 300 pixels off: the hand-over is zoomed exactly when end_turn measured
// that one.
TEST_F(turn_change_fixture, the_look_ahead_measures_the_creature_that_plays_next) {
    struct row {
        const char* what;
        // The two ways a creature fails to qualify: absent puts its x at 0, out_of_play leaves it
        // in place and sets its flag. The search has to skip both.
        std::vector<u32> absent, out_of_play;
        u32 current_team, current;
        u32 measured;
        // One unit for each team looked at, one for each member tried, and one at the end. Back to
        // team 0: 4 teams, 4 + 4 + 4 + 1 members and 1 make 18. Going right round is 4 + 16 + 1 =
        // 21.
        i32 budget;  // passes of both loops, and one at the end
    } rows[] = {
        {"the next team's next member", {}, {}, 0, 1, 7, 3},
        {"past a member that is gone", {7}, {}, 0, 1, 4, 4},
        {"past a member out of play", {}, {7}, 0, 1, 4, 4},
        {"past the empty teams 2 and 3 back to team 0", {}, {4, 5, 6, 7}, 0, 1, 2, 18},
        {"only the current creature left", {0, 2, 3}, {4, 5, 6, 7}, 0, 1, 1, 21},
        // Nobody qualifies: the member number the search ended on, that of
        // team 2's last creature (1), is taken as the creature index.
        {"nobody qualifies", {2, 3, 4, 5, 6, 7}, {0, 1}, 2, 9, 1, 21},
    };
    mem_write32(settings_image::handover_transition_option, 1);
    mem_write32(rg::replay_state, 2);  // a playback: no round-over check
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Puts the sixteen records back before each row, so that positions and flags set for the
        // row before cannot change who qualifies.
        for (u32 n = 0; n < 16; ++n) {
            mem_write32(cr::at(n) + cr::x, n < 8 ? static_cast<u32>(160 * px) : 0);
            mem_write32(cr::at(n) + cr::y, static_cast<u32>(84 * px));
            mem_write32(cr::at(n) + cr::out_of_play, 0);
        }
        // Makes the search run through team 3, 0, 1 and then 2, trying members 2, 3, 0 and 1
        // there. It therefore ends on member number 1.
        if (r.current_team == 2) {  // team 2 last played member 1, creature 9, out of play at the centre
            mem_write32(ts::team_last_index + 8, 1);
            mem_write32(cr::at(9) + cr::x, static_cast<u32>(160 * px));
            mem_write32(cr::at(9) + cr::out_of_play, 1);
        }
        for (u32 n : r.absent) mem_write32(cr::at(n) + cr::x, 0);
        for (u32 n : r.out_of_play) mem_write32(cr::at(n) + cr::out_of_play, 1);
        // 460 - 160 = 300 pixels from the centre, beyond the limit of 256. Written after the
        // absent list, so the measured creature has its position in any case.
        mem_write32(cr::at(r.measured) + cr::x, static_cast<u32>(460 * px));
        mem_write32(ts::current_team, r.current_team);
        mem_write32(ts::current_creature, r.current);
        mem_write32(ts::handover_zoom_active, 0);
        mem_write32(ts::handover_step, 0);
        cycle_budget = 1000;
        ASSERT_TRUE(call_guest(end_turn));
        EXPECT_EQ(mem_read32(ts::handover_zoom_active), 1u);
        EXPECT_EQ(1000 - cycle_budget, r.budget);
        // The zoomed hand-over only starts here; the actual choice of the creature is left for
        // later. The look-ahead must therefore change neither the current creature nor the last
        // index of the team it looked into.
        EXPECT_EQ(callees->count("select_next_creature"), 0u);
        EXPECT_EQ(mem_read32(ts::current_creature), r.current) << "the look-ahead chooses nobody";
        EXPECT_EQ(mem_read32(ts::team_last_index + 4 * ((r.current_team + 1) & 3)), r.current_team == 0 ? 2u : 3u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

// The distance is compared squared: dx * dx + dy * dy must be greater than 65536. 256 across gives
// exactly 65536 and is not zoomed; one pixel down makes it 65537 and is. For the scrolled view,
// 203 - 1200 / 4 - 160 = -257, which is zoomed.
TEST_F(turn_change_fixture, the_hand_over_is_zoomed_for_a_next_creature_more_than_256_pixels_from_the_view_centre) {
    struct row {
        const char* what;
        i32 x, y;                // of creature 7, 1/512 pixel
        // Divided by 4 toward zero. Camera -3 gives 0, so pixel 416 is 256 from the centre at 160;
        // camera -4 gives -1, and the same creature is 257 away.
        i32 camera_x, camera_y;  // quarter pixels
        u32 zoom, option;
        bool zoomed;
    } rows[] = {
        {"256 pixels right: d is 65536", 416 * px, 84 * px, 0, 0, 0x10000, 1, false},
        {"256 across and 1 down", 416 * px, 85 * px, 0, 0, 0x10000, 1, true},
        {"257 pixels left of a scrolled view", 203 * px, 84 * px, 1200, 0, 0x10000, 1, true},
        {"256 up", 160 * px, -172 * px, 0, 0, 0x10000, 1, false},
        {"257 up", 160 * px, -173 * px, 0, 0, 0x10000, 1, true},
        {"the fraction of a pixel is dropped", 416 * px + 511, 84 * px, 0, 0, 0x10000, 1, false},
        {"camera -3 is pixel 0, not -1", 416 * px, 84 * px, -3, 0, 0x10000, 1, false},
        {"camera -4 is pixel -1", 416 * px, 84 * px, -4, 0, 0x10000, 1, true},
        {"far, but the view is zoomed", 700 * px, 300 * px, 0, 0, 0x10001, 1, false},
        {"far, but the option is off", 700 * px, 300 * px, 0, 0, 0x10000, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        mem_write32(ts::current_creature, ending);
        mem_write32(ts::current_team, 0);
        mem_write32(ts::team_last_index + 4, 2);
        mem_write32(cr::at(next) + cr::x, static_cast<u32>(r.x));
        mem_write32(cr::at(next) + cr::y, static_cast<u32>(r.y));
        mem_write32(ts::camera_x, static_cast<u32>(r.camera_x));
        mem_write32(ts::camera_y, static_cast<u32>(r.camera_y));
        mem_write32(ts::zoom, r.zoom);
        mem_write32(settings_image::handover_transition_option, r.option);
        mem_write32(ts::handover_zoom_active, 0);
        mem_write32(ts::turn_countdown, 3);
        // The calls pile up over the rows, so the row's own call is the difference from this
        // count.
        const u32 turns = callees->count("select_next_creature");
        ASSERT_TRUE(call_guest(end_turn));
        EXPECT_EQ(mem_read32(ts::handover_zoom_active), r.zoomed ? 1u : 0u);
        EXPECT_EQ(callees->count("select_next_creature") - turns, r.zoomed ? 0u : 1u);
        EXPECT_EQ(mem_read32(ts::current_creature), r.zoomed ? ending : next);
        EXPECT_EQ(mem_read32(ts::handover_step), 1u);
        // The countdown is set to the full turn length on both ways, even though on the zoomed one
        // the next creature has not been chosen yet.
        EXPECT_EQ(mem_read32(ts::turn_countdown), turn_length);
    }
}

// ---- end_turn: when it passes the turn -------------------------------------

TEST_F(turn_change_fixture, end_turn_passes_the_turn_only_when_nothing_holds_the_camera) {
    // The calls that settle the damage of a turn, in their order. If the speech takes the camera,
    // end_turn stops after the first one and leaves the others to a later call.
    const names settle = {"speech_events", "sum_team_health", "announce_eliminated_teams"};
    auto with = [](names a, const names& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Damage of 100 against a health of 100, not yet taken off: team 1 is beaten before its health
    // says so.
    auto one_team_left = [] {
        for (u32 n = 4; n < 8; ++n) mem_write32(cr::at(n) + cr::pending_damage, 100);
    };
    // A playback needs all three: the option on, a recording running and at least two events. The
    // rows below change one of these, or a phase, to show that each of them matters.
    auto recorded_shot = [](u32 events) {
        mem_write32(go::instant_replay_option, 1);
        mem_write32(rg::replay_recording, 1);
        mem_write32(rg::replay_event_count, events);
    };
    struct row {
        const char* what;
        std::function<void(turn_callees&)> setup;
        names calls;  // made by end_turn itself
        // Whether the turn is handed on in this call. Where it is not, creature 1 must still be
        // the current one.
        bool passes;
    } rows[] = {
        {"nothing holds", [](turn_callees&) {}, with(settle, {"check_round_over", "drop_crate"}), true},
        {"a recording with one team left asks for its playback",
         [&](turn_callees&) {
             one_team_left();
             recorded_shot(3);
         },
         {"check_round_end_replay"},
         false},
        {"after that playback the round ends",
         [&](turn_callees&) {
             one_team_left();
             recorded_shot(3);
             // With the playback asked for and over, end_turn goes on to settle the damage and
             // check the round. No crate is dropped and no turn passed, since the round is over by
             // then.
             mem_write32(rg::round_end_replay_requested, 1);
             mem_write32(rg::replay_state, 4);
         },
         with(settle, {"check_round_over"}), false},
        {"a recorded shot of two events is played back",
         [&](turn_callees&) { recorded_shot(2); },
         {"check_round_end_replay", "request_replay_playback"},
         false},
        {"a shot of one event is not", [&](turn_callees&) { recorded_shot(1); },
         with(with({"check_round_end_replay"}, settle), {"check_round_over", "drop_crate"}), true},
        {"nor one while it plays back",
         [&](turn_callees&) {
             recorded_shot(2);
             mem_write32(rg::replay_state, 3);
         },
         with(with({"check_round_end_replay"}, settle), {"check_round_over", "drop_crate"}), true},
        {"nor one with the replay option off",
         [&](turn_callees&) {
             recorded_shot(2);
             mem_write32(go::instant_replay_option, 0);
         },
         with(with({"check_round_end_replay"}, settle), {"check_round_over", "drop_crate"}), true},
        {"nor one once the damage is settled",
         [&](turn_callees&) {
             recorded_shot(2);
             // Once the damage phase has begun, the replay check is not even made, so a shot is
             // not played back between two calls that settle the same damage.
             mem_write32(ts::damage_phase, 1);
         },
         with(settle, {"check_round_over", "drop_crate"}), true},
        {"the menu is open", [](turn_callees&) { mem_write32(go::menu_open_flag, 1); }, settle, false},
        {"the round is over", [](turn_callees&) { mem_write32(ts::round_in_play, 0); }, settle, false},
        {"the speech holds the camera",
         [](turn_callees& c) { c.speech_hold = 50; },
         {"speech_events", "check_round_over"},
         false},
        {"quiet, with the round time out",
         [](turn_callees& c) {
             // With the quiet flag set the round time is asked for as well, and 0 or less holds
             // back the turn. The crate has already been dropped by then.
             mem_write32(menu_driver_words::quiet_flag, 1);
             c.round_seconds = 0;
         },
         with(settle, {"check_round_over", "drop_crate", "round_timer_seconds"}), false},
        {"quiet, with the round time negative",
         [](turn_callees& c) {
             mem_write32(menu_driver_words::quiet_flag, 1);
             c.round_seconds = -1;
         },
         with(settle, {"check_round_over", "drop_crate", "round_timer_seconds"}), false},
        {"quiet, with a second left",
         [](turn_callees& c) {
             mem_write32(menu_driver_words::quiet_flag, 1);
             c.round_seconds = 1;
         },
         with(settle, {"check_round_over", "drop_crate", "round_timer_seconds"}), true},
        {"the second shot after the first use of tool 4",
         [](turn_callees&) { mem_write32(ts::repeat_shot_count, 1); },
         {"speech_events", "sum_team_health", "replay_reset", "camera_to_current_creature", "check_round_over"},
         false},
        {"no second shot with the time out",
         [](turn_callees&) {
             mem_write32(ts::repeat_shot_count, 1);
             mem_write32(ts::turn_countdown, 0);
         },
         with(settle, {"check_round_over", "drop_crate"}), true},
        {"no second shot for a creature gone",
         [](turn_callees&) {
             mem_write32(ts::repeat_shot_count, 1);
             mem_write32(cr::at(ending) + cr::x, 0);
         },
         with(settle, {"check_round_over", "drop_crate"}), true},
        {"no third shot", [](turn_callees&) { mem_write32(ts::repeat_shot_count, 2); },
         with(settle, {"check_round_over", "drop_crate"}), true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The rows leave flags, stocks and recorded calls behind, so the fixture is built afresh
        // for each. The test framework takes down the last one.
        TearDown();
        SetUp();
        // Set so that the check below proves it is cleared in each row, including those in which
        // the turn is not passed.
        mem_write32(ts::target_choice_active, 1);
        mem_write32(go::undo_saving_on, 1);
        r.setup(*callees);
        ASSERT_TRUE(call_guest(end_turn));
        EXPECT_EQ(callees->calls_from(end_turn_address), r.calls);
        EXPECT_EQ(turn_passed(), r.passes);
        EXPECT_EQ(mem_read32(ts::current_creature), r.passes ? next : ending);
        EXPECT_EQ(mem_read32(ts::target_choice_active), 0u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(turn_change_fixture, the_second_shot_gives_the_creature_its_turn_back) {
    // The words for the stopped timer, the controls and the events start opposite to what the
    // second shot must leave, so the checks cannot pass on values that were never written.
    mem_write32(ts::repeat_shot_count, 1);
    mem_write32(ts::turn_timer_stopped, 1);
    mem_write32(ts::damage_phase, 0);
    mem_write32(ts::controls_enabled, 0);
    mem_write32(rg::replay_event_count, 3);
    ASSERT_TRUE(call_guest(end_turn));
    ASSERT_EQ(callees->count("replay_reset"), 1u);
    EXPECT_EQ(callees->count("speech_events"), 1u);
    EXPECT_EQ(callees->calls("replay_reset")[0].registers.ebx, 0u);
    EXPECT_EQ(read_i32(rg::replay_event_count), 0);
    EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 0u);
    EXPECT_EQ(mem_read32(ts::damage_phase), 0u) << "speech_events set it; the second shot clears it";
    EXPECT_EQ(mem_read32(ts::controls_enabled), 1u);
    EXPECT_EQ(mem_read32(ts::camera_hold), 50u);
    // Centres the view on creature 1, at pixel 160 and 200, in quarter pixels: 640 - 640 = 0
    // across and 800 - 448 = 352 down.
    EXPECT_EQ(read_i32(ts::camera_target_x), 160 * 4 - 640);
    EXPECT_EQ(read_i32(ts::camera_target_y), 200 * 4 - 448);
    EXPECT_EQ(mem_read32(ts::turn_passed_flag), 0u);
    EXPECT_EQ(mem_read32(ts::current_creature), ending);
}

// ---- end_turn in ticks -----------------------------------------------------

TEST_F(turn_change_fixture, in_ticks_a_second_shot_a_speech_and_the_crate_before_the_hand_over) {
    tick_loop loop(*callees);
    // Tick 0: the first use of tool 4 is over, the camera held 30 ticks.
    mem_write32(ts::repeat_shot_count, 1);
    mem_write32(ts::controls_enabled, 0);
    // Counted down once in each tick including the first, so 31 runs out in tick 30. In the same
    // way 21 set in tick 40 ends in tick 60, and the speech's 50 taken there ends in tick 110.
    mem_write32(ts::camera_hold, 31);
    loop.events = [this](int tick) {
        if (tick == 40) {  // the second use is over; a creature is hurt
            mem_write32(ts::repeat_shot_count, 2);
            mem_write32(ts::controls_enabled, 0);
            // Replaces the hold that the second shot set in tick 30. That one, 50 ticks long,
            // would otherwise have put off the next end_turn to tick 80.
            mem_write32(ts::camera_hold, 21);
            callees->speech_hold = 50;
        }
    };
    loop.run_until(200);
    EXPECT_EQ(loop.end_turn_ticks, (std::vector<int>{30, 60, 110}));
    EXPECT_EQ(callees->ticks_of("camera_to_current_creature"), (std::vector<int>{30}));
    EXPECT_EQ(callees->ticks_of("speech_events"), (std::vector<int>{30, 60, 110}));
    // The crate waits for the call that really passes the turn. In tick 30 the second shot and in
    // tick 60 the speech end the call before it is reached.
    EXPECT_EQ(callees->ticks_of("drop_crate"), (std::vector<int>{110}));
    EXPECT_EQ(callees->calls("drop_crate")[0].registers.eax, 4u) << "round_turn_count before the new turn";
    EXPECT_EQ(callees->ticks_of("select_next_creature"), (std::vector<int>{110}));
    EXPECT_EQ(mem_read32(ts::current_creature), next);
    // The camera reaches the new creature at the end of tick 110; the start
    // delay runs 50 ticks from tick 111 and the keys open in tick 161, the
    // turn countdown not counted meanwhile.
    EXPECT_EQ(mem_read32(ts::input_blocked), 0u);
    // 200 - 161 = 39 ticks of the turn have been counted, which leaves 1461 of 1500.
    EXPECT_EQ(mem_read32(ts::turn_countdown), turn_length - (200 - 161));
}

TEST_F(turn_change_fixture, in_ticks_the_replay_of_the_last_shot_then_the_end_of_the_round) {
    tick_loop loop(*callees);
    for (u32 n = 4; n < 8; ++n) mem_write32(cr::at(n) + cr::pending_damage, 100);  // team 1 is beaten
    mem_write32(go::instant_replay_option, 1);
    mem_write32(rg::replay_recording, 1);
    mem_write32(rg::replay_event_count, 2);
    mem_write32(ts::controls_enabled, 0);
    mem_write32(ts::camera_hold, 11);
    std::vector<std::pair<int, i32>> replay_states;
    loop.events = [&](int tick) {
        // Noted at the start of the tick, before the loop acts, so a change made in tick n is
        // first seen in entry n + 1. The list has one entry for each tick, which is why it can be
        // indexed by tick.
        replay_states.push_back({tick, read_i32(rg::replay_state)});
        if (tick == 40) mem_write32(rg::replay_event_count, 2);  // the playback has seen both events again
    };
    loop.run_until(234);
    // Tick 10 asks for the playback, tick 60 settles the damage and ends the round, and tick 234
    // finds the round over. That last call neither checks the round again nor chooses a creature.
    EXPECT_EQ(loop.end_turn_ticks, (std::vector<int>{10, 60, 234}));
    EXPECT_EQ(callees->ticks_of("request_replay_playback"), (std::vector<int>{10}));
    EXPECT_EQ(replay_states[11], (std::pair<int, i32>{11, 2}));
    EXPECT_EQ(replay_states[12], (std::pair<int, i32>{12, 3}));  // the playback started in tick 11
    EXPECT_EQ(replay_states[40], (std::pair<int, i32>{40, 3}));
    EXPECT_EQ(replay_states[41], (std::pair<int, i32>{41, 4}));  // the playback reached its target in tick 40
    EXPECT_EQ(callees->ticks_of("check_round_over"), (std::vector<int>{60}));
    EXPECT_EQ(mem_read32(ts::round_in_play), 0u);
    EXPECT_EQ(callees->ticks_of("drop_crate"), (std::vector<int>{}));
    EXPECT_EQ(callees->ticks_of("select_next_creature"), (std::vector<int>{}));
    // The round-end sample 75 ticks after the round ended, the camera held
    // 100 ticks beyond it.
    EXPECT_EQ(callees->ticks_of("play_sound"), (std::vector<int>{134}));
    EXPECT_EQ(callees->calls("play_sound")[0].registers.eax, 61u);
    EXPECT_EQ(read_i32(rg::round_end_countdown), -1);
}

}  // namespace
