// animate_standing_creature: the tool-state animation that moves only while
// walking, the ground probe at the cycle start and after a turn, and the slope
// frames of the current creature.
#include "game/landscape/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace at = animation_table;

// Two creatures, so that a test can choose whether the animated one is also the current one; pose
// is the animation row the tool state selects.
constexpr u32 creature = 5, other_creature = 9, pose = 6;
// The phase counts sixteenths of a frame, so this cycle runs from 20 * 16 = 320 up to 383. At 24 *
// 16 = 384 it starts over, which means that frame 24 itself is never shown.
constexpr i32 first_frame = 20, last_frame = 24, step = 3, box_x_offset = -5, box_y_offset = 2;
constexpr u32 probe_result = 0xfffdffffu;  // blocked above the end point
const u32 record = cr::at(creature);

// Signed view of a field of the one creature under test.
i32 field(u32 offset) { return static_cast<i32>(mem_read32(record + offset)); }

// SetUp plants one animation row and one creature that uses it, standing with its facings in
// agreement. A test then changes what it needs and calls tick, which runs the routine once and
// checks registers, writes and the probe's arguments.
class standing_step_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        const u32 row = at::at(pose);
        mem_write32(row + at::first_frame, first_frame);
        mem_write32(row + at::last_frame, last_frame);
        mem_write32(row + at::step, step);
        mem_write32(row + at::box_offset_x, static_cast<u32>(box_x_offset));
        mem_write32(row + at::box_offset_y, box_y_offset);
        // Lies outside the cycle, so no frame shown in these tests is the event frame.
        mem_write32(row + at::event_frame, 99);
        mem_write32(record + cr::tool_state, pose);
        mem_write32(record + cr::x, 100 * 512 + 77);
        mem_write32(record + cr::y, 50 * 512 + 300);
        // Marks that show whether the box was taken or left; terrain_step gets one of its own
        // below.
        mem_write32(record + cr::box_x, 0x1111);
        mem_write32(record + cr::box_y, 0x2222);
        mem_write32(record + cr::facing, 1);
        // Equal to the facing, so the probe that follows a turn stays off unless a test makes the
        // two differ.
        mem_write32(record + cr::marker_word, 1);
        mem_write32(record + cr::terrain_step, 0x3333);
        // Another creature is current by default, which keeps the slope frame offset out of the
        // tests that are not about it.
        mem_write32(turn_state_block::current_creature, other_creature);
    }

    // One tick with a probe double; returns the frame and checks the contract
    // and that nothing but the creature's fields, the slope frame offset and
    // the stack was written.
    i32 tick() {
        // Behaves as a callee with two stack arguments: it fills both end words through the
        // pointers it gets, returns the probe result and spoils ebx, ecx and edx. The routine has
        // to carry what it still needs across the call.
        recording_double probe(terrain_step_ignoring_creatures, 8, [](const recorded_call& call) {
            mem_write32(call.registers.ecx, 0xc01);
            mem_write32(call.arguments[0], 0x40e);
            regs.eax = probe_result;
            regs.ebx = regs.ecx = regs.edx = 0xdead;
        });
        // Cleared so that the later comparison of edx with eax proves the routine set both to the
        // frame.
        regs.edx = 0;
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        regs.eax = creature;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(call_guest(animate_standing_creature));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.edx, regs.eax);
        // The two 8-byte ranges cover the x and y fields together. The marker word and the
        // position are not listed, so the routine must leave them as they are.
        EXPECT_EQ(snapshot.writes_outside({{record + cr::animation_phase, 4},
                                           {record + cr::box_x, 8},
                                           {record + cr::terrain_step, 4},
                                           {record + cr::box_offset_x, 8},
                                           {turn_state_block::slope_frame_offset, 4},
                                           {regs.esp - 64, 64}}),
                  "");
        // Kept in the fixture, because the double and its count are gone when tick returns.
        probes = probe.count();
        if (probes != 0) {
            const recorded_call& call = probe.calls()[0];
            EXPECT_EQ(call.registers.eax, creature);
            // The probe takes whole pixels, and the division rounds toward zero, so x = -700 is
            // pixel -1.
            EXPECT_EQ(static_cast<i32>(call.registers.edx), field(cr::x) / 512);
            EXPECT_EQ(static_cast<i32>(call.registers.ebx), field(cr::y) / 512);
            EXPECT_EQ(call.arguments[1], mem_read32(record + cr::facing)) << "direction";
            EXPECT_EQ(call.return_address, animate_standing_creature_address);
            // Both end words lie in the routine's own frame, below the return
            // address, and are different dwords.
            const u32 caller_esp = regs.esp;
            // caller_esp - 4 is the slot of the return address. Both pointers must lie below it
            // and no more than 64 bytes under the caller's stack pointer.
            for (u32 a : {call.registers.ecx, call.arguments[0]}) {
                EXPECT_LT(a, caller_esp - 4);
                EXPECT_GE(a, caller_esp - 64);
            }
            // The larger address comes first because the difference is unsigned; at least 4 bytes
            // apart means that the two dwords do not overlap.
            EXPECT_GE(call.registers.ecx > call.arguments[0] ? call.registers.ecx - call.arguments[0]
                                                             : call.arguments[0] - call.registers.ecx,
                      4u);
        }
        return static_cast<i32>(regs.eax);
    }
    u32 probes = 0;
};

