// The walk survey on synthetic landscapes: the start of a survey, the spot
// farthest from creatures and edges, the crate that wipes the best score,
// the map's side, falls of 32 and 33 rows, a mine ahead, the jump over a
// wall, and the trace pass plotting the paths into the view.
#include "game/ai/entries.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/game_state_region.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;

constexpr u32 walker = 2;

class walk_survey_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        stand_on_ground(walker, 400);
        place_creature(12, 410, 300);
        write_i32(ts::turn_length, 400);  // 300 steps
        write_i32(ts::gravity, 61);
        mem_write16(occupancy_test_mask, 0xffff);
    }
    static void survey(i32 d) {
        regs.eax = static_cast<u32>(d);
        EXPECT_TRUE(call_guest(ai_plan_walk_spot));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffff);
    }
    // The ticks simulated: the survey asks ai_mine_distance once a tick
    // itself (and the clearance asks it again).
    static u32 ticks_of(i32 d) {
        recording_double mines(ai_mine_distance, 0, [](const recorded_call&) { regs.eax = 0x7fffffff; });
        survey(d);
        u32 ticks = 0;
        for (const recorded_call& c : mines.calls())
            if (c.return_address == ai_plan_walk_spot_address) ++ticks;
        return ticks;
    }
};

TEST_F(walk_survey_test, a_survey_finds_the_spot_farthest_from_the_other_creature) {
    for (u32 a : {cp::spot_walk_stall, cp::spot_walk_settle, cp::spot_walk_last_column, cp::walk_spot_score})
        write_i32(a, 99);
    survey(-1);
    EXPECT_EQ(read_i32(cp::spot_walk_stall), 8);
    EXPECT_EQ(read_i32(cp::spot_walk_settle), 8);
    EXPECT_EQ(read_i32(cp::spot_walk_last_column), 400);
    EXPECT_EQ(read_i32(cp::walk_start_x), 400 * 512);
    EXPECT_EQ(read_i32(cp::walk_start_y), 300 * 512);
    // 82 px from the creature the clearance meets the bottom term (382 - 300)^2.
    EXPECT_EQ(read_i32(cp::walk_spot_x), 328);
    EXPECT_EQ(read_i32(cp::walk_spot_y), 300);
    EXPECT_EQ(read_i32(cp::walk_spot_dir), -1);
    EXPECT_EQ(read_i32(cp::walk_spot_score), 0x10000000 + 0x1000000 + 82 * 82);
    // The rightward call continues the survey: nothing better that way.
    write_i32(cp::spot_walk_stall, 3);
    survey(1);
    EXPECT_EQ(read_i32(cp::walk_spot_x), 328);
    EXPECT_EQ(read_i32(cp::walk_spot_dir), -1);
    EXPECT_EQ(read_i32(cp::spot_walk_stall), 3);
}

TEST_F(walk_survey_test, a_crate_within_8_px_wipes_the_best_score) {
    write_i32(game_state_region::crate_records, 320 * 512);
    write_i32(game_state_region::crate_records + 4, 300 * 512);
    survey(-1);
    EXPECT_EQ(read_i32(cp::walk_spot_x), 313);
}

TEST_F(walk_survey_test, the_side_the_budget_and_a_mine_end_the_walk) {
    place_creature(walker, 1, 300);
    EXPECT_EQ(ticks_of(-1), 1u);
    EXPECT_EQ(read_i32(cp::walk_spot_x), 1);
    EXPECT_EQ(read_i32(cp::walk_spot_dir), -1);
    place_creature(walker, 400, 300);
    write_i32(ts::turn_length, 40);
    EXPECT_EQ(ticks_of(-1), 31u);
    // A mine 32 px from the point 8 px above the feet of column 380; 33 px
    // from column 381.
    write_i32(ts::turn_length, 400);
    write_i32(mine_record::at(0) + mine_record::x, 348 * 512);
    write_i32(mine_record::at(0) + mine_record::y, 292 * 512);
    survey(-1);
    EXPECT_EQ(read_i32(cp::walk_spot_x), 381);
}

TEST_F(walk_survey_test, a_fall_of_32_rows_goes_on_and_33_ends_the_walk) {
    for (const auto& [top, ends] : {std::pair{332u, false}, std::pair{333u, true}}) {
        SCOPED_TRACE(top);
        open_ground();
        fill_box(0, 301, 350, top - 301, 0x80);
        const u32 ticks = ticks_of(-1);
        // 51 ticks to column 349; the walk stops there or runs on.
        if (ends)
            EXPECT_EQ(ticks, 51u);
        else
            EXPECT_GT(ticks, 100u);
    }
}

TEST_F(walk_survey_test, a_wall_ahead_is_jumped_and_the_path_plotted_in_the_trace_pass) {
    // A wall 8 rows high; the walk jumps it.
    fill_box(360, 293, 6, 8, 0);
    write_i32(ts::camera_x, 4 * 300);
    write_i32(ts::camera_y, 4 * 200);
    survey(-1);
    const i32 spot = read_i32(cp::walk_spot_x);
    EXPECT_LT(spot, 360);
    for (u32 k = 0; k < work_buffer::size; ++k) mem_write8(work_buffer::first + k, 0);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(ai_trace_walk_paths));
    EXPECT_TRUE(preserved({reg_ebx, reg_edx}));
    EXPECT_EQ(mem_read32(cp::walk_trace), 0u);
    // The path on the ground left of the wall, and above the ground while in
    // the air in front of it.
    EXPECT_EQ(mem_read8(work_buffer::at(static_cast<u32>(spot - 300), 100)), 254);
    EXPECT_EQ(mem_read8(work_buffer::at(390 - 300, 100)), 255);
    u32 above = 0;
    for (u32 x = 360 - 300; x < 380 - 300; ++x)
        for (u32 y = 60; y < 100; ++y)
            if (mem_read8(work_buffer::at(x, y)) != 0) ++above;
    EXPECT_GT(above, 0u);
    // The survey words stay as the rating pass left them.
    EXPECT_EQ(read_i32(cp::walk_spot_x), spot);
    // Off the view nothing is plotted.
    write_i32(ts::camera_y, 4 * 390);
    guest_memory_snapshot before;
    ASSERT_TRUE(call_guest(ai_trace_walk_paths));
    EXPECT_EQ(before.writes_outside({{regs.esp - 128, 128}, {cp::probe_end_y, 8}}), "");
}

}  // namespace
