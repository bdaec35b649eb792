// The rope's swing with the real keys, contact test, point tests, random
// stream, pans and the end of the line (release_rope, consume_current_tool,
// creature_leaves_playfield and play_sound doubles), over a sine table and a
// drag table of the test's own: the hold, the creature at the rope's end,
// gravity along the swing and the angle step by length, the drag, the
// sounds, the contact bounce, the releases, the frames and the playfield's
// edges; and the keys, the contact test and the end of the line alone.
#include <cmath>
#include <vector>

#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/objects/entries.h"
#include "game/objects/line_tool_state.h"
#include "game/renderer/sine_table.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/game/objects/objects_doubles.h"

namespace {

using namespace objects_test;
namespace lt = line_tool_state;
namespace ts = turn_state_block;
namespace cr = creature_record;

// Drives rope_tick through single ticks of an attached rope, then its helpers for keys, contact
// and the end of the line alone. A tick places the line's end and the creature from the angle and
// length, adds gravity to the speed, turns the angle by that speed and only then applies drag; a
// contact along the way reverses the swing. The tests share one hanging rope and change just the
// words they need. The routines that end the rope are doubles, so after a counted release the rope
// state stays 2 and ticking can go on.
constexpr u32 current = 4;
constexpr u32 up = 0x48, down = 0x50, left = 0x4b, right = 0x4d, space = 0x39;

class rope_test : public game_fixture {
protected:
    // Index 1024 is straight down, so the line's end starts 40 rows below the anchor and gravity
    // has no pull until a test changes the angle. The ground at (400, 99), one row above the
    // anchor, keeps the rope from being let go.
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        fill_swing_tables();
        mem_write32(ts::current_creature, current);
        write_i32(ts::gravity, 61);
        mem_write32(random_stream::seed, 0x777);
        // Attached, hold over, anchor at (400, 100) in landscape, 40 px of rope.
        put_ground(400, 99);
        write_i32(lt::rope_state, 2);
        write_i32(lt::rope_hold, 0);
        write_i32(lt::line_far_x, 400 * 512 + 100);
        write_i32(lt::line_far_y, 100 * 512 + 50);
        write_i32(lt::line_end_x, 400 * 512);
        write_i32(lt::line_end_y, 140 * 512);
        write_i32(lt::line_length, 40 * 512);
        angle(1024);
        write_i32(cr::at(current) + cr::x, 400 * 512);
        write_i32(cr::at(current) + cr::y, 140 * 512);
        write_i32(cr::at(current) + cr::facing, -1);
    }
    // Both words are written so that no angle from an earlier round is left behind as the previous
    // one.
    static void angle(i32 index, i32 fraction = 0) {
        write_i32(lt::swing_angle, index * 512 + fraction);
        write_i32(lt::previous_swing_angle, index * 512 + fraction);
    }
    void tick() {
        ASSERT_TRUE(call_guest(rope_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    recording_double release{release_rope};
    recording_double consume{consume_current_tool};
    recording_double sound{play_sound, 0, sound_played};
    recording_double leaves{creature_leaves_playfield};
};

TEST_F(rope_test, the_retry_lock_counts_in_every_state_and_an_unused_rope_does_nothing_else) {
    write_i32(lt::rope_state, 0);
    write_i32(lt::rope_retry_lock, 3);
    guest_memory_snapshot snapshot;
    tick();
    EXPECT_EQ(read_i32(lt::rope_retry_lock), 2);
    EXPECT_EQ(snapshot.writes_outside({{lt::rope_retry_lock, 4}, {regs.esp - 64, 64}}), "");
}

TEST_F(rope_test, hanging_at_rest_straight_down_the_creature_sits_at_the_rope_s_end) {
    write_i32(lt::swing_speed, 1000);
    tick();
    const u32 r = cr::at(current);
    EXPECT_EQ(read_i32(lt::line_prev_y), 140 * 512);
    // The end is placed from the angle held at the start of the tick; the turn of 2500 checked
    // below does not move it yet.
    EXPECT_EQ(read_i32(lt::line_end_x), 400 * 512 + 100);  // cosine 0
    EXPECT_EQ(read_i32(lt::line_end_y), 100 * 512 + 50 + 40 * 512);
    EXPECT_EQ(read_i32(r + cr::x), 400 * 512 + 100);
    EXPECT_EQ(read_i32(r + cr::box_y), 140 * 512 + 50);
    EXPECT_EQ(read_i32(r + cr::speed_x), 1);
    EXPECT_EQ(read_i32(r + cr::speed_y), 1);
    EXPECT_EQ(read_i32(ts::tool_motion_flag), 1);
    EXPECT_EQ(read_i32(ts::turn_timer_stopped), 1);
    EXPECT_EQ(read_i32(lt::rope_swung), 1);
    EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffff);
    // No gravity straight down: the angle turns by 1000 x 25 / 10, the drag of index 3.
    EXPECT_EQ(read_i32(lt::swing_angle), 1024 * 512 + 2500);
    // The drag comes after the turn: 1000 * 64000 / 65536 leaves 976, but the angle moved by the
    // undragged 1000. The drag entry is the speed / 256, here 3.
    EXPECT_EQ(read_i32(lt::swing_speed), 1000 * (65536 - 3 * 512) / 65536);
}

TEST_F(rope_test, gravity_along_a_level_rope_and_the_angle_step_by_length) {
    struct swing_case {
        i32 length_px, pull, divisor;
    };
    // The divisor is a quarter of the length, 37 for 150 px, and not below 4, so 10 px turns as
    // fast as 16. Gravity 61 pulls with 244 on a level rope. The same tick already turns the angle
    // by 244 * 25 / 4 = 1525, so gravity must be added before the angle moves.
    const swing_case cases[] = {{16, 244, 4}, {150, 244, 37}, {10, 244, 4}, {200, 244, 50}};
    for (const swing_case& c : cases) {
        SCOPED_TRACE(c.length_px);
        angle(0);  // level, right of the anchor
        write_i32(lt::swing_speed, 0);
        write_i32(lt::line_length, c.length_px * 512);
        write_i32(lt::line_end_x, 400 * 512 + 100 + c.length_px * 512);
        write_i32(lt::line_end_y, 100 * 512 + 50);
        tick();
        EXPECT_EQ(read_i32(lt::previous_swing_angle), 0);
        EXPECT_EQ(read_i32(lt::swing_angle), c.pull * 25 / c.divisor);
        EXPECT_EQ(read_i32(lt::swing_speed), c.pull * 65536 / 65536);  // below 256: the first drag factor
    }
}

TEST_F(rope_test, the_hold_locks_keys_and_releases_then_uses_the_rope_up) {
    write_i32(lt::rope_hold, 25);
    press(space);
    press(up);
    press(left);
    clear_landscape();  // the anchor's ground is gone too
    for (int t = 1; t <= 24; ++t) tick();
    EXPECT_EQ(release.count(), 0u);
    EXPECT_EQ(consume.count(), 0u);
    EXPECT_EQ(read_i32(lt::line_length), 40 * 512);
    tick();  // tick 25: the rope is used up and Space lets go
    EXPECT_EQ(consume.count(), 1u);
    // In tick 25 both the held Space and the missing anchor ground are grounds for a release, yet
    // one call is made.
    EXPECT_EQ(release.count(), 1u);
    // Up has been held all along, but the tick that ends the hold does not shorten the rope yet.
    EXPECT_EQ(read_i32(lt::line_length), 40 * 512);
}

TEST_F(rope_test, the_anchor_holds_while_one_of_its_three_pixels_is_ground) {
    // The anchor lies in row 100, so rows 99 to 101 hold it; 98 and 102 are the nearest that do
    // not.
    for (const auto& [row, released] : {std::pair<i32, u32>{99, 0}, {100, 0}, {101, 0}, {98, 1}, {102, 1}}) {
        SCOPED_TRACE(row);
        recording_double let_go(release_rope);
        clear_landscape();
        put_ground(400, row);
        tick();
        EXPECT_EQ(let_go.count(), released);
    }
}

TEST_F(rope_test, space_lets_go_only_with_the_line_end_in_free_air) {
    press(space);
    // The end's pixel from the tick before in the ground, the new end free.
    write_i32(lt::line_end_x, 300 * 512);
    put_ground(300, 140);
    tick();
    EXPECT_EQ(release.count(), 0u);
    // The first tick moved the end to column 400, where row 140 is free, so the same held key now
    // works.
    tick();
    EXPECT_EQ(release.count(), 1u);
}

TEST_F(rope_test, a_contact_swings_back_and_takes_the_length_change_back) {
    struct contact_case {
        bool side, space;
        i32 speed_after_contact;
        u32 releases;
    };
    // Without a side key the speed of 600 comes back as half, -300; with Left held it comes back
    // as -632, not halved. Space held during a contact adds one release.
    const contact_case cases[] = {{false, false, -300, 0}, {true, false, -632, 0}, {false, true, -300, 1}};
    for (const contact_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << c.space);
        recording_double let_go(release_rope);
        angle(1024, 40);
        write_i32(lt::swing_speed, 600);
        write_i32(lt::contact_lock, 0);
        write_i32(lt::line_length, 40 * 512);
        press(down);
        press(left, c.side);
        press(space, c.space);
        // Ground 4 rows above the new end (Down made the rope 42 px long).
        clear_landscape();
        put_ground(400, 99);
        // The new end is in row 142, and the contact test looks 4 rows above it, at 138.
        put_ground(400, 100 + 42 - 4);
        // With Space the end's old pixel in the ground, so that only the contact lets go.
        write_i32(lt::line_end_x, (c.space ? 300 : 400) * 512);
        write_i32(lt::line_end_y, 140 * 512);
        if (c.space) put_ground(300, 140);
        tick();
        EXPECT_EQ(let_go.count(), c.releases);
        EXPECT_EQ(read_i32(lt::line_length), 40 * 512);
        EXPECT_EQ(read_i32(lt::contact_lock), 1);
        // The contact returns the angle to the one at the start of the tick, and the turn starts
        // from there: -300 * 25 / 10 takes it 750 units back.
        EXPECT_EQ(read_i32(lt::previous_swing_angle), 1024 * 512 + 40);
        // The reversed speed then gets the tick's (zero) gravity, angle step and drag.
        EXPECT_EQ(read_i32(lt::swing_angle), 1024 * 512 + 40 + c.speed_after_contact * 25 / 10);
        // A pressed key stays down until it is written back, so the keys are let go before the
        // next case.
        press(down, 0);
        press(left, 0);
        press(space, 0);
    }
}

TEST_F(rope_test, the_swing_sounds_pass_the_bottom_and_the_top) {
    struct sound_case {
        i32 from_index, speed;
        u32 draws;
        std::vector<u32> samples;
    };
    // With the seed 0x777 the first draw of 0..3 is the test's first value.
    random_model probe{0x777, 0};
    const i32 first_draw = probe.next(0, 3);
    // Speed 512 turns the angle by 3200 units and 513 by 3206, 6 whole indices each, so both go
    // from 1020 past 1024; only 513 is fast enough to draw. Sample 62 needs a draw of 0, while 63
    // is expected past 3072 whatever the draw. Starts at 3072 and 1500 pass neither mark, but the
    // number is still drawn.
    const sound_case cases[] = {
        {1020, 512, 0, {}},   {1020, 513, 1, first_draw == 0 ? std::vector<u32>{62} : std::vector<u32>{}},
        {3070, 513, 1, {63}}, {3072, 513, 1, {}},
        {1500, 2000, 1, {}},
    };
    for (const sound_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from_index << " " << c.speed);
        recording_double sample(play_sound, 0, sound_played);
        write_i32(ts::gravity, 0);
        mem_write32(random_stream::seed, 0x777);
        write_i32(lt::swing_sound_cooldown, 0);
        angle(c.from_index);
        write_i32(lt::swing_speed, c.speed);
        write_i32(lt::line_length, 16 * 512);  // d = 4: 513 x 25 / 4 passes 3 indices
        tick();
        random_model model{0x777, 0};
        // The seed matches only if the tick drew as many numbers as the case says, which also
        // catches a draw that leads to no sound.
        for (u32 n = 0; n < c.draws; ++n) model.next(0, 3);
        EXPECT_EQ(mem_read32(random_stream::seed), model.seed);
        std::vector<u32> played;
        for (const sample_call& s : samples_of(sample)) played.push_back(s.sample);
        EXPECT_EQ(played, c.samples);
    }
}

