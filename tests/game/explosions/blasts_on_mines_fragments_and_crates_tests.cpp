// The blasts on mines, fragments and crates: the reach test's strict bound,
// the mines' thrown speeds by max_axis_distance (a double) with the flag, the
// fragments' throws, and the crates freed in index order, each restored when
// saved (restore_under_crate, a double) and replaced by a real explosion, with
// the delayed sound for every content but 30 and 31.
#include <vector>

#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/explosions/explosion_record.h"
#include "game/landscape/mine_record.h"
#include "game/objects/entries.h"
#include "game/objects/fragment_record.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace mr = mine_record;
namespace fr = fragment_record;
namespace crate = explosion_data::crate;
namespace er = explosion_record;
namespace ts = turn_state_block;

constexpr i32 bx = 300 * 512, by = 150 * 512;

// A position p pixels from a centre, with a fraction that keeps the pixel.
constexpr i32 offset(i32 p) { return p * 512 + (p < 0 ? -100 : 100); }

class object_blast_test : public explosions_fixture {
protected:
    static ::testing::AssertionResult blast(recompiled_fn fn, i32 size, i32 x = bx, i32 y = by) {
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        regs.ebx = static_cast<u32>(size);
        return call_guest(fn);
    }
    recording_double axis_{max_axis_distance, 0, larger_axis};
    recording_double sound_{play_sound, 0, sound_played};
    // eax comes back overwritten, so blast_crates cannot count on the register outliving the call.
    recording_double restore_{restore_under_crate, 0, [](const recorded_call&) { regs.eax = 0x4d4d; }};
};

TEST_F(object_blast_test, mines_in_reach_are_thrown_from_the_centre_and_lifted) {
    struct mine_case {
        i32 size, dx, dy;  // pixels from the centre
        bool moved;
        i32 speed_x, speed_y;
    };
    // The bound is the size squared: 19 and 6 give 397, below 400, so that mine is lifted and
    // flagged though its throw comes to 0. Speeds keep the ratio of the offsets, 1120 to -448 for
    // 10 to -4. At the centre the throw is straight up, and size 0 does not even reach its own
    // centre.
    const mine_case cases[] = {
        {20, 0, 0, true, 0, -1600},     {20, 19, 6, true, 0, 0},       {20, 20, 0, false, 0, 0},
        {20, 10, -4, true, 1120, -448}, {20, -3, 12, true, -240, 960}, {40, 0, -39, true, 0, -64},
        {0, 0, 0, false, 0, 0},
    };
    for (const mine_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " at " << c.dx << ", " << c.dy);
        const i32 half = c.size / 2;
        const u32 record = mr::at(7);
        const i32 x = bx + half * 512 + offset(c.dx), y = by + half * 512 + offset(c.dy);
        write_i32(record + mr::x, x);
        write_i32(record + mr::y, y);
        // Non-zero starting speeds show that a throw replaces the old speed instead of adding to
        // it.
        write_i32(record + mr::speed_x, 55);
        write_i32(record + mr::speed_y, 66);
        // Preset to 1, so a blast that moves no mine has to clear the flag itself.
        mem_write32(ts::mine_blasted_flag, 1);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(blast(blast_mines, c.size));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(ts::mine_blasted_flag), c.moved ? 1u : 0u);
        EXPECT_EQ(read_i32(record + mr::speed_x), c.moved ? c.speed_x : 55);
        EXPECT_EQ(read_i32(record + mr::speed_y), c.moved ? c.speed_y : 66);
        EXPECT_EQ(read_i32(record + mr::y), c.moved ? y - 512 : y);
        EXPECT_EQ(snapshot.writes_outside({{record, mr::size}, {ts::mine_blasted_flag, 4}, {regs.esp - 64, 64}}), "");
        write_i32(record + mr::x, 0);
    }
}

