// The curved-shot search: its stock tests and the tool 36 fallback, the
// flight times tried per tool, the nudges of the aimed point, the power
// window, the flights refused for leaving the playfield or falling too fast,
// the stop against the landscape, the tie band with the ratings, the timing
// of the bouncing shots, the tool-36 upgrade, and the plan slots the two
// state actions fill. Where a test sets the end of a flight itself, a double
// of the pre-step places the shot and reports it flown.
#include <functional>
#include <vector>

#include "game/ai/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;

constexpr u32 shooter = 0;
// The shot starts at pixel (300, 200), six pixels above the place SetUp gives the shooter.
constexpr i32 shot_x = 300 * 512, shot_y = 200 * 512;

const std::vector<i32> steered_times = {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120, 130,
                                        140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240, 250};
// The multiples of ten up to 250 that lie within 10 of a multiple of 50, so 70 and 80 are missing.
// Both lists must keep the order in which the search tries the times, as placed_flights indexes
// them by call number.
const std::vector<i32> bouncing_times = {40, 50, 60, 90, 100, 110, 140, 150, 160, 190, 200, 210, 240, 250};

class aim_search_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        open_landscape();
        control(shooter, 0);
        place_creature(shooter, 300, 206);
        // A stock of -1 counts as in stock; only 0 makes a tool unavailable in these tests.
        set_stock(0, -1);
        // The search flies from these words and not from the shooter's record, so a test may move
        // the shooter and the flight still starts at pixel 300.
        write_i32(cp::shot_x, shot_x);
        write_i32(cp::shot_y, shot_y);
        mem_write16(occupancy_test_mask, 0xffff);
    }
    // Returns the flight time of the plan taken, or 0 when there is none. The result comes back in
    // eax, so that register is left out of the preserved ones.
    u32 search(u32 tool) {
        regs.eax = tool;
        EXPECT_TRUE(call_guest(ai_aim_search));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

// A pre-step that puts the end of each candidate's flight where the test
// wants it (x and y in 1/512 pixel, from the call's flight time and target)
// and reports it flown the given ticks.
struct flight_end {
    i32 x, y, ticks;
    // While this is false the speeds the search passed in stay as they are, and vx and vy are
    // ignored.
    bool set_speed = false;
    i32 vx = 0, vy = 0;
};
using flight_rule = std::function<flight_end(i32 t, u32 target, i32 aim_x, i32 aim_y)>;

// The doubles stay in force as long as the object lives. The root is fixed at 1000, inside the
// power window, so no candidate is dropped before its pre-step. The callback holds this, so the
// object must not be copied or moved.
class placed_flights {
public:
    placed_flights(const std::vector<i32>& times, const std::vector<u32>& targets, flight_rule rule)
        : power_(isqrt, 0, [](const recorded_call&) { regs.eax = 1000; }),
          step_(ai_pre_step_shot, 0, [this, times, targets, rule](const recorded_call& c) {
              // The count already includes the current call. Times form the outer loop and targets
              // the inner one: with two targets, call index 3 is the second time and the second
              // target. The targets must therefore be listed in the order the search visits them,
              // and no candidate may skip its pre-step, or the pairs shift.
              const u32 k = step_.count() - 1;
              const i32 t = times[k / targets.size()];
              const u32 target = targets[k % targets.size()];
              // This is the position in the target's record, without the nudge the search may
              // apply to its own aimed point.
              const i32 aim_x = read_i32(cr::at(target) + cr::x), aim_y = read_i32(cr::at(target) + cr::y);
              const flight_end end = rule(t, target, aim_x, aim_y);
              // The pre-step receives addresses in its registers: eax for x, edx for y, ebx and
              // ecx for the two speeds. It returns the ticks flown in eax.
              write_i32(c.registers.eax, end.x);
              write_i32(c.registers.edx, end.y);
              if (end.set_speed) {
                  write_i32(c.registers.ebx, end.vx);
                  write_i32(c.registers.ecx, end.vy);
              }
              regs.eax = static_cast<u32>(end.ticks);
          }) {}
    u32 count() const { return step_.count(); }

private:
    recording_double power_;
    recording_double step_;
};

TEST_F(aim_search_test, the_stock_decides_the_tool_or_ends_the_search) {
    struct stock_case {
        const char* what;
        u32 tool;
        i32 entry0, entry2, entry3;
        u32 tool_after;
        bool searched;
    };
    // Tool 0 draws on entry 0 and tool 4 on entry 2, with entry 3 as the fallback that turns the
    // plan into tool 36. In the last case the plan already names 36 although the search then ends
    // for want of stock.
    const stock_case cases[] = {{"steered shot without stock", 0, 0, -1, -1, 0, false},
                                {"bouncing shot in stock", 4, 0, 2, 0, 4, true},
                                {"bouncing shot falls back to 36", 4, 0, 0, 1, 36, true},
                                {"neither bouncing tool", 4, -1, 0, 0, 36, false}};
    place_creature(8, 500, 200);
    for (const stock_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_stock(0, 0, c.entry0);
        set_stock(0, 2, c.entry2);
        set_stock(0, 3, c.entry3);
        // A marker value: the mask must become 0xffff once a search really starts, and stay
        // untouched when the stock ends it early.
        mem_write16(occupancy_test_mask, 0x1234);
        recording_double scatter(ai_scatter_target), fuse(ai_adjust_fuse);
        const u32 result = search(c.tool);
        if (!c.searched) {
            EXPECT_EQ(result, 0u);
        }
        EXPECT_EQ(mem_read32(cp::plan_tool), c.tool_after);
        if (!c.searched) {
            EXPECT_EQ(read_i32(cp::plan_miss), miss_start);
        }
        EXPECT_EQ(scatter.count() != 0, c.searched);
        EXPECT_EQ(fuse.count(), c.searched ? 1u : 0u);
        EXPECT_EQ(mem_read16(occupancy_test_mask), c.searched ? 0xffff : 0x1234);
    }
}

TEST_F(aim_search_test, flight_times_per_tool_and_the_enemies_tried_for_each) {
    place_creature(1, 350, 200);  // own team
    place_creature(6, 500, 200);
    place_creature(13, 700, 150);
    for (const auto& [tool, times] : {std::pair{0u, steered_times}, std::pair{4u, bouncing_times}}) {
        SCOPED_TRACE(tool);
        std::vector<u32> targets;
        // The scatter call gets the address of the target's x in eax. The creature is recognised
        // by comparing that x with the records, so the creatures placed here need different
        // columns.
        recording_double scatter(ai_scatter_target, 0, [&](const recorded_call& c) {
            for (u32 n = 0; n < 16; ++n)
                if (c.registers.eax != 0 && read_i32(c.registers.eax) == read_i32(cr::at(n) + cr::x) && n != 0)
                    targets.push_back(n);
        });
        search(tool);
        // Two enemies for each time give 50 calls for tool 0 and 28 for tool 4; creature 1 would
        // add a third call per time if it were taken for a target.
        ASSERT_EQ(scatter.count(), 2 * times.size());
        for (u32 k = 0; k < targets.size(); ++k) EXPECT_EQ(targets[k], k % 2 == 0 ? 6u : 13u);
    }
}

TEST_F(aim_search_test, the_power_window_is_18_to_141) {
    place_creature(8, 500, 200);
    // These are square roots as isqrt returns them, not powers. The pairs 130/131 and 5540/5541
    // sit on either side of the two limits, so a limit moved by one power step shows up.
    for (const auto& [root, tried] :
         {std::pair{130u, false}, std::pair{131u, true}, std::pair{5540u, true}, std::pair{5541u, false}}) {
        SCOPED_TRACE(root);
        recording_double power(isqrt, 0, [root = root](const recorded_call&) { regs.eax = root; });
        // 1000 ticks is more than the longest flight time of 250, so nothing is left for the
        // search to step through after the pre-step.
        recording_double step(ai_pre_step_shot, 0, [](const recorded_call&) { regs.eax = 1000; });
        search(0);
        EXPECT_EQ(step.count(), tried ? steered_times.size() : 0u);
    }
}

TEST_F(aim_search_test, a_clear_flight_hits_the_aimed_point_nudged_toward_the_shooter_within_48_px) {
    mem_write32(ts::gravity, 0);
    mem_write32(ts::wind, 0);
    // At 40 pixels the aim moves one pixel toward the shooter, to 39, while at 48 it stays.
    // Without gravity or wind the speed is distance over time: 39 * 512 / 10 = 1996, truncated,
    // and -1996 on the other side.
    for (const auto& [distance, aimed] : {std::pair{40, 39}, std::pair{-40, -39}, std::pair{48, 48}}) {
        SCOPED_TRACE(distance);
        place_creature(8, 300 + distance, 200);
        // Later flight times hit just as exactly, but an equal miss with an equal rating does not
        // replace the best, so the first time tried is kept.
        ASSERT_EQ(search(0), 10u);
        EXPECT_EQ(read_i32(cp::shot_speed_x), aimed * 512 / 10);
        EXPECT_EQ(read_i32(cp::shot_speed_y), 0);
        EXPECT_EQ(read_i32(cp::plan_miss), 0);
        EXPECT_EQ(read_i32(cp::plan_parameter), 10);
        EXPECT_EQ(read_i32(cp::plan_facing), distance < 0 ? -1 : 1);
        EXPECT_EQ(read_i32(cp::plan_target), 8);
        EXPECT_EQ(read_i32(cp::plan_mode), 1);
        EXPECT_EQ(read_i32(cp::shot_accel_y), 0);
    }
}

TEST_F(aim_search_test, the_wind_drifts_the_steered_shot_and_a_wall_stops_the_flight_before_it) {
    write_i32(ts::wind, -40);
    mem_write32(ts::gravity, 0);
    place_creature(shooter, 100, 206);
    place_creature(8, 420, 200);
    // The wall covers columns 360 to 369 and rows 150 to 249. With no gravity and the target level
    // with the shot, the flight stays on row 200 and must cross it.
    fill_box(360, 150, 10, 100, 0);
    ASSERT_NE(search(0), 0u);
    // Worked in this order the integer divisions give -400 / 16 = -25, then -12800 / 75 = -170;
    // another order could round differently.
    EXPECT_EQ(read_i32(cp::shot_accel_x), (-40 * 10 / 16) * 512 / 75);
    // Every flight meets the wall: the plan stops short of it, at the tick
    // before the blocked step.
    const i32 t = read_i32(cp::plan_ticks), n = read_i32(cp::plan_parameter);
    EXPECT_LT(n, t);
    const i32 ax = read_i32(cp::shot_accel_x), vx0 = read_i32(cp::shot_speed_x);
    i32 x = shot_x, vx = vx0;
    // Replays the flight as the search steps it: position first, then speed. The parameter counts
    // the blocked step too, so only n - 1 steps are free; after them the shot is still left of
    // column 360, and one more move would reach it.
    for (i32 k = 0; k < n - 1; ++k) {
        x += vx;
        vx += ax;
    }
    EXPECT_LT(x / 512, 360);
    EXPECT_GE((x + vx) / 512, 360);
    // The miss is cut to whole pixels before it is squared. The height adds nothing, because the
    // shot stays on the target's row.
    const i32 miss_px = (420 * 512 - x) / 512;
    EXPECT_EQ(read_i32(cp::plan_miss), miss_px * miss_px);
}

TEST_F(aim_search_test, flights_leaving_the_playfield_or_falling_too_fast_are_never_taken) {
    place_creature(8, 500, 200);
    struct edge_case {
        const char* what;
        i32 x, vx, vy;
    };
    // One more step takes the first shot from pixel 4 to 3 and the second from 956 to 957. The
    // third hangs over the target's column, so only its fall of 32 pixels a tick can rule it out.
    const edge_case cases[] = {{"past the left edge", 4 * 512 + 100, -512, 0},
                               {"past the right edge", 956 * 512, 512, 0},
                               {"falling at 0x4000", 500 * 512, 0, 0x4000}};
    mem_write32(ts::gravity, 0);
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.what);
        recording_double power(isqrt, 0, [](const recorded_call&) { regs.eax = 1000; });
        recording_double step(ai_pre_step_shot, 0, [&](const recorded_call& r) {
            write_i32(r.registers.eax, c.x);
            write_i32(r.registers.edx, 200 * 512);
            write_i32(r.registers.ebx, c.vx);
            write_i32(r.registers.ecx, c.vy);
            // One tick flown leaves the rest of each flight to the search's own stepping, where
            // these limits are met.
            regs.eax = 1;
        });
        recording_double blast(ai_blast_favours_enemies, 0, [](const recorded_call&) { regs.eax = 1; });
        EXPECT_EQ(search(0), 0u);
        EXPECT_EQ(read_i32(cp::plan_miss), miss_start);
    }
}

