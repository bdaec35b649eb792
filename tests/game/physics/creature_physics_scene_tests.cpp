// Scenes over a seeded landscape made by the real generator: the physics
// update, the collision response, the push, the line trace, the collision
// queries and the occupancy mask all real, the random stream real; the pan,
// the sample, the crater and the leaving of the playfield are the doubles of
// creature_motion_doubles.h. After each tick the boxes follow the positions
// and the creatures are marked again, as the creature update does.
#include <string>
#include <vector>

#include "game/ai/entries.h"
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/replay_words.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/scenery.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/physics/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/landscape/landscape_round_fixture.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/physics/creature_motion_doubles.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace turn = turn_state_block;

// A seed whose landscape places all 16 creatures (gravity 40).
constexpr u32 scene_seed = 2256916;
// The creatures' frame: a cell of the sprite sheet, opaque in columns 2-5 of
// rows 4-15.
constexpr u32 frame_cell = sprite_files::sprite_sheet + 320 * 16 * 3;
constexpr i32 ground_row = 300;

class physics_scene_test : public landscape_round_fixture {
protected:
    void SetUp() override {
        landscape_round_fixture::SetUp();
        mem_write32(settings_image::landscape_option, 0);
        regs.eax = scene_seed;
        ASSERT_TRUE(call_guest(generate_landscape));
        ASSERT_EQ(mem_read32(turn_state_block::gravity), 40u);
        for (u32 n = 0; n < 16; ++n) ASSERT_NE(mem_read32(cr::at(n) + cr::x), 0u) << n;

        fill_guest_memory(0x80, frame_cell, 320 * 16);
        for (u32 r = 4; r < 16; ++r)
            for (u32 c = 2; c < 6; ++c) mem_write8(frame_cell + 320 * r + c, 0x22);
        for (u32 n = 0; n < 16; ++n) {
            mem_write32(cr::at(n) + cr::sprite_set, frame_cell);
            mem_write32(cr::at(n) + cr::facing, 1);
        }
        mem_write32(settings_image::fall_damage_option, 1);
        mem_write32(turn::speed_damping, 230);
        mem_write32(turn::controls_enabled, 1);
        mem_write32(turn_state_block::current_creature, 0);
        follow_boxes();
    }