TEST_F(rope_test, the_hanging_frame_follows_the_angle_and_mirrors_facing_right) {
    struct frame_case {
        i32 index, facing, phase, box_x;
    };
    // A frame covers 256 indices and counts 16 in the phase: 1024 / 256 is 4 and 3000 / 256 is 11.
    // Facing right counts down from 7, so 1024 gives 7 - 4 = 3 and 0 gives 7. The box offset
    // differs by facing too, -4 for left and -3 for right.
    const frame_case cases[] = {{1024, -1, 14400 + 16 * 4, -4},
                                {1024, 1, 14400 + 16 * 3, -3},
                                {0, 1, 14400 + 16 * 7, -3},
                                {3000, -1, 14400 + 16 * 11, -4}};
    for (const frame_case& c : cases) {
        SCOPED_TRACE(c.index);
        angle(c.index);
        write_i32(lt::swing_speed, 0);
        write_i32(cr::at(current) + cr::facing, c.facing);
        // Keep the end in free air and the anchor held.
        tick();
        const u32 r = cr::at(current);
        EXPECT_EQ(read_i32(r + cr::animation_phase), c.phase);
        EXPECT_EQ(read_i32(r + cr::action_state), 57);
        EXPECT_EQ(read_i32(r + cr::box_offset_x), c.box_x);
        EXPECT_EQ(read_i32(r + cr::box_offset_y), 6);
    }
}

