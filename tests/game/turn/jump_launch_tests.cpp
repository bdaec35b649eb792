// The jump's launch: only at jump counter 66, the 4-pixel lift with room
// above (the real point_blocked over a small map, creatures' occupancy
// counted but the jumper's own), facing 0 taken as left, the launch speeds,
// the jump sample drawn from the real random stream and panned by the real
// creature_pan; and the launch 20 ticks after the wind-up starts, with the
// counter lowered by the creature code's real animation step.
#include <vector>

#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;

// Two different creatures, so their occupancy bits differ: 1 << 5 is 0x20 for the jumper and 1 <<
// 11 is 0x800 for the other. The helpers below work on the jumper's record.
constexpr u32 jumper = 5, other = 11;
const u32 record = cr::at(jumper);
// Positions are fixed point with 512 units to a pixel. The fraction of 300 must survive the lift:
// row 200 is 200 * 512 + 300 = 102700, and 2048 less is 100652, which is row 196 with the same 300
// left over.
constexpr i32 px = 512, fraction = 300;
constexpr i32 column = 100;

// Read as signed, so that leftward and upward speeds compare directly with -486 and -1023.
i32 field(u32 offset) { return static_cast<i32>(mem_read32(record + offset)); }

// The seed after one step of the stream, and the 0 or 1 it gives.
u32 next_seed(u32 seed, u32 addend) {
    // The state is 16 bits wide. Masking after the 32-bit arithmetic gives the right low half even
    // when the product overflows.
    return (seed * random_stream::multiplier + addend + random_stream::increment) & 0xffff;
}
// Doubling the 16-bit state and dropping the low 16 bits leaves its top bit: a state of 0x7fff
// gives 0, and 0x8000 gives 1.
u32 coin(u32 seed, u32 addend) { return (2 * next_seed(seed, addend)) >> 16; }

class launch_jump_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // With the whole map empty, the ground that blocks in a test is the cell that test writes.
        fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
        // The starting value matters twice: the lift has to leave the jumper's own bit out of its
        // check, and the lift test expects this full mask back afterwards.
        mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
        mem_write32(ts::camera_x, 0);
        // A known addend lets next_seed predict the state after the launch and the sample drawn
        // from it.
        mem_write32(random_stream::addend, 0x77);
    }
    static void place(i32 row, i32 facing) {
        mem_write32(record + cr::x, static_cast<u32>(column * px + fraction));
        mem_write32(record + cr::y, static_cast<u32>(row * px + fraction));
        mem_write32(record + cr::facing, static_cast<u32>(facing));
        mem_write32(record + cr::fall_counter, 66);
    }
    // The double overwrites EAX to EDX with junk, so the later check of preserved registers holds
    // just when launch_jump saves its caller's values across the sound call.
    recording_double sound_{play_sound, 0, [](const recorded_call&) {
                                regs.eax = 0x5050;
                                regs.ebx = 0xb0b0b0b0;
                                regs.ecx = 0xc0c0c0c0;
                                regs.edx = 0xd0d0d0d0;
                            }};
};

