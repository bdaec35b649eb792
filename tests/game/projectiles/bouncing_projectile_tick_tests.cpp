// The bouncing projectile's tick on an open landscape with the real trace,
// rebound, camera, random stream and stereo position: motion and gravity (the
// cap, bit 0, the still projectile, the computer player's gravity), the
// rebound off ground and creatures with the squashed image, launch code 11's
// halved rebound and flight sound, the four ends and the plain explosion with
// and without the team bonus, the edges of the map with their sounds, and the
// bystander's remark that is scheduled once a run.
#include <optional>
#include <vector>

#include "game/ai/computer_player.h"
#include "game/explosions/entries.h"
#include "game/main/creature_record.h"
#include "game/main/game_state_region.h"
#include "game/main/turn_state.h"
#include "game/objects/fragment_record.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_globals.h"
#include "game/sound/entries.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace bp = bouncing_projectile_record;
namespace cr = creature_record;
namespace fr = fragment_record;
namespace ts = turn_state_block;
using speech_words::remark_countdown;

// Creature 2 belongs to team 0, because the tests find the team as thrower / 4. The flag the bonus
// cases set at index 1 is therefore another team's.
constexpr u32 thrower = 2;
// Gravity is even, so the bit 0 that the tick sets after adding it shows in the results: -500 + 40
// is -460, stored as -459. The tool parameter 33 differs from the fixed strength 30 of code 36 and
// from its own double, 66, so a wrong source for the strength fails the test.
constexpr i32 gravity = 40, tool_parameter = 33;
constexpr u32 r = bp::first;

// Each test writes one projectile record by hand, runs the tick and reads the record, the turn
// state and the calls made. The trace, rebound and random stream are the real ones, while
// play_sound and start_explosion are replaced by recording doubles. An explosion is therefore
// checked by its arguments and not by its damage.
class bouncing_projectile_tick_test : public game_fixture {
protected:
    // Held as optionals so that a test can drop a double and build a new one halfway through.
    // Recorded calls pile up over ticks, and the loops over cases need counts that start at zero.
    std::optional<recording_double> sound_double, explosion_double;
    // Fresh recordings of play_sound and start_explosion.
    void record_anew() {
        sound_double.reset();
        explosion_double.reset();
        sound_double.emplace(play_sound, 0, sound_played);
        explosion_double.emplace(start_explosion, 4, explosion_started);
    }
    const recording_double& sound() const { return *sound_double; }
    const recording_double& explosion() const { return *explosion_double; }

