// The turn's phases tick by tick: the round-end sample and its hold, the
// close of the turn after a laid mine, the turn start delay, the end of a
// playback, the plain hand-over that waits for the camera (by the plain
// signed sum of its distances) and the zoomed one of 128 ticks with its zoom
// from the sine table; and the Space actions, cancelled while the camera is
// held.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/tool_stock_table.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/renderer/sine_table.h"
#include "tests/game/turn/turn_change_doubles.h"

namespace {

using namespace turn_change_test;
using names = std::vector<std::string>;

// Creature positions are in units of 1/512 pixel, so creature 6 at column 100 + 90 x 6 = 640 is
// stored as 327680. The camera words used further down are in quarter pixels instead; the two must
// not be mixed.
constexpr i32 px = 512;
constexpr u32 current = 6;  // creature 6 of team 1
// Differs from the 400 and the 3 that the tests put in turn_countdown, so a reload of the
// countdown can be told from a value left alone.
constexpr u32 turn_length = 1000;

// Runs turn_sequence_tick and perform_space_action against recorded callees: the tests look up
// each call by name and read its registers or its tick. The state set here is a round in play with
// teams 0 and 1 alive and creature 6 in its turn.
class turn_sequencing_fixture : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        callees = std::make_unique<turn_callees>();
        turn_callees::fill_tool_slot_table();
        mem_write32(ts::current_creature, current);
        mem_write32(ts::current_team, current / 4);
        // With slot 3 as the last one played in every team, the next turn of team 0 goes to its
        // slot 0. That is why the hand-over tests expect creature 0 after creature 6.
        for (u32 t = 0; t < 4; ++t) mem_write32(ts::team_last_index + 4 * t, 3);
        // Only creatures 0 to 7 get health, which leaves teams 2 and 3 without a living creature
        // for the choice of the next one to find.
        for (u32 n = 0; n < 8; ++n) {
            mem_write32(cr::at(n) + cr::x, static_cast<u32>((100 + 90 * static_cast<i32>(n)) * px));
            mem_write32(cr::at(n) + cr::y, static_cast<u32>(150 * px));
            mem_write32(cr::at(n) + cr::health, 100);
        }
        mem_write32(ts::turn_length, turn_length);
        mem_write32(ts::turn_countdown, 400);
        mem_write32(ts::round_in_play, 1);
        mem_write32(ts::zoom, 0x10000);
        mem_write32(game_options_block::team_count, 2);
        mem_write32(frame_globals_block::music_ticks_left, 1000);
        // A synthetic sine curve for the zoom: entry i = 3 x i + 1.
        for (u32 i = 0; i <= 2048; ++i) mem_write32(fine_sine_table::at(i), 3 * i + 1);
    }
    // The callees go before the base fixture is torn down, the reverse of the order in SetUp, so
    // they never outlive the state they were installed in.
    void TearDown() override {
        callees.reset();
        game_fixture::TearDown();
    }

    // One turn_sequence_tick, checked for its register contract.
    void tick() {
        // A failed ASSERT leaves only this helper, not the test that called it. eax is missing
        // from the register list below because the routine may change it.
        ASSERT_TRUE(call_guest(turn_sequence_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    // Held by pointer so that a test can call TearDown and SetUp between its rows and start again
    // with an empty call record.
    std::unique_ptr<turn_callees> callees;
};

// ---- the round end ---------------------------------------------------------

TEST_F(turn_sequencing_fixture, the_round_end_sample_plays_when_the_countdown_runs_out) {
    // A countdown of 0 or below is idle and leaves the hold at 7; any counting tick sets the hold
    // to 100. The tick that starts from 1 plays the sample: 61 with the current creature's number
    // as bank and the countdown set to -1, or 67 with bank 4 x last team (3 x 4 = 12) and the
    // countdown at 0. Either end value is idle, so the sample plays once.
    struct row {
        const char* what;
        i32 countdown;
        u32 last_team, last_team_hurt;
        i32 countdown_after;
        u32 hold_after;
        u32 sample, bank;  // 0: none
    } rows[] = {
        {"idle at 0", 0, 1, 0, 0, 7, 0, 0},
        {"idle at -1", -1, 1, 0, -1, 7, 0, 0},
        {"counting", 2, 1, 0, 1, 100, 0, 0},
        {"at 1, the last team unhurt", 1, 1, 0, -1, 100, 61, current},
        {"at 1, the last team hurt: its bank, the countdown left at 0", 1, 3, 1, 0, 100, 67, 12},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        mem_write32(rg::round_end_countdown, static_cast<u32>(r.countdown));
        mem_write32(rg::last_team_in_play, r.last_team);
        // Only the last team's loss flag counts.
        for (u32 t = 0; t < 4; ++t) mem_write32(rg::team_loss_flags + 4 * t, 1);
        // The other three flags stay at 1, so in the unhurt rows a routine that read the wrong
        // team's flag would choose sample 67 and fail.
        mem_write32(rg::team_loss_flags + 4 * r.last_team, r.last_team_hurt);
        mem_write32(cr::at(current) + cr::x, static_cast<u32>(80 * px));
        // 7 is neither 0 nor the 100 that counting sets, so an untouched hold can be recognised.
        mem_write32(ts::camera_hold, 7);
        // The call record runs on through all the rows, so each row compares against the count
        // before its own tick.
        const u32 sounds = callees->count("play_sound");
        guest_memory_snapshot snapshot;
        tick();
        EXPECT_EQ(read_i32(rg::round_end_countdown), r.countdown_after);
        EXPECT_EQ(mem_read32(ts::camera_hold), r.hold_after);
        EXPECT_EQ(callees->count("play_sound") - sounds, r.sample ? 1u : 0u);
        if (r.sample) {
            const recorded_call& c = callees->calls("play_sound").back();
            EXPECT_EQ(c.registers.eax, r.sample);
            EXPECT_EQ(c.registers.ebx, 255u);
            EXPECT_EQ(c.registers.ecx, r.bank);
            // 255 x 240 / 320 = 191 in whole numbers. The position is the current creature's in
            // the hurt row too, although the bank there belongs to the last team.
            EXPECT_EQ(c.registers.edx, 255u * (320u - 80u) / 320u) << "at the current creature";
        }
        // Besides the two named words only the 64 bytes of stack below esp may change; a write
        // anywhere else is reported.
        EXPECT_EQ(snapshot.writes_outside({{rg::round_end_countdown, 4}, {ts::camera_hold, 4}, {regs.esp - 64, 64}}),
                  "");
    }
}

// ---- the phase countdowns --------------------------------------------------

TEST_F(turn_sequencing_fixture, in_ticks_a_laid_mine_closes_the_turn_and_the_start_delay_opens_the_keys) {
    // Goes 3, 2, 1, 0 and closes the turn in the tick that reaches 0, the third. The fall counter
    // and walking flag are set beforehand so that their clearing shows.
    mem_write32(ts::tool_close_countdown, 3);
    mem_write32(ts::controls_enabled, 1);
    mem_write32(cr::at(current) + cr::fall_counter, 90);
    mem_write32(cr::at(current) + cr::walking, 1);
    std::vector<std::pair<u32, u32>> controls;  // controls_enabled, input_blocked after each tick
    for (int t = 0; t < 3; ++t) {
        tick();
        controls.push_back({mem_read32(ts::controls_enabled), mem_read32(ts::input_blocked)});
    }
    EXPECT_EQ(controls, (std::vector<std::pair<u32, u32>>{{1, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(mem_read32(ts::camera_hold), 50u);
    EXPECT_EQ(mem_read32(cr::at(current) + cr::fall_counter), 0u);
    EXPECT_EQ(mem_read32(cr::at(current) + cr::walking), 0u);
    tick();
    EXPECT_EQ(read_i32(ts::tool_close_countdown), 0) << "stays at 0";
    // turn_sequence_tick sets the hold but does not count it down; the hold is still 50 a tick
    // later.
    EXPECT_EQ(mem_read32(ts::camera_hold), 50u);

    // A negative countdown is counted down too and never closes the turn.
    mem_write32(ts::tool_close_countdown, static_cast<u32>(-2));
    mem_write32(ts::controls_enabled, 1);
    tick();
    EXPECT_EQ(read_i32(ts::tool_close_countdown), -3);
    EXPECT_EQ(mem_read32(ts::controls_enabled), 1u);

    // The start delay: the keys open in the tick it reaches 0.
    mem_write32(ts::tool_close_countdown, 0);
    mem_write32(ts::turn_start_delay, 50);
    mem_write32(ts::input_blocked, 1);
    int opened = -1;
    // The limit of 60 ends the loop if the keys never open; opened then stays -1 and the check
    // fails instead of hanging.
    for (int t = 1; t <= 60 && opened < 0; ++t) {
        tick();
        if (mem_read32(ts::input_blocked) == 0) opened = t;
    }
    EXPECT_EQ(opened, 50);
    EXPECT_EQ(read_i32(ts::turn_start_delay), 0);
    EXPECT_EQ(mem_read32(ts::turn_countdown), 400u) << "the countdown belongs to game_tick";
}

TEST_F(turn_sequencing_fixture, a_playback_ends_when_it_has_seen_its_events_again) {
    // Only state 3 moves on, and only once the count has reached the target: 2 of 2 gives state 4,
    // 1 of 2 stays. The rows in states 2, 4 and 0 also have equal counts, to show that equality
    // alone changes nothing.
    struct row {
        i32 state, count, target, state_after;
    } rows[] = {{3, 2, 2, 4}, {3, 1, 2, 3}, {2, 2, 2, 2}, {4, 2, 2, 4}, {0, 0, 0, 0}};
    for (const row& r : rows) {
        mem_write32(rg::replay_state, static_cast<u32>(r.state));
        mem_write32(rg::replay_event_count, static_cast<u32>(r.count));
        mem_write32(rg::replay_event_target, static_cast<u32>(r.target));
        tick();
        EXPECT_EQ(read_i32(rg::replay_state), r.state_after) << r.state << " " << r.count << "/" << r.target;
    }
}

// ---- the hand-over ---------------------------------------------------------

TEST_F(turn_sequencing_fixture, the_plain_hand_over_waits_for_the_plain_sum_of_the_cameras_distances) {
    // The hand-over ends when dx + dy is below 1024 quarter pixels, that is 256 pixels. So -2000 +
    // 2500 = 500 ends it, while 1500 - 400 = 1100 does not, though its distances are shorter.
    struct row {
        const char* what;
        i32 dx, dy;  // camera_target - camera, quarter pixels
        bool ends;
    } rows[] = {
        {"near", 100, 100, true},
        {"a sum of 1023", 1000, 23, true},
        {"a sum of 1024", 1000, 24, false},
        {"far across", 2000, 0, false},
        // No absolute values: the camera right of and below its target ends
        // the hand-over at once, however far it is.
        {"far, both differences negative", -3000, -2000, true},
        {"far right of its target, a little above it", -2000, 2500, true},
        {"far below, a little left", 1500, -400, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        mem_write32(ts::camera_x, 1500);
        mem_write32(ts::camera_y, 500);
        // A target may be negative: 1500 - 3000 = -1500 is stored as its 32-bit pattern and has to
        // be read back as signed.
        mem_write32(ts::camera_target_x, static_cast<u32>(1500 + r.dx));
        mem_write32(ts::camera_target_y, static_cast<u32>(500 + r.dy));
        mem_write32(ts::handover_step, 1);
        mem_write32(ts::handover_zoom_active, 0);
        mem_write32(ts::turn_start_delay, 0);
        mem_write32(ts::input_blocked, 0);
        // Nearly run out on purpose: the hand-over reloads it to the full turn length in every
        // tick, also in those that go on waiting, so the new turn starts with all its time.
        mem_write32(ts::turn_countdown, 3);
        guest_memory_snapshot snapshot;
        tick();
        EXPECT_EQ(mem_read32(ts::handover_step), r.ends ? 0u : 1u);
        EXPECT_EQ(mem_read32(ts::turn_start_delay), r.ends ? 50u : 0u);
        // Blocked in both cases: while waiting by the hand-over, and after its end until the start
        // delay of 50 has run out.
        EXPECT_EQ(mem_read32(ts::input_blocked), 1u);
        EXPECT_EQ(mem_read32(ts::turn_countdown), turn_length);
        EXPECT_EQ(snapshot.writes_outside({{ts::turn_countdown, 4},
                                           {ts::handover_step, 4},
                                           {ts::turn_start_delay, 4},
                                           {ts::input_blocked, 4},
                                           {regs.esp - 32, 32}}),
                  "");
    }
}

TEST_F(turn_sequencing_fixture, the_zoomed_hand_over_takes_128_ticks_and_chooses_the_next_creature_in_the_first) {
    // As end_turn starts it.
    mem_write32(ts::handover_step, 1);
    mem_write32(ts::handover_zoom_active, 1);
    mem_write32(ts::input_blocked, 0);
    // Starts at 1, a value the hand-over does not leave behind, so that both the 0 and the 2 seen
    // below must have been written by it.
    mem_write32(ts::camera_follow_mode, 1);
    std::vector<u32> steps, zooms, blocked, modes;
    std::vector<u32> creatures;
    int ticks = 0;
    // The cap of 200 keeps a hand-over that never ends from looping for ever; the check for 128
    // then fails.
    while (mem_read32(ts::handover_zoom_active) != 0 && ticks < 200) {
        tick();
        ++ticks;
        steps.push_back(mem_read32(ts::handover_step));
        zooms.push_back(mem_read32(ts::zoom));
        blocked.push_back(mem_read32(ts::input_blocked));
        modes.push_back(mem_read32(ts::camera_follow_mode));
        creatures.push_back(mem_read32(ts::current_creature));
    }
    ASSERT_EQ(ticks, 128);
    EXPECT_EQ(callees->ticks_of("select_next_creature").size(), 1u);
    // Teams 2 and 3 are empty: team 0's creature 0 plays next, from the first
    // tick on.
    EXPECT_EQ(creatures.front(), 0u);
    EXPECT_EQ(creatures.back(), 0u);
    for (int t = 0; t < 127; ++t) {
        SCOPED_TRACE(t);
        // The step starts at 1 and grows by 16 a tick: 17 after the first, 2033 after the 127th.
        // The 128th would make 2049, beyond the last table entry 2048, and there it returns to 0.
        const u32 step = 17 + 16 * static_cast<u32>(t);
        EXPECT_EQ(steps[t], step);
        // In the first tick entry 17 holds 3 x 17 + 1 = 52, and 52 x 2 / 3 = 34, so the zoom is
        // 0x10022.
        EXPECT_EQ(zooms[t], 0x10000 + (3 * step + 1) * 2 / 3);
        EXPECT_EQ(blocked[t], 1u);
        // In the first tick the new creature's tool, taken through set_tool,
        // leaves the camera's easing at 0; from the next tick on it is 2.
        EXPECT_EQ(modes[t], t == 0 ? 0u : 2u);
    }
    EXPECT_EQ(steps[126], 2033u);
    // The 128th tick ends it: the zoom from entry 0 again, the camera eased
    // normally, the start delay begun.
    EXPECT_EQ(steps[127], 0u);
    // Entry 0 holds 1, and 2 / 3 is 0 in whole numbers, which puts the zoom back at exactly
    // 0x10000.
    EXPECT_EQ(zooms[127], 0x10000u + 2 / 3);
    EXPECT_EQ(modes[127], 0u);
    EXPECT_EQ(mem_read32(ts::turn_start_delay), 50u);
    EXPECT_EQ(blocked[127], 1u);
    // The turn start delay then counts down as usual.
    for (int t = 0; t < 50; ++t) tick();
    EXPECT_EQ(mem_read32(ts::input_blocked), 0u);
}

TEST_F(turn_sequencing_fixture, the_zoom_divides_twice_the_sine_by_3_toward_zero) {
    // Rounding toward zero shows at the small entries: -1 gives -2 / 3 = 0, -2 gives -4 / 3 = -1
    // and so 0xffff. A rounding shift or floor would differ. In the last row the doubling wraps in
    // 32 bits: 0x40000000 becomes -0x80000000, and a third of that is -0x2aaaaaaa.
    struct row {
        i32 entry;
        u32 zoom;
    } rows[] = {
        {0, 0x10000}, {1, 0x10000},      {2, 0x10001},      {-1, 0x10000},
        {-2, 0xffff}, {0x6000, 0x14000}, {-0x6000, 0xc000}, {0x40000000, 0x10000 + static_cast<u32>(-0x2aaaaaaa)}};
    for (const row& r : rows) {
        // The step is advanced before the table is read, so a tick that starts at step 17 takes
        // entry 33. Starting from 17 also puts the tick after the first one, in which the next
        // creature is chosen.
        mem_write32(fine_sine_table::at(33), static_cast<u32>(r.entry));
        mem_write32(ts::handover_step, 17);
        mem_write32(ts::handover_zoom_active, 1);
        tick();
        EXPECT_EQ(mem_read32(ts::zoom), r.zoom) << std::hex << r.entry;
    }
}

// ---- the Space actions -----------------------------------------------------

TEST_F(turn_sequencing_fixture, a_space_action_waits_for_the_camera) {
    // Any hold still running cancels the press: the shot goes back to its resting power of 16,
    // charging stops and the key is cleared in the snapshot. The mode is kept, so a later press
    // can still carry the action out.
    mem_write32(ts::camera_hold, 5);
    mem_write32(ts::space_action_mode, 2);
    mem_write32(ts::shot_power, 70);
    mem_write32(ts::shot_charging, 1);
    mem_write8(key_state_snapshot::at(key_state_snapshot::space), 1);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(perform_space_action));
    EXPECT_EQ(mem_read32(ts::shot_power), 16u);
    EXPECT_EQ(mem_read32(ts::shot_charging), 0u);
    EXPECT_EQ(mem_read8(key_state_snapshot::at(key_state_snapshot::space)), 0u);
    EXPECT_EQ(mem_read32(ts::space_action_mode), 2u) << "still pending";
    EXPECT_EQ(callees->count("play_sound"), 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside({{ts::shot_power, 4},
                                       {ts::shot_charging, 4},
                                       {key_state_snapshot::at(key_state_snapshot::space), 1},
                                       {regs.esp - 24, 24}}),
              "");
}

TEST_F(turn_sequencing_fixture, the_space_actions_end_the_turn_or_take_the_team_out) {
    // The digit is '1' plus the creature's number divided by 4: creature 15 is in team index 3 and
    // gives '4'. Mode 3 ends nothing, yet it still asks for the tool reset and plays the sample.
    struct row {
        const char* what;
        u32 mode, creature;
        bool ends, team_out;
        u8 digit;
    } rows[] = {
        {"end the turn", 1, 6, true, false, 0},
        {"creature 6 takes team 2 out", 2, 6, true, true, '2'},
        {"creature 0 takes team 1 out", 2, 0, true, true, '1'},
        {"creature 15 takes team 4 out", 2, 15, true, true, '4'},
        {"no action", 3, 6, false, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from fresh memory and an empty call record, which the checks for exactly
        // one call and for call 0 depend on. The framework's own TearDown at the end pairs with
        // the last SetUp here.
        TearDown();
        SetUp();
        mem_write32(ts::current_creature, r.creature);
        mem_write32(ts::space_action_mode, r.mode);
        mem_write32(ts::controls_enabled, 1);
        mem_write32(ts::turn_start_delay, 9);
        mem_write32(cr::at(r.creature) + cr::x, static_cast<u32>(80 * px));
        // Clearing the low two bits gives the first creature of the team: 6 becomes 4, 15 becomes
        // 12.
        const u32 first = r.creature & ~3u;
        ASSERT_TRUE(call_guest(perform_space_action));
        EXPECT_EQ(mem_read32(ts::tool_reset_pending), 1u);
        EXPECT_EQ(mem_read32(ts::controls_enabled), r.ends ? 0u : 1u);
        EXPECT_EQ(mem_read32(ts::input_blocked), r.ends ? 1u : 0u);
        EXPECT_EQ(mem_read32(ts::camera_hold), r.ends ? 50u : 0u);
        // Only mode 1 clears the start delay; taking the team out ends the turn as well but leaves
        // the 9 in place.
        EXPECT_EQ(mem_read32(ts::turn_start_delay), r.mode == 1 ? 0u : 9u);
        for (u32 n = 0; n < 16; ++n)
            EXPECT_EQ(mem_read32(cr::at(n) + cr::out_of_play), r.team_out && n >= first && n < first + 4 ? 1u : 0u)
                << "creature " << n;
        ASSERT_EQ(callees->message_bytes.size(), r.team_out ? 1u : 0u);
        if (r.team_out) {
            EXPECT_EQ(callees->message_bytes[0], r.digit);
            EXPECT_EQ(callees->calls("show_message")[0].registers.eax, text_line_table::team_out_message);
        }
        ASSERT_EQ(callees->count("play_sound"), 1u);
        const recorded_call& c = callees->calls("play_sound")[0];
        EXPECT_EQ(c.registers.eax, 50u);
        EXPECT_EQ(c.registers.ebx, 255u);
        EXPECT_EQ(c.registers.ecx, r.creature);
        EXPECT_EQ(c.registers.edx, 255u * (320u - 80u) / 320u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi}));
    }
}

TEST_F(turn_sequencing_fixture, in_ticks_a_space_press_that_ends_the_turn_passes_it_on) {
    tick_loop loop(*callees);
    mem_write32(ts::controls_enabled, 1);
    mem_write32(ts::space_action_mode, 1);
    // Still running at the press in tick 1 and gone by tick 5, so the same pending action is first
    // cancelled and then carried out.
    mem_write32(ts::camera_hold, 3);
    mem_write32(ts::current_tool, 4);
    // Tool 4 is still in stock, so the kept tool of 0 checked at the end comes from the Space
    // action and not from a tool that ran out.
    mem_write32(tool_stock_table::at(1, 4), 3);
    std::vector<int> presses;
    loop.events = [&](int tick) {
        // Space is pressed in ticks 1 and 5 (turn_update calls the action).
        if (tick == 1 || tick == 5) {
            presses.push_back(tick);
            // The routine is called directly here and not through call_guest, so the stack slot
            // that a guest call would have pushed is put there first.
            push32(0x00c0ffee);
            perform_space_action();
        }
    };
    // Runs on past tick 54 so that a second end of turn or a second choice of creature would show
    // in the lists.
    loop.run_until(60);
    EXPECT_EQ(presses, (std::vector<int>{1, 5}));
    EXPECT_EQ(callees->ticks_of("play_sound"), (std::vector<int>{5})) << "the press of tick 1 met the held camera";
    // Held 50 ticks counting tick 5: end_turn in tick 54 passes the turn at once.
    EXPECT_EQ(loop.end_turn_ticks, (std::vector<int>{54}));
    EXPECT_EQ(callees->ticks_of("select_next_creature"), (std::vector<int>{54}));
    EXPECT_EQ(mem_read32(ts::current_creature), 0u);
    EXPECT_EQ(mem_read32(cr::at(current) + cr::kept_tool), 0u) << "the Space action drops the tool";
}

}  // namespace
