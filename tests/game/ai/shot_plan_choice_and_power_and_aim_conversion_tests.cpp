// The choice between the two curved plans by miss, rating and draw, what is
// copied for each, and the power and aim of a plan's speed through the
// arcsine table.
#include "game/ai/entries.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;

// Checks how one of two finished plans becomes the shot to fire, and how that shot's speed is
// turned into power and aim. The pick copies the winner's fields into the shared cp block; the
// conversion reads the speed from that block and writes the power and aim back to it. A tick count
// of 0 or less there means that no plan exists, and the conversion then does nothing. The two
// steps are tested apart, each with its own values written into the block.
class pick_plan_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        const std::pair<u32, i32> steered[] = {{steered_plan::speed_x, 11},   {steered_plan::speed_y, 12},
                                               {steered_plan::accel_x, 13},   {steered_plan::accel_y, 14},
                                               {steered_plan::parameter, 15}, {steered_plan::facing, -1},
                                               {steered_plan::result, 17}};
        // Every field has a value that differs from its steered counterpart, so a field copied
        // from the wrong plan is caught. The bouncing plan also has a mode, for which the steered
        // list has no entry.
        const std::pair<u32, i32> bouncing[] = {{bouncing_plan::speed_x, 21},   {bouncing_plan::speed_y, 22},
                                                {bouncing_plan::accel_x, 23},   {bouncing_plan::accel_y, 24},
                                                {bouncing_plan::parameter, 25}, {bouncing_plan::facing, 1},
                                                {bouncing_plan::result, 27},    {bouncing_plan::mode, 28}};
        for (const auto& [a, v] : steered) write_i32(a, v);
        for (const auto& [a, v] : bouncing) write_i32(a, v);
    }
};

TEST_F(pick_plan_test, the_smaller_miss_or_within_8_px_the_rating_decides) {
    struct pick_case {
        i32 steered_miss, bouncing_miss;
        u32 steered_rating, bouncing_rating;
        bool steered;
    };
    // Misses are squared pixels, so 8 px is 64. With both at most 64 the higher rating wins, even
    // against a smaller miss: 30 and 60 with ratings 5 and 9 pick the bouncing plan. At 65 against
    // 64 one is outside, and the smaller miss wins whatever the ratings. Equal misses outside the
    // limit, as 500 and 500, go back to the rating.
    const pick_case cases[] = {{64, 64, 5, 9, false}, {30, 60, 9, 5, true},   {30, 60, 5, 9, false},
                               {65, 64, 9, 5, false}, {100, 200, 5, 9, true}, {500, 500, 9, 5, true}};
    for (const pick_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steered_miss << "/" << c.bouncing_miss);
        write_i32(steered_plan::miss, c.steered_miss);
        write_i32(bouncing_plan::miss, c.bouncing_miss);
        mem_write32(steered_plan::rating, c.steered_rating);
        mem_write32(bouncing_plan::rating, c.bouncing_rating);
        // This flag selects the bouncing plan's tool: 1 gives tool 36, and 0 gives tool 4 in the
        // next test.
        mem_write32(bouncing_plan::tool_36, 1);
        // A marker that must survive a steered pick, since only the bouncing plan overwrites the
        // mode.
        write_i32(cp::plan_mode, 99);
        recording_double draw(ai_random_range);
        ASSERT_TRUE(call_guest(ai_pick_shot_plan));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Ratings differ in every case here, so the random stream must not advance.
        EXPECT_EQ(draw.count(), 0u);
        EXPECT_EQ(regs.eax, c.steered ? 17u : 27u);
        EXPECT_EQ(read_i32(cp::plan_ticks), c.steered ? 17 : 27);
        EXPECT_EQ(read_i32(cp::plan_miss), c.steered ? c.steered_miss : c.bouncing_miss);
        EXPECT_EQ(read_i32(cp::plan_tool), c.steered ? 0 : 36);
        EXPECT_EQ(read_i32(cp::shot_speed_x), c.steered ? 11 : 21);
        EXPECT_EQ(read_i32(cp::shot_speed_y), c.steered ? 12 : 22);
        EXPECT_EQ(read_i32(cp::shot_accel_x), c.steered ? 13 : 23);
        EXPECT_EQ(read_i32(cp::shot_accel_y), c.steered ? 14 : 24);
        EXPECT_EQ(read_i32(cp::plan_parameter), c.steered ? 15 : 25);
        EXPECT_EQ(read_i32(cp::plan_facing), c.steered ? -1 : 1);
        EXPECT_EQ(read_i32(cp::plan_mode), c.steered ? 99 : 28);
    }
}

