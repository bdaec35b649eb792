// The walk-attack plan: no close tool, an enemy met at the start and the walk
// back, the required retreat of each level, the random shift of the attack
// column, and the stops: a mine, a deep start row, the budget, falls and
// climbs of 32 and 33 rows, the map's side.
#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/turn_state.h"
#include "tests/game/ai/ai_fixture.h"
#include "tests/game/ai/ai_stream.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;

constexpr u32 walker = 1;  // team 0

class walk_attack_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        stand_on_ground(walker, 400);
        set_stock(0, 0);
        set_stock(0, 6, -1);
        write_i32(ts::turn_length, 100);  // 75 steps
        mem_write32(cp::random_state, 0);
        mem_write32(cp::random_addend, 0);
        mem_write16(occupancy_test_mask, 0xffff);
    }
    u32 plan(i32 d) {
        regs.eax = static_cast<u32>(d);
        EXPECT_TRUE(call_guest(ai_plan_walk_attack));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffff);
        return regs.eax;
    }
};

TEST_F(walk_attack_test, without_a_close_tool_nothing_is_written) {
    set_stock(0, 6, 0);
    place_creature(12, 405, 300, 10);
    write_i32(cp::victim_health, 77);
    write_i32(cp::attack_column, 78);
    write_i32(cp::walk_stall, 79);
    mem_write16(occupancy_test_mask, 0xffff);
    EXPECT_EQ(plan(-1), 0u);
    EXPECT_EQ(read_i32(cp::victim_health), 77);
    EXPECT_EQ(read_i32(cp::attack_column), 78);
    EXPECT_EQ(read_i32(cp::walk_stall), 79);
}

TEST_F(walk_attack_test, an_enemy_at_the_start_is_struck_and_the_walk_turns_back_the_other_way) {
    place_creature(12, 405, 300, 10);
    EXPECT_EQ(plan(-1), 1u);
    EXPECT_EQ(read_i32(cp::victim_health), 10);
    EXPECT_EQ(read_i32(cp::attack_column), 400);
    EXPECT_EQ(read_i32(cp::retreat_column), 475);  // the 75 steps of the budget, rightward
    EXPECT_EQ(read_i32(cp::walk_last_column), 400);
    EXPECT_EQ(read_i32(cp::walk_stall), 8);
    EXPECT_EQ(read_i32(cp::walk_settle), 8);
    // One draw even at level 0.
    EXPECT_EQ(mem_read32(cp::random_state), 13849u);
    // No tool suits a victim of health 20 at level 0.
    place_creature(12, 405, 300, 20);
    EXPECT_EQ(plan(-1), 0u);
    EXPECT_EQ(read_i32(cp::victim_health), 20);
}

TEST_F(walk_attack_test, an_enemy_met_on_the_way_and_the_retreat_required_by_level) {
    for (i32 level : {0, 1, 2}) {
        for (i32 extra : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", " << extra << " px beyond");
            write_i32(cp::level, level);
            place_creature(12, 373, 300, 10);
            mem_write32(cp::random_state, 500);
            host_stream stream{500, 0};
            const i32 shift = stream.draw(0, 8 * level);
            // The enemy (8 px test) is met at column 380 after 20 steps; the
            // attack column moves right by the draw, the retreat runs right
            // to the end of the budget.
            const i32 met = 380, required = 64 - 16 * level;
            const i32 budget = 20 + shift + required + extra;
            i32 turn = 1;
            while (turn * 3 / 4 != budget) ++turn;
            write_i32(ts::turn_length, turn);
            EXPECT_EQ(plan(-1), static_cast<u32>(extra));
            EXPECT_EQ(read_i32(cp::attack_column), met + shift);
            EXPECT_EQ(read_i32(cp::retreat_column), met + budget - 20);
        }
    }
}

TEST_F(walk_attack_test, stops_before_the_first_step) {
    place_creature(12, 405, 300, 10);
    // A mine 32 px from the point 8 px above the walker.
    write_i32(mine_record::at(3) + mine_record::x, 432 * 512);
    write_i32(mine_record::at(3) + mine_record::y, 292 * 512);
    EXPECT_EQ(plan(1), 0u);
    EXPECT_EQ(read_i32(cp::victim_health), -1);
    write_i32(mine_record::at(3) + mine_record::x, 433 * 512);
    EXPECT_EQ(plan(1), 1u);
    write_i32(mine_record::at(3) + mine_record::x, 0);
    // A start row of 378; a budget of 0.
    place_creature(walker, 400, 378);
    place_creature(12, 405, 378, 10);
    EXPECT_EQ(plan(1), 0u);
    EXPECT_EQ(read_i32(cp::victim_health), -1);
    place_creature(walker, 400, 300);
    place_creature(12, 405, 300, 10);
    write_i32(ts::turn_length, 1);
    EXPECT_EQ(plan(1), 0u);
    EXPECT_EQ(read_i32(cp::victim_health), -1);
}

TEST_F(walk_attack_test, a_fall_or_climb_of_33_rows_ends_the_walk_and_32_does_not) {
    recording_double probe(probe_terrain_step, 4, [](const recorded_call&) { regs.eax = 0; });
    place_creature(12, 405, 300, 10);
    struct step_case {
        const char* what;
        u32 top_row;  // of the ground right of column 420
        i32 retreat;
    };
    const step_case cases[] = {
        {"fall of 32", 332, 475}, {"fall of 33", 333, 421}, {"climb of 32", 269, 475}, {"climb of 33", 268, 421}};
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.what);
        open_ground();
        fill_box(421, 0, 539, 400, 0x80);
        fill_box(421, c.top_row, 539, 400 - c.top_row, 0);
        plan(-1);
        EXPECT_EQ(read_i32(cp::retreat_column), c.retreat);
    }
}

}  // namespace
