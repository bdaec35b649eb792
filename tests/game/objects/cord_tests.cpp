// The cord over small maps with the real point tests and the end of the line
// (consume_current_tool, select_cord_tool and creature_leaves_playfield
// doubles), over a sine table and a drag table of the test's own: the drop
// that starts it, the start and the release; the tick's fall, stretch,
// swing, contact, releases and edges; the keys; the hanging pose.
#include <cmath>
#include <vector>

#include "game/landscape/replay_words.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/objects/entries.h"
#include "game/objects/line_tool_state.h"
#include "game/physics/animation_table.h"
#include "game/renderer/sine_table.h"
#include "game/turn/entries.h"
#include "tests/game/objects/objects_doubles.h"

namespace {

using namespace objects_test;
namespace lt = line_tool_state;
namespace ts = turn_state_block;
namespace cr = creature_record;

// Follows the cord through its states: check_cord_drop measures the free fall below the current
// creature and calls start_cord, cord_tick lets the cord out, swings it and calls release_cord,
// and the release hands the motion to the creature. cord_state is 1 while armed, 2 once started
// and 3 for the hanging pose. Tests of one stage put a recording double in place of the next, so
// the stages are checked apart. Lengths count 1/512 pixel; angles count 1/512 of a sine table
// index, 4096 indices to the circle, with 1024 straight down.
constexpr u32 current = 7;
constexpr u32 up = 0x48, down = 0x50, left = 0x4b, space = 0x39;

class cord_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        fill_swing_tables();
        mem_write32(ts::current_creature, current);
        write_i32(ts::gravity, 61);
        write_i32(cr::at(current) + cr::x, 300 * 512 + 40);
        write_i32(cr::at(current) + cr::y, 100 * 512 + 60);
        write_i32(cr::at(current) + cr::facing, 1);
    }
    recording_double consume{consume_current_tool};
    recording_double select{select_cord_tool, 0, [](const recorded_call&) { write_i32(lt::cord_state, 1); }};
    recording_double leaves{creature_leaves_playfield};
};

TEST_F(cord_test, a_drop_of_more_than_40_free_rows_below_a_resting_creature_starts_it) {
    struct drop_case {
        i32 x, y, ground_row;
        i32 moving, queued;
        i32 drop;  // 0: no start
    };
    // The drop is the ground row less the creature's row: 141 - 100 = 41 starts the cord, 140 -
    // 100 = 40 does not. The count stops at row 366, so ground at 399 gives 366 - 100 = 266, as
    // does x 961, right of the ground's last column. A moving creature or a fall counter other
    // than 0 prevents the start that a drop of 41 would otherwise get.
    const drop_case cases[] = {
        {300, 100, 140, 0, 0, 0},   {300, 100, 141, 0, 0, 41}, {300, 100, 399, 0, 0, 266},
        {300, 100, 141, 1, 0, 0},   {300, 100, 141, 0, 4, 0},  {961, 100, 141, 0, 0, 266},
        {300, -10, 141, 0, 0, 151}, {300, 366, 399, 0, 0, 0},  {300, 325, 399, 0, 0, 41},
    };
    for (const drop_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.ground_row);
        recording_double started(start_cord);
        clear_landscape();
        fill_ground(0, c.ground_row, 959, c.ground_row);
        write_i32(cr::at(current) + cr::x, c.x * 512 + 100);
        // For a negative row the fraction is taken off, since the pixel is cut toward 0: -10 x 512
        // - 100 gives row -10 and the drop 141 + 10 = 151. Rounding down would give -11 and 152.
        write_i32(cr::at(current) + cr::y, c.y * 512 + (c.y < 0 ? -100 : 100));
        write_i32(cr::at(current) + cr::moving, c.moving);
        write_i32(cr::at(current) + cr::fall_counter, c.queued);
        ASSERT_TRUE(call_guest(check_cord_drop));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(started.count(), c.drop != 0 ? 1u : 0u);
        if (c.drop != 0) {
            EXPECT_EQ(started.calls()[0].registers.eax, static_cast<u32>(c.drop));
        }
    }
}