TEST_F(object_blast_test, fragments_in_reach_are_thrown_up_and_outward) {
    struct fragment_case {
        i32 dx, dy;
        bool thrown;
        i32 speed_x, speed_y;
    };
    // Size 40: the centre 20 pixels right of and below the point.
    const fragment_case cases[] = {
        {0, 0, true, 656, -320},  {-10, 3, true, -496, -296}, {0, -39, true, 656, -8},
        {25, 31, true, 240, -72}, {40, 0, false, 0, 0},       {-24, -32, false, 0, 0},
    };
    for (const fragment_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        const u32 record = fr::at(4);
        const i32 x = bx + 20 * 512 + offset(c.dx), y = by + 20 * 512 + offset(c.dy);
        write_i32(record + fr::x, x);
        write_i32(record + fr::y, y);
        write_i32(record + fr::speed_x, 11);
        write_i32(record + fr::speed_y, 22);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(blast(blast_fragments, 40));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // The rows fit 16 * (40 - |dx|) with the lowest bit of the bracket set: dx -10 gives 30,
        // then 31, so -496, and dx 0 goes right. The vertical speed fits -8 * (40 - |dy|), upward
        // even from below the centre. The last two cases have d2 of exactly 1600 and stay.
        EXPECT_EQ(read_i32(record + fr::speed_x), c.thrown ? c.speed_x : 11);
        EXPECT_EQ(read_i32(record + fr::speed_y), c.thrown ? c.speed_y : 22);
        EXPECT_EQ(read_i32(record + fr::y), c.thrown ? y - 512 : y);
        // The 4 bytes below esp take the return address, so blast_fragments may write no further
        // stack, where the mines' blast is allowed 64.
        EXPECT_EQ(snapshot.writes_outside({{record, fr::size}, {regs.esp - 4, 4}}), "");
        write_i32(record + fr::x, 0);
    }
}

TEST_F(object_blast_test, crates_in_reach_blow_up_each_in_an_explosion_of_its_own) {
    // Size 32: reach 38, centre 19 pixels right of and below the point.
    const i32 cx = bx + 19 * 512, cy = by + 19 * 512;
    struct placed_crate {
        i32 dx, dy;
        u32 saved_under, content, kind;
    };
    // The bound is 38 * 38 = 1444, so 26 and -27 with 1405 are in reach. The contents are distinct
    // so that each crate has its own entry in the content table.
    const placed_crate crates[] = {
        {37, 0, 0, 2, 30}, {0, -38, 1234, 3, 12}, {-20, 20, 999, 4, 31}, {26, -27, 0, 1, 7}, {0, 37, 0, 0, 30},
    };
    for (u32 n = 0; n < crate::count; ++n) {
        const u32 record = crate::at(n);
        write_i32(record + crate::x, cx + offset(crates[n].dx));
        write_i32(record + crate::y, cy + offset(crates[n].dy));
        mem_write32(record + crate::saved_under, crates[n].saved_under);
        mem_write32(record + crate::content, crates[n].content);
        mem_write32(crate::content_table + 4 * crates[n].content, crates[n].kind);
    }
    mem_write32(turn_event_block::crate_sound_countdown, 0);
    ASSERT_TRUE(blast(blast_crates, 32));
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    // Crate 1 (d2 = 38 x 38) stays; the others go, in index order.
    const std::vector<u32> blown = {0, 2, 3, 4};
    for (u32 n = 0; n < crate::count; ++n) {
        const bool gone = n != 1;
        EXPECT_EQ(read_i32(crate::at(n) + crate::x), gone ? 0 : cx + offset(crates[n].dx)) << n;
    }
    // Crates 1 and 2 have a non-zero saved_under, but 1 stays, so only index 2 is handed over in
    // eax.
    ASSERT_EQ(restore_.count(), 1u);
    EXPECT_EQ(restore_.calls()[0].registers.eax, 2u);
    for (u32 g = 0; g < blown.size(); ++g) {
        SCOPED_TRACE(g);
        const placed_crate& c = crates[blown[g]];
        // The records fill from 0 in the order the crates go, so crate 2 is in record 1. Each
        // explosion starts 12288 units, 24 pixels, left of and above its crate, and its size and
        // strength differ from those of the blast that set it off.
        EXPECT_EQ(read_i32(er::at(g) + er::x), cx + offset(c.dx) - 12288);
        EXPECT_EQ(read_i32(er::at(g) + er::y), cy + offset(c.dy) - 12288);
        EXPECT_EQ(read_i32(er::at(g) + er::blast_size), 45);
        EXPECT_EQ(read_i32(er::at(g) + er::strength), 50);
        EXPECT_EQ(read_i32(er::at(g) + er::lift), 0);
    }
    EXPECT_EQ(mem_read32(turn_event_block::crate_sound_countdown), 50u);  // crate 3, content kind 7

    // Only silent contents in reach: no countdown.
    write_i32(crate::at(0) + crate::x, cx);
    mem_write32(crate::at(0) + crate::content, 2);
    // A preset of 3 tells an untouched countdown from one cleared or restarted. Content 2 still
    // maps to kind 30 from the loop above, and crate 1, whose kind 12 would sound, remains out of
    // reach.
    mem_write32(turn_event_block::crate_sound_countdown, 3);
    ASSERT_TRUE(blast(blast_crates, 32));
    EXPECT_EQ(read_i32(crate::at(0) + crate::x), 0);
    EXPECT_EQ(mem_read32(turn_event_block::crate_sound_countdown), 3u);
}

}  // namespace