TEST_F(aim_search_test, a_candidate_within_64_of_the_best_replaces_it_only_by_a_higher_rating) {
    place_creature(4, 500, 200);
    place_creature(8, 600, 200);
    struct band_case {
        i32 second_miss_px2;  // the second target's squared miss at T = 10
        u32 first_rating, second_rating;
        u32 target;
    };
    // The first target misses by (10, 4) px (116); the second by the given
    // squared miss.
    const band_case cases[] = {{180, 5, 6, 8}, {181, 5, 6, 4}, {180, 5, 5, 4}, {100, 5, 1, 8}, {116, 5, 5, 4}};
    for (const band_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.second_miss_px2 << " ratings " << c.first_rating << "/"
                                        << c.second_rating);
        mem_write32(cp::target_rating(4), c.first_rating);
        mem_write32(cp::target_rating(8), c.second_rating);
        recording_double blast(ai_blast_favours_enemies, 0, [](const recorded_call&) { regs.eax = 0; });
        placed_flights flights(steered_times, {4, 8}, [&](i32 t, u32 target, i32 ax, i32 ay) {
            // Flights of any other time end 200 pixels off, a squared miss of 40000, far outside
            // the band, so that only the two candidates at time 10 compete.
            if (t != 10) return flight_end{ax + 200 * 512, ay, 1000};
            if (target == 4) return flight_end{ax + 10 * 512, ay + 4 * 512, 1000};
            // A squared miss of d: dx^2 + dy^2 with whole pixels.
            for (i32 dx = 0; dx <= 20; ++dx)
                for (i32 dy = 0; dy <= 20; ++dy)
                    if (dx * dx + dy * dy == c.second_miss_px2) return flight_end{ax + dx * 512, ay + dy * 512, 1000};
            return flight_end{ax, ay, 1000};
        });
        ASSERT_EQ(search(0), 10u);
        EXPECT_EQ(read_i32(cp::plan_target), static_cast<i32>(c.target));
        EXPECT_EQ(read_i32(cp::plan_miss), c.target == 4 ? 116 : c.second_miss_px2);
        EXPECT_EQ(mem_read32(cp::plan_rating), c.target == 4 ? c.first_rating : c.second_rating);
    }
}