TEST_F(cord_test, another_creature_below_ends_the_count_when_the_mask_lets_it_through) {
    fill_ground(0, 200, 959, 200);
    // Bit 2 is creature 2, put 30 rows below. With mask 0xffff the count ends there, short of the
    // 41 needed; with mask 0 the bit is ignored and the count runs on to the ground, 200 - 100 =
    // 100. check_cord_drop thus works with the mask its caller left.
    mem_write16(occupancy_mask::word_at(300, 130), 1u << 2);
    for (const auto& [mask, drop] : {std::pair<u16, u32>{0xffff, 0}, {0, 100}}) {
        recording_double started(start_cord);
        mem_write16(occupancy_test_mask, mask);
        ASSERT_TRUE(call_guest(check_cord_drop));
        ASSERT_EQ(started.count(), drop != 0 ? 1u : 0u);
        if (drop != 0) {
            EXPECT_EQ(started.calls()[0].registers.eax, drop);
        }
    }
}

TEST_F(cord_test, the_start_anchors_the_cord_below_the_creature_and_locks_the_turn) {
    struct start_case {
        u32 drop;
        i32 facing, limit_px, angle, shift;
        i32 countdown_before, countdown_after;
    };
    // The limit is the drop less 24 pixels and at most 126: 41 gives 17, 150 just reaches 126 and
    // 366 is held there. Facing 1 starts the swing at index 512, the other two at 1536, its mirror
    // about 1024. The draw shift is 3 times the facing, so facing 0 gets none. The countdown loses
    // 250 and stops at 0: 300 leaves 50, 200 leaves 0.
    const start_case cases[] = {
        {41, 1, 17, 0x40000, 3, 300, 50},
        {150, -1, 126, 0xc0000, -3, 250, 0},
        {366, 0, 126, 0xc0000, 0, 200, 0},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.drop);
        write_i32(cr::at(current) + cr::facing, c.facing);
        write_i32(ts::turn_countdown, c.countdown_before);
        write_i32(lt::swing_speed, 99);
        regs.eax = c.drop;
        ASSERT_TRUE(call_guest(start_cord));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        for (u32 w : {lt::line_far_x, lt::line_end_x, lt::line_prev_x, lt::rope_anchor_x})
            EXPECT_EQ(read_i32(w), 300 * 512 + 40);
        for (u32 w : {lt::line_far_y, lt::line_end_y, lt::line_prev_y, lt::rope_anchor_y})
            EXPECT_EQ(read_i32(w), 100 * 512 + 60 + 1024);
        EXPECT_EQ(read_i32(lt::cord_draw_shift), c.shift);
        EXPECT_EQ(read_i32(lt::swing_angle), c.angle);
        EXPECT_EQ(read_i32(lt::swing_speed), 0);
        EXPECT_EQ(read_i32(lt::line_length), 1024);
        EXPECT_EQ(read_i32(lt::cord_limit), c.limit_px * 512);
        EXPECT_EQ(read_i32(cr::at(current) + cr::action_state), 64);
        EXPECT_EQ(read_i32(lt::cord_bounce_divisor), 256);
        EXPECT_EQ(read_i32(ts::shot_power), 17);
        EXPECT_EQ(read_i32(ts::input_blocked), 1);
        EXPECT_EQ(read_i32(ts::turn_timer_stopped), 1);
        EXPECT_EQ(read_i32(ts::tool_motion_flag), 1);
        EXPECT_EQ(read_i32(ts::turn_countdown), c.countdown_after);
        EXPECT_EQ(read_i32(lt::cord_state), 2);
    }
    EXPECT_EQ(consume.count(), 3u);
}

