// The computer player's entry: its run conditions, the take-over of a
// computer-played team (its state machine first runs a tick later), the
// counting and key release of each tick it plays, the hand-over between two
// computer teams on one tick, the give-up timeout, and the computer-turn test
// of turn control.
#include "game/ai/entries.h"
#include "game/landscape/replay_words.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;
namespace ks = key_state_snapshot;

constexpr u32 escape = 0x01;

class ai_tick_test : public ai_fixture {
protected:
    // All four teams start as human, so a test has to name the teams the computer plays.
    void SetUp() override {
        ai_fixture::SetUp();
        mem_write32(ts::controls_enabled, 1);
        for (u32 t = 0; t < 4; ++t) write_i32(cp::team_control(t), cp::human);
    }
    // A person's presses of a game key, a mouse button and Esc.
    static void press_keys() {
        mem_write8(ks::at(ks::space), 1);
        mem_write8(ks::at(ks::cursor_left), 1);
        mem_write8(ks::at(escape), 1);
        mem_write32(frame_globals_block::mouse_left_button, 1);
        mem_write32(frame_globals_block::mouse_right, 2);
    }
    // Esc must still read as pressed: the release covers the game keys and the mouse buttons but
    // leaves Esc to the person.
    static void expect_released() {
        EXPECT_EQ(mem_read8(ks::at(ks::space)), 0);
        EXPECT_EQ(mem_read8(ks::at(ks::cursor_left)), 0);
        EXPECT_EQ(mem_read8(ks::at(escape)), 1);
        EXPECT_EQ(mem_read32(frame_globals_block::mouse_left_button), 0u);
        EXPECT_EQ(mem_read32(frame_globals_block::mouse_right), 0u);
    }
};

TEST_F(ai_tick_test, nothing_is_written_while_play_does_not_run) {
    struct condition {
        const char* what;
        u32 address, value;
    };
    const condition conditions[] = {{"replay playing", replay_words::playing, 1},
                                    {"menu open", game_options_block::menu_open_flag, 1},
                                    {"input held", ts::input_blocked, 1},
                                    {"turn's tool use over", ts::controls_enabled, 0}};
    // Each condition is tried with control already taken as well, because a running computer
    // player must also stand still: no count, no key release, no hand-over.
    for (bool active : {false, true}) {
        for (const condition& c : conditions) {
            SCOPED_TRACE(testing::Message() << c.what << (active ? ", active" : ", inactive"));
            write_i32(cp::team_control(0), 0);
            mem_write32(cp::active, active ? 1 : 0);
            const u32 before = mem_read32(c.address);
            mem_write32(c.address, c.value);
            press_keys();
            recording_double rate(ai_rate_targets), machine(ai_state_machine);
            // The snapshot is taken after the key presses, so only the writes of the tick itself
            // are compared. The 16 bytes below the stack pointer are the tick's own stack use.
            guest_memory_snapshot snapshot;
            ASSERT_TRUE(call_guest(ai_tick));
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "");
            EXPECT_EQ(rate.count() + machine.count(), 0u);
            // The old value goes back so that the next condition is tested alone.
            mem_write32(c.address, before);
        }
    }
}

TEST_F(ai_tick_test, a_team_below_3_is_taken_over_and_the_plan_waits_a_tick) {
    // The control word is compared as a signed number, so -5 is a computer team too, and it is
    // stored unchanged as the level. 3 is the first value that is not taken over.
    for (i32 control_word : {0, 1, 2, -5, 3, 4}) {
        SCOPED_TRACE(control_word);
        reset_markers();
        const bool computer = control_word < 3;
        mem_write32(cp::active, 0);
        write_i32(cp::creature, -1);
        // Creature 9 belongs to team 2 (9 / 4), the team whose control word is set on the next
        // line.
        mem_write32(ts::current_creature, 9);
        write_i32(cp::team_control(2), control_word);
        // 77 is a marker that the take-over has to overwrite, which shows the counters are really
        // cleared and not zero by chance.
        for (u32 a : {cp::state, cp::plan_ticks, cp::turn_ticks, cp::control_ticks}) write_i32(a, 77);
        press_keys();
        // The ratings are made for the creature already taken over.
        recording_double rate(ai_rate_targets, 0, [](const recorded_call&) {
            EXPECT_EQ(read_i32(cp::creature), 9);
            EXPECT_EQ(read_i32(cp::plan_ticks), 0);
            EXPECT_EQ(read_i32(cp::state), 77);
        });
        // The machine must not run on this tick. State 1 is only prepared here, and the timeout
        // does not count this tick either, so turn_ticks is still 0 afterwards.
        recording_double machine(ai_state_machine), timeout(ai_turn_timeout);
        ASSERT_TRUE(call_guest(ai_tick));
        EXPECT_TRUE(preserved({reg_ecx, reg_edx, reg_esi}));
        EXPECT_EQ(machine.count() + timeout.count(), 0u);
        ASSERT_EQ(rate.count(), computer ? 1u : 0u);
        // With a person's team and no control held, the tick leaves the pressed keys alone.
        if (!computer) {
            EXPECT_EQ(read_i32(cp::active), 0);
            EXPECT_EQ(mem_read8(ks::at(ks::space)), 1);
            continue;
        }
        EXPECT_EQ(rate.calls()[0].return_address, ai_tick_address);
        EXPECT_EQ(read_i32(cp::active), 1);
        EXPECT_EQ(read_i32(cp::level), control_word);
        EXPECT_EQ(read_i32(cp::creature), 9);
        EXPECT_EQ(read_i32(cp::state), 1);
        for (u32 a : {cp::plan_ticks, cp::turn_ticks, cp::control_ticks}) EXPECT_EQ(read_i32(a), 0);
        expect_released();
    }
}

