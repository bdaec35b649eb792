// The steered projectiles' tick over the real line trace, camera, box and
// mine queries, volley step and spray, with doubles for the explosions, the
// rope's attachment, the computer player's hook and the sound: the test
// rows, the default impact, the real add_damage, the horizontal shot, the rope's reach and its
// spray, the leaving of the playfield; and their drawing.
#include <optional>

#include "game/ai/entries.h"
#include "game/explosions/entries.h"
#include "game/explosions/particle_record.h"
#include "game/landscape/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/objects/entries.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_globals.h"
#include "game/projectiles/steered_projectile_record.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace sp = steered_projectile_record;
namespace cr = creature_record;
namespace ts = turn_state_block;

// The index of the current creature in these tests. The rope's reach is measured from its place,
// so moving it shifts the expected limits of the reach test.
constexpr u32 shooter = 3;
constexpr i32 shooter_x = 400, shooter_y = 300;

// The real tick moves, traces and frees the records, while each double stands in for one callee
// and records its registers and arguments. A test therefore reads the outcome from two sides: the
// record fields left in guest memory and the calls the doubles saw. A record counts as live while
// its x is not 0, so x_of doubles as the check for removal.
class steered_update_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        open_landscape();
        seed_random(0x2222, 0x1d3);
        mem_write32(ts::current_creature, shooter);
        // A pixel has 512 units, so 256 is half of one. The rope shots get the same half pixel in
        // x, which leaves a whole number of pixels between shot and creature.
        write_i32(cr::at(shooter) + cr::x, shooter_x * px + 256);
        write_i32(cr::at(shooter) + cr::y, shooter_y * px);
        write_i32(cr::at(shooter) + cr::facing, 1);
        write_i32(cr::at(shooter) + cr::tool_parameter, 40);
        write_i32(ts::zoom, 0x10000);
    }
    // Record n of kind k at pixel (x, y) plus half a pixel, moving by (vx, vy).
    static void shot(u32 n, i32 kind, i32 x, i32 y, i32 vx, i32 vy, i32 countdown = 32) {
        // Fields not written here keep what an earlier shot left in the record. Tests that need a
        // place without the half pixel overwrite x or y after this call.
        const u32 r = sp::at(n);
        write_i32(r + sp::x, x * px + 256);
        write_i32(r + sp::y, y * px + 256);
        write_i32(r + sp::speed_x, vx);
        write_i32(r + sp::speed_y, vy);
        write_i32(r + sp::launch_code, kind);
        write_i32(r + sp::flight_countdown, countdown);
    }
    // A fatal failure in here ends this helper but not the calling test, which goes on to its own
    // checks. eax is left out of the preserved registers.
    void tick() {
        ASSERT_TRUE(call_guest(steered_projectile_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    static i32 x_of(u32 n) { return read_i32(sp::at(n) + sp::x); }

    // Answers 0 in eax to each call. Its call count also shows whether a shot was traced, which
    // the row test relies on.
    recording_double ai_{ai_steer_shot, 0, [](const recorded_call&) { regs.eax = 0; }};
    recording_double explosion_{start_explosion, 4, explosion_started};
    recording_double impact_{explode_at_impact, 4, explosion_started};
    recording_double small_impact_{explode_at_impact_small, 4, explosion_started};
    recording_double attach_{attach_rope};
    recording_double rope_tool_{select_rope_tool};
    recording_double sound_{play_sound, 0, sound_played};
    recording_double splash_{play_splash_at_creature};
};

// Tracing begins at tested row 17. Kind 0 at 17 tests row 17 and is traced; kind 1 at 17 tests row
// 16 and is not, but at 18 it is. What happens to an untraced shot depends on the kind: 0 and 34
// stay live, 1 and 47 are freed.
TEST_F(steered_update_test, kinds_0_and_2_test_their_own_row_the_others_the_row_above) {
    struct row_case {
        i32 kind, row;
        bool traced, live;
    };
    const row_case cases[] = {
        {0, 17, true, true},    {0, 16, false, true},  {1, 17, false, false}, {1, 18, true, true},
        {47, 17, false, false}, {34, 17, false, true}, {34, 18, true, true},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.row);
        // An x of 0 frees every record, so a shot left live by the previous case cannot add to the
        // count of this one.
        for (u32 n = 0; n < sp::count; ++n) write_i32(sp::at(n) + sp::x, 0);
        const u32 traced_before = ai_.count();
        write_i32(ts::gravity, 0);
        write_i32(ts::wind, 0);
        shot(2, c.kind, 420, c.row, 0, 0);
        // Puts the shot exactly on the row boundary, without the half pixel that shot() adds. With
        // no speed, gravity or wind it stays in the row under test.
        write_i32(sp::at(2) + sp::y, c.row * px);
        tick();
        EXPECT_EQ(ai_.count() - traced_before, c.traced ? 1u : 0u);
        EXPECT_EQ(x_of(2) != 0, c.live);
    }
}

// The step is 4 pixels right and 2 up, and the traced row lies one above the shot, so the hit
// pixel is (500, 200). Half a step back from there is (498, 201), the point from which the
// explosion's place is taken.
TEST_F(steered_update_test, a_default_impact_explodes_half_a_step_back_from_the_hit_pixel) {
    ground_at(500, 200);
    // From (496, 203) to (500, 201): the row above is traced for kind 5.
    shot(0, 5, 496, 203, 2048, -1024);
    write_i32(ts::target_marked, 1);
    write_i32(ts::camera_follow_mode, 3);
    tick();
    ASSERT_EQ(explosion_.count(), 1u);
    const recorded_call& e = explosion_.calls()[0];
    // The explosion's x and y arrive in eax and edx, 16 pixels left of and 24 above the point half
    // a step back: (482, 177).
    EXPECT_EQ(static_cast<i32>(e.registers.eax), (498 - 16) * px);
    EXPECT_EQ(static_cast<i32>(e.registers.edx), (201 - 24) * px);
    EXPECT_EQ(e.registers.ebx, 45u);
    EXPECT_EQ(e.registers.ecx, 40u);
    EXPECT_EQ(e.arguments[0], 0u);
    EXPECT_EQ(x_of(0), 0);
    EXPECT_EQ(mem_read32(ts::target_marked), 0u);
    EXPECT_EQ(mem_read32(ts::camera_follow_mode), 0u);
    // The place before the step outlives the removal, since freeing the record clears its x but
    // not previous_x.
    EXPECT_EQ(read_i32(sp::at(0) + sp::previous_x), 496 * px + 256);
}

// The shot moves one pixel to (451, 250) and is tested a row higher, at 249. The victim's corner
// at (452, 252) is not that pixel, so the hit comes from a box around the creature.
TEST_F(steered_update_test, the_horizontal_shot_knocks_a_creature_away_and_marks_its_end) {
    constexpr u32 victim = 9;
    write_i32(cr::at(victim) + cr::x, 452 * px);
    write_i32(cr::at(victim) + cr::y, 252 * px);
    shot(1, 34, 450, 250, 512, 0, 20);
    tick();
    EXPECT_EQ(x_of(1), 0);
    // The push is about 2.6 pixels a tick to the right (1331 / 512) and 1.5 up (768 / 512), and
    // the victim is also lifted by one pixel, from row 252 to 251.
    EXPECT_EQ(read_i32(cr::at(victim) + cr::speed_x), 1331);
    EXPECT_EQ(read_i32(cr::at(victim) + cr::speed_y), -768);
    EXPECT_EQ(read_i32(cr::at(victim) + cr::y), 251 * px);
    EXPECT_EQ(read_i32(cr::at(victim) + cr::moving), 1);
    EXPECT_EQ(read_i32(cr::at(victim) + cr::pending_damage), 40);  // add_damage
    ASSERT_EQ(sound_.count(), 1u);
    EXPECT_EQ(sound_.calls()[0].registers.eax, 11u);
    EXPECT_EQ(sound_.calls()[0].registers.ecx, victim);
    // The marker at the reached pixel (451, 249).
    EXPECT_EQ(read_i32(ts::impact_marker_x), 451 * px + 2048);
    EXPECT_EQ(read_i32(ts::impact_marker_y), 249 * px + 512);
    EXPECT_EQ(mem_read32(ts::impact_marker_frame), 1u);
    EXPECT_EQ(mem_read32(ts::impact_marker_sprite), projectile_sprites::impact_marker_right);

    // Nothing hit: the marker on the 20th tick, for a shot flying left.
    shot(1, 34, 600, 100, -512, 0, 20);
    // A countdown of 20 leaves the shot live for 19 ticks and ends it on the 20th, after 20 steps
    // of one pixel: 600 - 20 = 580. The marker keeps its offset of 4 pixels to the right even for
    // a shot flying left.
    for (int t = 1; t < 20; ++t) {
        tick();
        ASSERT_NE(x_of(1), 0) << t;
    }
    tick();
    EXPECT_EQ(x_of(1), 0);
    EXPECT_EQ(read_i32(ts::impact_marker_x), 580 * px + 2048);
    EXPECT_EQ(mem_read32(ts::impact_marker_sprite), projectile_sprites::impact_marker_left);
}

// The reach is a straight distance of 150 pixels: (106, -106) gives 106 * 106 * 2 = 22472, just
// under 150 * 150 = 22500, and is kept. The row limit works separately, as one unit below row 378
// cancels a shot only 78 pixels away.
TEST_F(steered_update_test, a_rope_shot_out_of_reach_is_cancelled_and_the_rope_armed_again) {
    struct reach_case {
        i32 dx, dy;
        bool kept;
        i32 below = 0;  // 1/512 pixel below the row
    };
    // Row 378 is the lowest the shot may reach: 193536 in 1/512 pixel.
    const reach_case cases[] = {{150, 0, true}, {151, 0, false},   {106, -106, true},
                                {0, 78, true},  {0, 78, false, 1}, {0, 78, false, 8}};
    for (const reach_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " + " << c.below);
        const u32 selected = rope_tool_.count();
        // Set again for each case, because a cancelled shot leaves the state at 1.
        mem_write32(ts::rope_state, 2);
        // Still, half a pixel right of the creature's column.
        shot(4, 56, shooter_x + c.dx, shooter_y + c.dy, 0, 0);
        write_i32(sp::at(4) + sp::x, (shooter_x + c.dx) * px + 256);
        write_i32(sp::at(4) + sp::y, (shooter_y + c.dy) * px + c.below);
        tick();
        EXPECT_EQ(x_of(4) != 0, c.kept);
        EXPECT_EQ(rope_tool_.count() - selected, c.kept ? 0u : 1u);
        if (c.kept) {
            // While the shot flies, its own place serves as the rope's far end. A cancel resets
            // that to 0, which shows here because the first case has already stored a nonzero
            // place.
            EXPECT_EQ(read_i32(ts::rope_far_x), (shooter_x + c.dx) * px + 256);
            EXPECT_EQ(read_i32(ts::rope_far_y), (shooter_y + c.dy) * px + c.below);
        } else {
            EXPECT_EQ(mem_read32(ts::rope_state), 1u);
            EXPECT_EQ(read_i32(turn_event_block::rope_retry_delay), 25);
            EXPECT_EQ(read_i32(ts::rope_far_x), 0);
            EXPECT_EQ(mem_read32(ts::controls_enabled), 1u);
        }
    }
}

