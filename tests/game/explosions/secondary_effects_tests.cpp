// The secondary effects: the start's two draws per effect and the variant
// word, the moves with their rebound and 32-tick life (no range test), the
// drawing through the real sprite queue with the sheet by the x speed's sign,
// and the option switching all three off.
#include <vector>

#include "game/explosions/effect_record.h"
#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/main/frame_globals.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace ef = effect_record;
namespace ts = turn_state_block;

// The effects lie in groups of 16 records. Starting a group takes the group's number, while moving
// one takes the index of its first record; drawing goes through the records of all groups. The
// fixture turns the option on, because with 0 none of the three routines does anything, and sets a
// gravity of 40 that the expected speeds are worked out from.
class effects_test : public explosions_fixture {
protected:
    void SetUp() override {
        explosions_fixture::SetUp();
        write_i32(ts::gravity, 40);
        mem_write32(settings_image::secondary_effects_option, 1);
    }
    // The variant is not written. As with mines, an x of 0 means the record is free.
    static void effect(u32 i, i32 x, i32 y, i32 vx, i32 vy, u32 age) {
        const u32 r = ef::at(i);
        write_i32(r + ef::x, x);
        write_i32(r + ef::y, y);
        write_i32(r + ef::speed_x, vx);
        write_i32(r + ef::speed_y, vy);
        mem_write32(r + ef::age, age);
    }
    static ::testing::AssertionResult move_group(u32 g) {
        // EAX is a record index, so group 2 is passed as 32.
        regs.eax = 16 * g;
        return call_guest(move_secondary_effects);
    }
};

TEST_F(effects_test, a_start_fills_count_records_with_two_draws_each_and_flips_the_variant) {
    constexpr u32 g = 7, count = 8;
    // Record 120 lies in the same group just after the eight that are started (112 to 119). The
    // check on writes below fails if the start touches it.
    effect(16 * g + 8, 100, 200, 1, 2, 60);  // still flying behind the start
    mem_write32(turn_event_block::effect_variant_word, 0x1230);
    mem_write32(random_stream::seed, 0x777);
    guest_memory_snapshot snapshot;
    regs.eax = 5000;
    regs.edx = 6000;
    regs.ebx = g;
    regs.ecx = count;
    ASSERT_TRUE(call_guest(start_secondary_effects));
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    u32 seed = 0x777;
    for (u32 i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const u32 r = ef::at(16 * g + i);
        EXPECT_EQ(read_i32(r + ef::x), 5000);
        EXPECT_EQ(read_i32(r + ef::y), 6000);
        // Both speeds come from one random stream, so the order counts: x is drawn first, then y,
        // whose range is entirely upward.
        EXPECT_EQ(read_i32(r + ef::speed_x), draw(-1024, 1024, seed));
        EXPECT_EQ(read_i32(r + ef::speed_y), draw(-1536, -512, seed));
        EXPECT_EQ(mem_read32(r + ef::age), 0u);
        // Each effect takes the word as it stands and then bit 0 is flipped, giving 0x1230,
        // 0x1231, 0x1230 and so on. Eight flips bring the word back to its starting value.
        EXPECT_EQ(mem_read32(r + ef::variant), 0x1230u + (i & 1));
    }
    EXPECT_EQ(seed, seed_after(0x777, 2 * count));
    EXPECT_EQ(mem_read32(random_stream::seed), seed);
    EXPECT_EQ(mem_read32(turn_event_block::effect_variant_word), 0x1230u);
    EXPECT_EQ(mem_read32(effect_group_flags::at(g)), 1u);
    EXPECT_EQ(snapshot.writes_outside({{ef::at(16 * g), ef::size * count},
                                       {effect_group_flags::at(g), 4},
                                       {turn_event_block::effect_variant_word, 4},
                                       {random_stream::seed, 4},
                                       {regs.esp - 64, 64}}),
              "");
}

