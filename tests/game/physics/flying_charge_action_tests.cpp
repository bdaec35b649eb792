// The flying charge over a planted landscape and occupancy mask with the real
// camera request and the real damage accounting; the search of the knock
// box, the explosion, the crater, the pan, the sample and the leaving of the
// playfield are recording doubles as the flight relies on them.
#include <utility>
#include <vector>

#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/round_globals.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "tests/game/physics/creature_motion_doubles.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace rg = round_globals_block;
namespace turn = turn_state_block;

constexpr u32 flyer = 7;
// Row 600, column 32 of a sheet 320 bytes wide. The same 320 is the row stride in SetUp and in the
// arguments of the crater call.
constexpr u32 shape = sprite_files::sprite_sheet + 320 * 600 + 32;
// Four different values, so an offset used in the wrong place changes an expected coordinate.
constexpr i32 crater_dx = 3, crater_dy = 4, box_dx = 2, box_dy = -1;
// Stands for solid ground, while 0x80 is an open pixel throughout these tests.
constexpr u8 ground_byte = 0x10;

// SetUp plants an open map, the flight globals and one flyer. Each test then adjusts them with
// ground, place and flight, runs one tick with fly, and reads the outcome from guest memory and
// from the calls the doubles recorded. The doubles keep counting for the whole test, so the tests
// compare counts before and after a tick.
class run_flying_charge_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        // The shape is filled over its whole 16 x 14 area, so the crater double opens a full
        // rectangle whose corners can be checked.
        for (u32 r = 0; r < 14; ++r) fill_guest_memory(0x55, shape + 320 * r, 16);
        mem_write32(rg::flight_shape, shape);
        mem_write32(rg::flight_crater_dx, static_cast<u32>(crater_dx));
        mem_write32(rg::flight_crater_dy, static_cast<u32>(crater_dy));
        mem_write32(rg::flight_box_dx, static_cast<u32>(box_dx));
        mem_write32(rg::flight_box_dy, static_cast<u32>(box_dy));
        mem_write32(turn::current_creature, flyer);
        mem_write32(turn::tool_motion_flag, 1);
        mem_write32(turn::shot_power, 40);
        mem_write32(turn::controls_enabled, 1);
        mem_write16(occupancy_test_mask, 0x1234);
        place(400, 200, 1);
        set(flyer, cr::speed_x, 300);
        set(flyer, cr::speed_y, 200);
        set(flyer, cr::tool_state, 31);
        set(flyer, cr::action_state, 32);
        set(flyer, cr::health, 80);
        set(flyer, cr::pending_damage, 9);
    }
    // Positions and speeds are signed with 512 units to a pixel, so a record value of 1536 is 3
    // pixels.
    static void set(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }
    static i32 get(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
    // The flyer at pixel (x, y) plus a fraction toward zero.
    static void place(i32 x, i32 y, i32 facing) {
        set(flyer, cr::x, x * 512 + (x < 0 ? -200 : 200));
        set(flyer, cr::y, y * 512 + (y < 0 ? -200 : 200));
        set(flyer, cr::facing, facing);
    }
    static void ground(i32 x, i32 y) {
        mem_write8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y)), ground_byte);
    }
    // The flight state lives in tool_17_flag and its age in tool_17_ticks. State 0 neither counts
    // nor explodes, which the tests of the tunnel, the camera and the knock use to keep the
    // explosion out.
    static void flight(i32 state, i32 ticks) {
        mem_write32(turn::tool_17_flag, static_cast<u32>(state));
        mem_write32(turn::tool_17_ticks, static_cast<u32>(ticks));
    }
    // A failed assertion here only returns from fly, and the test that called it carries on with
    // its own checks.
    static void fly() {
        // Something other than 0xffff is planted before each call, so the check below shows that
        // the flight itself leaves the mask at 0xffff.
        mem_write16(occupancy_test_mask, 0x1234);
        regs.eax = flyer;
        ASSERT_TRUE(call_guest(run_flying_charge));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffffu);
    }

    // The number given to each double is the size of the stack arguments in bytes: 4 for the
    // single word of the explosion, 16 for the four words of the crater, 0 where registers carry
    // everything.
    recording_double box_{other_creature_in_box, 0, physics_test::first_creature_in_box};
    // No action is given, so the cleared health, position and flags after an explosion are not put
    // there by this double.
    recording_double blast_{start_explosion, 4};
    recording_double crater_{draw_crater, 16, physics_test::crater_cut};
    recording_double pan_{creature_pan, 0, physics_test::pan_of_creature};
    recording_double sound_{play_sound, 0, physics_test::sound_played};
    std::vector<i32> x_when_leaving_;
    recording_double leaves_{creature_leaves_playfield, 0, [this](const recorded_call& call) {
                                 // Noted before creature_taken_out runs, because that may change
                                 // the record.
                                 x_when_leaving_.push_back(get(call.registers.eax, cr::x));
                                 physics_test::creature_taken_out(call);
                             }};
};