TEST_F(aim_search_test, a_bouncing_flight_must_stop_within_10_ticks_of_a_multiple_of_50) {
    // The target stands on the last empty row, so a downward step of one pixel from the aimed
    // point enters the ground at row 251.
    place_creature(8, 500, 250);
    fill_rows(251, 400, 0);
    struct timing_case {
        i32 ticks_flown;  // by the pre-step; the next step hits the ground
        i32 plan;         // the flight time taken, 0 none
    };
    // The stop comes one tick after the pre-step: 59 flown stops at 60, which is 10 from 50 and
    // passes, while 60 stops at 61 and fails. Likewise 89 stops at 90 and passes, and 88 stops at
    // 89 and fails. The plan is the first listed time longer than the ticks flown.
    const timing_case cases[] = {{59, 60}, {60, 0}, {88, 0}, {89, 90}, {39, 40}, {38, 0}};
    for (const timing_case& c : cases) {
        SCOPED_TRACE(c.ticks_flown);
        recording_double blast(ai_blast_favours_enemies, 0, [](const recorded_call&) { regs.eax = 0; });
        // Flights longer than the pre-step stop on the aimed point with a step
        // into the ground; shorter ones end far from it.
        placed_flights flights(bouncing_times, {8}, [&](i32 t, u32, i32 ax, i32 ay) {
            // These flights run their full time and end 300 pixels away; the cases expecting 0
            // also require that none of them becomes a plan.
            if (t <= c.ticks_flown) return flight_end{ax + 300 * 512, ay, c.ticks_flown};
            return flight_end{ax, ay, c.ticks_flown, true, 0, 512};
        });
        EXPECT_EQ(static_cast<i32>(search(4)), c.plan);
        if (c.plan != 0) {
            EXPECT_EQ(read_i32(cp::plan_parameter), c.ticks_flown + 1);
            EXPECT_EQ(read_i32(cp::plan_miss), 0);
        }
    }
}

