// action_dispatch over planted animation rows, with recording doubles for the
// tool routines, the animation end and event, the pan and the sample, and the
// real random stream.
#include <utility>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/game/physics/creature_motion_doubles.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace at = animation_table;
namespace turn = turn_state_block;

// n is the creature handed to the routine and current the one whose turn it is. They differ so
// that a value read from the wrong record shows up.
constexpr u32 n = 6, current = 2;

i32 get(u32 c, u32 offset) { return static_cast<i32>(mem_read32(cr::at(c) + offset)); }
void set(u32 c, u32 offset, i32 value) { mem_write32(cr::at(c) + offset, static_cast<u32>(value)); }

// One row of the animation table. first, last and event are whole frames, while step is in
// sixteenths of a frame, the unit of the creature's phase: a step of 5 on phase 101 * 16 = 1616
// gives 1621, still frame 101.
struct row {
    i32 first, last, step, box_x, box_y, event;
};
// Writes the fields straight into guest memory; the casts keep the bit pattern of negative steps
// and offsets.
void plant(u32 animation, const row& r) {
    const u32 a = at::at(animation);
    for (auto [offset, value] : {std::pair{at::first_frame, r.first}, std::pair{at::last_frame, r.last},
                                 std::pair{at::step, r.step}, std::pair{at::box_offset_x, r.box_x},
                                 std::pair{at::box_offset_y, r.box_y}, std::pair{at::event_frame, r.event}})
        mem_write32(a + offset, static_cast<u32>(value));
}

// The two rows share no value, so the step and box offsets found on the creature afterwards tell
// which row was used.
constexpr row action_row{100, 110, 5, 3, -4, 105};
constexpr row tool_row{20, 24, 2, -1, -2, 22};
constexpr u32 action = 13, tool = 4, other = 40;

class action_dispatch_test : public game_fixture {
protected:
    // The defaults keep a plain dispatch quiet: phase 101 * 16 lies inside row 13 and before its
    // event frame 105, and a shot_power of 16 counts as no shot pending. A test has to change one
    // of these to reach the end routine or the event.
    void SetUp() override {
        game_fixture::SetUp();
        plant(action, action_row);
        plant(tool, tool_row);
        plant(other, {300, 302, 1, 9, 9, 301});
        mem_write32(turn::current_creature, current);
        mem_write32(turn::shot_power, 16);
        set(n, cr::tool_state, tool);
        set(n, cr::action_state, action);
        set(n, cr::animation_phase, 101 * 16);
    }
    // One call with animation s; returns the frame and checks the contract.
    i32 dispatch(u32 s) {
        regs.eax = n;
        regs.edx = s;
        // EXPECT and not ASSERT, because googletest's ASSERT macros need a function that returns
        // void. The routine takes the creature in EAX and the animation in EDX, and hands back the
        // frame in both.
        EXPECT_TRUE(call_guest(action_dispatch));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.edx, regs.eax);
        return static_cast<i32>(regs.eax);
    }

    recording_double forward_{run_dig_forward};
    recording_double down_{run_dig_down};
    recording_double rising_{dig_while_rising};
    recording_double flight_{run_flying_charge};
    recording_double pan_{creature_pan, 0, physics_test::pan_of_creature};
    recording_double sound_{play_sound, 0, physics_test::sound_played};
    u32 finish_result_ = other;
    // Stands in for the end of an animation by returning the next animation in EAX. finish_result_
    // is read at the time of the call, so a test can change it after the double is in place.
    recording_double finish_{finish_animation, 0, [this](const recorded_call&) { regs.eax = finish_result_; }};
    recording_double event_{run_animation_event};
};

TEST_F(action_dispatch_test, the_settle_countdown_is_held_but_not_by_the_current_creature_in_a_pose) {
    struct settle_case {
        bool is_current;
        i32 action_state;
        u32 settle_after;
    };
    // The hold is set back to 50 in three of the four combinations. When the current creature is
    // in action state 0 it keeps the planted 7, so the countdown can go on.
    for (const settle_case& c :
         {settle_case{false, 0, 50}, settle_case{false, 13, 50}, settle_case{true, 0, 7}, settle_case{true, 13, 50}}) {
        SCOPED_TRACE(testing::Message() << c.is_current << " " << c.action_state);
        mem_write32(turn::current_creature, c.is_current ? n : current);
        set(n, cr::action_state, c.action_state);
        set(n, cr::animation_phase, 21 * 16);
        mem_write32(turn::camera_hold, 7);
        dispatch(action);
        EXPECT_EQ(mem_read32(turn::camera_hold), c.settle_after);
    }
}