TEST_F(run_flying_charge_test, the_flight_state_counts_arms_and_sets_off_the_explosion_at_an_obstacle) {
    struct state_case {
        i32 state, ticks;
        bool blocked;
        i32 new_state, new_ticks;
        bool explodes;
    };
    // With a state other than 0 the ticks go up by one first. Blocked ground turns 1 into 2 while
    // the new count is at most 25, and explodes from 26 on. State 2 becomes -2 once the way is
    // free at 26 or later, and a negative state explodes at any age: -2 with 0 ticks goes off at
    // 1.
    const state_case cases[] = {
        {0, 5, true, 0, 5, false},    {0, 30, false, 0, 30, false}, {1, 0, true, 2, 1, false},
        {1, 24, true, 2, 25, false},  {1, 25, true, 0, 26, true},   {2, 30, true, 0, 31, true},
        {-2, 0, true, 0, 1, true},    {-1, 3, true, 0, 4, true},    {2, 25, false, -2, 26, false},
        {2, 24, false, 2, 25, false}, {1, 30, false, 1, 31, false}, {-2, 30, false, -2, 31, false},
        {3, 30, false, 3, 31, false},
    };
    for (const state_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.ticks << (c.blocked ? " blocked" : " free"));
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        if (c.blocked) ground(408, 200);
        // Position, health, damage and the turn values are planted again for every case, since an
        // explosion changes all of them and the next case would start from its leftovers.
        place(400, 200, 1);
        set(flyer, cr::health, 80);
        set(flyer, cr::pending_damage, 9);
        mem_write32(turn::tool_motion_flag, 1);
        mem_write32(turn::shot_power, 40);
        mem_write32(turn::controls_enabled, 1);
        // Cleared so that the camera target expected below cannot be left over from the case
        // before.
        mem_write32(turn::camera_target_x, 0);
        mem_write32(turn::camera_target_y, 0);
        flight(c.state, c.ticks);
        const u32 blasts = blast_.count(), craters = crater_.count();
        fly();
        EXPECT_EQ(static_cast<i32>(mem_read32(turn::tool_17_flag)), c.new_state);
        EXPECT_EQ(static_cast<i32>(mem_read32(turn::tool_17_ticks)), c.new_ticks);
        ASSERT_EQ(blast_.count(), blasts + (c.explodes ? 1 : 0));
        if (c.explodes) {
            const recorded_call& blast = blast_.calls().back();
            // The blast is placed from the full position with its fraction kept: 12288 is 24
            // pixels to the left and 16384 is 32 pixels up.
            EXPECT_EQ(blast.registers.eax, static_cast<u32>(400 * 512 + 200 - 12288));
            EXPECT_EQ(blast.registers.edx, static_cast<u32>(200 * 512 + 200 - 16384));
            EXPECT_EQ(blast.registers.ebx, 38u);
            EXPECT_EQ(blast.registers.ecx, 50u);
            EXPECT_EQ(blast.arguments[0], 0u);
            EXPECT_EQ(blast.return_address, run_flying_charge_address);
        }
        EXPECT_EQ(get(flyer, cr::x), c.explodes ? 0 : 400 * 512 + 200);
        EXPECT_EQ(get(flyer, cr::health), c.explodes ? 0 : 80);
        EXPECT_EQ(get(flyer, cr::pending_damage), c.explodes ? 0 : 9);
        EXPECT_EQ(mem_read32(turn::tool_motion_flag), c.explodes ? 0u : 1u);
        EXPECT_EQ(mem_read32(turn::shot_power), c.explodes ? 16u : 40u);
        EXPECT_EQ(mem_read32(turn::controls_enabled), c.explodes ? 0u : 1u);
        // The camera and the tunnel go on from the position read on entry.
        EXPECT_EQ(mem_read32(turn::camera_target_x), 4u * 400 - 768);
        // 194 is the flyer's row 200 less 6, and the camera works at four units to a pixel, which
        // gives 4 x 194 - 288 = 488.
        EXPECT_EQ(mem_read32(turn::camera_target_y), 4u * 194 - 288);
        // The crater is cut on the exploding tick too, although the flyer's x is already 0 by the
        // end of the call.
        ASSERT_EQ(crater_.count(), craters + 1);
        EXPECT_EQ(crater_.calls().back().registers.ebx, 403u);
        EXPECT_EQ(crater_.calls().back().registers.ecx, 196u);
    }
    EXPECT_EQ(leaves_.count(), 0u);
}