TEST_F(aim_search_test, a_good_bouncing_plan_takes_tool_36_when_the_target_stands_clear_of_the_team) {
    struct upgrade_case {
        const char* what;
        i32 miss_px, health, entry3, team_mate_distance;
        u32 tool;
    };
    // A miss of 10 pixels needs a target health above 50, whereas a miss of 16 upgrades even at
    // health 10 and a miss of 64 does not. The team mate blocks the upgrade at 127 pixels from the
    // target but not at 130, and tool 36 must be in stock.
    const upgrade_case cases[] = {
        {"small miss, health 50", 10, 50, -1, 500, 4},
        {"small miss, health 51", 10, 51, -1, 130, 36},
        {"small miss, health 51, team mate at 127 px", 10, 51, -1, 127, 4},
        {"small miss, health 51, no stock of 36", 10, 51, 0, 500, 4},
        {"miss of 16 px", 16, 10, -1, 500, 36},
        {"miss of 64 px", 64, 10, -1, 500, 4},
    };
    for (const upgrade_case& c : cases) {
        SCOPED_TRACE(c.what);
        place_creature(8, 600, 200, c.health);
        place_creature(2, 600 - c.team_mate_distance, 200);
        // Placed anew in each round, since the cases with a near team mate move the shooter to
        // column 100, 500 pixels from the target.
        place_creature(shooter, 300, 206);
        if (c.team_mate_distance < 300) place_creature(shooter, 100, 206);
        set_stock(0, 3, c.entry3);
        recording_double blast(ai_blast_favours_enemies, 0, [](const recorded_call&) { regs.eax = 1; });
        // The check sits inside the double because the mask matters at the moment the fuse is
        // adjusted, not only after the search.
        recording_double fuse(ai_adjust_fuse, 0,
                              [](const recorded_call&) { EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffff); });
        // Each flight time ends equally short of the target, so the first one, 40, stays the plan
        // and the miss alone decides the upgrade.
        placed_flights flights(bouncing_times, {8}, [&](i32 t, u32, i32 ax, i32 ay) {
            return flight_end{ax - c.miss_px * 512, ay, t};
        });
        EXPECT_EQ(search(4), 40u);
        EXPECT_EQ(read_i32(cp::plan_miss), c.miss_px * c.miss_px);
        EXPECT_EQ(mem_read32(cp::plan_tool), c.tool);
        EXPECT_EQ(fuse.count(), 1u);
    }
}

