// Target ratings: the four bytes of a rating for lone, weakened and crowded
// targets, the own team's penalties, the strict mine and crate radii, the
// closeness classes, and the table made at take-over.
#include "game/ai/entries.h"
#include "game/landscape/mine_record.h"
#include "game/main/game_state_region.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;

constexpr u32 shooter = 1;  // team 0

u32 rating(u32 safety, u32 closeness, u32 crowd, u32 hit) { return safety << 24 | closeness << 16 | crowd << 8 | hit; }

void place_mine(u32 n, i32 x, i32 y) {
    write_i32(mine_record::at(n) + mine_record::x, x * 512);
    write_i32(mine_record::at(n) + mine_record::y, y * 512);
}

void place_crate(u32 n, i32 x, i32 y) {
    write_i32(game_state_region::crate_records + 36 * n, x * 512);
    write_i32(game_state_region::crate_records + 36 * n + 4, y * 512);
}

class rate_target_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        control(shooter, 0);
        place_creature(shooter, 100, 300);
    }
    u32 rate(u32 n, u32 radius = 1600) {
        regs.eax = n;
        regs.edx = radius;
        EXPECT_TRUE(call_guest(ai_rate_target));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(rate_target_test, a_lone_enemy_rates_by_its_closeness) {
    const std::pair<i32, u32> cases[] = {{100 + 256, 0}, {100 + 255, 1}, {100 + 128, 1}, {100 + 127, 2},
                                         {100 + 80, 2},  {100 + 79, 3},  {100 + 41, 3}};
    for (const auto& [x, closeness] : cases) {
        SCOPED_TRACE(x);
        place_creature(8, x, 300, 100);
        EXPECT_EQ(rate(8), rating(16, closeness, 1, 2));
    }
}

TEST_F(rate_target_test, hits_crowd_and_safety_count_what_stands_within_the_radius) {
    // A weak enemy beside a mine 10 px away: hit 4 + 2.
    place_creature(8, 600, 300, 10);
    place_mine(3, 610, 300);
    EXPECT_EQ(rate(8), rating(16, 0, 1, 6));
    // Two own creatures of health 40 within 40 px: safety 16 - 3 - 3.
    place_creature(2, 620, 300, 40);
    place_creature(3, 600, 270, 40);
    // A second enemy of health 60 beside it, one of health 20 out of reach.
    place_creature(12, 590, 300, 60);
    place_creature(13, 700, 300, 20);
    EXPECT_EQ(rate(8), rating(10, 0, 2, 6 + 2));
    // The own creatures rate 0 whatever stands near them; so does the shooter.
    EXPECT_EQ(rate(2), 0u);
    EXPECT_EQ(rate(shooter), 0u);
}

TEST_F(rate_target_test, mines_and_crates_count_strictly_inside_40_and_20_px) {
    place_creature(8, 600, 300, 100);
    const std::pair<i32, u32> cases[] = {{40, 0}, {39, 1}, {20, 1}, {19, 2}, {0, 2}};
    for (const auto& [distance, hits] : cases) {
        SCOPED_TRACE(distance);
        place_mine(0, 600 + distance, 300);
        EXPECT_EQ(rate(8) & 0xff, 2 + hits);
        place_mine(0, 0, 0);
        place_crate(4, 600, 300 - distance);
        EXPECT_EQ(rate(8) & 0xff, 2 + hits);
        place_crate(4, 0, 0);
    }
}

TEST_F(rate_target_test, every_creature_is_rated_at_take_over) {
    place_creature(8, 600, 300, 100);
    place_creature(15, 130, 300, 10);
    place_creature(0, 120, 300, 100);  // own team
    for (u32 n = 0; n < 16; ++n) write_i32(cp::target_rating(n), 0x5555);
    ASSERT_TRUE(call_guest(ai_rate_targets));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
    for (u32 n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        const u32 expected = n == 8 ? rating(16, 0, 1, 2) : n == 15 ? rating(14 - 2, 3, 1, 4) : 0;
        EXPECT_EQ(mem_read32(cp::target_rating(n)), expected);
    }
}

}  // namespace