TEST_F(run_flying_charge_test, the_probe_looks_ahead_of_the_feet_counting_no_creature_and_nothing_off_the_map) {
    struct probe_case {
        i32 x, y, facing;
        std::pair<i32, i32> pixel;  // the ground planted
        bool blocked;
    };
    // Facing -1 probes 12 columns to the left, every other facing 8 to the right. The rows with a
    // differing pixel guard against running over a map edge: from x = 5 the probe is column -7,
    // which in a map stored row after row would be column 953 of the row above. Likewise 952 + 8 =
    // 960 would be column 0 of the row below. Row 0 does not block, row 1 does.
    const probe_case cases[] = {
        {400, 200, 1, {408, 200}, true},   {400, 200, 1, {407, 200}, false}, {400, 200, 1, {409, 200}, false},
        {400, 200, 1, {408, 199}, false},  {400, 200, 1, {408, 201}, false}, {400, 200, -1, {388, 200}, true},
        {400, 200, -1, {396, 200}, false}, {400, 200, 0, {408, 200}, true},  {400, 200, 2, {408, 200}, true},
        {400, 0, 1, {408, 0}, false},      {400, 1, 1, {408, 1}, true},      {5, 200, -1, {953, 199}, false},
        {12, 200, -1, {0, 200}, true},     {952, 200, 1, {0, 201}, false},   {951, 200, 1, {959, 200}, true},
    };
    for (const probe_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " facing " << c.facing << " ground " << c.pixel.first
                                        << ", " << c.pixel.second);
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        ground(c.pixel.first, c.pixel.second);
        place(c.x, c.y, c.facing);
        // At 30 ticks the count becomes 31, past the 25 that hold back state 1, so a blocked probe
        // shows at once as an explosion.
        flight(1, 30);
        const u32 blasts = blast_.count();
        fly();
        EXPECT_EQ(blast_.count(), blasts + (c.blocked ? 1 : 0));
    }
    // Creatures in the mask never block the probe.
    fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
    place(400, 200, 1);
    // All 16 bits are set, so no creature's bit is left out of the check.
    mem_write16(occupancy_mask::word_at(408, 200), 0xffff);
    flight(1, 30);
    const u32 blasts = blast_.count();
    fly();
    EXPECT_EQ(blast_.count(), blasts);
    // The count moved on, so the tick did run and simply found nothing in the way.
    EXPECT_EQ(mem_read32(turn::tool_17_ticks), 31u);
}

