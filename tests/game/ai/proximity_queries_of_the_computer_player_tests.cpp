// The nearest mine and own creature, and the first creature of either side
// within a radius: bounds, strict radii, index order, truncated positions.
#include "game/ai/entries.h"
#include "game/landscape/mine_record.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;

class computer_player_proximity_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        control(5, 0);
    }
    static u32 ask(recompiled_fn& routine, i32 x, i32 y, u32 ebx = 0x1234) {
        regs.ebx = ebx;
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        EXPECT_TRUE(call_guest(routine));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(computer_player_proximity_test, the_nearest_mine_from_the_bound) {
    write_i32(computer_player_code::mine_distance_bound, 5000);
    EXPECT_EQ(ask(ai_mine_distance, 100, 100), 5000u);
    EXPECT_EQ(regs.ebx, 0x1234u);
    write_i32(mine_record::at(7) + mine_record::x, 132 * 512);
    write_i32(mine_record::at(7) + mine_record::y, 100 * 512);
    EXPECT_EQ(ask(ai_mine_distance, 100, 100), 1024u);
    // A record x of 1023 is pixel 1; a nearer later mine wins.
    write_i32(mine_record::at(20) + mine_record::x, 1023);
    write_i32(mine_record::at(20) + mine_record::y, 100 * 512 + 511);
    EXPECT_EQ(ask(ai_mine_distance, 4, 100), 9u);
    // Beyond the bound: the bound.
    EXPECT_EQ(ask(ai_mine_distance, 900, 390), 5000u);
}

TEST_F(computer_player_proximity_test, the_nearest_own_creature_counts_the_controlled_one) {
    write_i32(computer_player_code::team_distance_bound, 777);
    place_creature(5, 300, 200);
    place_creature(6, 310, 200);
    place_creature(9, 301, 200);
    EXPECT_EQ(ask(ai_team_distance, 300, 200), 0u);
    EXPECT_EQ(regs.ebx, 0x1234u);
    EXPECT_EQ(ask(ai_team_distance, 312, 200), 4u);
    EXPECT_EQ(ask(ai_team_distance, 600, 200), 777u);
}

TEST_F(computer_player_proximity_test, the_first_creature_inside_the_radius_gives_its_health) {
    place_creature(5, 300, 200, 61);
    place_creature(12, 308, 200, 40);  // 8 px: 64 is not inside 64
    place_creature(14, 302, 200, 30);
    EXPECT_EQ(ask(ai_enemy_health_near, 300, 200, 64), 30u);
    // The lower index first, though farther.
    place_creature(12, 307, 200, 40);
    EXPECT_EQ(ask(ai_enemy_health_near, 300, 200, 64), 40u);
    // Health 0 reads as nobody.
    place_creature(12, 307, 200, 0);
    place_raw(14, 0, 0);
    EXPECT_EQ(ask(ai_enemy_health_near, 300, 200, 64), 0u);
    // The own side: the controlled creature at its own position.
    EXPECT_EQ(ask(ai_team_health_near, 300, 200, 64), 61u);
    EXPECT_EQ(ask(ai_team_health_near, 300, 200, 0), 0u);
}

}  // namespace