TEST_F(cord_test, the_release_hands_the_last_motion_to_the_creature_and_arms_the_cord) {
    // The creature leaves with the cord end's last step times 272 / 256: 300 becomes 318, -100
    // becomes -106 and -5 stays -5, cut toward 0. A step of 0 counts as leftward for the facing.
    for (const auto& [step_x, facing] : {std::pair<i32, i32>{300, 1}, {0, -1}, {-5, -1}}) {
        SCOPED_TRACE(step_x);
        write_i32(lt::cord_state, 3);
        write_i32(lt::line_end_x, 300 * 512 + step_x);
        write_i32(lt::line_prev_x, 300 * 512);
        write_i32(lt::line_end_y, 150 * 512 - 100);
        write_i32(lt::line_prev_y, 150 * 512);
        for (u32 w : {lt::line_far_x, lt::line_far_y, lt::rope_anchor_x, lt::rope_anchor_y}) write_i32(w, 5);
        write_i32(ts::input_blocked, 1);
        write_i32(ts::shot_power, 17);
        ASSERT_TRUE(call_guest(release_cord));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        const u32 r = cr::at(current);
        EXPECT_EQ(read_i32(r + cr::speed_x), step_x * 272 / 256);
        EXPECT_EQ(read_i32(r + cr::speed_y), -100 * 272 / 256);
        EXPECT_EQ(read_i32(r + cr::facing), facing);
        EXPECT_EQ(read_i32(r + cr::moving), 1);
        for (u32 w :
             {lt::line_end_x, lt::line_end_y, lt::line_far_x, lt::line_far_y, lt::rope_anchor_x, lt::rope_anchor_y})
            EXPECT_EQ(read_i32(w), 0);
        EXPECT_EQ(read_i32(lt::line_prev_x), 300 * 512);
        EXPECT_EQ(read_i32(ts::input_blocked), 0);
        EXPECT_EQ(read_i32(ts::shot_power), 16);
        EXPECT_EQ(read_i32(ts::line_release_flag), 1);
        EXPECT_EQ(read_i32(ts::tool_motion_flag), 0);
        EXPECT_EQ(read_i32(lt::cord_state), 1);
    }
}