TEST_F(rope_test, a_creature_beyond_the_playfield_loses_the_line_armed_or_attached) {
    struct edge_case {
        u32 state;
        i32 x, y;
        u32 ends;
    };
    // The limits themselves are still inside: 0x78000 is 960 * 512 and 0x2fc00 is 382 * 512, and
    // one unit more ends the line. An armed rope is judged by the creature's stored position.
    const edge_case cases[] = {
        {1, -1, 100 * 512, 1}, {1, 0x78000, 100 * 512, 0}, {1, 0x78001, 100 * 512, 1},
        {1, 5000, 0x2fc00, 0}, {1, 5000, 0x2fc01, 1},      {2, 400 * 512, 0x2fc01 - 40 * 512 - 50, 1},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.x << "," << c.y);
        recording_double gone(creature_leaves_playfield);
        write_i32(lt::rope_state, static_cast<i32>(c.state));
        write_i32(cr::at(current) + cr::x, c.x);
        write_i32(cr::at(current) + cr::y, c.y);
        write_i32(lt::line_far_x, 400 * 512);
        write_i32(lt::line_far_y, c.y - 40 * 512 - 50 > 0 ? 100 * 512 : 100 * 512);
        // Attached, the creature is first moved to the rope's end. 40 px straight below this
        // anchor is 0x2fc01 + 512, past the limit, although the height written above was inside
        // it.
        if (c.state == 2) write_i32(lt::line_far_y, 0x2fc01 - 40 * 512 + 512);
        clear_landscape();
        put_ground(400, read_i32(lt::line_far_y) / 512);
        angle(1024);
        tick();
        EXPECT_EQ(gone.count(), c.ends);
        if (c.ends != 0) {
            EXPECT_EQ(gone.calls()[0].registers.eax, current);
            EXPECT_EQ(read_i32(lt::rope_state), 0);
        }
    }
}