TEST_F(action_dispatch_test, the_tool_routines_run_by_tool_state_and_flags) {
    struct routine_case {
        const char* name;
        i32 tool_state, phase;
        u32 dig_steps, rising_flag, tool_motion;
        i32 current_speed_y, own_speed_y;
        bool forward, down, rising, flight;
    };
    // Two conditions are easy to miss. The forward dig needs a phase other than 0, which the
    // downward dig does not. The rising dig looks at the vertical speed of the current creature,
    // not of n: in the last rising case n moves at -900 while the current creature is still, and
    // the routine does not run.
    const routine_case cases[] = {
        {"forward dig", 16, 101 * 16, 21, 0, 0, 0, 0, true, false, false, false},
        {"forward dig at phase 0", 16, 0, 21, 0, 0, 0, 0, false, false, false, false},
        {"forward dig without steps", 16, 101 * 16, 0, 0, 0, 0, 0, false, false, false, false},
        {"downward dig", 20, 0, 1, 0, 0, 0, 0, false, true, false, false},
        {"downward dig without steps", 20, 0, 0, 0, 0, 0, 0, false, false, false, false},
        {"rising dig, current creature rising", 4, 0, 0, 1, 0, -900, 0, false, false, true, false},
        {"rising dig, current creature falling", 4, 0, 0, 1, 0, 50, 0, false, false, true, false},
        {"rising dig, current creature still", 4, 0, 0, 1, 0, 0, -900, false, false, false, false},
        {"flying charge", 31, 0, 0, 0, 1, 0, 0, false, false, false, true},
        {"flying charge without tool motion", 31, 0, 21, 0, 0, 0, 0, false, false, false, false},
        {"tool motion for another tool", 16, 0, 0, 0, 1, 0, 0, false, false, false, false},
    };
    for (const routine_case& c : cases) {
        SCOPED_TRACE(c.name);
        set(n, cr::tool_state, c.tool_state);
        set(n, cr::animation_phase, c.phase);
        set(n, cr::speed_y, c.own_speed_y);
        set(current, cr::speed_y, c.current_speed_y);
        mem_write32(turn::tool_move_ticks, c.dig_steps);
        mem_write32(turn::rising_dig_flag, c.rising_flag);
        mem_write32(turn::tool_motion_flag, c.tool_motion);
        // The doubles go on counting through the loop, so each case compares against the counts
        // taken just before its own call.
        const u32 counts[] = {forward_.count(), down_.count(), rising_.count(), flight_.count()};
        dispatch(action);
        const recording_double* routines[] = {&forward_, &down_, &rising_, &flight_};
        const bool expected[] = {c.forward, c.down, c.rising, c.flight};
        for (u32 i = 0; i < 4; ++i) {
            ASSERT_EQ(routines[i]->count(), counts[i] + (expected[i] ? 1 : 0)) << i;
            if (!expected[i]) continue;
            const recorded_call& call = routines[i]->calls().back();
            EXPECT_EQ(call.registers.eax, n);
            // Only the two dig routines are checked for the animation in EDX; for the other two
            // just the creature in EAX is checked.
            if (i < 2) {
                EXPECT_EQ(call.registers.edx, action);
            }
            // The recorded return address shows that the call came from action_dispatch itself.
            EXPECT_EQ(call.return_address, action_dispatch_address);
        }
    }
    // Each test reads the tool state afresh: a forward dig that turns into
    // the downward dig runs both.
    set(n, cr::tool_state, 16);
    set(n, cr::animation_phase, 101 * 16);
    // Steps left over satisfy both digs, so the tool state alone decides which of them run.
    mem_write32(turn::tool_move_ticks, 5);
    mem_write32(turn::rising_dig_flag, 0);
    // Changes the tool state from 16 to 20 in the middle of the dispatch. If the state were read
    // once at the start, the downward dig would not follow in the same call.
    const recording_double turns(run_dig_forward, 0, [](const recorded_call&) { set(n, cr::tool_state, 20); });
    const u32 downs = down_.count();
    dispatch(action);
    EXPECT_EQ(down_.count(), downs + 1);
}