TEST_F(ai_tick_test, each_tick_of_play_counts_releases_the_keys_and_steps_the_plan_until_the_timeout) {
    // The timeout's answer gates the plan: 1 lets the state machine run on this tick, 0 skips it.
    for (u32 timeout_answer : {1u, 0u}) {
        SCOPED_TRACE(timeout_answer);
        mem_write32(cp::active, 1);
        // The controlled creature equals the current one, so this tick is plain play with no
        // hand-over.
        mem_write32(cp::creature, 5);
        mem_write32(ts::current_creature, 5);
        write_i32(cp::control_ticks, 41);
        press_keys();
        // The keys are released and the tick counted before the timeout is asked. The order
        // matters, as the timeout and the plan press keys themselves, and a later release would
        // wipe out those presses.
        recording_double timeout(ai_turn_timeout, 0, [&](const recorded_call&) {
            expect_released();
            EXPECT_EQ(read_i32(cp::control_ticks), 42);
            regs.eax = timeout_answer;
        });
        recording_double machine(ai_state_machine), rate(ai_rate_targets);
        ASSERT_TRUE(call_guest(ai_tick));
        EXPECT_EQ(timeout.count(), 1u);
        EXPECT_EQ(machine.count(), timeout_answer);
        EXPECT_EQ(rate.count(), 0u);
        EXPECT_EQ(read_i32(cp::control_ticks), 42);
    }
}

TEST_F(ai_tick_test, the_turn_passing_to_another_computer_team_ends_and_starts_control_on_one_tick) {
    write_i32(cp::team_control(1), 2);
    write_i32(cp::team_control(3), 0);
    mem_write32(cp::active, 1);
    // Creature 4 is of team 1 and creature 13 of team 3 (13 / 4), both computer teams, so control
    // ends for one and starts for the other within one call. State 92 of the old plan must give
    // way to state 1.
    mem_write32(cp::creature, 4);
    mem_write32(ts::current_creature, 13);
    write_i32(cp::state, 92);
    press_keys();
    recording_double machine(ai_state_machine), timeout(ai_turn_timeout), rate(ai_rate_targets);
    ASSERT_TRUE(call_guest(ai_tick));
    EXPECT_EQ(machine.count() + timeout.count(), 0u);
    EXPECT_EQ(rate.count(), 1u);
    EXPECT_EQ(read_i32(cp::active), 1);
    EXPECT_EQ(read_i32(cp::creature), 13);
    EXPECT_EQ(read_i32(cp::level), 0);
    EXPECT_EQ(read_i32(cp::state), 1);
    expect_released();

    // A person's creature next: the computer player lets go.
    mem_write32(ts::current_creature, 2);
    // Creature 2 belongs to team 0, which is now human.
    write_i32(cp::team_control(0), cp::human);
    mem_write8(ks::at(ks::space), 1);
    ASSERT_TRUE(call_guest(ai_tick));
    EXPECT_EQ(read_i32(cp::active), 0);
    // Letting go releases the keys once more, so that nothing the computer player pressed carries
    // over into the person's turn.
    EXPECT_EQ(mem_read8(ks::at(ks::space)), 0);
    // The count is still 1 from the hand-over above: no new ratings are made for a person's
    // creature.
    EXPECT_EQ(rate.count(), 1u);
}

class ai_turn_timeout_test : public ai_fixture {};

