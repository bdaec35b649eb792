// The straight-shot search: no stock, the distance window of each level, the
// flight time of a clear line, a line blocked short of its target, the
// health and miss limits and their lifting, the team clearance at the stop
// point, ties by rating, the level-2 draw, an aimed point in the start pixel
// with the any-range flag, and the tool choice of the state action.
#include "game/ai/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/tool_stock_table.h"
#include "tests/game/ai/ai_fixture.h"
#include "tests/game/ai/ai_stream.h"

namespace {

using namespace ai_test;

constexpr u32 shooter = 0;
constexpr i32 start_x = 200, start_y = 200;

class straight_search_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        open_landscape();
        control(shooter, 0);
        place_creature(shooter, 10, 390);
        set_stock(0, -1);
        write_i32(cp::shot_x, start_x * 512);
        write_i32(cp::shot_y, start_y * 512);
        mem_write16(occupancy_test_mask, 0xffff);
        mem_write32(cp::any_range, 0);
    }
    // An enemy whose aimed point (2 px above it) lies dx, dy px from the start.
    static void enemy_at(u32 n, i32 dx, i32 dy, i32 health = 10) {
        place_creature(n, start_x + dx, start_y + dy + 2, health);
    }
    u32 search() {
        EXPECT_TRUE(call_guest(ai_straight_aim_search));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(straight_search_test, without_tools_6_and_39_nothing_is_searched) {
    set_stock(0, 4, 0);
    set_stock(0, 5, 0);
    enemy_at(8, 100, 0);
    mem_write16(occupancy_test_mask, 0x1234);
    EXPECT_EQ(search(), 0u);
    EXPECT_EQ(mem_read32(cp::plan_tool), 6u);
    EXPECT_EQ(read_i32(cp::plan_miss), miss_start);
    EXPECT_EQ(mem_read16(occupancy_test_mask), 0x1234);
}

TEST_F(straight_search_test, a_clear_line_100_px_right_flies_4_ticks) {
    enemy_at(8, 100, 0);
    ASSERT_EQ(search(), 4u);
    EXPECT_EQ(read_i32(cp::shot_speed_x), 12000);
    EXPECT_EQ(read_i32(cp::shot_speed_y), 0);
    EXPECT_EQ(read_i32(cp::plan_parameter), 4);
    EXPECT_EQ(read_i32(cp::plan_miss), 0);
    EXPECT_EQ(read_i32(cp::plan_facing), 1);
    EXPECT_EQ(read_i32(cp::plan_mode), 1);
    EXPECT_EQ(read_i32(cp::shot_accel_x), 0);
    EXPECT_EQ(read_i32(cp::shot_accel_y), 0);
    EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffff);
}

TEST_F(straight_search_test, the_distance_window_of_each_level) {
    struct window_case {
        i32 level, distance;
        bool taken;
    };
    const window_case cases[] = {{0, 32, false}, {0, 33, true},   {0, 639, true}, {0, 640, false},
                                 {1, 383, true}, {1, 384, false}, {2, 127, true}, {2, 128, false}};
    for (const window_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " at " << c.distance);
        write_i32(cp::level, c.level);
        // Level 2 draws once at the end; a state whose draw keeps the plan.
        mem_write32(cp::random_state, 0);
        mem_write32(cp::random_addend, 0);
        // The scatter of levels 1 and 2 left out (a double), so that the
        // distance is the one set here.
        place_creature(8, start_x - c.distance, start_y + 2, 10);
        recording_double scatter(ai_scatter_target);
        EXPECT_EQ(search() != 0, c.taken);
    }
}

TEST_F(straight_search_test, any_range_takes_every_distance_but_skips_an_aimed_point_in_the_start_pixel) {
    mem_write32(cp::any_range, 1);
    // 3 px right and 4 px below: dist 5, speed (7200, 9600), T 0 becomes 50.
    enemy_at(8, 3, 4);
    ASSERT_EQ(search(), 50u);
    EXPECT_EQ(read_i32(cp::shot_speed_x), 7200);
    EXPECT_EQ(read_i32(cp::shot_speed_y), 9600);
    // An aimed point in the start pixel has no direction: the next enemy is
    // planned instead.
    enemy_at(8, 0, 0);
    enemy_at(12, -100, 0);
    ASSERT_EQ(search(), 4u);
    EXPECT_EQ(read_i32(cp::shot_speed_x), -12000);
    enemy_at(12, 0, 0);
    place_raw(12, 0, 0);
    EXPECT_EQ(search(), 0u);
}

TEST_F(straight_search_test, a_blocked_line_misses_by_the_rest_of_its_way) {
    enemy_at(8, -100, 0);
    fill_box(start_x - 84, 150, 5, 100, 0);
    // Level 1 refuses a miss of 400; lifted limits take it with the ticks to
    // the wall.
    write_i32(cp::level, 1);
    recording_double scatter(ai_scatter_target);
    EXPECT_EQ(search(), 0u);
    set_stock(0, 0, 0);
    set_stock(0, 2, 0);
    set_stock(0, 3, 0);
    ASSERT_EQ(search(), 4u);
    EXPECT_EQ(read_i32(cp::plan_miss), 400);
    EXPECT_EQ(read_i32(cp::plan_parameter), 3);
    EXPECT_EQ(read_i32(cp::plan_facing), -1);
}