TEST_F(pick_plan_test, equal_ratings_take_one_draw) {
    write_i32(steered_plan::miss, 40);
    write_i32(bouncing_plan::miss, 10);
    mem_write32(steered_plan::rating, 7);
    mem_write32(bouncing_plan::rating, 7);
    mem_write32(bouncing_plan::tool_36, 0);
    // Both misses are within 8 px, so only the draw between 0 and 1 is left to decide: 1 takes the
    // steered plan with tool 0, and 0 takes the bouncing one.
    for (u32 r : {1u, 0u}) {
        recording_double draw(ai_random_range, 0, [r](const recorded_call&) { regs.eax = r; });
        ASSERT_TRUE(call_guest(ai_pick_shot_plan));
        ASSERT_EQ(draw.count(), 1u);
        EXPECT_EQ(draw.calls()[0].registers.eax, 0u);
        EXPECT_EQ(draw.calls()[0].registers.edx, 1u);
        EXPECT_EQ(read_i32(cp::plan_tool), r != 0 ? 0 : 4);
    }
}

class power_and_aim_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        plant_arcsine_table();
    }
};

// The powers fit 15 + speed x 275 / 12000, rounded down: 5000 gives 15 + 114 = 129. The table
// index is -vy x 2048 / speed, so up is positive: for (3, -4) it is 8192 / 5 = 1638, the table
// gives 819, and 819 x 64 / 1024 is 51. With both speeds 0 the aim is 64, as for straight up, and
// no divide error arises.
TEST_F(power_and_aim_test, the_speed_becomes_power_and_aim) {
    struct power_case {
        i32 vx, vy, power, aim;
    };
    // The synthetic table holds R / 2; the aim is that x 64 / 1024.
    const power_case cases[] = {{12000, 0, 290, 0},
                                {0, -5000, 129, 64},
                                {0, 5000, 129, -64},
                                {0, 0, 15, 64},
                                {3, -4, 15, 1638 / 2 * 64 / 1024},
                                {-3000, -4000, 129, 1638 / 2 * 64 / 1024},
                                {3000, 4000, 129, -(1638 / 2) * 64 / 1024}};
    for (const power_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vx << ", " << c.vy);
        write_i32(cp::plan_ticks, 9);
        write_i32(cp::shot_speed_x, c.vx);
        write_i32(cp::shot_speed_y, c.vy);
        ASSERT_TRUE(call_guest(ai_plan_power_and_aim));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
        EXPECT_EQ(read_i32(cp::plan_power), c.power);
        EXPECT_EQ(read_i32(cp::plan_aim), c.aim);
    }
}

TEST_F(power_and_aim_test, without_a_plan_nothing_changes) {
    // Zero and a negative count are both refused. The speed is set so that a conversion, if it
    // ran, would replace the marker values 77 and 78.
    for (i32 ticks : {0, -3}) {
        write_i32(cp::plan_ticks, ticks);
        write_i32(cp::shot_speed_x, 12000);
        write_i32(cp::plan_power, 77);
        write_i32(cp::plan_aim, 78);
        ASSERT_TRUE(call_guest(ai_plan_power_and_aim));
        EXPECT_EQ(read_i32(cp::plan_power), 77);
        EXPECT_EQ(read_i32(cp::plan_aim), 78);
    }
}

// On Windows the fatal error waits in its message box, so the death test
// runs on the native side only.
#if !defined(_WIN32)
using power_and_aim_death_test = power_and_aim_test;

// Speeds of 65536 square to 0 modulo 2^32: the square root of the sum is 0,
// and the aim's division of -vy << 11 by it is the guest's divide error.
TEST_F(power_and_aim_death_test, a_sum_of_squared_speeds_of_0_is_the_guests_divide_error) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // bare fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_i32(cp::plan_ticks, 9);
    write_i32(cp::shot_speed_x, 65536);
    write_i32(cp::shot_speed_y, 65536);
    // eax holds the low half of the dividend, -65536 x 2048 = -0x8000000, which reads f8000000;
    // edx is its sign extension. The parentheses are escaped because the text is a regular
    // expression.
    EXPECT_EXIT((void)call_guest(ai_plan_power_and_aim), ::testing::ExitedWithCode(3),
                "divide error \\(eax=f8000000 edx=ffffffff\\)");
}
#endif

}  // namespace
