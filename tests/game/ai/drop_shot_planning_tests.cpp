// The drop shot: lock, stock and gravity, the crowd threshold, open sky
// over the target, the own team's radius by level, ties, and the fall and
// sideways start worked out for targets right and left of the middle.
#include "game/ai/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;

constexpr u32 shooter = 0;
// Gravity 40 and a target 179620 / 512 px down: v = isqrt(2 x 40 x 200100
// + 1) = 4001, t = 100.
constexpr i32 gravity = 40, target_raw_y = 179620;

class drop_shot_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        open_landscape();
        control(shooter, 0);
        place_creature(shooter, 100, 300);
        set_stock(0, 10, -1);
        write_i32(settings_image::tool_10_delay, 1);
        write_i32(game_options_block::team_count, 2);
        write_i32(ts::turn_counter, 2);
        write_i32(ts::gravity, gravity);
        mem_write16(occupancy_test_mask, 0xffff);
        place_raw(9, 600 * 512, target_raw_y);
        mem_write32(cp::target_rating(9), 0x10000200);
    }
    u32 plan() {
        EXPECT_TRUE(call_guest(ai_plan_drop_shot));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(drop_shot_test, a_target_right_of_the_middle_is_reached_from_the_left) {
    ASSERT_EQ(plan(), 1u);
    EXPECT_EQ(read_i32(cp::plan_tool), 38);
    EXPECT_EQ(read_i32(cp::plan_ticks), 100);
    EXPECT_EQ(read_i32(cp::plan_parameter), 100);
    EXPECT_EQ(read_i32(cp::shot_x), 550 * 512);
    EXPECT_EQ(read_i32(cp::shot_y), -0x5000);
    EXPECT_EQ(read_i32(cp::shot_speed_x), 256);
    EXPECT_EQ(read_i32(cp::shot_speed_y), 1);
    EXPECT_EQ(read_i32(cp::shot_accel_x), 0);
    EXPECT_EQ(read_i32(cp::shot_accel_y), gravity);
    EXPECT_EQ(read_i32(cp::target_x), 598);
    EXPECT_EQ(read_i32(cp::target_y), target_raw_y / 512);
    EXPECT_EQ(read_i32(cp::click_delay), 50);
    // At 400 px: from the right, starting at 450 px, the click at 402 px.
    place_raw(9, 400 * 512, target_raw_y);
    ASSERT_EQ(plan(), 1u);
    EXPECT_EQ(read_i32(cp::shot_x), 450 * 512);
    EXPECT_EQ(read_i32(cp::shot_speed_x), -256);
    EXPECT_EQ(read_i32(cp::target_x), 402);
}

TEST_F(drop_shot_test, refusals_write_nothing) {
    struct refusal {
        const char* what;
        std::function<void()> set;
    };
    const refusal refusals[] = {
        {"locked", [] { write_i32(ts::turn_counter, 1); }},
        {"no stock", [] { set_stock(0, 10, 0); }},
        {"no gravity", [] { write_i32(ts::gravity, 0); }},
        {"crowd below 2", [] { mem_write32(cp::target_rating(9), 0x100001ff); }},
        {"overhang", [] { fill_box(598, 20, 1, 1, 0); }},
        {"team mate within 128 px at level 0", [] { place_creature(2, 700, target_raw_y / 512); }},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        SetUp();
        r.set();
        guest_memory_snapshot snapshot;
        EXPECT_EQ(plan(), 0u);
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
    }
}

TEST_F(drop_shot_test, the_lock_opens_at_delay_times_teams_and_the_earlier_target_wins_ties) {
    write_i32(ts::turn_counter, 2);
    place_raw(5, 400 * 512, target_raw_y);
    mem_write32(cp::target_rating(5), 0x00000250);
    mem_write32(cp::target_rating(9), 0x0f000250);
    ASSERT_EQ(plan(), 1u);
    EXPECT_EQ(read_i32(cp::target_x), 402);
    // A team mate 100 px from both: within 128 px (level 0), not within 64
    // px (level 1).
    place_creature(2, 500, target_raw_y / 512);
    write_i32(cp::level, 0);
    EXPECT_EQ(plan(), 0u);
    write_i32(cp::level, 1);
    EXPECT_EQ(plan(), 1u);
}

}  // namespace