TEST_F(action_dispatch_test, three_actions_sound_on_the_exact_phase_of_their_frame) {
    struct sound_case {
        const char* name;
        u32 action_state;
        i32 frames_in, extra;
        i32 turn_left;
        std::vector<u32> samples;  // empty: none; two: either, by the draw
    };
    // frames_in counts from the row's first frame: 28 gives phase (100 + 28) * 16 = 2048, and one
    // sixteenth more is already silent. The idle sound depends on the turn time left: above 500
    // one of two samples, from 151 to 500 sample 34, at 150 or less none.
    const sound_case cases[] = {
        {"landing", 13, 28, 0, 1000, {10}},
        {"landing a sixteenth late", 13, 28, 1, 1000, {}},
        {"landing a frame early", 13, 27, 0, 1000, {}},
        {"rising dig", 25, 6, 0, 1000, {52}},
        {"rising dig late", 25, 6, 15, 1000, {}},
        {"idle with 501 left", 15, 5, 0, 501, {48, 28}},
        {"idle with 500 left", 15, 5, 0, 500, {34}},
        {"idle with 151 left", 15, 5, 0, 151, {34}},
        {"idle with 150 left", 15, 5, 0, 150, {}},
        {"idle with time run out", 15, 5, 0, -3, {}},
        {"idle on another frame", 15, 6, 0, 900, {}},
        {"another action on frame 28", 12, 28, 0, 1000, {}},
    };
    for (const sound_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Most of these action states have no planted row yet. Giving them the same row keeps the
        // first frame at 100, so the phase can be worked out in one way for each case.
        plant(c.action_state, action_row);
        set(n, cr::action_state, static_cast<i32>(c.action_state));
        set(n, cr::animation_phase, (action_row.first + c.frames_in) * 16 + c.extra);
        mem_write32(turn::turn_countdown, static_cast<u32>(c.turn_left));
        mem_write32(random_stream::seed, 0x4321);
        mem_write32(random_stream::addend, 7);
        u32 seed = 0x4321;
        // next_draw advances the local seed in step with the guest's stream. The guest draws only
        // where two samples compete, so in the other cases its seed must still be 0x4321.
        const i32 draw = physics_test::next_draw(0, 1, seed, 7);
        const u32 sounds = sound_.count(), pans = pan_.count();
        dispatch(c.action_state);
        if (c.samples.empty()) {
            EXPECT_EQ(sound_.count(), sounds);
            EXPECT_EQ(mem_read32(random_stream::seed), 0x4321u);
            continue;
        }
        ASSERT_EQ(sound_.count(), sounds + 1);
        ASSERT_EQ(pan_.count(), pans + 1);
        EXPECT_EQ(pan_.calls().back().registers.eax, n);
        EXPECT_EQ(pan_.calls().back().registers.ebx, 255u);
        const recorded_call& sound = sound_.calls().back();
        // A draw other than 0 picks the first sample of the pair, 48, and 0 picks the second, 28.
        const u32 expected = c.samples.size() == 2 ? (draw != 0 ? c.samples[0] : c.samples[1]) : c.samples[0];
        EXPECT_EQ(sound.registers.eax, expected);
        EXPECT_EQ(sound.registers.edx, 100 + n);
        EXPECT_EQ(sound.registers.ebx, 255u);
        EXPECT_EQ(sound.registers.ecx, n);
        EXPECT_EQ(sound.return_address, action_dispatch_address);
        // Checks that exactly one draw was taken for a pair and none for a single sample; an extra
        // draw would shift the random numbers that follow.
        EXPECT_EQ(mem_read32(random_stream::seed), c.samples.size() == 2 ? seed : 0x4321u);
    }
}