class cord_tick_test : public cord_test {
protected:
    void SetUp() override {
        cord_test::SetUp();
        // Started at (300, 101) over a drop of 41: limit 17 px.
        write_i32(lt::cord_state, 2);
        write_i32(lt::line_far_x, 300 * 512);
        write_i32(lt::line_far_y, 101 * 512);
        write_i32(lt::line_end_x, 300 * 512);
        write_i32(lt::line_end_y, 101 * 512);
        write_i32(lt::line_prev_x, 300 * 512);
        write_i32(lt::line_prev_y, 101 * 512);
        write_i32(lt::line_length, 1024);
        write_i32(lt::cord_limit, 17 * 512);
        write_i32(lt::cord_bounce_divisor, 256);
        write_i32(lt::cord_bounce_phase, 0);
        write_i32(lt::swing_angle, 0x40000);
        write_i32(lt::previous_swing_angle, 0x40000);
    }
    void tick() {
        ASSERT_TRUE(call_guest(cord_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // A release is counted here but not carried out: the words that release_cord clears keep their
    // values, and a test can go on ticking.
    recording_double release{release_cord};
};

TEST_F(cord_tick_test, an_armed_cord_changes_nothing) {
    write_i32(lt::cord_state, 1);
    mem_write16(occupancy_test_mask, 0x1234);
    guest_memory_snapshot snapshot;
    tick();
    // The 64 bytes below the stack pointer are excepted, as the call itself uses them; a changed
    // word elsewhere, the mask included, would show.
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(cord_tick_test, the_cord_falls_to_its_limit_and_the_creature_hangs_at_its_end) {
    std::vector<i32> lengths;
    for (int t = 0; t < 8; ++t) {
        tick();
        lengths.push_back(read_i32(lt::line_length));
    }
    // The length takes the fall speed first and gravity is added after, so the first tick changes
    // nothing and the steps are then 61, 122, 183 and so on.
    EXPECT_EQ(lengths, (std::vector<i32>{1024, 1085, 1207, 1390, 1634, 1939, 2305, 2732}));
    for (int t = 0; t < 40 && read_i32(lt::cord_fall_done) == 0; ++t) tick();
    // The last step is cut to the limit, so the length ends at exactly 8704. cord_fall_done then
    // marks the end of the fall; the swing tests set it by hand to skip this part.
    EXPECT_EQ(read_i32(lt::line_length), 17 * 512);
    EXPECT_EQ(read_i32(lt::cord_fall_done), 1);
    EXPECT_EQ(read_i32(cr::at(current) + cr::x), read_i32(lt::line_end_x));
    EXPECT_EQ(read_i32(cr::at(current) + cr::box_y), read_i32(lt::line_end_y));
    EXPECT_EQ(read_i32(ts::tool_motion_flag), 1);
    EXPECT_EQ(read_i32(ts::turn_timer_stopped), 1);
    EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffff);
    EXPECT_EQ(release.count(), 0u);
}

TEST_F(cord_tick_test, the_stretch_follows_the_bounce_phase_and_its_divisor_grows_to_2048) {
    write_i32(lt::cord_fall_done, 1);
    write_i32(lt::line_length, 40 * 512);
    write_i32(lt::swing_angle, 1024 * 512);        // straight down: no gravity, no swing
    write_i32(lt::cord_bounce_phase, 1024 * 512);  // sine 65536
    write_i32(lt::cord_bounce_divisor, 256);
    tick();
    // stretch = (40 x 512 / 4) x 256 / 256: a quarter of the length.
    EXPECT_EQ(read_i32(lt::line_end_y), 101 * 512 + 50 * 512);
    EXPECT_EQ(read_i32(lt::cord_bounce_phase), 1024 * 512 + 0x7000);
    EXPECT_EQ(read_i32(lt::cord_bounce_divisor), 258);
    // The divisor grows by 2 while it is below 2048. Coming from 2047 it therefore steps to 2049
    // and stays there, while the even values from 256 end at 2048.
    write_i32(lt::cord_bounce_divisor, 2047);
    tick();
    EXPECT_EQ(read_i32(lt::cord_bounce_divisor), 2049);
    tick();
    EXPECT_EQ(read_i32(lt::cord_bounce_divisor), 2049);
    // The phase wraps at a full circle: 0x1ffeff + 0x7000 = 0x206eff, kept to 21 bits, is 0x6eff.
    write_i32(lt::cord_bounce_phase, 0x1fffff - 0x100);
    tick();
    EXPECT_EQ(read_i32(lt::cord_bounce_phase), (0x1fffff - 0x100 + 0x7000) & 0x1fffff);
}

TEST_F(cord_tick_test, at_rest_below_the_anchor_it_stays_and_at_45_degrees_gravity_pulls_it_down) {
    write_i32(lt::cord_fall_done, 1);
    write_i32(lt::line_length, 17 * 512);
    write_i32(lt::swing_angle, 1024 * 512);
    write_i32(lt::swing_speed, 0);
    tick();
    EXPECT_EQ(read_i32(lt::swing_angle), 1024 * 512);
    EXPECT_EQ(read_i32(lt::swing_speed), 0);
    write_i32(lt::swing_angle, 0x40000);
    tick();
    // The cosine at index 512 + 1024 is positive: the swing starts down toward 1024.
    EXPECT_GT(read_i32(lt::swing_angle), 0x40000);
    // Worked through with sine(1536) near 46341: gravity gives a speed of 172, and the angle moves
    // by 172 x 25 / 4 = 1075. The divisions are integer ones, so their order is part of the
    // expected value.
    EXPECT_EQ(read_i32(lt::swing_angle), 0x40000 + (((sine(1536) * 512) * 61) / 65536 / 128) * 25 / 4);
}

TEST_F(cord_tick_test, space_lets_go_in_free_air_and_not_with_the_end_in_landscape) {
    press(space);
    write_i32(lt::cord_fall_done, 1);
    // The ground covers the pixel where the set-up put the cord's end. Space is held over both
    // ticks, and the release comes once that pixel is free.
    put_ground(300, 101);
    tick();
    EXPECT_EQ(release.count(), 0u);
    clear_landscape();
    tick();
    EXPECT_EQ(release.count(), 1u);
}

TEST_F(cord_tick_test, the_falling_cord_meeting_landscape_lets_go_and_puts_the_creature_back) {
    put_ground(300, 101);
    // The previous point is where the creature is put back on contact, (299, 98). Its stored x of
    // 0x79000 is pixel 968, beyond the playfield, yet creature_leaves_playfield is not called.
    write_i32(lt::line_prev_x, 299 * 512);
    write_i32(lt::line_prev_y, 98 * 512);
    write_i32(cr::at(current) + cr::speed_x, 40);
    write_i32(cr::at(current) + cr::x, 0x79000);  // off the playfield: not tested in this tick
    tick();
    EXPECT_EQ(release.count(), 1u);
    EXPECT_EQ(read_i32(cr::at(current) + cr::x), 299 * 512);
    EXPECT_EQ(read_i32(cr::at(current) + cr::y), 98 * 512);
    EXPECT_EQ(read_i32(cr::at(current) + cr::speed_x), 0);
    EXPECT_EQ(leaves.count(), 0u);
    EXPECT_EQ(mem_read16(occupancy_test_mask), 0);
}

TEST_F(cord_tick_test, a_swing_into_landscape_turns_back_at_the_last_free_end) {
    struct contact_case {
        bool side;
        i32 speed_after;
    };
    // On contact the speed turns round. Without a side key it is halved, 600 to -300; with one
    // held, the key's push first makes it 616 and it comes back whole as -616. The angle then
    // steps from the previous angle, not from the one that hit: by -300 x 25 / 4 = -1875, or by
    // -616 x 25 / 4 = -3850.
    for (const contact_case& c : {contact_case{false, -300}, {true, -616}}) {
        SCOPED_TRACE(c.side);
        write_i32(lt::cord_fall_done, 1);
        write_i32(lt::line_length, 17 * 512);
        write_i32(lt::swing_angle, 1024 * 512 + 100);
        write_i32(lt::previous_swing_angle, 1000 * 512);
        write_i32(lt::swing_speed, 600);
        write_i32(lt::cord_bounce_phase, 0);
        write_i32(lt::line_end_x, 299 * 512);
        write_i32(lt::line_end_y, 117 * 512);
        press(left, c.side);
        clear_landscape();
        // Straight down from row 101 a length of 17 ends at (300, 118), the one pixel of ground,
        // so the new end is blocked and (299, 117) stands.
        put_ground(300, 118);
        tick();
        EXPECT_EQ(read_i32(lt::line_end_x), 299 * 512);
        EXPECT_EQ(read_i32(lt::line_end_y), 117 * 512);
        EXPECT_EQ(read_i32(cr::at(current) + cr::x), 299 * 512);
        EXPECT_EQ(read_i32(lt::previous_swing_angle), 1000 * 512);
        // The reversed speed, no gravity at the tick's index 1024, the angle step over 4 units.
        EXPECT_EQ(read_i32(lt::swing_angle), 1000 * 512 + c.speed_after * 25 / 4);
        press(left, 0);
    }
}

TEST_F(cord_tick_test, the_keys_wait_while_the_replay_plays_back) {
    write_i32(lt::cord_fall_done, 1);
    write_i32(lt::line_length, 17 * 512);
    press(down);
    // Down stays held throughout; playback keeps it from the cord, and the tick after playback
    // lets out one pixel, 512.
    mem_write32(krnx::replay_words::playing, 1);
    tick();
    EXPECT_EQ(read_i32(lt::line_length), 17 * 512);
    mem_write32(krnx::replay_words::playing, 0);
    tick();
    EXPECT_EQ(read_i32(lt::line_length), 17 * 512 + 512);
}

TEST_F(cord_tick_test, swung_off_the_playfield_the_line_ends) {
    for (const auto& [x, y, ends] : {std::tuple<i32, i32, u32>{959, 200, 0}, {961, 200, 1}, {300, 383, 1}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        recording_double gone(creature_leaves_playfield);
        write_i32(lt::cord_state, 2);
        write_i32(lt::cord_fall_done, 1);
        write_i32(lt::line_length, 17 * 512);
        write_i32(lt::swing_angle, 1024 * 512);
        write_i32(lt::swing_speed, 0);
        write_i32(lt::cord_bounce_phase, 0);
        write_i32(lt::line_far_x, x * 512);
        // The upper point is 17 rows above y, so the cord's end lands on (x, y). Column 959 is
        // still in play, 961 is out, and so is row 383 with x well inside.
        write_i32(lt::line_far_y, (y - 17) * 512);
        tick();
        EXPECT_EQ(gone.count(), ends);
    }
}

TEST_F(cord_tick_test, in_state_3_the_creature_takes_its_hanging_pose) {
    // start_cord sets action state 64; a tick in state 3 changes it to 66, the row that
    // set_cord_pose works with.
    write_i32(lt::cord_state, 3);
    write_i32(lt::cord_fall_done, 1);
    write_i32(lt::line_length, 17 * 512);
    write_i32(lt::swing_angle, 1024 * 512);
    tick();
    EXPECT_EQ(read_i32(cr::at(current) + cr::action_state), 66);
}

class cord_keys_test : public cord_test {
protected:
    void keys() {
        ASSERT_TRUE(call_guest(apply_cord_keys));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(cord_keys_test, up_and_down_move_a_pixel_within_5_of_the_limit) {
    write_i32(lt::cord_limit, 20 * 512);
    struct length_case {
        u32 key;
        i32 before, after;
    };
    // The length is tested before it is moved, so a key still works at 15 x 512 + 1 or 25 x 512 -
    // 1 and carries the length 511 past that bound. At exactly 15 or 25 pixels, 5 from the limit
    // of 20, it does nothing.
    const length_case cases[] = {
        {up, 20 * 512, 19 * 512}, {up, 15 * 512 + 1, 15 * 512 - 511},   {up, 15 * 512, 15 * 512},
        {down, 1024, 1536},       {down, 25 * 512 - 1, 25 * 512 + 511}, {down, 25 * 512, 25 * 512},
    };
    for (const length_case& c : cases) {
        write_i32(lt::line_length, c.before);
        press(c.key);
        keys();
        EXPECT_EQ(read_i32(lt::line_length), c.after);
        press(c.key, 0);
    }
}

TEST_F(cord_keys_test, a_side_key_pushes_16_or_kicks_2048_off_landscape) {
    struct push_case {
        i32 speed;
        bool wall;
        i32 angle, after;
    };
    // The push of 16 follows the swing already under way, so the left key turns 100 into 116 and
    // -600 into -616; from rest it gives -16. With the end in landscape 100 gets 2048 instead,
    // while -600 gets the plain push. Past index 2048, here 0x140000 / 512 = 2560, the speed is
    // also scaled by 232 / 256 after the push: 400 + 16 = 416 becomes 377. At 2048 itself it is
    // not.
    const push_case cases[] = {
        {0, false, 1024 * 512, -16},    {100, false, 1024 * 512, 116},           {100, true, 1024 * 512, 2148},
        {-600, true, 1024 * 512, -616}, {400, false, 0x140000, 416 * 232 / 256}, {400, false, 0x100000, 416},
    };
    for (const push_case& c : cases) {
        SCOPED_TRACE(c.speed);
        clear_landscape();
        write_i32(lt::line_end_x, 310 * 512);
        write_i32(lt::line_end_y, 150 * 512);
        if (c.wall) put_ground(310, 150);
        write_i32(lt::swing_speed, c.speed);
        write_i32(lt::swing_angle, c.angle);
        press(left);
        keys();
        EXPECT_EQ(read_i32(lt::swing_speed), c.after);
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0);
    }
}

class set_cord_pose_test : public cord_test {};

TEST_F(set_cord_pose_test, eight_frames_below_the_anchor_mirrored_when_facing_left) {
    struct pose_case {
        i32 angle, facing, frame, box_x;
    };
    // The lower half circle, 0x100000, is split into eight frames of 0x20000: 0x80000 gives 4, and
    // a full turn more changes nothing, so 0x260000 gives 3. In the upper half the frame is held
    // at an end, still 7 at 0x180000 and 0 at 0x1fffff. Facing -1 takes 7 less the frame, so 4
    // becomes 3. The box shift follows the final frame: 0 up to 3, -12 from 4 on.
    const pose_case cases[] = {
        {0, 1, 0, 0},        {0, -1, 7, -12},       {1024 * 512, -1, 3, 0}, {1024 * 512, 1, 4, -12},
        {0x1fffff, 1, 0, 0}, {0x180000, 1, 7, -12}, {0x160000, -1, 0, 0},   {0x200000 + 0x60000, 1, 3, 0},
    };
    // The horizontal box offset is written to row 66 of the animation table, not to the creature's
    // record, so it holds for whatever uses that row; the vertical one goes to the record.
    const u32 row_box_x = animation_table::at(66) + animation_table::box_offset_x;
    for (const pose_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.angle << " " << c.facing);
        write_i32(lt::swing_angle, c.angle);
        write_i32(cr::at(current) + cr::facing, c.facing);
        ASSERT_TRUE(call_guest(set_cord_pose));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_i32(cr::at(current) + cr::action_state), 66);
        EXPECT_EQ(read_i32(cr::at(current) + cr::animation_phase), 0x3740 + 16 * c.frame);
        EXPECT_EQ(read_i32(row_box_x), c.box_x);
        EXPECT_EQ(read_i32(cr::at(current) + cr::box_offset_y), 10);
    }
}

}  // namespace
