// The strike from above: open sky over the shooter and the target, the
// whole rating with ties to the later creature, a rating of 0 accepted, and
// the refusals that leave the plan alone.
#include "game/ai/entries.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;

constexpr u32 shooter = 13;  // team 3

class strike_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        open_landscape();
        control(shooter, 0);
        place_creature(shooter, 100, 300);
        set_stock(3, 1, -1);
        write_i32(settings_image::tool_1_delay, 3);
        write_i32(game_options_block::team_count, 2);
        write_i32(ts::turn_counter, 6);
        write_i32(cp::plan_tool, 99);
        place_creature(2, 500, 200);
        place_creature(6, 700, 250);
    }
    u32 plan() {
        EXPECT_TRUE(call_guest(ai_plan_strike));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(strike_test, the_best_rated_enemy_under_open_sky_ties_to_the_later_one) {
    mem_write32(cp::target_rating(2), 0x10000000);
    mem_write32(cp::target_rating(6), 0x10000000);
    ASSERT_EQ(plan(), 1u);
    EXPECT_EQ(read_i32(cp::target_x), 700);
    EXPECT_EQ(read_i32(cp::target_y), 250);
    EXPECT_EQ(read_i32(cp::plan_tool), 43);
    EXPECT_EQ(read_i32(cp::click_delay), 50);
    mem_write32(cp::target_rating(2), 0x10000001);
    ASSERT_EQ(plan(), 1u);
    EXPECT_EQ(read_i32(cp::target_x), 500);
    // An overhang 16 px above creature 2 leaves only creature 6, of rating 0.
    mem_write32(cp::target_rating(6), 0);
    fill_box(500, 100, 1, 1, 0);
    ASSERT_EQ(plan(), 1u);
    EXPECT_EQ(read_i32(cp::target_x), 700);
}

TEST_F(strike_test, refusals_leave_the_plan_alone) {
    struct refusal {
        const char* what;
        std::function<void()> set;
    };
    const refusal refusals[] = {
        {"locked", [] { write_i32(ts::turn_counter, 5); }},
        {"no stock", [] { set_stock(3, 1, 0); }},
        {"shooter under an overhang", [] { fill_box(100, 10, 1, 1, 0); }},
        {"no enemy under open sky",
         [] {
             fill_box(500, 150, 1, 1, 0);
             fill_box(700, 150, 1, 1, 0);
         }},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        SetUp();
        r.set();
        EXPECT_EQ(plan(), 0u);
        EXPECT_EQ(read_i32(cp::plan_tool), 99);
    }
    // 5 px above the shooter is still open; its own row may be ground.
    SetUp();
    fill_box(100, 296, 1, 10, 0);
    EXPECT_EQ(plan(), 1u);
}

}  // namespace