class rope_keys_test : public rope_test {
protected:
    void keys() {
        ASSERT_TRUE(call_guest(apply_rope_keys));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(rope_keys_test, left_and_right_pump_the_way_of_the_swing) {
    struct pump_case {
        i32 speed;
        bool wall, lock;
        u32 option_mode;
        i32 angle, speed_after;
    };
    // A key adds 32 in its own direction. With the end's pixel in ground and a speed below 512 it
    // adds 4096 instead: -511 becomes -4607, while 512 only becomes 544. Under the contact lock it
    // adds nothing. Index 3072 is the top; at 2560 turning forward or at 3584 turning back the
    // swing climbs toward it, and the new speed is cut by 232 / 256, from 432 to 391, unless
    // option_mode_flag is set. The last case adds a full turn, 0x200000, and moves away from the
    // top.
    const pump_case cases[] = {
        {0, false, false, 0, 1024 * 512, -32},     {100, false, false, 0, 1024 * 512, 132},
        {-511, true, false, 0, 1024 * 512, -4607}, {512, true, false, 0, 1024 * 512, 544},
        {100, false, true, 0, 1024 * 512, 100},    {400, false, false, 0, 0x140000, 432 * 232 / 256},
        {400, false, false, 1, 0x140000, 432},     {-400, false, false, 0, 0x1c0000, -432 * 232 / 256},
        {-400, false, false, 0, 0x140000, -432},   {400, false, false, 0, 0x1c0000 + 0x200000, 432},
    };
    for (const pump_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.angle);
        write_i32(lt::swing_speed, c.speed);
        write_i32(lt::swing_angle, c.angle);
        write_i32(lt::contact_lock, c.lock ? 1 : 0);
        mem_write32(game_options_block::option_mode_flag, c.option_mode);
        clear_landscape();
        if (c.wall) put_ground(400, 140);
        mem_write16(occupancy_mask::word_at(400, 140), 0xffff);  // creatures are not counted
        press(c.speed > 0 ? right : left);
        keys();
        EXPECT_EQ(read_i32(lt::swing_speed), c.speed_after);
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0);
        press(right, 0);
        press(left, 0);
    }
}