class search_actions_test : public aim_search_test {};

TEST_F(search_actions_test, the_steered_slot_keeps_the_plan_and_stale_fields_after_a_failed_search) {
    set_stock(0, 0, 0);
    // A search ended by missing stock leaves these fields alone. Recognisable values show that the
    // action copies them into the slot even so, while the result goes from 9 to 0 and the miss and
    // rating are reset.
    write_i32(cp::shot_speed_x, 111);
    write_i32(cp::shot_speed_y, 222);
    write_i32(cp::plan_parameter, 333);
    write_i32(cp::plan_facing, -1);
    write_i32(steered_plan::result, 9);
    ASSERT_TRUE(call_guest(ai_search_steered_shot));
    EXPECT_TRUE(preserved({reg_edx}));
    EXPECT_EQ(read_i32(steered_plan::result), 0);
    EXPECT_EQ(read_i32(steered_plan::speed_x), 111);
    EXPECT_EQ(read_i32(steered_plan::speed_y), 222);
    EXPECT_EQ(read_i32(steered_plan::parameter), 333);
    EXPECT_EQ(read_i32(steered_plan::facing), -1);
    EXPECT_EQ(read_i32(steered_plan::miss), miss_start);
    EXPECT_EQ(mem_read32(steered_plan::rating), 0u);

    set_stock(0, 0, -1);
    mem_write32(ts::gravity, 0);
    place_creature(8, 340, 200);
    // Bits are set in both halves of the word, so a rating copied with only 16 bits would arrive
    // as 0x0102 and fail the last check.
    mem_write32(cp::target_rating(8), 0x10000102);
    ASSERT_TRUE(call_guest(ai_search_steered_shot));
    EXPECT_EQ(read_i32(steered_plan::result), 10);
    EXPECT_EQ(read_i32(steered_plan::speed_x), 39 * 512 / 10);
    EXPECT_EQ(read_i32(steered_plan::facing), 1);
    EXPECT_EQ(read_i32(steered_plan::miss), 0);
    EXPECT_EQ(mem_read32(steered_plan::rating), 0x10000102u);
}