    void SetUp() override {
        game_fixture::SetUp();
        record_anew();
        open_landscape();
        mem_write32(ts::current_creature, thrower);
        write_i32(cr::at(thrower) + cr::x, 100 * px);
        write_i32(cr::at(thrower) + cr::y, 100 * px);
        write_i32(cr::at(thrower) + cr::tool_parameter, tool_parameter);
        write_i32(ts::gravity, gravity);
        seed_random(0x1234, 0x77);
        // The factor 4 makes this column 300 in pixels, and the expected stereo positions further
        // down are measured from that column.
        mem_write32(ts::camera_x, 4 * 300);
    }
    // Fills the record directly instead of going through the game's own launch. The positions and
    // speeds are in 1/512 pixel, so callers multiply pixels by px. Code 11 gets its own image; the
    // squash tests rely on all other codes starting with the small one, which must come back when
    // the squash ends.
    void launch(i32 code, i32 x, i32 y, i32 speed_x, i32 speed_y, i32 timer) {
        write_i32(r + bp::x, x);
        write_i32(r + bp::y, y);
        write_i32(r + bp::speed_x, speed_x);
        write_i32(r + bp::speed_y, speed_y);
        write_i32(r + bp::timer, timer);
        write_i32(r + bp::launch_code, code);
        mem_write32(r + bp::sprite, code == 11 ? projectile_sprites::sheet_right : projectile_sprites::small);
    }
    // The ASSERT leaves only this helper when the call fails, and the test then goes on with stale
    // memory, so the first failure reported is the one to read. eax is the one general register
    // left out of the check, so the tick may change it.
    void tick() {
        ASSERT_TRUE(call_guest(bouncing_projectile_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The samples played, in order.
    std::vector<u32> samples() const {
        // play_sound takes the sample number in eax, so the order of the recorded calls is the
        // order of the samples.
        std::vector<u32> out;
        for (const recorded_call& c : sound().calls()) out.push_back(c.registers.eax);
        return out;
    }
};

TEST_F(bouncing_projectile_tick_test, the_projectile_moves_by_its_speed_then_falls_with_bit_0_set) {
    launch(4, 400 * px, 200 * px, 1000, -500, 100);
    tick();
    EXPECT_EQ(read_i32(r + bp::previous_x), 400 * px);
    EXPECT_EQ(read_i32(r + bp::previous_y), 200 * px);
    // The move uses the speed from before gravity: y changes by -500, and only then does the speed
    // become -459. Adding gravity first would put y 41 units lower on the map.
    EXPECT_EQ(read_i32(r + bp::x), 400 * px + 1000);
    EXPECT_EQ(read_i32(r + bp::y), 200 * px - 500);
    EXPECT_EQ(read_i32(r + bp::speed_x), 1000);
    EXPECT_EQ(read_i32(r + bp::speed_y), -459);  // -460 with bit 0
    EXPECT_EQ(read_i32(r + bp::timer), 99);
    EXPECT_EQ(read_i32(ts::camera_hold), 50);
    EXPECT_EQ(mem_read32(ts::camera_follow_mode), 1u);
    EXPECT_EQ(explosion().count() + sound().count(), 0u);
}

TEST_F(bouncing_projectile_tick_test, gravity_is_capped_and_skipped_for_a_still_projectile_unless_the_computer_plays) {
    struct gravity_case {
        i32 speed_x, speed_y;
        u32 computer;
        i32 after;
    };
    // The cap is tested before gravity is added, so 0x3fff still grows to 16423, past 0x4000,
    // while 0x4000 itself stays. Setting bit 0 keeps the vertical speed of a moving projectile
    // from ever becoming exactly 0 through gravity, which with no sideways speed would count as
    // still. With the computer playing, gravity is added plainly: no cap, no exception for the
    // still projectile and no bit 0, so 0 becomes 40 and not 41.
    const gravity_case cases[] = {
        {0, 0x3fff, 0, (0x3fff + gravity) | 1},
        {0, 0x4000, 0, 0x4000},
        {0, 0, 0, 0},
        {5, 0, 0, gravity | 1},
        {0, 0, 1, gravity},
        {0, 0x5000, 1, 0x5000 + gravity},
        {-3, -100, 0, -59},
    };
    for (const gravity_case& c : cases) {
        // High above the map (row 5 and less): no line test.
        launch(4, 400 * px, 2 * px, c.speed_x, c.speed_y, 100);
        mem_write32(computer_player::active, c.computer);
        tick();
        EXPECT_EQ(read_i32(r + bp::speed_y), c.after) << c.speed_x << ", " << c.speed_y << ", computer " << c.computer;
    }
}

TEST_F(bouncing_projectile_tick_test, a_still_projectile_stays_where_it_lies_when_its_ground_is_blown_away) {
    // No ground is placed under row 299, so only the rule for zero speed holds the projectile up.
    // The timer still runs, from 60 to 55 in five ticks.
    launch(4, 400 * px, 299 * px, 0, 0, 60);
    for (int k = 0; k < 5; ++k) tick();
    EXPECT_EQ(read_i32(r + bp::x), 400 * px);
    EXPECT_EQ(read_i32(r + bp::y), 299 * px);
    EXPECT_EQ(read_i32(r + bp::speed_y), 0);
    EXPECT_EQ(read_i32(r + bp::timer), 55);
}

TEST_F(bouncing_projectile_tick_test, a_fall_onto_ground_rebounds_from_the_last_free_pixel_and_shows_squashed) {
    for (i32 x = 380; x < 420; ++x) ground_at(x, 300);
    // From row 290 a move of 6000 units is about 11.7 pixels and would end in row 301, so the
    // trace meets the ground at row 300 on the way.
    launch(4, 400 * px, 290 * px, 0, 6000, 100);
    tick();
    // The trace stops at row 299; bounce_move turns 6041 into -3624.
    EXPECT_EQ(read_i32(r + bp::speed_x), 0);
    // Gravity comes before the rebound: 6000 + 40 with bit 0 is 6041, and 60% of that, reversed
    // and cut to a whole number, is -3624.
    EXPECT_EQ(read_i32(r + bp::speed_y), -3624);
    EXPECT_EQ(read_i32(r + bp::x), 400 * px);
    // In a tick with a rebound the projectile is put on the last free pixel and then moved by the
    // new speed. The 6000 units of the original move are not applied.
    EXPECT_EQ(read_i32(r + bp::y), 299 * px - 3624);
    // The sign of the counter gives the direction, negative for a vertical squash and positive for
    // a sideways one, and each tick brings it one step nearer to 0. The rebound only sets it, so
    // the image changes in the following tick.
    EXPECT_EQ(read_i32(ts::squash_counter), -4);
    EXPECT_EQ(mem_read32(r + bp::sprite), projectile_sprites::small);
    // Three ticks squashed vertically, then the normal image again.
    for (i32 k = 3; k >= 1; --k) {
        tick();
        EXPECT_EQ(mem_read32(r + bp::sprite), projectile_sprites::squashed_vertical);
        EXPECT_EQ(read_i32(ts::squash_counter), -k);
        EXPECT_EQ(read_i32(ts::squash_offset_x), -1);
        EXPECT_EQ(read_i32(ts::squash_offset_y), 1);
    }
    // The step from -1 to 0 must restore the image and clear both offsets, or the projectile would
    // stay drawn one pixel off.
    tick();
    EXPECT_EQ(mem_read32(r + bp::sprite), projectile_sprites::small);
    EXPECT_EQ(read_i32(ts::squash_counter), 0);
    EXPECT_EQ(read_i32(ts::squash_offset_x), 0);
    EXPECT_EQ(read_i32(ts::squash_offset_y), 0);
}

TEST_F(bouncing_projectile_tick_test, a_hard_side_rebound_squashes_sideways_and_a_soft_one_not_at_all) {
    for (const auto& [speed_x, squash, sprite] :
         {std::tuple{3000, 4, projectile_sprites::squashed_side}, {400, 0, projectile_sprites::small}}) {
        open_landscape();
        for (i32 y = 150; y < 250; ++y) ground_at(401, y);
        mem_write32(ts::squash_counter, 0);
        // The start 300 units into column 400 lets the slow case reach the wall at column 401 as
        // well: 300 + 400 is 700, more than the 512 units of a pixel. Both cases rebound, and only
        // the speed decides about the squash. The vertical speed -40 is cancelled by gravity,
        // leaving just bit 0.
        launch(4, 400 * px + 300, 200 * px, speed_x, -gravity, 100);
        tick();
        EXPECT_EQ(read_i32(ts::squash_counter), squash) << speed_x;
        tick();
        // The image is read after a second tick because the tick of the rebound still shows the
        // old one.
        EXPECT_EQ(mem_read32(r + bp::sprite), sprite) << speed_x;
    }
}

// Rising into a ceiling at row 200 from row 202: bounce_move keeps 30% of
// the speed after gravity, -855 giving 256 and -859 giving 257.
TEST_F(bouncing_projectile_tick_test, a_ceiling_rebound_squashes_only_above_256) {
    // The two speeds lie on either side of the threshold. -895 + 40 is -855, and 30% of it is
    // 256.5, cut to 256, which does not squash. -899 + 40 is -859, giving 257.7, cut to 257, which
    // does.
    for (const auto& [speed_y, rebound, squash] : {std::tuple{-895, 256, 0}, {-899, 257, -4}}) {
        open_landscape();
        for (i32 y = 150; y <= 200; ++y)
            for (i32 x = 380; x < 420; ++x) ground_at(x, y);
        mem_write32(ts::squash_counter, 0);
        launch(4, 400 * px, 202 * px + 100, 0, speed_y, 100);
        tick();
        EXPECT_EQ(read_i32(r + bp::speed_y), rebound) << speed_y;
        // The 100 units of fraction at the start are gone: the rebound begins at the exact top of
        // row 201, the last free row under the ceiling.
        EXPECT_EQ(read_i32(r + bp::y), 201 * px + rebound) << speed_y;
        EXPECT_EQ(read_i32(ts::squash_counter), squash) << speed_y;
    }
}

TEST_F(bouncing_projectile_tick_test, code_11_keeps_half_of_its_rebound_and_never_squashes) {
    for (i32 x = 380; x < 420; ++x) ground_at(x, 300);
    launch(11, 400 * px, 290 * px, 0, 6000, 100);
    mem_write32(ts::squash_counter, 0);
    tick();
    // The halving comes on top of the normal rebound and before the move, so the position below
    // also uses -1812.
    EXPECT_EQ(read_i32(r + bp::speed_y), -1812);  // -3624 / 2
    EXPECT_EQ(read_i32(r + bp::y), 299 * px - 1812);
    EXPECT_EQ(read_i32(ts::squash_counter), 0);
    EXPECT_EQ(mem_read32(r + bp::sprite), projectile_sprites::sheet_right);
}

TEST_F(bouncing_projectile_tick_test, another_creature_stops_the_projectile_and_the_thrower_does_not) {
    // The same fall is run twice, over creature 7 and over the thrower. Without a hit the
    // projectile keeps its full move of 6000 units and ends below row 300, inside the thrower's
    // columns.
    for (const auto& [standing, rebound] : {std::pair{7u, true}, {thrower, false}}) {
        open_landscape();
        for (i32 x = 398; x < 404; x += 2) creature_at(standing, x, 300);
        launch(36, 400 * px, 290 * px, 0, 6000, 100);
        tick();
        EXPECT_EQ(read_i32(r + bp::speed_y) < 0, rebound) << "creature " << standing;
        EXPECT_EQ(read_i32(r + bp::y), rebound ? 299 * px - 3624 : 290 * px + 6000) << "creature " << standing;
        // The mask must be back at its full value after the tick in both cases. It is shared
        // memory, so a narrowed mask left behind would change later occupancy tests.
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffff);
    }
}

TEST_F(bouncing_projectile_tick_test, code_11_hums_every_16th_tick_and_holds_the_camera_where_it_is) {
    // The timer is counted down first and then tested for a multiple of 16: 241 becomes 240 and
    // hums, 242 becomes 241 and does not. The launch values that hum are therefore one above a
    // multiple.
    for (const auto& [timer, hums] : {std::pair{241, true}, {242, false}, {225, true}, {17, true}, {2, false}}) {
        record_anew();
        mem_write32(ts::camera_target_x, 1234);
        mem_write32(ts::camera_follow_mode, 3);
        launch(11, 500 * px, 200 * px, 0, 0, timer);
        tick();
        EXPECT_EQ(sound().count(), hums ? 1u : 0u) << timer;
        if (hums) {
            const guest_registers& at = sound().calls()[0].registers;
            EXPECT_EQ(at.eax, 29u);
            // The projectile is 200 pixels right of column 300, so the stereo position is 255 *
            // 120 / 320, cut to 95.
            EXPECT_EQ(at.edx, 255u * (320 - 200) / 320);
            EXPECT_EQ(at.ebx, 48u);
            EXPECT_EQ(at.ecx, thrower);
        }
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
        // The hold is still set to 50 for code 11, but the target and the follow mode must keep
        // the values written before the tick. 1234 and 3 are there only to show an overwrite.
        EXPECT_EQ(read_i32(ts::camera_target_x), 1234);
        EXPECT_EQ(mem_read32(ts::camera_follow_mode), 3u);
    }
}

// One way a run-out timer can end. dx and dy are whole pixels from the projectile's pixel to the
// position passed to start_explosion, and size, strength and lift are its other arguments.
struct end_case {
    const char* what;
    i32 code;
    u32 bonus;
    i32 dx, dy, size, strength, lift;
    i32 burst_kind;  // -1 none
    bool ends_turn;
};
// The team bonus changes only the plain explosion: code 4 goes from size 45 and strength 33 to 75
// and 66. Codes 36 and 11 run with the flag set to show that they ignore it, code 36 keeping its
// fixed 30 and code 11 its undoubled 33. A code without an entry of its own takes the path of code
// 4.
const end_case end_cases[] = {
    {"code 4", 4, 0, -16, -24, 45, tool_parameter, 5, -1, false},
    {"code 4 with the team bonus", 4, 1, -24, -24, 75, 2 * tool_parameter, 2, -1, false},
    {"an unknown code as 4", 9, 0, -16, -24, 45, tool_parameter, 5, -1, false},
    {"code 36: fragments", 36, 1, -12, -24, 23, 30, 10, 0, false},
    {"code 54: heavy fragments", 54, 0, -12, -24, 56, tool_parameter, 0, 54, false},
    {"code 67: fused fragments", 67, 0, -12, -24, 56, tool_parameter, 0, 67, false},
    {"code 11: the end of the turn", 11, 1, -24, -24, 75, tool_parameter, 2, -1, true},
};

TEST_F(bouncing_projectile_tick_test, the_end_of_the_timer_starts_the_codes_explosion_and_burst) {
    for (const end_case& c : end_cases) {
        SCOPED_TRACE(c.what);
        record_anew();
        // A fragment slot is free while its x is 0. Emptying all slots makes the next burst start
        // at slot 0, where the checks below look, and removes the fragments of the previous case.
        for (u32 k = 0; k < fr::count; ++k) mem_write32(fr::at(k) + fr::x, 0);
        mem_write32(team_crate_flags::at(thrower / 4), c.bonus);
        mem_write32(team_crate_flags::at(1), 1);  // another team's bonus
        mem_write32(ts::controls_enabled, 1);
        mem_write32(ts::input_blocked, 0);
        mem_write32(cr::at(thrower) + cr::walking, 1);
        mem_write32(cr::at(thrower) + cr::fall_counter, 9);
        // The 300 units of fraction must not reach the explosion or the fragments, which start
        // from the whole pixel 500. Timer 1 runs out in this very tick.
        launch(c.code, 500 * px + 300, 200 * px, 0, 0, 1);
        // The model has to be made before the tick, so that it starts from the same seed as the
        // game's stream.
        random_model model;
        tick();
        // An x of 0 is what marks the projectile as gone.
        EXPECT_EQ(mem_read32(r + bp::x), 0u);
        ASSERT_EQ(explosion().count(), 1u);
        const recorded_call& e = explosion().calls()[0];
        EXPECT_EQ(static_cast<i32>(e.registers.eax), (500 + c.dx) * px);
        EXPECT_EQ(static_cast<i32>(e.registers.edx), (200 + c.dy) * px);
        EXPECT_EQ(static_cast<i32>(e.registers.ebx), c.size);
        EXPECT_EQ(static_cast<i32>(e.registers.ecx), c.strength);
        EXPECT_EQ(static_cast<i32>(e.arguments[0]), c.lift);
        if (c.burst_kind >= 0) {
            for (u32 k = 0; k < 5; ++k) {
                EXPECT_EQ(read_i32(fr::at(k) + fr::x), 500 * px);
                EXPECT_EQ(read_i32(fr::at(k) + fr::y), 200 * px - 8);
                EXPECT_EQ(read_i32(fr::at(k) + fr::fragment_kind), c.burst_kind);
                // Each fragment takes two draws. The results are not compared here, but drawing
                // them keeps the model in step, so the seed check below proves ten draws for a
                // burst and none without one.
                model.draw(0, 1);
                model.draw(0, 1);
            }
        }
        EXPECT_EQ(mem_read32(fr::at(0) + fr::x) != 0, c.burst_kind >= 0);
        EXPECT_EQ(mem_read32(random_stream::seed), model.seed);
        EXPECT_EQ(mem_read32(ts::controls_enabled), c.ends_turn ? 0u : 1u);
        EXPECT_EQ(mem_read32(ts::input_blocked), c.ends_turn ? 1u : 0u);
        EXPECT_EQ(mem_read32(cr::at(thrower) + cr::walking), c.ends_turn ? 0u : 1u);
        EXPECT_EQ(mem_read32(cr::at(thrower) + cr::fall_counter), c.ends_turn ? 0u : 9u);
    }
}

// A seed whose next draw of random_range(0, 4) is 0, or is not.
u32 seed_drawing(bool zero) {
    for (u32 seed = 1;; ++seed) {
        mem_write32(random_stream::seed, seed);
        random_model m;
        if ((m.draw(0, 4) == 0) == zero) return seed;
    }
}

// zero_draw chooses the seed, while draws says whether the tick may use the stream at all. They
// are separate because code 54 and code 11 get the lucky seed and must still leave it untouched.
struct edge_case {
    const char* what;
    i32 code, x, y;  // pixels
    bool zero_draw;
    bool removed;
    std::vector<u32> samples;
    bool draws;
};

TEST_F(bouncing_projectile_tick_test, leaving_the_map_removes_it_with_a_splash_below_or_sometimes_sample_41) {
    // The last columns and rows that keep the projectile are 960 and 382. A draw of 0 plays sample
    // 41, and below the map it replaces the splash. All cases have zero speed and a long timer, so
    // the position tested is exactly the one launched.
    const edge_case cases[] = {
        {"column 960 and row 382 keep it", 4, 960, 382, true, false, {}, false},
        {"column 961", 4, 961, 200, false, true, {}, true},
        {"column -1", 36, -1, 200, false, true, {}, true},
        {"column 961, the 1-in-5 draw", 36, 961, 200, true, true, {41}, true},
        {"row 383: the splash", 4, 400, 383, false, true, {14}, true},
        {"row 383 and the draw: sample 41 instead", 4, 400, 383, true, true, {41}, true},
        {"code 54 always splashes", 54, 400, 383, true, true, {14}, false},
        {"code 54 at a side is silent", 54, 961, 200, true, true, {}, false},
        {"code 11 ends the turn too", 11, 400, 390, true, true, {14}, false},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.what);
        record_anew();
        mem_write32(random_stream::seed, seed_drawing(c.zero_draw));
        random_model model;
        mem_write32(ts::controls_enabled, 1);
        mem_write32(ts::input_blocked, 0);
        launch(c.code, c.x * px, c.y * px, 0, 0, 100);
        tick();
        EXPECT_EQ(mem_read32(r + bp::x) == 0, c.removed);
        EXPECT_EQ(samples(), c.samples);
        if (!c.samples.empty()) {
            EXPECT_EQ(sound().calls()[0].registers.ebx, 128u);
            EXPECT_EQ(sound().calls()[0].registers.ecx, thrower);
        }
        // Only a removal with the draw moves the seed on, by one step. For the other cases the
        // seed must be unchanged, which shows that no draw was made and thrown away.
        if (c.draws) model.draw(0, 4);
        EXPECT_EQ(mem_read32(random_stream::seed), model.seed);
        EXPECT_EQ(mem_read32(ts::input_blocked), c.code == 11 ? 1u : 0u);
        EXPECT_EQ(mem_read32(ts::controls_enabled), c.code == 11 ? 0u : 1u);
        EXPECT_EQ(explosion().count(), 0u);
    }
}

TEST_F(bouncing_projectile_tick_test, a_timer_run_out_off_the_map_explodes_and_leaves_in_the_same_tick) {
    mem_write32(random_stream::seed, seed_drawing(false));
    // Row 390 is already below the map and the timer ends in this tick, so both ends apply. The
    // explosion must not skip the edge check: the splash is expected as well.
    launch(4, 400 * px, 390 * px, 0, 0, 1);
    tick();
    EXPECT_EQ(explosion().count(), 1u);
    EXPECT_EQ(samples(), std::vector<u32>{14});
    EXPECT_EQ(mem_read32(r + bp::x), 0u);
}

TEST_F(bouncing_projectile_tick_test,
       the_last_creature_near_a_still_projectile_remarks_33_ticks_before_it_ends_once_a_run) {
    for (i32 x = 300; x < 500; ++x) ground_at(x, 300);
    // The 17 units of fraction show that remark_x keeps the full position and not just the pixel.
    const i32 x = 400 * px + 17, y = 299 * px;
    write_i32(cr::at(3) + cr::x, x + 127 * px);  // within 128 pixels
    write_i32(cr::at(3) + cr::y, y);
    write_i32(cr::at(9) + cr::x, x - 90 * px);
    write_i32(cr::at(9) + cr::y, y - 90 * px);    // 90^2 + 90^2 < 128^2
    write_i32(cr::at(12) + cr::x, x + 128 * px);  // just out of reach
    write_i32(cr::at(12) + cr::y, y);
    launch(4, x, y, 0, 0, 100);
    tick();
    // Creatures 3 and 9 are both within reach, and the higher number wins although 3 was found
    // first. For 9 the squares add up to 16200, below 128 * 128 = 16384; creature 12 at exactly
    // 128 pixels is out.
    EXPECT_EQ(mem_read32(remark_words::remark_creature), 9u);
    EXPECT_EQ(read_i32(remark_words::remark_x), x);
    // The timer has already gone from 100 to 99 when the countdown is set to 66. Both then fall by
    // one a tick, so the countdown reaches 0 as the timer reaches 33.
    EXPECT_EQ(read_i32(remark_countdown), 99 - 33);
    // The countdown runs on; the remark comes as the timer reaches 33.
    while (read_i32(r + bp::timer) > 33) {
        EXPECT_EQ(sound().count(), 0u);
        // A new model for every tick takes the seed as it stands just before, so in the tick of
        // the remark its first draw is the one that picks the sample.
        random_model model;
        tick();
        if (read_i32(r + bp::timer) == 33) {
            ASSERT_EQ(sound().count(), 1u);
            const recorded_call& call = sound().calls()[0];
            const u32 choices[3] = {16, 23, 31};
            EXPECT_EQ(call.registers.eax, choices[model.draw(0, 2)]);
            // The sound is placed at the projectile's column 400, giving 175, and not at creature
            // 9's column 310. The creature itself is passed only in ecx.
            EXPECT_EQ(call.registers.edx, 255u * (320 - (400 - 300)) / 320);
            EXPECT_EQ(call.registers.ebx, 255u);
            EXPECT_EQ(call.registers.ecx, 9u);
            EXPECT_EQ(mem_read32(random_stream::seed), model.seed);
        }
    }
    EXPECT_EQ(read_i32(remark_countdown), 0);
    // remark_x stays: no later projectile gets a remark in this run.
    launch(4, x, y, 0, 0, 100);
    tick();
    EXPECT_EQ(read_i32(remark_countdown), 0);
    EXPECT_EQ(read_i32(remark_words::remark_x), x);
}

TEST_F(bouncing_projectile_tick_test, a_still_projectile_of_another_code_or_short_fuse_schedules_no_remark) {
    write_i32(cr::at(3) + cr::x, 400 * px);
    write_i32(cr::at(3) + cr::y, 200 * px);
    // The timer must still be at least 38 after counting down: 38 becomes 37 and schedules
    // nothing, while 39 below becomes 38 and gives 38 - 33 = 5. The refused cases have to run
    // first, since a scheduled remark would block all later ones and hide a wrong result.
    for (const auto& [code, timer] : {std::pair{36, 100}, {4, 38}}) {
        launch(code, 400 * px, 200 * px, 0, 0, timer);
        tick();
        EXPECT_EQ(read_i32(remark_countdown), 0) << code << " " << timer;
    }
    launch(4, 400 * px, 200 * px, 0, 0, 39);
    tick();
    EXPECT_EQ(read_i32(remark_countdown), 5);
}

TEST_F(bouncing_projectile_tick_test, without_a_projectile_only_the_remark_countdown_runs) {
    write_i32(remark_countdown, 2);
    // Taken after the countdown is written, so that the check finds only what the tick itself
    // changes: the countdown and up to 64 bytes of stack.
    guest_memory_snapshot snapshot;
    const u32 stack = regs.esp - 64;
    tick();
    EXPECT_EQ(read_i32(remark_countdown), 1);
    EXPECT_EQ(snapshot.writes_outside({{remark_countdown, 4}, {stack, 64}}), "");
    tick();
    // The second tick brings the countdown from 1 to 0 and plays the remark, although no
    // projectile is left.
    EXPECT_EQ(sound().count(), 1u);
}

}  // namespace