TEST_F(action_dispatch_test, the_phase_advances_in_its_range_and_the_end_comes_at_l_and_within_4_above_l) {
    struct range_case {
        const char* name;
        row r;
        i32 phase;
        i32 phase_after;  // before the end routine
        bool ends;
    };
    // The rows without a positive step run from their first frame down to
    // their last.
    const row forward{10, 20, 5, 0, 0, 99}, still{30, 20, 0, 0, 0, 99}, backward{30, 20, -3, 0, 0, 99};
    // The range is judged after the step. With a positive step the end comes at L * 16 = 320 or
    // above, and a phase below the first frame is raised to it. Otherwise it comes from 320 to
    // 324, and a phase below 320 restarts at 30 * 16 = 480. A step of -3 from 325 or above cannot
    // jump over that window of five phases.
    const range_case cases[] = {
        {"positive step inside", forward, 12 * 16, 12 * 16 + 5, false},
        {"positive step onto L", forward, 20 * 16 - 5, 20 * 16, true},
        {"positive step onto L - 1", forward, 20 * 16 - 6, 20 * 16 - 1, false},
        {"positive step past L", forward, 20 * 16 + 30, 20 * 16 + 35, true},
        {"positive step below F", forward, 3, 10 * 16, false},
        {"negative phase raised", forward, -1000, 10 * 16, false},
        {"step 0 at L + 4", still, 20 * 16 + 4, 20 * 16 + 4, true},
        {"step 0 at L + 5", still, 20 * 16 + 5, 20 * 16 + 5, false},
        {"step 0 at L", still, 20 * 16, 20 * 16, true},
        {"step 0 below L restarts at F", still, 20 * 16 - 1, 30 * 16, false},
        {"negative step down to L + 4", backward, 20 * 16 + 7, 20 * 16 + 4, true},
        {"negative step down to L + 5", backward, 20 * 16 + 8, 20 * 16 + 5, false},
        {"negative step below L restarts at F", backward, 20 * 16 + 1, 30 * 16, false},
        {"negative step from F", backward, 30 * 16, 30 * 16 - 3, false},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(c.name);
        plant(action, c.r);
        set(n, cr::animation_phase, c.phase);
        i32 phase_at_end = 0;
        // Takes over finish_animation for this case and notes the phase at the moment of the call,
        // which proves that the step is stored before the end routine runs. Returning the same
        // animation keeps the frame check on row 13.
        const recording_double end(finish_animation, 0, [&phase_at_end](const recorded_call&) {
            phase_at_end = get(n, cr::animation_phase);
            regs.eax = action;
        });
        const i32 frame = dispatch(action);
        ASSERT_EQ(end.count(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(phase_at_end, c.phase_after);
            EXPECT_EQ(end.calls()[0].registers.eax, n);
            EXPECT_EQ(end.calls()[0].return_address, action_dispatch_address);
        }
        EXPECT_EQ(get(n, cr::animation_phase), c.phase_after);
        // The phase is divided by 16 and the rest dropped: 12 * 16 + 5 = 197 gives frame 12.
        EXPECT_EQ(frame, c.phase_after / 16);
    }
}

TEST_F(action_dispatch_test, an_action_moves_by_its_own_row_and_a_pose_by_the_tool_state_row) {
    // Action state 13 with animation 13: row 13's step and box offsets.
    set(n, cr::animation_phase, 101 * 16);
    dispatch(action);
    EXPECT_EQ(get(n, cr::animation_phase), 101 * 16 + 5);
    EXPECT_EQ(get(n, cr::box_offset_x), 3);
    EXPECT_EQ(get(n, cr::box_offset_y), -4);
    // A pose (action state 0, pose animation 40 of tool state 4): the step and
    // box offsets of row 4, the range of row 40.
    set(n, cr::action_state, 0);
    set(n, cr::animation_phase, 300 * 16);
    // Two rows work together here. The phase goes from 4800 to 4802 by row 4's step of 2; row 40's
    // own step of 1 would give 4801 and its box offsets 9 and 9.
    dispatch(other);
    EXPECT_EQ(get(n, cr::animation_phase), 300 * 16 + 2);
    EXPECT_EQ(get(n, cr::box_offset_x), -1);
    EXPECT_EQ(get(n, cr::box_offset_y), -2);
    set(n, cr::animation_phase, 5);
    dispatch(other);
    // 5 + 2 = 7 lies far below 300 * 16 = 4800. Row 4's first frame would have given 320 instead.
    EXPECT_EQ(get(n, cr::animation_phase), 300 * 16);  // raised to row 40's first frame
    // The table is read at every use: a row rewritten between two calls.
    plant(tool, {20, 24, 7, 11, 12, 22});
    dispatch(other);
    // The phase starts from the 4800 left by the previous call, so the new step of 7 gives 4807; a
    // remembered row would give 4802.
    EXPECT_EQ(get(n, cr::animation_phase), 300 * 16 + 7);
    EXPECT_EQ(get(n, cr::box_offset_x), 11);
}

TEST_F(action_dispatch_test,
       the_event_runs_from_the_event_frame_of_the_animation_that_goes_on_while_a_shot_is_pending) {
    struct event_case {
        const char* name;
        i32 phase;
        u32 power;
        bool ends;
        bool runs;
        u32 animation;  // EAX of the event
    };
    // Row 13: event frame 105, so from phase 1680 on; row 40 (after the end):
    // event frame 301.
    const event_case cases[] = {
        {"before the event frame", 104 * 16 + 10, 40, false, false, 0},
        {"on the event frame", 105 * 16 - 5, 40, false, true, action},
        {"after it", 108 * 16, 17, false, true, action},
        {"no shot pending", 108 * 16, 16, false, false, 0},
        {"at the end, the next row's event frame not reached", 110 * 16, 40, true, false, 0},
    };
    for (const event_case& c : cases) {
        SCOPED_TRACE(c.name);
        set(n, cr::animation_phase, c.phase);
        mem_write32(turn::shot_power, c.power);
        const u32 events = event_.count(), ends = finish_.count();
        dispatch(action);
        EXPECT_EQ(finish_.count(), ends + (c.ends ? 1 : 0));
        ASSERT_EQ(event_.count(), events + (c.runs ? 1 : 0));
        if (!c.runs) continue;
        const recorded_call& call = event_.calls().back();
        EXPECT_EQ(call.registers.eax, c.animation);
        // The double leaves the phase alone, so the value read back here is still the one the
        // event was called with: EDX holds the frame and ECX the full phase.
        EXPECT_EQ(call.registers.edx, static_cast<u32>(get(n, cr::animation_phase) / 16));
        EXPECT_EQ(call.registers.ecx, static_cast<u32>(get(n, cr::animation_phase)));
        EXPECT_EQ(call.return_address, action_dispatch_address);
    }
    // The end routine puts the creature into row 40 at its event frame: the
    // event runs with 40 at once.
    finish_result_ = other;
    // Also moves the phase, as a real change of animation would. 4816 is exactly row 40's event
    // frame, so both the returned frame 301 and the event's EAX must come from the state after the
    // end routine.
    const recording_double end(finish_animation, 0, [](const recorded_call&) {
        set(n, cr::animation_phase, 301 * 16);
        regs.eax = other;
    });
    set(n, cr::animation_phase, 110 * 16);
    mem_write32(turn::shot_power, 40);
    const u32 events = event_.count();
    EXPECT_EQ(dispatch(action), 301);
    ASSERT_EQ(event_.count(), events + 1);
    EXPECT_EQ(event_.calls().back().registers.eax, other);
    // The frame returned is the one before the event moved the phase on.
    const recording_double moves(run_animation_event, 0, [](const recorded_call&) { set(n, cr::animation_phase, 0); });
    set(n, cr::animation_phase, 106 * 16);
    // 106 * 16 + 5 = 1701 is frame 106. Had the frame been worked out after the event, it would be
    // 0.
    EXPECT_EQ(dispatch(action), 106);
    EXPECT_EQ(get(n, cr::animation_phase), 0);
}

TEST_F(action_dispatch_test, the_frame_of_a_negative_phase_truncates_toward_zero) {
    // With a step of -1 the row runs down from frame -2 to -100. The phases tested lie far above
    // its end at -1600, so neither the end nor the restart changes them, and starting above the
    // first frame does not pull the phase down.
    plant(action, {-2, -100, -1, 0, 0, 50});
    struct frame_case {
        i32 phase, frame;
    };
    // -17 and -15 separate division from a shift: -17 / 16 is -1 and -15 / 16 is 0, where an
    // arithmetic shift right by 4 would give -2 and -1.
    for (const frame_case& c : {frame_case{0, 0}, frame_case{-1, 0}, frame_case{-17, -1}, frame_case{-15, 0}}) {
        SCOPED_TRACE(c.phase);
        set(n, cr::animation_phase, c.phase + 1);  // the step takes one off
        EXPECT_EQ(dispatch(action), c.frame);
        EXPECT_EQ(get(n, cr::animation_phase), c.phase);
    }
}

}  // namespace