TEST_F(straight_search_test, the_health_limit_the_team_near_the_stop_point_and_ties) {
    // Level 0 takes health 17 but not 18.
    enemy_at(8, 100, 0, 18);
    EXPECT_EQ(search(), 0u);
    enemy_at(8, 100, 0, 17);
    EXPECT_EQ(search(), 4u);
    EXPECT_EQ(read_i32(cp::no_random_choice), 1);
    enemy_at(8, 100, 0, 7);
    EXPECT_EQ(search(), 4u);
    EXPECT_EQ(read_i32(cp::no_random_choice), 0);
    // A team mate within 24 px of the stop point.
    place_creature(2, start_x + 100, start_y + 23);
    EXPECT_EQ(search(), 0u);
    place_creature(2, start_x + 100, start_y + 24);
    EXPECT_EQ(search(), 4u);
    // Equal misses: the higher rating, else the lower index.
    enemy_at(12, -100, 0, 7);
    mem_write32(cp::target_rating(8), 5);
    mem_write32(cp::target_rating(12), 6);
    ASSERT_EQ(search(), 4u);
    EXPECT_EQ(read_i32(cp::shot_speed_x), -12000);
    mem_write32(cp::target_rating(12), 5);
    ASSERT_EQ(search(), 4u);
    EXPECT_EQ(read_i32(cp::shot_speed_x), 12000);
}

TEST_F(straight_search_test, a_target_below_half_the_health_limit_rounded_down_leaves_the_choice_to_chance) {
    struct half_case {
        i32 level, health, no_random_choice;
    };
    // Limits 17 and 25: halves 8 and 12.
    const half_case cases[] = {{0, 7, 0}, {0, 8, 1}, {0, 9, 1}, {1, 11, 0}, {1, 12, 1}, {1, 13, 1}};
    recording_double scatter(ai_scatter_target);
    for (const half_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", health " << c.health);
        write_i32(cp::level, c.level);
        write_i32(cp::no_random_choice, 0x55);
        enemy_at(8, 100, 0, c.health);
        ASSERT_EQ(search(), 4u);
        EXPECT_EQ(read_i32(cp::no_random_choice), c.no_random_choice);
    }
}

TEST_F(straight_search_test, level_2_draws_once_more_and_drops_the_plan_on_a_1) {
    write_i32(cp::level, 2);
    enemy_at(8, 100, 0, 10);
    recording_double scatter(ai_scatter_target);
    for (u32 state : {0u, 1u, 2u, 3u, 40000u}) {
        SCOPED_TRACE(state);
        mem_write32(cp::random_state, state);
        mem_write32(cp::random_addend, 0);
        host_stream stream{state, 0};
        const i32 r = stream.draw(0, 1);
        EXPECT_EQ(search(), r != 0 ? 0u : 4u);
        EXPECT_EQ(mem_read32(cp::random_state), stream.state);
        EXPECT_EQ(read_i32(cp::shot_speed_x), 12000);
    }
}

class straight_action_test : public straight_search_test {
protected:
    u32 act(u32 any_range) {
        regs.eax = any_range;
        EXPECT_TRUE(call_guest(ai_search_straight_shot));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(straight_action_test, tool_39_by_stock_or_draw_and_always_6_at_any_range) {
    enemy_at(8, 100, 0, 17);
    // Both tools, full health for the limit: 6 without a draw.
    mem_write32(cp::random_state, 5);
    EXPECT_EQ(act(0), 4u);
    EXPECT_EQ(mem_read32(cp::plan_tool), 6u);
    EXPECT_EQ(mem_read32(cp::random_state), 5u);
    EXPECT_EQ(read_i32(straight_plan::result), 4);
    // A weakened target: a draw decides.
    enemy_at(8, 100, 0, 3);
    for (u32 state : {0u, 1u, 2u, 3u}) {
        host_stream stream{state, 0};
        const i32 r = stream.draw(0, 1);
        mem_write32(cp::random_state, state);
        mem_write32(cp::random_addend, 0);
        EXPECT_EQ(act(0), 4u);
        EXPECT_EQ(mem_read32(cp::plan_tool), r != 0 ? 39u : 6u);
        EXPECT_EQ(read_i32(straight_plan::choice), r);
    }
    // Only tool 39 in stock; with the any-range flag still 6.
    set_stock(0, 4, 0);
    EXPECT_EQ(act(0), 4u);
    EXPECT_EQ(mem_read32(cp::plan_tool), 39u);
    EXPECT_EQ(act(1), 4u);
    EXPECT_EQ(mem_read32(cp::plan_tool), 6u);
    EXPECT_EQ(read_i32(straight_plan::choice), 1);
    // No plan: tool 6, result 0.
    place_raw(8, 0, 0);
    EXPECT_EQ(act(0), 0u);
    EXPECT_EQ(mem_read32(cp::plan_tool), 6u);
    EXPECT_EQ(read_i32(straight_plan::result), 0);
}

}  // namespace