TEST_F(run_flying_charge_test, a_creature_met_is_thrown_along_the_flight_once_and_hurt_by_30) {
    constexpr u32 current = 3, victim = 11;
    // The current creature is not the flyer here, which shows that the sound, its channel and the
    // pan go by the current creature.
    mem_write32(turn::current_creature, current);
    struct knock_case {
        i32 facing, box_x;
    };
    // Box centre column: xb + 5 + facing x (box_dx + 8), xb = 388 facing -1.
    const knock_case cases[] = {{1, 400 + 5 + 10}, {-1, 388 + 5 - 10}, {0, 400 + 5}};
    for (const knock_case& c : cases) {
        SCOPED_TRACE(c.facing);
        place(400, 200, c.facing);
        set(victim, cr::x, c.box_x * 512 + 6000);
        set(victim, cr::y, (194 + 2 + box_dy) * 512 - 2000);
        set(victim, cr::moving, 0);
        set(victim, cr::pending_damage, 5);
        // State 0 is enough for the knock, so throwing a creature does not depend on the flight
        // counting or being armed.
        flight(0, 0);
        fly();
        const recorded_call& search = box_.calls().back();
        EXPECT_EQ(static_cast<i32>(search.registers.eax), c.box_x * 512);
        EXPECT_EQ(static_cast<i32>(search.registers.edx), (194 + 2 + box_dy) * 512);
        // 5120 is 10 pixels at 512 units each.
        EXPECT_EQ(search.registers.ebx, 5120u);
        EXPECT_EQ(search.registers.ecx, 5120u);
        EXPECT_EQ(get(victim, cr::moving), 1);
        // 3 pixels a tick along the facing, so facing 0 throws straight up with no sideways speed.
        EXPECT_EQ(get(victim, cr::speed_x), c.facing * 1536);
        EXPECT_EQ(get(victim, cr::speed_y), -2560);
        EXPECT_EQ(get(victim, cr::facing), c.facing);
        // 512 less than the planted y: the victim is lifted by one pixel as it is thrown.
        EXPECT_EQ(get(victim, cr::y), (194 + 2 + box_dy) * 512 - 2512);
        EXPECT_EQ(get(victim, cr::pending_damage), 35);
        const recorded_call& played = sound_.calls().back();
        EXPECT_EQ(played.registers.eax, 11u);
        EXPECT_EQ(played.registers.edx, 100 + current);
        EXPECT_EQ(played.registers.ebx, 128u);
        EXPECT_EQ(played.registers.ecx, current);
        EXPECT_EQ(pan_.calls().back().registers.eax, current);
    }
    // Once thrown it is passed by.
    const u32 sounds = sound_.count();
    // The victim is not reset this time, so its moving flag is still 1 and neither the sound nor
    // the 30 damage comes again.
    fly();
    EXPECT_EQ(sound_.count(), sounds);
    EXPECT_EQ(get(victim, cr::pending_damage), 35);
}