TEST_F(search_actions_test, the_bouncing_slot_records_tool_36) {
    set_stock(0, 2, 0);
    // Entry 2 is empty and entry 3 is not, so the search changes to tool 36 by the stock fallback,
    // not by the later upgrade.
    set_stock(0, 3, 5);
    place_creature(8, 600, 200);
    recording_double blast(ai_blast_favours_enemies, 0, [](const recorded_call&) { regs.eax = 1; });
    placed_flights flights(bouncing_times, {8}, [](i32 t, u32, i32 ax, i32 ay) { return flight_end{ax, ay, t}; });
    ASSERT_TRUE(call_guest(ai_search_bouncing_shot));
    EXPECT_TRUE(preserved({reg_ebx, reg_edx}));
    EXPECT_EQ(read_i32(bouncing_plan::result), 40);
    EXPECT_EQ(read_i32(bouncing_plan::tool_36), 1);
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(read_i32(bouncing_plan::parameter), 40);
    EXPECT_EQ(read_i32(bouncing_plan::mode), 1);
    EXPECT_EQ(read_i32(bouncing_plan::miss), 0);
    // The remaining slot fields are compared with the search's own words, which still hold the
    // plan just copied.
    EXPECT_EQ(read_i32(bouncing_plan::facing), read_i32(cp::plan_facing));
    EXPECT_EQ(read_i32(bouncing_plan::speed_x), read_i32(cp::shot_speed_x));
    EXPECT_EQ(read_i32(bouncing_plan::accel_y), read_i32(cp::shot_accel_y));
}

}  // namespace