// A tick adds walking * step to the phase, and a result below 320 or from 384 on becomes 320.
// Walking from 380 gives 383 and still shows frame 23; from 381 it gives 384 and wraps. A creature
// standing on phase 320 counts as at the cycle start too, so its box is taken and the ground
// probed although the phase does not move.
TEST_F(standing_step_test, the_phase_moves_only_while_walking_and_stays_in_its_cycle) {
    struct phase_case {
        const char* name;
        i32 phase, walking;
        i32 phase_after, frame;
        bool cycle_start;  // box position taken and the ground probed
    };
    const phase_case cases[] = {
        {"standing mid-cycle", 21 * 16 + 5, 0, 21 * 16 + 5, 21, false},
        {"standing at the last frame but one", 23 * 16 + 15, 0, 23 * 16 + 15, 23, false},
        {"standing below the cycle (another tool state before)", 3, 0, 320, 20, true},
        {"standing at the last frame", 24 * 16, 0, 320, 20, true},
        {"standing far above the cycle", 1000, 0, 320, 20, true},
        {"standing with a negative phase", -50, 0, 320, 20, true},
        {"standing on the first frame", 320, 0, 320, 20, true},
        {"walking mid-cycle", 21 * 16, 1, 21 * 16 + 3, 21, false},
        {"walking onto the last frame but one", 23 * 16 + 12, 1, 23 * 16 + 15, 23, false},
        {"walking past the end wraps", 23 * 16 + 13, 1, 320, 20, true},
        {"walking flag 2 doubles the step", 21 * 16, 2, 21 * 16 + 6, 21, false},
    };
    for (const phase_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called again so that each row starts from the marks and not from what the tick before
        // wrote.
        SetUp();
        mem_write32(record + cr::animation_phase, static_cast<u32>(c.phase));
        mem_write32(record + cr::walking, static_cast<u32>(c.walking));
        EXPECT_EQ(tick(), c.frame);
        EXPECT_EQ(field(cr::animation_phase), c.phase_after);
        EXPECT_EQ(field(cr::box_offset_x), box_x_offset);
        EXPECT_EQ(field(cr::box_offset_y), box_y_offset);
        EXPECT_EQ(probes, c.cycle_start ? 1u : 0u);
        // The probe's result is stored as it is returned; without a probe the old terrain step
        // stays.
        EXPECT_EQ(mem_read32(record + cr::terrain_step), c.cycle_start ? probe_result : 0x3333u);
        EXPECT_EQ(mem_read32(record + cr::box_x), c.cycle_start ? mem_read32(record + cr::x) : 0x1111u);
        EXPECT_EQ(mem_read32(record + cr::box_y), c.cycle_start ? mem_read32(record + cr::y) : 0x2222u);
    }
}

// Facing and marker word differ here, and that alone asks for the probe. The phase goes 339, 342,
// 345 and then 348 in the four ticks, well short of the wrap at 384, so no cycle start can be the
// cause.
TEST_F(standing_step_test, after_a_turn_the_ground_is_probed_every_tick_until_the_facings_agree) {
    mem_write32(record + cr::animation_phase, 21 * 16);
    mem_write32(record + cr::walking, 1);
    mem_write32(record + cr::facing, static_cast<u32>(-1));
    mem_write32(record + cr::x, static_cast<u32>(-700));  // pixel -1, not -2
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        // Planted again before each tick, so that each one has to store the result anew.
        mem_write32(record + cr::terrain_step, 0x3333);
        tick();
        EXPECT_EQ(probes, 1u);
        EXPECT_EQ(mem_read32(record + cr::terrain_step), probe_result);
        EXPECT_EQ(mem_read32(record + cr::box_x), 0x1111u) << "no cycle start: the box stays";
    }
    // The test makes the two agree itself, since the routine does not write the marker word.
    mem_write32(record + cr::marker_word, static_cast<u32>(-1));
    mem_write32(record + cr::terrain_step, 0x3333);
    tick();
    EXPECT_EQ(probes, 0u);
    EXPECT_EQ(mem_read32(record + cr::terrain_step), 0x3333u);
}

// For the current creature the offset is added to the frame, 21 + 5 = 26, and then cleared, so it
// shows for one tick. Offset 5 also moves the box offset from 2 to 5 and offset 10 moves it to 1;
// 7 changes the frame only. For another creature the offset stays for the current one to use.
TEST_F(standing_step_test, the_current_creature_shows_and_clears_the_slope_frame_offset) {
    struct slope_case {
        u32 creature_shown;
        i32 offset;
        i32 frame, box_y, offset_after;
    };
    const slope_case cases[] = {
        {creature, 0, 21, box_y_offset, 0},       {creature, 5, 26, box_y_offset + 3, 0},
        {creature, 10, 31, box_y_offset - 1, 0},  {creature, 7, 28, box_y_offset, 0},
        {other_creature, 5, 21, box_y_offset, 5}, {other_creature, 10, 21, box_y_offset, 10},
    };
    for (const slope_case& c : cases) {
        SCOPED_TRACE(c.offset);
        SCOPED_TRACE(c.creature_shown == creature ? "current" : "not current");
        SetUp();
        mem_write32(turn_state_block::current_creature, c.creature_shown == creature ? creature : other_creature);
        // In the middle of the cycle, so frame 21 is the base in each row and no probe is
        // involved.
        mem_write32(record + cr::animation_phase, 21 * 16);
        mem_write32(turn_state_block::slope_frame_offset, static_cast<u32>(c.offset));
        EXPECT_EQ(tick(), c.frame);
        EXPECT_EQ(field(cr::box_offset_y), c.box_y);
        EXPECT_EQ(static_cast<i32>(mem_read32(turn_state_block::slope_frame_offset)), c.offset_after);
    }
}

}  // namespace