TEST_F(launch_jump_test, any_counter_but_66_only_marks_the_tick_as_acted) {
    // 70 and 62 are the counter's values one step of 4 before and after 66, and 65 is a near miss.
    // 0xffffffbe is -66, so a test of the magnitude alone would launch wrongly.
    for (u32 counter : {146u, 70u, 65u, 62u, 1u, 0xffffffbeu}) {
        SCOPED_TRACE(counter);
        place(200, 1);
        mem_write32(record + cr::fall_counter, counter);
        mem_write32(ts::acted_this_tick, 0);
        // Taken after the set-up writes, so that the comparison below sees what the call itself
        // wrote.
        guest_memory_snapshot snapshot;
        regs.eax = jumper;
        cycle_budget = 100;
        ASSERT_TRUE(call_guest(launch_jump));
        // The call lowers the budget by its cost. A tick without a launch costs 1, against 2 for a
        // launch.
        EXPECT_EQ(100 - cycle_budget, 1);
        EXPECT_EQ(mem_read32(ts::acted_this_tick), 1u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Beyond the flag, 24 bytes of stack below ESP may change; a write to the creature's
        // record would be reported here.
        EXPECT_EQ(snapshot.writes_outside({{ts::acted_this_tick, 4}, {regs.esp - 24, 24}}), "");
        EXPECT_EQ(sound_.count(), 0u);
    }
}

TEST_F(launch_jump_test, the_creature_is_lifted_only_with_both_points_above_it_free) {
    enum what_blocks { nothing, ground, other_creature, own_bit };
    struct lift_case {
        const char* what;
        i32 row;
        i32 blocked_row;  // relative to the creature's row
        what_blocks by;
        bool lifted;
    };
    // From row 200 the points tested are rows 196 and 192, so ground on row 194 between them goes
    // unseen. From row 6 they are rows 2 and -2: the one above the map is free, while the one on
    // row 2 still blocks. From row 4 the nearer point is row 0, where ground is ignored.
    const lift_case cases[] = {
        {"room above", 200, 0, nothing, true},
        {"ground 4 pixels up", 200, -4, ground, false},
        {"ground 8 pixels up", 200, -8, ground, false},
        {"ground 6 pixels up is not tested", 200, -6, ground, true},
        {"another creature 8 pixels up", 200, -8, other_creature, false},
        {"its own bit 4 pixels up", 200, -4, own_bit, true},
        {"near the top: 8 up is row -2, free", 6, -4, nothing, true},
        {"near the top: 4 up is row 2", 6, -4, ground, false},
        {"at the top: both points above row 1", 3, 0, nothing, true},
        {"ground on row 0 does not count", 4, -4, ground, true},
    };
    for (const lift_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Map and occupancy are both wiped for each case, or the blocker of the case before would
        // still stand.
        fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
        fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
        // Each sum in the table is 0 or more, such as 200 - 8 = 192 or 4 - 4 = 0, so the cast does
        // not wrap and the cell written lies inside the map.
        const u32 r = static_cast<u32>(c.row + c.blocked_row);
        if (c.by == ground) mem_write8(landscape_map::at(column, r), 0x12);
        if (c.by == other_creature) mem_write16(occupancy_mask::word_at(column, r), 1u << other);
        if (c.by == own_bit) mem_write16(occupancy_mask::word_at(column, r), 1u << jumper);
        place(c.row, 1);
        regs.eax = jumper;
        ASSERT_TRUE(call_guest(launch_jump));
        // 2048 is 4 pixels of 512 units. A blocked creature keeps its y but still launches, which
        // is why the speeds and the flag below are expected alike in every case.
        EXPECT_EQ(field(cr::y), c.row * px + fraction - (c.lifted ? 2048 : 0));
        EXPECT_EQ(field(cr::speed_y), -1023);
        EXPECT_EQ(field(cr::speed_x), 486);
        EXPECT_EQ(field(cr::jump_flag), 1);
        // If the jumper's bit stayed out of this shared mask, later occupancy tests would overlook
        // that creature.
        EXPECT_EQ(mem_read16(occupancy_test_mask), occupancy_mask::every_creature);
    }
}

TEST_F(launch_jump_test, the_launch_takes_the_facing_the_speeds_and_a_jump_sample) {
    struct launch_case {
        i32 facing, launched_facing, speed_x;
        u32 seed;
    };
    // The horizontal speed takes the sign of the facing after the launch, 486 times 1 or -1.
    // Facing 0 is tried with two seeds and goes left with both.
    const launch_case cases[] = {
        {1, 1, 486, 0x1234}, {-1, -1, -486, 0x9999}, {0, -1, -486, 0x0042}, {0, -1, -486, 0xfedc}};
    bool seen[2] = {false, false};
    for (const launch_case& c : cases) {
        SCOPED_TRACE(c.seed);
        place(200, c.facing);
        // 7 is neither facing, so finding 1 or -1 here afterwards proves that the launch wrote the
        // word.
        mem_write32(record + cr::marker_word, 7);
        mem_write32(random_stream::seed, c.seed);
        mem_write32(ts::acted_this_tick, 0);
        guest_memory_snapshot snapshot;
        // The double lives as long as the fixture and its count grows from case to case, so the
        // test compares the difference.
        const u32 calls_before = sound_.count();
        regs.eax = jumper;
        cycle_budget = 100;
        ASSERT_TRUE(call_guest(launch_jump));
        EXPECT_EQ(100 - cycle_budget, 2);
        EXPECT_EQ(field(cr::facing), c.launched_facing);
        EXPECT_EQ(field(cr::marker_word), c.launched_facing);
        EXPECT_EQ(field(cr::speed_x), c.speed_x);
        EXPECT_EQ(field(cr::speed_y), -1023);
        EXPECT_EQ(field(cr::jump_flag), 1);
        EXPECT_EQ(field(cr::y), 200 * px + fraction - 2048);
        // Exactly one step of the stream: a second draw would leave another seed and shift every
        // later random choice.
        EXPECT_EQ(mem_read32(random_stream::seed), next_seed(c.seed, 0x77));
        ASSERT_EQ(sound_.count(), calls_before + 1);
        const guest_registers& at_sound = sound_.calls().back().registers;
        // The sample is 32 or 33, by the top bit of the new seed.
        const u32 sample = 32 + coin(c.seed, 0x77);
        seen[sample - 32] = true;
        EXPECT_EQ(at_sound.eax, sample);
        // 255 * 220 / 320 is 175 after the integer division.
        EXPECT_EQ(at_sound.edx, 255u * (320 - column) / 320);  // column 100 of a view at 0
        EXPECT_EQ(at_sound.ebx, 255u);
        EXPECT_EQ(at_sound.ecx, jumper);
        EXPECT_EQ(sound_.calls().back().return_address, launch_jump_address);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The ranges at speed_x and facing are wider than one field, because speed_y, y and the
        // marker word have no range of their own.
        EXPECT_EQ(snapshot.writes_outside({{record + cr::speed_x, 16},
                                           {record + cr::facing, 8},
                                           {record + cr::jump_flag, 4},
                                           {ts::acted_this_tick, 4},
                                           {random_stream::seed, 4},
                                           {regs.esp - 64, 64}}),
                  "");
    }
    // Without this, a set of seeds that all drew the same sample would leave the other one
    // untested.
    EXPECT_TRUE(seen[0] && seen[1]) << "the cases draw both samples";
}

// The wind-up as the turn and the creature code run it: the counter starts at
// 146 on the tick of the key; each tick the turn calls launch_jump while the
// counter is not 0, then the animation step lowers it by 4.
TEST_F(launch_jump_test, the_jump_is_launched_on_the_twentieth_tick_after_the_key) {
    place(200, 1);
    mem_write32(record + cr::fall_counter, 146);
    std::vector<u32> launch_ticks;
    // The counter reaches 66 after (146 - 66) / 4 = 20 steps. Running on to 80 ticks would also
    // reveal a second launch.
    for (u32 tick = 0; tick < 80; ++tick) {
        if (mem_read32(record + cr::fall_counter) != 0) {
            const u32 before = sound_.count();
            regs.eax = jumper;
            ASSERT_TRUE(call_guest(launch_jump));
            // A launch is recognised by its sound, since the calls at other counters play none.
            if (sound_.count() != before) launch_ticks.push_back(tick);
        }
        // The step comes after the call, so tick 0 still sees 146. Stepping first would move the
        // launch to tick 19.
        regs.eax = jumper;
        ASSERT_TRUE(call_guest(step_fall_and_tumble));
    }
    EXPECT_EQ(launch_ticks, std::vector<u32>{20});
}

}  // namespace
