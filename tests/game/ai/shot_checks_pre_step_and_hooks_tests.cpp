// The shot checks (blast weights, the target's clearance of the own team),
// the fuse changes by level, the pre-step, and the four hooks of the
// projectile kinds: the planned shot placed into a record with its fuse or
// steering delay, and the steered shot ended after its delay.
#include "game/ai/entries.h"
#include "game/main/game_state_region.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;

// Drives guest routines through call_guest, with arguments and results in registers and the plan,
// speeds and delays in guest memory. Positions are stored in units of 1/512 px, while the blast
// and clearance limits are squared pixels. The pre-step moves a shot tick by tick until it is 2 px
// from its start, and the bouncing and steered placements are expected to land where that same
// stepping ends. The tests also check which registers a routine leaves untouched, so a changed
// register contract fails even when the answer is right.
class shot_checks_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        control(1, 0);
    }
};

// A creature inside the radius weighs the squared radius less its squared distance, so 10 px gives
// 4096 - 100 = 3996 and 20 px gives 4096 - 400 = 3696. The answer turns to 0 when the own side
// weighs more; a tie, including one of nothing against nothing, gives 1.
TEST_F(shot_checks_test, the_blast_weighs_each_side_by_closeness) {
    const i32 px = 500 * 512, py = 200 * 512;
    struct blast_case {
        const char* what;
        i32 own_dx, enemy_dx;  // 0: absent
        u32 answer;
    };
    const blast_case cases[] = {{"nobody near", 0, 0, 1},
                                {"own 10 px, enemy 20 px: 3996 against 3696", 10, 20, 0},
                                {"own 20 px, enemy 10 px", 20, 10, 1},
                                {"equal weights", 15, -15, 1},
                                {"own creature at the radius", 64, 0, 1},
                                {"own creature just inside", 63, 0, 0}};
    for (const blast_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A raw x of 0 takes the creature out of the case, so one placed by an earlier case does
        // not weigh in again.
        place_raw(1, c.own_dx != 0 ? px + c.own_dx * 512 : 0, py);
        place_raw(12, c.enemy_dx != 0 ? px + c.enemy_dx * 512 : 0, py);
        regs.eax = static_cast<u32>(px);
        regs.edx = static_cast<u32>(py);
        // The radius goes in squared: 64 x 64 = 4096. At 64 px the weight is therefore 0, while at
        // 63 px it is 4096 - 3969 = 127, enough to turn the answer.
        regs.ebx = 4096;
        ASSERT_TRUE(call_guest(ai_blast_favours_enemies));
        EXPECT_EQ(regs.eax, c.answer);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(shot_checks_test, a_target_is_clear_without_own_creatures_within_the_radius) {
    place_creature(1, 100, 200);
    place_creature(10, 300, 200);
    place_creature(2, 700, 200);
    // Creature 3 is the mate that moves. The target stands at x 300, so a mate at x 173 is 127 px
    // away and one at x 172 is 128 px away; the limit itself already counts as clear.
    const std::tuple<const char*, u32, i32, u32> cases[] = {{"own team's creature", 2, 0, 0},
                                                            {"shooter 200 px away", 10, 0, 1},
                                                            {"team mate 127 px", 10, 173, 0},
                                                            {"team mate 128 px", 10, 172, 1}};
    for (const auto& [what, target, mate_x, answer] : cases) {
        SCOPED_TRACE(what);
        place_raw(3, mate_x != 0 ? mate_x * 512 : 0, 200 * 512);
        regs.eax = target;
        // 0x4000 is 128 x 128; a mate at 127 px gives 16129, which is below it.
        regs.edx = 0x4000;
        ASSERT_TRUE(call_guest(ai_target_clear_of_team));
        EXPECT_EQ(regs.eax, answer);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(shot_checks_test, the_fuse_is_perturbed_and_rounded_up_on_levels_1_and_2) {
    struct fuse_case {
        i32 level, tool, ticks, fuse, draw;
        i32 after;
        i32 span;  // the draw's hi, 0 when nothing is drawn
    };
    // The draw is added first and the sum then rounded up, to a multiple of 25 on level 1 and of
    // 50 on level 2: 160 + 7 = 167 becomes 175, and 199 + 0 becomes 200. A sum already on a
    // multiple stays, as 150 does. Level 0, tool 0 and a plan of 0 ticks each leave the fuse alone
    // and take no draw.
    const fuse_case cases[] = {{1, 4, 10, 160, 7, 175, 25},  {1, 36, 10, 150, 0, 150, 25}, {1, 4, 10, 100, 3, 125, 25},
                               {2, 4, 10, 100, 50, 150, 50}, {2, 36, 10, 199, 0, 200, 50}, {0, 4, 10, 160, 7, 160, 0},
                               {1, 0, 10, 160, 7, 160, 0},   {2, 4, 0, 160, 7, 160, 0}};
    for (const fuse_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " tool " << c.tool << " fuse " << c.fuse);
        reset_markers();
        write_i32(cp::level, c.level);
        write_i32(cp::plan_tool, c.tool);
        write_i32(cp::plan_ticks, c.ticks);
        write_i32(cp::plan_parameter, c.fuse);
        // The double stands in for the random routine and returns the case's draw in eax. It is
        // made anew for each case, so its count covers that case alone.
        recording_double draw(ai_random_range, 0, [&](const recorded_call&) { regs.eax = c.draw; });
        ASSERT_TRUE(call_guest(ai_adjust_fuse));
        EXPECT_EQ(read_i32(cp::plan_parameter), c.after);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
        ASSERT_EQ(draw.count(), c.span != 0 ? 1u : 0u);
        if (c.span != 0) {
            EXPECT_EQ(draw.calls()[0].registers.eax, 0u);
            EXPECT_EQ(draw.calls()[0].registers.edx, static_cast<u32>(c.span));
        }
    }
}

class pre_step_test : public ai_fixture {
protected:
    static constexpr u32 words = 0x500000;
    // Passes the addresses of four words, not their values: the routine advances position and
    // speed in place and returns the number of steps. The start point and the acceleration come
    // from the cp block, so a test must set those before calling.
    u32 pre_step(i32 x, i32 y, i32 vx, i32 vy) {
        write_i32(words, x);
        write_i32(words + 4, y);
        write_i32(words + 8, vx);
        write_i32(words + 12, vy);
        regs.eax = words;
        regs.edx = words + 4;
        regs.ebx = words + 8;
        regs.ecx = words + 12;
        EXPECT_TRUE(call_guest(ai_pre_step_shot));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.ebx, words + 8);
        EXPECT_EQ(regs.ecx, words + 12);
        return regs.eax;
    }
};

TEST_F(pre_step_test, the_shot_steps_until_it_is_2_px_from_the_start) {
    write_i32(cp::shot_x, 100 * 512);
    write_i32(cp::shot_y, 100 * 512);
    write_i32(cp::shot_accel_x, 0);
    write_i32(cp::shot_accel_y, 0);
    // At 512 units a tick the shot moves 1 px per step. After one step the squared distance is 1,
    // after two it is 4, which ends the stepping.
    EXPECT_EQ(pre_step(100 * 512, 100 * 512, 512, 0), 2u);
    EXPECT_EQ(read_i32(words), 102 * 512);
    // Already 5 px away: one step all the same.
    EXPECT_EQ(pre_step(105 * 512, 100 * 512, 512, 0), 1u);
    EXPECT_EQ(read_i32(words), 106 * 512);
    // Straight up too slowly: it rises, falls back and passes 2 px below.
    write_i32(cp::shot_accel_y, 40);
    const u32 steps = pre_step(100 * 512, 100 * 512, 0, -200);
    i32 y = 0, vy = -200;
    u32 expected = 0;
    // Models the routine: move first, then accelerate, and test at the end so that one step is
    // certain. Division truncates toward zero, so the peak of -600 units counts as 1 px and does
    // not stop the shot. It ends on step 15 with y = 1200, which is 2 whole pixels, and a next
    // speed of 400.
    do {
        y += vy;
        vy += 40;
        ++expected;
    } while ((y / 512) * (y / 512) < 4);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(read_i32(words + 4), 100 * 512 + y);
    EXPECT_GT(y, 0);
    // The speed words hold the next tick's speed.
    EXPECT_EQ(read_i32(words + 12), vy);
}

// Sets up a level shot at 400 units a tick without acceleration. It passes 400 and 800 units and
// stops at 1200, the first multiple that holds 2 whole pixels, so the pre-step takes 3 steps. The
// planned parameter of 20 is what the fuse or the delay is derived from.
class shot_hooks_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        write_i32(cp::shot_x, 200 * 512);
        write_i32(cp::shot_y, 150 * 512);
        write_i32(cp::shot_speed_x, 400);
        write_i32(cp::shot_speed_y, 0);
        write_i32(cp::shot_accel_x, 0);
        write_i32(cp::shot_accel_y, 0);
        write_i32(cp::plan_parameter, 20);
    }
};