TEST_F(rope_keys_test, up_and_down_change_the_length_within_4_and_150_pixels) {
    // A key moves the length by 1024 units, 2 px. 3000 - 1024 would be 1976 and stops at 2048, 4
    // px; 76000 + 1024 would be 77024 and stops at 76800, 150 px.
    for (const auto& [key, before, after] : {std::tuple<u32, i32, i32>{up, 2049, 2048},
                                             {up, 3000, 2048},
                                             {up, 4096, 3072},
                                             {down, 76000, 76800},
                                             {down, 75776, 76800},
                                             {down, 2048, 3072}}) {
        write_i32(lt::line_length, before);
        press(key);
        keys();
        EXPECT_EQ(read_i32(lt::line_length), after);
        press(key, 0);
    }
}

TEST_F(rope_keys_test, the_contact_test_looks_at_the_end_and_three_points_above_it) {
    struct contact_case {
        i32 x, y;
        u32 result;
    };
    // The points are the end itself and, 4 rows higher, the columns 3 to the left, straight above
    // and 4 to the right. The sides are not symmetric: ground at 397 is found, ground at 403 is
    // not.
    const contact_case cases[] = {{400, 140, 1}, {400, 136, 1}, {397, 136, 1}, {404, 136, 1},
                                  {401, 136, 0}, {400, 139, 0}, {403, 136, 0}};
    for (const contact_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        clear_landscape();
        put_ground(c.x, c.y);
        ASSERT_TRUE(call_guest(test_rope_contact));
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(rope_keys_test, the_end_of_the_line_ends_rope_and_cord_and_takes_the_creature_out) {
    // Cord state, swung flag, controls and motion flag start nonzero, so their zeros below are the
    // routine's own work.
    write_i32(lt::cord_state, 3);
    write_i32(lt::rope_swung, 1);
    write_i32(ts::controls_enabled, 1);
    write_i32(ts::tool_motion_flag, 1);
    ASSERT_TRUE(call_guest(release_line_off_playfield));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(leaves.count(), 1u);
    EXPECT_EQ(leaves.calls()[0].registers.eax, current);
    for (u32 w : {lt::line_end_x, lt::line_end_y, lt::line_far_x, lt::line_far_y, lt::rope_anchor_x, lt::rope_anchor_y,
                  lt::rope_state, lt::cord_state, lt::rope_swung, ts::tool_motion_flag, ts::turn_timer_stopped,
                  ts::controls_enabled})
        EXPECT_EQ(read_i32(w), 0);
}

}  // namespace
