// The two walks: the arrow key toward the column, the stall counter on and
// off progress, arrival, the settle wait at rest; and for the walk to the
// surveyed spot the stall only while standing, the backward jump, and the
// probe ahead that presses Enter.
#include <set>

#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/key_state_snapshot.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace ks = key_state_snapshot;

constexpr u32 walker = 3;

// Returns the index of every nonzero key byte, so comparing the whole set also shows that no other
// key went down.
std::set<u32> pressed() {
    std::set<u32> keys;
    for (u32 k = 0; k < ks::size; ++k)
        if (mem_read8(ks::at(k)) != 0) keys.insert(k);
    return keys;
}

// Both walks start from column 400 on the ground. Their counters live in guest memory and carry
// over from call to call, so the steps inside a test depend on their order.
class walking_action_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        stand_on_ground(walker, 400);
        mem_write16(occupancy_test_mask, 0xffff);
    }
    // Runs before each walk call, so that pressed() shows the keys of the latest call alone.
    static void release() {
        for (u32 k = 0; k < ks::size; ++k) mem_write8(ks::at(k), 0);
    }
    // The column goes in eax and the direction in edx, 1 for right and -1 for left. The answer is
    // 1 only once the walk has ended and the creature has settled.
    static u32 toward(i32 column, i32 d) {
        release();
        regs.eax = static_cast<u32>(column);
        regs.edx = static_cast<u32>(d);
        EXPECT_TRUE(call_guest(ai_walk_toward));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi}));
        return regs.eax;
    }
    // Takes no register arguments: column and direction come from walk_spot_x and walk_spot_dir,
    // which a test must write first.
    static u32 over_terrain() {
        release();
        EXPECT_TRUE(call_guest(ai_walk_over_terrain));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(walking_action_test, walking_toward_a_column_and_arriving) {
    write_i32(cp::walk_stall, 8);
    write_i32(cp::walk_settle, 8);
    write_i32(cp::walk_last_column, 400);
    EXPECT_EQ(toward(410, 1), 0u);
    EXPECT_EQ(pressed(), std::set<u32>{ks::cursor_right});
    // Column 400 equals walk_last_column, so the call counts as no progress and takes one from the
    // stall count.
    EXPECT_EQ(read_i32(cp::walk_stall), 7);
    place_creature(walker, 402, 300);
    EXPECT_EQ(toward(410, 1), 0u);
    // Two columns gained: the count is back at 8 and 402 becomes the column to beat.
    EXPECT_EQ(read_i32(cp::walk_stall), 8);
    EXPECT_EQ(read_i32(cp::walk_last_column), 402);
    // Leftward to a column already passed: arrived, no key.
    EXPECT_EQ(toward(405, -1), 0u);
    EXPECT_TRUE(pressed().empty());
    // Arrival zeroes the stall count, the same state a walk that ran out of stalls ends in; from
    // there on the calls wait for rest.
    EXPECT_EQ(read_i32(cp::walk_stall), 0);
}

TEST_F(walking_action_test, a_wall_stalls_the_walk_after_8_calls_and_the_creature_must_settle) {
    write_i32(cp::walk_stall, 8);
    write_i32(cp::walk_settle, 8);
    write_i32(cp::walk_last_column, 400);
    for (int call = 1; call <= 8; ++call) {
        EXPECT_EQ(toward(300, -1), 0u);
        EXPECT_EQ(read_i32(cp::walk_stall), 8 - call);
    }
    // Settling: moving resets the count; nine calls at rest end the walk.
    write_i32(cr::at(walker) + cr::speed_y, 5);
    EXPECT_EQ(toward(300, -1), 0u);
    EXPECT_EQ(read_i32(cp::walk_settle), 8);
    write_i32(cr::at(walker) + cr::speed_y, 0);
    // Eight calls at rest use up the settle count of 8 and the ninth answers 1, reloading both
    // counters for the next walk.
    for (int call = 1; call <= 9; ++call) EXPECT_EQ(toward(300, -1), call == 9 ? 1u : 0u) << call;
    EXPECT_EQ(read_i32(cp::walk_stall), 8);
    EXPECT_EQ(read_i32(cp::walk_settle), 8);
}

TEST_F(walking_action_test, the_walk_to_the_spot_stalls_only_while_standing) {
    write_i32(cp::walk_spot_x, 420);
    write_i32(cp::walk_spot_dir, 1);
    write_i32(cp::spot_walk_stall, 8);
    write_i32(cp::spot_walk_settle, 8);
    write_i32(cp::spot_walk_last_column, 400);
    // Standing on the ground without progress.
    EXPECT_EQ(over_terrain(), 0u);
    EXPECT_EQ(read_i32(cp::spot_walk_stall), 7);
    EXPECT_EQ(pressed(), std::set<u32>{ks::cursor_right});
    // Falling in the air: the count stays.
    place_creature(walker, 400, 200);
    EXPECT_EQ(over_terrain(), 0u);
    EXPECT_EQ(read_i32(cp::spot_walk_stall), 7);
    // A creature below counts as ground.
    mem_write16(occupancy_mask::word_at(400, 201), 1u << 9);
    EXPECT_EQ(over_terrain(), 0u);
    EXPECT_EQ(read_i32(cp::spot_walk_stall), 6);
    // A jump carrying it backward ends the walk.
    write_i32(cr::at(walker) + cr::fall_counter, 100);
    // The speed of -3 runs against walk_spot_dir 1, so the stall count goes straight to 0 and no
    // arrow is pressed.
    write_i32(cr::at(walker) + cr::speed_x, -3);
    EXPECT_EQ(over_terrain(), 0u);
    EXPECT_EQ(read_i32(cp::spot_walk_stall), 0);
    EXPECT_TRUE(pressed().empty());
}

TEST_F(walking_action_test, more_than_32_px_from_the_spot_a_rise_ahead_presses_enter) {
    write_i32(cp::walk_spot_dir, -1);
    write_i32(cp::spot_walk_settle, 8);
    write_i32(cp::spot_walk_last_column, 401);
    struct probe_case {
        i32 spot;
        i32 answer;
        bool probed, enter;
    };
    // From column 400, spot 368 is exactly 32 px away and is not probed, while 367 is 33 px away
    // and is. Enter needs an answer of -0x20000 or lower; -0x1ffff just misses.
    const probe_case cases[] = {{368, -0x20000, false, false},
                                {367, -0x20000, true, true},
                                {300, -0x1ffff, true, false},
                                {300, -0x20001, true, true}};
    for (const probe_case& c : cases) {
        SCOPED_TRACE(c.spot);
        write_i32(cp::walk_spot_x, c.spot);
        // Reloaded for each case, so that no case begins in the settle phase, where no key is
        // pressed.
        write_i32(cp::spot_walk_stall, 8);
        recording_double probe(probe_terrain_step, 4,
                               [&](const recorded_call&) { regs.eax = static_cast<u32>(c.answer); });
        EXPECT_EQ(over_terrain(), 0u);
        ASSERT_EQ(probe.count(), c.probed ? 1u : 0u);
        if (c.probed) {
            // The probe starts 16 columns ahead, 400 - 16 = 384, on the creature's own row. ebx
            // and ecx carry the addresses of the probe_end words, and the stack argument is the
            // direction -1.
            EXPECT_EQ(probe.calls()[0].registers.eax, 384u);
            EXPECT_EQ(probe.calls()[0].registers.edx, 300u);
            EXPECT_EQ(probe.calls()[0].registers.ebx, cp::probe_end_x);
            EXPECT_EQ(probe.calls()[0].registers.ecx, cp::probe_end_y);
            EXPECT_EQ(probe.calls()[0].arguments[0], 0xffffffffu);
        }
        EXPECT_EQ(mem_read8(ks::at(ks::enter)), c.enter ? 1 : 0);
        // The arrow stays down in every case, with or without Enter.
        EXPECT_EQ(mem_read8(ks::at(ks::cursor_left)), 1);
    }
    // The real probe against a wall 8 rows high ahead of the creature.
    fill_box(380, 292, 8, 9, 0);
    write_i32(cp::walk_spot_x, 300);
    write_i32(cp::spot_walk_stall, 8);
    EXPECT_EQ(over_terrain(), 0u);
    EXPECT_EQ(mem_read8(ks::at(ks::enter)), 1);
}

TEST_F(walking_action_test, once_settled_the_walk_to_the_spot_keeps_reporting_it) {
    write_i32(cp::walk_spot_x, 400);
    write_i32(cp::walk_spot_dir, 1);
    write_i32(cp::spot_walk_stall, 8);
    write_i32(cp::spot_walk_settle, 0);
    EXPECT_EQ(over_terrain(), 0u);
    EXPECT_EQ(read_i32(cp::spot_walk_stall), 0);
    EXPECT_TRUE(pressed().empty());
    // With both counters at 0 the answer stays 1 on repeated calls; unlike ai_walk_toward, this
    // walk does not reload them when it ends. Only motion brings the settle count back to 8.
    EXPECT_EQ(over_terrain(), 1u);
    EXPECT_EQ(over_terrain(), 1u);
    write_i32(cr::at(walker) + cr::motion_word, 1);
    EXPECT_EQ(over_terrain(), 0u);
    EXPECT_EQ(read_i32(cp::spot_walk_settle), 8);
}

}  // namespace