TEST_F(shot_hooks_test, the_bouncing_shot_starts_on_the_plan_with_the_steps_taken_off_its_fuse) {
    const u32 record = game_state_region::bouncing_projectile;
    // Stale values in the position and fuse words, so the checks below pass only if the hook
    // overwrites them.
    write_i32(record, 1234);
    write_i32(record + 0x1c, 250);
    regs.eax = 0;
    ASSERT_TRUE(call_guest(ai_place_bouncing_shot));
    EXPECT_EQ(regs.eax, 3u);
    EXPECT_EQ(read_i32(record + 0x00), 200 * 512 + 1200);
    EXPECT_EQ(read_i32(record + 0x04), 150 * 512);
    EXPECT_EQ(read_i32(record + 0x10), 400);
    // The 3 pre-steps count as flight already spent: 20 - 3 = 17.
    EXPECT_EQ(read_i32(record + 0x1c), 17);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
}

TEST_F(shot_hooks_test, the_steered_shot_keeps_the_whole_planned_time_as_its_delay) {
    const u32 record = game_state_region::steered_projectiles + 36 * 3;
    regs.eax = 3;
    ASSERT_TRUE(call_guest(ai_place_steered_shot));
    EXPECT_EQ(regs.eax, 20u);
    // Here the 3 pre-steps move the start but are not subtracted, unlike the bouncing shot's fuse.
    EXPECT_EQ(read_i32(cp::steer_delay), 20);
    EXPECT_EQ(read_i32(record), 200 * 512 + 1200);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
    // The start alone for the other launches.
    const u32 other = game_state_region::steered_projectiles + 36 * 5;
    guest_memory_snapshot snapshot;
    regs.eax = 5;
    ASSERT_TRUE(call_guest(ai_set_steered_start));
    // 45 is 5 x 36 / 4, the record's offset counted in 32-bit words.
    EXPECT_EQ(regs.eax, 45u);
    EXPECT_EQ(read_i32(other), 200 * 512);
    EXPECT_EQ(read_i32(other + 0x04), 150 * 512);
    EXPECT_EQ(read_i32(other + 0x10), 400);
    EXPECT_EQ(read_i32(other + 0x14), 0);
    // Only the position pair and the speed pair may change; a write to another field or record
    // shows up in the returned text.
    EXPECT_EQ(snapshot.writes_outside({{other, 8}, {other + 0x10, 8}}), "");
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(shot_hooks_test, only_the_level_0_steered_plan_is_ended_after_its_delay) {
    constexpr u32 x_word = 0x500000, y_word = 0x500004, stop_x = 0x500008, stop_y = 0x50000c;
    // Clears the stop words before every call, so a stop point read afterwards was written by the
    // latest call and not by an earlier one.
    auto steer = [&]() {
        write_i32(x_word, 321);
        write_i32(y_word, 123);
        write_i32(stop_x, 0);
        write_i32(stop_y, 0);
        regs.eax = x_word;
        regs.edx = y_word;
        regs.ebx = stop_x;
        regs.ecx = stop_y;
        EXPECT_TRUE(call_guest(ai_steer_shot));
        EXPECT_EQ(regs.edx, y_word);
        EXPECT_EQ(regs.ebx, stop_x);
        return regs.eax;
    };
    // Each case breaks one condition: no active plan, another tool, another level. The delay of 0
    // would run out on the very next count, so a result of 0 and an unchanged delay show that
    // nothing was counted.
    for (const auto& [active, tool, level] : {std::tuple{0, 0, 0}, std::tuple{1, 4, 0}, std::tuple{1, 0, 1}}) {
        mem_write32(cp::active, active);
        write_i32(cp::plan_tool, tool);
        write_i32(cp::level, level);
        write_i32(cp::steer_delay, 0);
        EXPECT_EQ(steer(), 0u);
        EXPECT_EQ(read_i32(cp::steer_delay), 0);
    }
    mem_write32(cp::active, 1);
    write_i32(cp::plan_tool, 0);
    write_i32(cp::level, 0);
    // The delay is counted down before it is tested: the calls leave 1, 0 and -1, and the first
    // negative value ends the shot. A delay of 2 thus lets two calls pass and ends the shot on the
    // third, with its current position as the stop point.
    write_i32(cp::steer_delay, 2);
    EXPECT_EQ(steer(), 0u);
    EXPECT_EQ(steer(), 0u);
    EXPECT_EQ(steer(), 1u);
    EXPECT_EQ(read_i32(stop_x), 321);
    EXPECT_EQ(read_i32(stop_y), 123);
    // Once negative it stays so: every later call ends the shot.
    EXPECT_EQ(steer(), 1u);
    EXPECT_EQ(read_i32(cp::steer_delay), -2);
}

}  // namespace
