// The walker over small maps with the real line trace, pans and splash
// (play_sound and start_explosion doubles): the launch beside the creature,
// the hop and the landing, the ceiling and wall bounces, the walk up and down
// the ground; the tick with its fuse, Space, frames and the playfield's
// edges; and its sprite.
#include <vector>

#include "game/explosions/entries.h"
#include "game/main/game_state_region.h"
#include "game/main/key_state_snapshot.h"
#include "game/objects/entries.h"
#include "game/objects/walker_record.h"
#include "game/sound/entries.h"
#include "tests/game/objects/objects_doubles.h"

namespace {

using namespace objects_test;
namespace wr = walker_record;
namespace ts = turn_state_block;
namespace cr = creature_record;

// Both numbers return in the expectations. Bit 10 (1 << current) is the one left out of the mask
// that check_walker_hop sets, and current / 4 = 2 picks the team_crate_flags entry for the doubled
// blast; tool_parameter is the strength 30 the plain explosion must carry.
constexpr u32 current = 10, tool_parameter = 30;
// First solid row of the floor. Positions count 512 to the pixel, so a walker standing on the
// floor has y = 299 * 512 = 153088.
constexpr i32 ground_row = 300;
const u32 space = key_state_snapshot::at(key_state_snapshot::space);

i32 get(u32 field) { return read_i32(wr::first + field); }
void put(u32 field, i32 value) { write_i32(wr::first + field, value); }

class walker_test : public game_fixture {
protected:
    // The creature gets a fraction of a pixel on both axes (300 and 100 of 512), so the
    // whole-pixel positions expected after a launch show that the fraction is dropped. This runs
    // once per test, not per case: a loop that clears the landscape has to lay the floor again
    // itself.
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        fill_ground(0, ground_row, 959, 399);
        mem_write32(ts::current_creature, current);
        write_i32(ts::gravity, 61);
        write_i32(cr::at(current) + cr::x, 200 * 512 + 300);
        write_i32(cr::at(current) + cr::y, (ground_row - 1) * 512 + 100);
        write_i32(cr::at(current) + cr::facing, 1);
        write_i32(cr::at(current) + cr::tool_parameter, tool_parameter);
    }
    // A walking walker standing on the ground at px, its fuse at 400.
    static void standing(i32 px, i32 direction) {
        put(wr::x, px * 512);
        put(wr::y, (ground_row - 1) * 512);
        for (u32 f : {wr::speed_x, wr::speed_y, wr::airborne, wr::animation_counter}) put(f, 0);
        put(wr::direction, direction);
        put(wr::fuse, 400);
        // A turn at a wall leaves the lock at 3, which holds back the next turns; without this
        // reset one case would carry its lock into the next.
        write_i32(ts::walker_bounce_lock, 0);
    }
    void launch() {
        // ASSERT_TRUE returns from the function it stands in, so a failed call ends launch() but
        // not the test that called it.
        ASSERT_TRUE(call_guest(launch_walker));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    void tick() {
        ASSERT_TRUE(call_guest(walker_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // googletest builds a new fixture for each test, so these counts start at 0 per test and add
    // up over the cases of a loop. A test that needs a count per case puts up a local double for
    // the same routine, which then receives the calls.
    recording_double sound{play_sound, 0, sound_played};
    recording_double start{start_explosion, 4, explosion_started};
};

TEST_F(walker_test, the_launch_takes_the_facing_side_or_the_other_and_resets_the_walker) {
    struct launch_case {
        i32 facing;
        std::vector<std::pair<i32, i32>> walls;
        bool started;
        i32 x_px, direction;
    };
    // The creature stands in column 200, row 299, so the walls at row 293 are six rows above it.
    // One wall on the facing side sends the walker to the other side; walls on both sides, or one
    // in column 200, stop the launch.
    const launch_case cases[] = {
        {1, {}, true, 201, 1},
        {-1, {}, true, 199, -1},
        {1, {{201, 293}}, true, 199, -1},
        {1, {{201, 293}, {199, 293}}, false, 0, 0},
        {-1, {{200, 293}}, false, 0, 0},  // the creature's own column 6 up blocks both traces
    };
    for (const launch_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.facing << " " << c.walls.size());
        clear_landscape();
        fill_ground(0, ground_row, 959, 399);
        for (const auto& [x, y] : c.walls) put_ground(x, y);
        // An old walker somewhere else, and a creature beside: no obstacle.
        standing(700, 1);
        // 123 marks the old walker: a refused launch must leave this fuse and column 700 alone, a
        // successful one writes 500.
        put(wr::fuse, 123);
        // Creature bits in the very cells where the walls stand. The first two cases still launch
        // on the facing side, because the launch leaves the test mask at 0 and no creature bit can
        // match it.
        mem_write16(occupancy_mask::word_at(201, 293), 0xffff);
        mem_write16(occupancy_mask::word_at(199, 293), 0xffff);
        mem_write16(occupancy_test_mask, 0xffff);
        write_i32(cr::at(current) + cr::facing, c.facing);
        launch();
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0);
        if (!c.started) {
            EXPECT_EQ(get(wr::x), 700 * 512);
            EXPECT_EQ(get(wr::fuse), 123);
            continue;
        }
        EXPECT_EQ(get(wr::x), c.x_px * 512);
        EXPECT_EQ(get(wr::y), (ground_row - 1) * 512);
        EXPECT_EQ(get(wr::previous_x), c.x_px * 512);
        EXPECT_EQ(get(wr::previous_y), (ground_row - 1) * 512);
        EXPECT_EQ(get(wr::fuse), 500);
        EXPECT_EQ(get(wr::direction), c.direction);
        EXPECT_EQ(mem_read32(wr::first + wr::sprite_image),
                  c.direction > 0 ? walker_images::right : walker_images::left);
        EXPECT_EQ(read_i32(ts::walker_sound_cooldown), 12);
        EXPECT_EQ(read_i32(ts::walker_bounce_lock), 0);
        for (u32 f : {wr::speed_x, wr::speed_y, wr::airborne, wr::animation_counter}) EXPECT_EQ(get(f), 0);
    }
}

TEST_F(walker_test, near_the_top_the_walker_starts_in_the_creature_s_own_column) {
    write_i32(cr::at(current) + cr::y, 13 * 512);
    // Rows 0 to 20 are solid, so the pixel six rows above the creature, at row 7, is blocked; at
    // row 299 that refused the launch. Here the walker still starts, in column 200 instead of 201.
    fill_ground(0, 0, 959, 20);
    launch();
    EXPECT_EQ(get(wr::x), 200 * 512);
    EXPECT_EQ(get(wr::y), 13 * 512);
}

TEST_F(walker_test, a_wall_ahead_or_a_drop_starts_a_hop_and_ground_below_lands_it) {
    struct hop_case {
        const char* name;
        std::vector<std::pair<i32, i32>> ground;  // besides the floor
        i32 s, speed_y, airborne;
        bool hop;
        bool landed;
    };
    // With s = 30 a wall is noticed both 15 and 30 columns ahead, four rows above row 299, and the
    // sign of s chooses the side. In the overhang case the pixel at row 284, fifteen rows
    // overhead, rules out the hop and the walker lands instead. With speed_y at -100 neither
    // happens.
    const hop_case cases[] = {
        {"wall 30 ahead", {{230, 295}}, 30, 61, 0, true, false},
        {"wall 15 ahead", {{215, 295}}, 30, 61, 0, true, false},
        {"wall behind", {{170, 295}}, 30, 61, 0, false, true},
        {"wall leftward", {{170, 295}}, -30, 61, 0, true, false},
        {"overhang", {{230, 295}, {200, 284}}, 30, 61, 0, false, true},
        {"rising", {}, 30, -100, 10, false, false},
    };
    for (const hop_case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_landscape();
        fill_ground(0, ground_row, 959, 399);
        for (const auto& [x, y] : c.ground) put_ground(x, y);
        standing(200, 1);
        // The 77 is the fraction a landing has to remove: 299 * 512 + 77 becomes 299 * 512.
        put(wr::y, (ground_row - 1) * 512 + 77);
        put(wr::airborne, c.airborne);
        // The 5 tells the outcomes apart: a hop writes 593 or -593, a landing writes 0, a rising
        // walker keeps it.
        put(wr::speed_x, 5);
        write_i32(ts::walker_sound_cooldown, 3);
        regs.eax = 200;
        regs.edx = ground_row - 1;
        regs.ebx = static_cast<u32>(c.s);
        regs.ecx = static_cast<u32>(c.speed_y);
        ASSERT_TRUE(call_guest(check_walker_hop));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        // 0xffff ^ 0x400 = 0xfbff: creature bits count as obstacles except the current creature's
        // own.
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffff ^ (1u << current));
        if (c.hop) {
            // The side comes from s, not from the direction field, which is still 1 in the
            // leftward case.
            EXPECT_EQ(get(wr::speed_x), c.s < 0 ? -593 : 593);
            EXPECT_EQ(get(wr::speed_y), -1280);
            EXPECT_EQ(get(wr::airborne), 10);
        } else if (c.landed) {
            EXPECT_EQ(get(wr::y), (ground_row - 1) * 512);
            EXPECT_EQ(get(wr::speed_x), 0);
            EXPECT_EQ(get(wr::airborne), 0);
        } else {
            EXPECT_EQ(get(wr::speed_x), 5);
        }
        EXPECT_EQ(sound.count(), 0u);  // the hop sound is still cooling down
    }
}

TEST_F(walker_test, a_walking_walker_hops_off_a_drop_with_its_sound_at_most_every_50_ticks) {
    // With the floor gone nothing lies below the walker, which is enough for a hop without a wall.
    clear_landscape();
    standing(200, -1);
    // The cooldown must be 0 for the sample to play; the hop then sets it to 50. The previous test
    // left it at 3 and stayed silent.
    write_i32(ts::walker_sound_cooldown, 0);
    regs.eax = 200;
    regs.edx = 100;
    regs.ebx = static_cast<u32>(-30);
    regs.ecx = 61;
    ASSERT_TRUE(call_guest(check_walker_hop));
    EXPECT_EQ(get(wr::speed_x), -593);
    EXPECT_EQ(samples_of(sound), (std::vector<sample_call>{{17, pan_of_x(200 * 512), 255, current}}));
    EXPECT_EQ(read_i32(ts::walker_sound_cooldown), 50);
}

TEST_F(walker_test, other_creatures_block_its_probes_but_not_the_current_one) {
    // Both rounds write the same cell, so the second owner replaces the first. Bit 10 is masked
    // out and the walker lands with airborne 0; bit 3 stops the probe and gives a hop with
    // airborne 10.
    for (const auto& [owner, hop] : {std::pair<u32, bool>{current, false}, {3, true}}) {
        standing(200, 1);
        mem_write16(occupancy_mask::word_at(230, 295), static_cast<u16>(1u << owner));
        regs.eax = 200;
        regs.edx = ground_row - 1;
        regs.ebx = 30;
        regs.ecx = 61;
        ASSERT_TRUE(call_guest(check_walker_hop));
        EXPECT_EQ(get(wr::airborne) == 10, hop);
    }
}

TEST_F(walker_test, a_ceiling_turns_the_rise_and_walls_in_a_hop_halve_and_reverse_it) {
    // Ceiling: -1280 gives 853, -400 gives 400; the row goes back 2 when free.
    for (const auto& [speed, after] : {std::pair<i32, i32>{-1280, 853}, {-400, 400}}) {
        clear_landscape();
        put_ground(200, 196);
        put(wr::x, 200 * 512);
        put(wr::y, 200 * 512);
        // The new row is worked out from the previous position, not from row 200: 203 + 2 = 205,
        // with the fraction 100 dropped.
        put(wr::previous_y, 203 * 512 + 100);
        put(wr::speed_y, speed);
        put(wr::airborne, 10);
        regs.eax = 200;
        regs.edx = 200;
        ASSERT_TRUE(call_guest(move_walker));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // The fast rise loses a third, 1280 * 2 / 3 = 853 after truncation, while the slow one is
        // turned round at full speed.
        EXPECT_EQ(get(wr::speed_y), after);
        EXPECT_EQ(get(wr::y), 205 * 512);
        EXPECT_EQ(get(wr::previous_y), 205 * 512);
        EXPECT_EQ(get(wr::animation_counter), 32);
    }
    // Walls in a hop, the lock letting one reversal through in four calls.
    clear_landscape();
    // One column ahead and four rows up, so it acts as a wall and not as the ceiling of the first
    // part.
    put_ground(201, 196);
    put(wr::airborne, 10);
    put(wr::speed_y, -100);
    put(wr::speed_x, 593);
    put(wr::direction, 1);
    write_i32(ts::walker_bounce_lock, 0);
    std::vector<i32> speeds;
    for (int call = 0; call < 13; ++call) {
        // The call puts x back to previous_x whether or not the lock is set, so the position is
        // planted again to meet the wall from column 200 in each round.
        put(wr::x, 200 * 512 + 50);
        put(wr::previous_x, 199 * 512);
        regs.eax = 200;
        regs.edx = 200;
        ASSERT_TRUE(call_guest(move_walker));
        speeds.push_back(get(wr::speed_x));
        EXPECT_EQ(get(wr::x), 199 * 512);
    }
    // 593 / 2 = 296 and 296 / 2 = 148, but 148 is then reversed without being halved. The
    // reversals fall in calls 1, 5, 9 and 13; the three calls between them find the lock set.
    EXPECT_EQ(speeds, (std::vector<i32>{-296, -296, -296, -296, 148, 148, 148, 148, -148, -148, -148, -148, 148}));
    EXPECT_EQ(get(wr::direction), 1);
    EXPECT_EQ(get(wr::animation_counter), 16);
}

TEST_F(walker_test, walking_steps_climbs_three_rows_sinks_one_and_turns_at_walls) {
    struct walk_case {
        const char* name;
        std::vector<std::pair<i32, i32>> ground;
        i32 row_after, x_after, direction_after;
    };
    // Solid rows 297 to 299 lift the walker from row 299 to 296 and it still steps to column 201.
    // In "wall of 4 here" the pixel at row 299 raises it one row to 298, and the one at 296 then
    // turns it in place.
    const walk_case cases[] = {
        {"flat", {}, ground_row - 1, 201, 1},
        {"step of 3", {{200, 299}, {200, 298}, {200, 297}}, ground_row - 4, 201, 1},
        {"wall of 4 ahead", {{201, 296}}, ground_row - 1, 200, -1},
        {"wall of 4 here", {{200, 296}, {200, 299}}, ground_row - 2, 200, -1},
        {"slope down", {}, ground_row, 201, 1},
    };
    for (const walk_case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_landscape();
        fill_ground(0, ground_row, 959, 399);
        // 0x80 is the empty landscape byte. The hole is two rows deep, yet one call lowers the
        // walker by a single row, to 300.
        if (std::string(c.name) == "slope down") fill_ground(200, ground_row, 200, ground_row + 1, 0x80);
        for (const auto& [x, y] : c.ground) put_ground(x, y);
        standing(200, 1);
        put(wr::previous_x, 200 * 512);
        put(wr::previous_y, (ground_row - 1) * 512);
        put(wr::animation_counter, 44);
        regs.eax = 200;
        regs.edx = ground_row - 1;
        ASSERT_TRUE(call_guest(move_walker));
        EXPECT_EQ(get(wr::y), c.row_after * 512);
        EXPECT_EQ(get(wr::x), c.x_after * 512);
        EXPECT_EQ(get(wr::direction), c.direction_after);
        EXPECT_EQ(get(wr::animation_counter), 0);
        // The 3 set by a turn accounts for the three held calls in the hop test above.
        EXPECT_EQ(read_i32(ts::walker_bounce_lock), c.direction_after < 0 ? 3 : 0);
    }
}

TEST_F(walker_test, a_walker_left_alone_walks_a_pixel_a_tick_and_goes_off_in_its_500th_tick) {
    write_i32(cr::at(current) + cr::facing, -1);
    write_i32(cr::at(current) + cr::x, 700 * 512);
    launch();
    const i32 start_x = get(wr::x);
    ASSERT_EQ(start_x, 699 * 512);
    std::vector<u32> frames;
    // The loop stops one tick short of the fuse's 500 so that the last tick can be checked alone;
    // from column 699 the walker has then reached column 200.
    for (int t = 1; t <= 499; ++t) {
        tick();
        if (t <= 13) frames.push_back(mem_read32(wr::first + wr::sprite_image) - walker_images::left);
        ASSERT_EQ(read_i32(ts::camera_hold), 50);
        ASSERT_EQ(get(wr::y), (ground_row - 1) * 512);
        ASSERT_EQ(get(wr::speed_y), 0);
    }
    EXPECT_EQ(get(wr::x), start_x - 499 * 512);
    // These offsets fit a counter that gains 4 a tick: 12 after tick 3 is still offset 0, 16 after
    // tick 4 gives 16, 32 after tick 8 gives 32, and at 48 in tick 12 it is back at 0.
    EXPECT_EQ(frames, (std::vector<u32>{0, 0, 0, 16, 16, 16, 16, 32, 32, 32, 32, 0, 0}));
    EXPECT_EQ(start.count(), 0u);
    tick();
    EXPECT_EQ(get(wr::x), 0);
    // The walker takes its 500th step before it goes off: 699 - 500 = column 199. The explosion is
    // then placed 6144 / 512 = 12 pixels to the left and 12288 / 512 = 24 up.
    EXPECT_EQ(explosions_of(start),
              (std::vector<explosion_call>{{start_x - 500 * 512 - 6144, (ground_row - 1) * 512 - 12288, 75, 30, 0}}));
    // An x of 0 means no walker, and the tick then leaves the hold alone; a live walker would have
    // set it to 50.
    write_i32(ts::camera_hold, 3);
    tick();
    EXPECT_EQ(read_i32(ts::camera_hold), 3);
}

TEST_F(walker_test, space_restarts_it_in_its_first_three_ticks_and_sets_it_off_from_the_sixteenth) {
    // Set only in the round for tick 16, where it doubles the size from 75 to 150 and the strength
    // from 30 to 60.
    const u32 bonus = team_crate_flags::at(current / 4) + 8;
    for (const int pressed_at : {2, 4, 15, 16}) {
        SCOPED_TRACE(pressed_at);
        recording_double blast(start_explosion, 4, explosion_started);
        mem_write32(bonus, pressed_at == 16 ? 1 : 0);
        launch();
        for (int t = 1; t <= pressed_at; ++t) {
            // The key is down in the last tick of the round only, so a reaction can be tied to
            // that tick's number.
            mem_write8(space, t == pressed_at ? 1 : 0);
            tick();
        }
        mem_write8(space, 0);
        if (pressed_at == 2) {
            EXPECT_EQ(get(wr::fuse), 500);
            EXPECT_EQ(get(wr::x), 201 * 512);
        } else if (pressed_at == 16) {
            EXPECT_EQ(get(wr::x), 0);
            ASSERT_EQ(blast.count(), 1u);
            EXPECT_EQ(explosions_of(blast)[0].size, 150u);
            EXPECT_EQ(explosions_of(blast)[0].strength, 60);
        } else {
            EXPECT_NE(get(wr::x), 0);
            EXPECT_EQ(blast.count(), 0u);
        }
    }
}

TEST_F(walker_test, relaunches_26_to_72_show_the_strip_below_the_frames) {
    // The count grows by 4 per relaunch, so relaunch 26 makes it 104 and relaunch 72 makes it 288.
    // The counter becomes the new count plus 1820: 104 gives 1924 and the image offset 16 * (1924
    // / 16) = 1920. At 100 and 292 the counter is 0.
    for (const auto& [count_before, counter] :
         {std::pair<i32, i32>{96, 0}, {100, 104 + 1820}, {284, 288 + 1820}, {288, 0}}) {
        SCOPED_TRACE(count_before);
        write_i32(ts::walker_relaunch_count, count_before);
        launch();
        mem_write8(space, 1);
        tick();
        mem_write8(space, 0);
        EXPECT_EQ(read_i32(ts::walker_relaunch_count), count_before + 4);
        EXPECT_EQ(get(wr::animation_counter), counter);
        EXPECT_EQ(mem_read32(wr::first + wr::sprite_image), walker_images::right + 16 * static_cast<u32>(counter / 16));
    }
}

TEST_F(walker_test, the_edges_of_the_playfield) {
    struct edge_case {
        i32 px, py;
        bool live;
        u32 splashes;
    };
    // Both limits are inclusive: column 960 and row 386 are still inside. Leaving by a side is
    // silent; passing the lowest row makes the splash.
    const edge_case cases[] = {
        {960, 200, true, 0}, {961, 200, false, 0}, {-1, 200, false, 0}, {500, 386, true, 0}, {500, 387, false, 1}};
    for (const edge_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        recording_double splash(play_sound, 0, sound_played);
        clear_landscape();
        // The fraction takes the sign of the column. Divided toward zero, -512 - 100 = -612 is
        // column -1, while -512 + 100 = -412 would count as column 0.
        put(wr::x, c.px * 512 + (c.px < 0 ? -100 : 100));
        put(wr::y, c.py * 512 + 100);
        for (u32 f : {wr::speed_x, wr::speed_y, wr::airborne}) put(f, 0);
        // Without gravity, speed or ground the walker stays where it was planted, so the tick
        // judges exactly that spot.
        write_i32(ts::gravity, 0);
        put(wr::airborne, 10);
        put(wr::fuse, 300);
        put(wr::direction, 1);
        tick();
        EXPECT_EQ(get(wr::x) != 0, c.live);
        ASSERT_EQ(splash.count(), c.splashes);
        if (c.splashes != 0) {
            EXPECT_EQ(samples_of(splash)[0].volume, 128u);
            EXPECT_EQ(samples_of(splash)[0].pan, pan_of_x(500 * 512));
        }
    }
}

class draw_walker_test : public game_fixture {};

TEST_F(draw_walker_test, its_frame_sits_on_its_row_with_its_ninth_column_on_its_column) {
    // Before a walker is planted its x is 0 and nothing may be queued.
    ASSERT_TRUE(call_guest(draw_walker));
    EXPECT_TRUE(queued_sprites().empty());
    put(wr::x, 300 * 512 + 511);
    put(wr::y, 150 * 512);
    mem_write32(wr::first + wr::sprite_image, walker_images::left + 32);
    ASSERT_TRUE(call_guest(draw_walker));
    // 300 - 8 = 292 puts the ninth of 16 columns on column 300, and 145 + 6 - 1 = 150 puts the
    // lowest of 6 rows on the walker's row. The fraction 511 does not round the column up.
    EXPECT_EQ(queued_sprites(), (std::vector<queued_sprite>{{walker_images::left + 32, 292, 145, 16, 6}}));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