namespace {

// Calls the end routines directly, without the tick, on the same fixture and doubles.
class end_routine_test : public bouncing_projectile_tick_test {};

TEST_F(end_routine_test, the_end_routines_keep_ebx_and_ecx_and_code_11_ends_the_turn_before_its_explosion) {
    const std::pair<recompiled_fn*, u32> routines[] = {
        {&explode_with_heavy_fragments, explode_with_heavy_fragments_address},
        {&explode_with_fused_fragments, explode_with_fused_fragments_address},
        {&explode_with_fragments, explode_with_fragments_address},
        {&explode_and_end_turn, explode_and_end_turn_address},
    };
    for (const auto& [routine, address] : routines) {
        mem_write32(ts::controls_enabled, 1);
        // 7 is neither of the expected values, so it would show that the double never ran.
        u32 controls_at_explosion = 7;
        explosion_double.reset();
        // The state is read inside the call because the order matters: after the routine returns,
        // the controls would look the same whether they were switched off before or after the
        // explosion.
        explosion_double.emplace(start_explosion, 4, [&](const recorded_call& call) {
            controls_at_explosion = mem_read32(ts::controls_enabled);
            explosion_started(call);
        });
        // The routines take whole pixels and scale them themselves. With 321, code 11 passes (321
        // - 24) * 512 = 152064 and the fragment routines pass (321 - 12) * 512 = 158208.
        regs.eax = 321;
        regs.edx = 123;
        ASSERT_TRUE(call_guest(*routine));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(explosion().count(), 1u);
        // The recorded return address ties the explosion to the routine under test.
        EXPECT_EQ(explosion().calls()[0].return_address, address);
        EXPECT_EQ(controls_at_explosion, address == explode_and_end_turn_address ? 0u : 1u);
        EXPECT_EQ(explosion().calls()[0].registers.eax,
                  static_cast<u32>((321 - (address == explode_and_end_turn_address ? 24 : 12)) * px));
    }
}

}  // namespace