TEST_F(effects_test, effects_fly_rebound_and_live_exactly_32_ticks) {
    constexpr u32 g = 2;
    // One over ground that it hits, one off the map's side.
    effect(16 * g, 512 * 100, 512 * 100, 700, -40, 0);
    ground(101, 99);
    effect(16 * g + 5, -512 * 30, 512 * 100, -1, -40, 0);
    write_i32(ts::camera_hold, 12);
    ASSERT_TRUE(move_group(g));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // While an effect is live the move sets the camera hold to 50 and returns it in EAX.
    EXPECT_EQ(regs.eax, 50u);
    EXPECT_EQ(read_i32(ts::camera_hold), 50);
    const u32 hit = ef::at(16 * g), off = ef::at(16 * g + 5);
    // Unlike a mine, an effect that hits is not put back: it keeps the position inside the ground
    // and only its speed changes.
    EXPECT_EQ(read_i32(hit + ef::x), 512 * 100 + 700);
    EXPECT_EQ(read_i32(hit + ef::y), 512 * 100 - 40);
    // The effect moves with its old speed, then gravity is added, then both speeds are reversed at
    // a third, rounded towards zero: 700 gives -233, and -40 + 40 gives 0.
    EXPECT_EQ(read_i32(hit + ef::speed_x), -233);
    EXPECT_EQ(read_i32(hit + ef::speed_y), 0);
    EXPECT_EQ(read_i32(off + ef::speed_x), -1);  // off the map: not tested
    for (u32 tick = 2; tick <= 32; ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_NE(read_i32(off + ef::x), 0);
        ASSERT_TRUE(move_group(g));
        // The age grows by 4 a tick, so it reaches 128 in tick 32, and that tick frees the record.
        EXPECT_EQ(mem_read32(off + ef::age), 4 * tick);
    }
    EXPECT_EQ(read_i32(off + ef::x), 0);
    EXPECT_EQ(read_i32(hit + ef::x), 0);
    // Nothing left: the countdown comes back.
    write_i32(ts::camera_hold, 9);
    ASSERT_TRUE(move_group(g));
    EXPECT_EQ(regs.eax, 9u);
}

TEST_F(effects_test, a_rebound_off_a_creature_reverses_at_a_third) {
    effect(3, 512 * 400 + 5, 512 * 200 + 5, -1, 0, 8);
    // The mask bit marks a creature at the pixel where the effect ends its step: 5 - 1 = 4 keeps
    // it in column 400.
    mem_write16(occupancy_mask::word_at(400, 200), 1u << 12);
    ASSERT_TRUE(move_group(0));
    // A speed of -1 over three rounds to 0, while gravity makes the y speed 40 before the rebound,
    // hence -13.
    EXPECT_EQ(read_i32(ef::at(3) + ef::speed_x), 0);
    EXPECT_EQ(read_i32(ef::at(3) + ef::speed_y), -13);
    EXPECT_EQ(mem_read32(ef::at(3) + ef::age), 12u);
}

TEST_F(effects_test, effects_are_queued_by_frame_and_sheet_and_the_option_stops_everything) {
    effect(0, 512 * 50, 512 * 60, 0, 0, 0);         // speed 0: the left sheet
    // The frame is the age divided by 16, with frames 8 bytes apart: 124 gives 7 and an offset of
    // 56, 37 gives 2 and 16. Since the age grows by 4, a frame lasts four ticks, and 124 is the
    // last age before the end.
    effect(17, 512 * 70 + 9, 512 * 80, 5, 0, 124);  // frame 7, right sheet
    effect(127, -512 * 3, 512 * 10, -5, 0, 37);     // frame 2, beside the map
    mem_write32(frame_globals_block::sprite_queue_count, 0);
    ASSERT_TRUE(call_guest(draw_secondary_effects));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(queued_sprites(), (std::vector<queued_sprite>{
                                    {explosion_data::effects_left, 46, 56, 8, 8},
                                    {explosion_data::effects_right + 56, 66, 76, 8, 8},
                                    {explosion_data::effects_left + 16, -7, 6, 8, 8},
                                }));

    // The three effects above are still live, so it is the option alone that now keeps them from
    // being moved or drawn.
    mem_write32(settings_image::secondary_effects_option, 0);
    mem_write32(frame_globals_block::sprite_queue_count, 0);
    write_i32(ts::camera_hold, 21);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(draw_secondary_effects));
    regs.eax = 0;
    ASSERT_TRUE(move_group(0));
    // With the option off, the move still returns the camera hold, unchanged.
    EXPECT_EQ(regs.eax, 21u);
    regs.eax = 5;
    regs.edx = 5;
    regs.ebx = 1;
    regs.ecx = 16;
    ASSERT_TRUE(call_guest(start_secondary_effects));
    // Only the 64 bytes below ESP may change, so neither the start nor the move has touched a
    // record, a flag or the random seed.
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

}  // namespace