// The shot steps from (426, 253) to (430, 251), and the row above it strikes the ground at (430,
// 250). The rope's end takes the whole pixel without the half, while the particles start at the
// unrounded place before the step.
TEST_F(steered_update_test, a_rope_shot_that_strikes_attaches_and_sprays_from_its_previous_place) {
    ground_at(430, 250);
    shot(5, 56, 426, 253, 2048, -1024);
    tick();
    ASSERT_EQ(attach_.count(), 1u);
    EXPECT_EQ(read_i32(ts::rope_far_x), 430 * px);
    EXPECT_EQ(read_i32(ts::rope_far_y), 250 * px);
    EXPECT_EQ(x_of(5), 0);
    EXPECT_EQ(read_i32(particle_record::at(0) + particle_record::x), 426 * px + 256);
    EXPECT_EQ(read_i32(particle_record::at(41) + particle_record::y), 253 * px + 256);
    EXPECT_EQ(mem_read32(particle_group_flags::at(0)), 1u);
}

// The tested pixel must lie in columns 1 to 960 and above row 383. One draw then decides: 0 plays
// the sound, and otherwise a splash follows if the shot left through the bottom. Leaving by a side
// with a nonzero draw is silent.
TEST_F(steered_update_test, leaving_the_playfield_plays_one_sound_or_the_splash) {
    write_i32(ts::gravity, 0);
    struct leave_case {
        i32 x, y;
        bool leaves, bottom;
    };
    const leave_case cases[] = {{500, 382, false, false}, {500, 383, true, true}, {0, 200, true, false},
                                {961, 200, true, false},  {1, 200, false, false}, {960, 200, false, false}};
    for (const leave_case& c : cases) {
        for (u32 seed : {0x10u, 0x77u, 0x1234u, 0x4321u, 0x9999u}) {
            SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " seed " << seed);
            seed_random(seed, 0x1d3);
            // The model has to start from the same seed as the tick, since it predicts the draw
            // the tick will make.
            random_model model;
            const u32 sounds = sound_.count(), splashes = splash_.count();
            shot(6, 0, c.x, c.y, 0, 0);
            // The 100 extra units keep x nonzero in column 0, so the record is still live and the
            // tick really has to remove it.
            write_i32(sp::at(6) + sp::x, c.x * px + 100);
            write_i32(sp::at(6) + sp::y, c.y * px + 100);
            tick();
            EXPECT_EQ(x_of(6) == 0, c.leaves);
            const u32 played = sound_.count() - sounds, splashed = splash_.count() - splashes;
            if (!c.leaves) {
                EXPECT_EQ(played + splashed, 0u);
                continue;
            }
            const bool sample_41 = model.draw(0, 4) == 0;
            EXPECT_EQ(played, sample_41 ? 1u : 0u);
            EXPECT_EQ(splashed, !sample_41 && c.bottom ? 1u : 0u);
            if (splashed != 0) {
                EXPECT_EQ(splash_.calls().back().registers.eax, 6u);
            }
        }
    }
}

// Records 1, 3 and 4 hold the skipped kinds, so the queue closes up to records 0, 2, 5 and 6. The
// sprite address carries the record number, which ties each queue entry to its record.
TEST_F(steered_update_test, the_drawing_queues_every_live_record_but_kinds_1_39_and_47) {
    mem_write32(frame_globals_block::sprite_queue_count, 0);
    const i32 kinds[] = {0, 1, 2, 39, 47, 56, 34};
    for (u32 n = 0; n < 7; ++n) {
        shot(n, kinds[n], 100 + 10 * static_cast<i32>(n), 50, 0, 0);
        mem_write32(sp::at(n) + sp::sprite, 0x500000 + n);
    }
    ASSERT_TRUE(call_guest(draw_steered_projectiles));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(queue_count(), 4u);
    const u32 drawn[] = {0, 2, 5, 6};
    for (u32 i = 0; i < 4; ++i) {
        const u32 n = drawn[i];
        // Each sprite is queued 2 pixels left of and above its record's pixel: record 0 at (100,
        // 50) goes to (98, 48).
        EXPECT_EQ(queued(i), (queued_sprite{0x500000 + n, 98 + 10 * static_cast<i32>(n), 48, 16, 7}));
    }
}

}  // namespace