    // Flat ground from ground_row down in columns first..last, nothing above.
    static void level(i32 first, i32 last) {
        for (i32 c = first; c <= last; ++c)
            for (i32 r = 1; r < 400; ++r)
                mem_write8(landscape_map::at(static_cast<u32>(c), static_cast<u32>(r)), r >= ground_row ? 0x10 : 0x80);
    }
    static void place(u32 n, i32 column, i32 row) {
        mem_write32(cr::at(n) + cr::x, static_cast<u32>(column * 512 + 256));
        mem_write32(cr::at(n) + cr::y, static_cast<u32>(row * 512));
    }
    static i32 get(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
    static void follow_boxes() {
        for (u32 n = 0; n < 16; ++n) {
            mem_write32(cr::at(n) + cr::box_x, mem_read32(cr::at(n) + cr::x));
            mem_write32(cr::at(n) + cr::box_y, mem_read32(cr::at(n) + cr::y));
        }
        ASSERT_TRUE(call_guest(update_all_occupancy));
    }
    static void tick() {
        ASSERT_TRUE(call_guest(physics_update));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        follow_boxes();
    }
    std::vector<u32> samples() const {
        std::vector<u32> played;
        for (const recorded_call& call : sound_.calls()) played.push_back(call.registers.eax);
        return played;
    }

    recording_double pan_{creature_pan, 0, physics_test::pan_of_creature};
    recording_double sound_{play_sound, 0, physics_test::sound_played};
    recording_double crater_{draw_crater, 16, physics_test::crater_cut};
    recording_double leaves_{creature_leaves_playfield, 0, physics_test::creature_taken_out};
};

TEST_F(physics_scene_test, a_dropped_current_creature_takes_fall_damage_once_and_lands_hard) {
    level(13, 53);
    place(0, 33, ground_row - 150);
    follow_boxes();
    mem_write32(turn_state_block::ground_check_counter, 15);  // its slot first
    u32 seed = mem_read32(random_stream::seed);
    const u32 addend = mem_read32(random_stream::addend);
    const i32 expected_damage = 4 + physics_test::next_draw(-1, 2, seed, addend);

    i32 fast_tick = -1, landing_tick = -1;
    for (i32 t = 0; t < 200 && landing_tick < 0; ++t) {
        const u32 cuts_before = crater_.count();
        tick();
        const i32 speed = get(0, cr::speed_y);
        if (fast_tick < 0 && speed > 2048) {
            fast_tick = t;
            EXPECT_EQ(speed / 512, 4);
            EXPECT_EQ(get(0, cr::pending_damage), expected_damage);
            EXPECT_EQ(mem_read32(turn::controls_enabled), 0u);
            EXPECT_EQ(get(0, cr::moving), 1);
        }
        if (fast_tick < 0) {
            EXPECT_EQ(get(0, cr::pending_damage), 0) << t;
        }
        if (get(0, cr::action_state) != 0) {
            landing_tick = t;
            EXPECT_EQ(crater_.count(), cuts_before + 1);
        }
    }
    ASSERT_GE(fast_tick, 0);
    ASSERT_GT(landing_tick, fast_tick);
    // The landing: land_moving_hard after the imprint, on the row above the
    // ground.
    EXPECT_EQ(get(0, cr::action_state), 13);
    EXPECT_EQ(get(0, cr::moving), 0);
    EXPECT_EQ(get(0, cr::speed_y), 0);
    EXPECT_EQ(get(0, cr::y) / 512, ground_row - 1);
    EXPECT_EQ(samples(), (std::vector<u32>{20}));
    const recorded_call& cut = crater_.calls().back();
    EXPECT_EQ(cut.registers.eax, frame_cell);
    EXPECT_EQ(cut.registers.edx, landscape_map::first);
    EXPECT_EQ(cut.return_address, resolve_creature_contacts_address);
    // Nothing more this turn, whatever follows.
    mem_write32(cr::at(0) + cr::speed_y, 3000);
    for (int t = 0; t < 30; ++t) tick();
    EXPECT_EQ(get(0, cr::pending_damage), expected_damage);
    EXPECT_EQ(mem_read32(turn::fall_damage_taken), 1u);
    EXPECT_EQ(leaves_.count(), 0u);
}

TEST_F(physics_scene_test, a_pushed_creature_slides_off_the_right_edge) {
    constexpr u32 pusher = 6, rester = 7;
    level(900, 959);
    place(rester, 955, ground_row);
    place(pusher, 930, ground_row);
    mem_write32(cr::at(pusher) + cr::moving, 1);
    mem_write32(cr::at(pusher) + cr::speed_x, 1400);
    follow_boxes();
    const u32 fallen_before = mem_read32(round_globals_block::replay_event_count);
    ASSERT_NE(mem_read16(occupancy_mask::word_at(955, ground_row - 4)) & (1 << rester), 0);
    i32 push_tick = -1;
    for (i32 t = 0; t < 100; ++t) {
        tick();
        if (push_tick < 0 && get(rester, cr::moving) != 0) {
            push_tick = t;
            // The rester comes after the pusher in the loop: both moved on
            // with the same speed, friction taken once.
            EXPECT_EQ(get(rester, cr::speed_x), get(pusher, cr::speed_x));
            EXPECT_GT(get(rester, cr::speed_x), 0);
            EXPECT_EQ(get(rester, cr::facing), 1);
        }
    }
    ASSERT_GE(push_tick, 0);
    ASSERT_EQ(leaves_.count(), 1u);
    EXPECT_EQ(leaves_.calls()[0].registers.eax, rester);
    EXPECT_EQ(mem_read32(round_globals_block::replay_event_count), fallen_before + 1);
    EXPECT_EQ(get(rester, cr::x), 0);
    EXPECT_NE(get(pusher, cr::x), 0);  // the pusher stays on the playfield
    // One impact sample of the push.
    ASSERT_FALSE(samples().empty());
    EXPECT_GE(samples()[0], 6u);
    EXPECT_LE(samples()[0], 8u);
}

}  // namespace