TEST_F(run_flying_charge_test, the_tunnel_is_cut_inside_the_limits_and_the_flyer_leaves_at_the_edges) {
    struct tunnel_case {
        i32 x, y, facing;
        bool crater;
        i32 column, row;  // where the crater is drawn
        bool leaves;
    };
    // The crater column is xb + facing x 3, its row py - 6 + 4.
    const tunnel_case cases[] = {
        {400, 200, 1, true, 403, 196, false}, {400, 200, -1, true, 385, 196, false}, {-3, 200, 1, true, -2, 196, true},
        {-2, 200, 1, true, 1, 196, false},    {15, 200, -1, true, -2, 196, true},    {16, 200, -1, true, 1, 196, false},
        {948, 200, 1, true, 951, 196, false}, {949, 200, 1, false, 0, 0, true},      {400, 11, 1, true, 403, 7, false},
        {400, 10, 1, false, 0, 0, true},      {400, 383, 1, true, 403, 379, false},  {400, 384, 1, false, 0, 0, true},
        {400, -500, 1, false, 0, 0, true},    {-3, 5, 1, true, -2, 1, true},
    };
    for (const tunnel_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " facing " << c.facing);
        // The map starts solid here, so that the pixels opened by the crater stand out as 0x80.
        fill_guest_memory(ground_byte, landscape_map::first, landscape_map::size);
        place(c.x, c.y, c.facing);
        flight(0, 0);
        const u32 craters = crater_.count(), leaves = leaves_.count();
        fly();
        ASSERT_EQ(crater_.count(), craters + (c.crater ? 1 : 0));
        if (c.crater) {
            const recorded_call& cut = crater_.calls().back();
            EXPECT_EQ(cut.registers.eax, shape);
            EXPECT_EQ(cut.registers.edx, landscape_map::first);
            EXPECT_EQ(static_cast<i32>(cut.registers.ebx), c.column);
            EXPECT_EQ(static_cast<i32>(cut.registers.ecx), c.row);
            // Width and height of the piece, then the row strides of the sheet and of the map.
            EXPECT_EQ(std::vector<u32>(cut.arguments, cut.arguments + 4), (std::vector<u32>{16, 14, 320, 960}));
            EXPECT_EQ(cut.return_address, run_flying_charge_address);
            const i32 last_column = c.column + 15, last_row = c.row + 13;
            // Reads are made only inside the 960 x 400 map. The piece drawn at column 951 ends at
            // 966 and is left out.
            if (last_column < 960 && last_row < 400 && c.row >= 0) {
                EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(last_column), static_cast<u32>(last_row))),
                          0x80u);
            }
            // The pixel just right of the rectangle must still be ground, which catches a piece
            // cut too wide.
            if (last_column + 1 < 960 && c.row >= 0) {
                EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(last_column + 1), static_cast<u32>(c.row))),
                          ground_byte);
            }
        }
        ASSERT_EQ(leaves_.count(), leaves + (c.leaves ? 1 : 0));
        if (c.leaves) {
            EXPECT_EQ(leaves_.calls().back().registers.eax, flyer);
            // x is already moved past the last of the 960 columns when the leaving is called, so
            // the order of those two steps is part of what is checked.
            EXPECT_EQ(x_when_leaving_.back(), 961 * 512);
        } else {
            EXPECT_EQ(get(flyer, cr::x), c.x * 512 + (c.x < 0 ? -200 : 200));
        }
    }
}

TEST_F(run_flying_charge_test, the_camera_follows_the_flyer_with_its_speed) {
    for (i32 facing : {1, -1}) {
        SCOPED_TRACE(facing);
        mem_write32(turn::camera_target_x, 0);
        mem_write32(turn::camera_target_y, 0);
        mem_write32(turn::camera_follow_mode, 0);
        place(400, 200, facing);
        flight(0, 0);
        fly();
        // Facing -1 shifts the base column by 12 to 388, so the target falls from 832 to 784
        // although the flyer stands at the same x.
        EXPECT_EQ(mem_read32(turn::camera_target_x), 4u * (facing == 1 ? 400 : 388) - 768);
        EXPECT_EQ(mem_read32(turn::camera_target_y), 4u * 194 - 288);
        EXPECT_EQ(mem_read32(turn::camera_follow_mode), 1u);
    }
    // Flying up and to the left the room is kept on the other sides.
    mem_write32(turn::camera_target_x, 4000);
    mem_write32(turn::camera_target_y, 1500);
    set(flyer, cr::speed_x, -300);
    set(flyer, cr::speed_y, -200);
    place(400, 200, -1);
    fly();
    // A negative speed changes the margins from 768 to 512 across and from 288 to 256 down.
    EXPECT_EQ(mem_read32(turn::camera_target_x), 4u * 388 - 512);
    EXPECT_EQ(mem_read32(turn::camera_target_y), 4u * 194 - 256);
}

}  // namespace