TEST_F(ai_turn_timeout_test, the_3000th_tick_gives_up_for_tool_state_61_and_space) {
    struct timeout_case {
        i32 ticks_before;
        u32 tool_reached;
        u32 result;
        bool drives, space;
    };
    // The counter is raised before it is compared: 2998 becomes 2999 and play goes on, 2999
    // becomes 3000 and gives up. 5000 shows that later ticks keep giving up. The result is 0 even
    // while the tool is not reached yet, so the plan stays stopped during the selection, and Space
    // follows only once the tool is reached.
    const timeout_case cases[] = {{0, 0, 1, false, false},
                                  {2998, 1, 1, false, false},
                                  {2999, 0, 0, true, false},
                                  {2999, 1, 0, true, true},
                                  {5000, 1, 0, true, true}};
    for (const timeout_case& c : cases) {
        SCOPED_TRACE(c.ticks_before);
        reset_markers();
        write_i32(cp::turn_ticks, c.ticks_before);
        mem_write8(key_state_snapshot::at(key_state_snapshot::space), 0);
        recording_double drive(ai_drive_tool, 0, [&](const recorded_call&) {
            regs.eax = c.tool_reached;
            // The double spoils both registers on purpose, so the check below shows that the
            // timeout saves and restores them around the call.
            regs.ebx = regs.edx = 0x5555;
        });
        ASSERT_TRUE(call_guest(ai_turn_timeout));
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_EQ(read_i32(cp::turn_ticks), c.ticks_before + 1);
        EXPECT_TRUE(preserved({reg_ebx, reg_edx}));
        ASSERT_EQ(drive.count(), c.drives ? 1u : 0u);
        if (c.drives) {
            const guest_registers& r = drive.calls()[0].registers;
            EXPECT_EQ(r.eax, 61u);
            EXPECT_EQ(r.edx, 50u);
            EXPECT_EQ(r.ebx, 1u);
        }
        EXPECT_EQ(mem_read8(key_state_snapshot::at(key_state_snapshot::space)), c.space ? 1 : 0);
    }
}

class is_computer_turn_test : public ai_fixture {};

TEST_F(is_computer_turn_test, a_control_word_below_3_is_a_computer_turn) {
    // The test is signed: 0x80000000 is the lowest 32-bit value and so lies below 3.
    const std::pair<i32, u32> cases[] = {{0, 1}, {2, 1}, {-1, 1}, {static_cast<i32>(0x80000000u), 1}, {3, 0}, {9, 0}};
    for (const auto& [word, answer] : cases) {
        SCOPED_TRACE(word);
        mem_write32(ts::current_creature, 11);
        write_i32(cp::team_control(2), word);
        // Team 0 is left as a computer team, so reading its word instead of team 2's (11 / 4)
        // would answer 1 for the words 3 and 9.
        write_i32(cp::team_control(0), 0);
        // The answer comes from the control word alone and does not need the computer player to be
        // active.
        mem_write32(cp::active, 0);
        ASSERT_TRUE(call_guest(is_computer_turn));
        EXPECT_EQ(regs.eax, answer);
        EXPECT_TRUE(preserved({reg_edx}));
    }
}

class ai_release_keys_test : public ai_fixture {};

TEST_F(ai_release_keys_test, the_game_keys_and_both_buttons_are_released) {
    for (u32 k = 0; k < ks::size; ++k) mem_write8(ks::at(k), 1);
    mem_write32(frame_globals_block::mouse_left_button, 1);
    mem_write32(frame_globals_block::mouse_right, 2);
    ASSERT_TRUE(call_guest(ai_release_keys));
    // These codes are a selection from the keys pressed above. The test says nothing about the
    // remaining ones, except that Esc stays pressed.
    for (u32 k : {0x4bu, 0x4du, 0x48u, 0x50u, 0x39u, 0x1cu, 0x3bu, 0x44u, 0x57u, 0x02u, 0x06u, 0x0cu, 0x0du})
        EXPECT_EQ(mem_read8(ks::at(k)), 0) << k;
    EXPECT_EQ(mem_read8(ks::at(escape)), 1);
    EXPECT_EQ(mem_read32(frame_globals_block::mouse_left_button), 0u);
    EXPECT_EQ(mem_read32(frame_globals_block::mouse_right), 0u);
    // Only bits 8 to 15 of eax come back as zero; the mask 0xffff00ff checks that the other three
    // bytes still hold the marker.
    EXPECT_EQ((regs.eax >> 8) & 0xff, 0u);
    EXPECT_EQ(regs.eax & 0xffff00ffu, register_marker(reg_eax) & 0xffff00ffu);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
