// The steered projectile's launches into record 0 by launch code (start along
// the aim, speeds by power or fixed factors, the pulled-back start, the
// countdowns, sprites and sounds), record 0 busy, an unknown code, the
// computer player's hooks; the volley shot's free record, spread and speeds;
// the volley's rhythm of shots and sounds and its end.
#include <optional>
#include <vector>

#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_globals.h"
#include "game/projectiles/steered_projectile_record.h"
#include "game/sound/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/projectiles/projectiles_doubles.h"
#include "game/objects/line_tool_state.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace cr = creature_record;
namespace sp = steered_projectile_record;
namespace ts = turn_state_block;
using speech_words::blast_marker;  // launch_countdown

// Launches projectiles for creature 4 and compares the resulting record, globals and sound calls
// with values worked out by hand or by the start_x and start_y helpers. The sequence is aim(),
// which frees record 0 and marks its other fields stale, then launch() with a code in EAX. A field
// that still reads stale afterwards was not written by that launch. The volley tests reuse the
// same creature and aim, but go through launch_volley_shot, which searches for a free record, and
// volley_tick, which counts down and calls it.
constexpr u32 n = 4;
constexpr i32 box_x = 300 * px + 100, box_y = 200 * px + 50;
constexpr u32 stale = 0x5d5d5d5d;
constexpr u32 r0 = sp::first;

class steered_launch_test : public game_fixture {
protected:
    // Held in an optional because it is created in SetUp after the base fixture is ready, and
    // because the volley test replaces it with a double that also notes the countdown.
    std::optional<recording_double> sound_double;
    const recording_double& sound() const { return *sound_double; }

    void SetUp() override {
        game_fixture::SetUp();
        sound_double.emplace(play_sound, 0, sound_played);
        plant_sine_table();
        mem_write32(ts::current_creature, n);
        write_i32(cr::at(n) + cr::box_x, box_x);
        write_i32(cr::at(n) + cr::box_y, box_y);
        // Placed 7 pixels off the box so that a launch measured from the creature's x instead of
        // box_x would miss the expected start.
        write_i32(cr::at(n) + cr::x, box_x + 7 * px);  // not the launch point
        write_i32(ts::shot_power, 100);
        // The camera is kept in quarter pixels, so this puts the left edge of the view at pixel
        // 200, the 200 used in the pan sums below.
        mem_write32(ts::camera_x, 4 * 200);
    }
    // Must be called again before another launch, because a launch leaves record 0 live. The fill
    // comes first and the zero x after it; the other way round the record would count as busy and
    // nothing would be launched.
    void aim(i32 facing, i32 ax, i32 ay) {
        write_i32(cr::at(n) + cr::facing, facing);
        write_i32(ts::aim_offset_x, ax);
        write_i32(ts::aim_offset_y, ay);
        fill_guest_memory(0x5d, r0, sp::size);
        mem_write32(r0 + sp::x, 0);
        mem_write32(blast_marker, stale);
        mem_write32(ts::steer_ticks, stale);
    }
    void launch(u32 code) {
        regs.eax = code;
        ASSERT_TRUE(call_guest(launch_steered_projectile));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The start lies 3 pixels right of the box for a positive facing and 5 pixels left of it
    // otherwise, so facing 0 counts as left. An aim offset of 30 adds 6 pixels, truncated toward
    // zero: 20 gives 2048 and -3 gives -307.
    static i32 start_x(i32 facing, i32 ax) { return box_x + (facing > 0 ? 1536 : -2560) + ax * 3072 / 30; }
    // A positive vertical aim offset points up the screen and is therefore subtracted.
    static i32 start_y(i32 ay) { return box_y - 2560 - ay * 3072 / 30; }
};

TEST_F(steered_launch_test, code_0_flies_by_the_power_from_two_thirds_of_a_tick_back) {
    aim(1, 20, 22);
    launch(0);
    // p = 349 x 85 = 29665: speeds 2317 and -2549, pulled back by 1544 and -1699.
    EXPECT_EQ(read_i32(r0 + sp::speed_x), 2317);
    EXPECT_EQ(read_i32(r0 + sp::speed_y), -2549);
    EXPECT_EQ(read_i32(r0 + sp::x), box_x + 1536 + 2048 - 1544);
    EXPECT_EQ(read_i32(r0 + sp::y), box_y - 2560 - 2252 + 1699);
    EXPECT_EQ(mem_read32(r0 + sp::sprite), projectile_sprites::steered_directions);
    EXPECT_EQ(mem_read32(r0 + sp::launch_code), 0u);
    EXPECT_EQ(read_i32(r0 + sp::flight_countdown), 32);
    // The launch leaves previous_x alone, so its old content survives into the new flight.
    EXPECT_EQ(mem_read32(r0 + sp::previous_x), stale);
    EXPECT_EQ(read_i32(blast_marker), 75);
    EXPECT_EQ(mem_read32(ts::steer_ticks), stale);
    EXPECT_EQ(sound().count(), 0u);
}

TEST_F(steered_launch_test, code_1_is_thrown_light_with_its_sound_and_keeps_its_sprite) {
    aim(-1, -20, 10);
    launch(1);
    EXPECT_EQ(read_i32(r0 + sp::x), start_x(-1, -20));
    EXPECT_EQ(read_i32(r0 + sp::y), start_y(10) + 512);
    // Here the speeds are the aim offsets times 400, whatever the shot power: -20 gives -8000, and
    // 10 upward gives -4000.
    EXPECT_EQ(read_i32(r0 + sp::speed_x), -8000);
    EXPECT_EQ(read_i32(r0 + sp::speed_y), -4000);
    EXPECT_EQ(mem_read32(r0 + sp::sprite), stale);
    EXPECT_EQ(read_i32(blast_marker), 24);
    ASSERT_EQ(sound().count(), 1u);
    const guest_registers& at = sound().calls()[0].registers;
    EXPECT_EQ(at.eax, 13u);
    // The pan is taken from the start column on screen: x 149092 is pixel 291, 91 pixels from the
    // camera edge, so 255 x 229 / 320 = 182. The value falls as the start moves right.
    EXPECT_EQ(at.edx, static_cast<u32>(255 * (320 - (start_x(-1, -20) / px - 200)) / 320));
    EXPECT_EQ(at.ebx, 255u);
    EXPECT_EQ(at.ecx, n);
}

TEST_F(steered_launch_test, code_2_starts_the_steering_from_half_a_tick_back_truncating_toward_zero) {
    aim(1, -3, 0);
    launch(2);
    // Rounding down would give -348. The pull-back halves the truncated speed and truncates again,
    // -347 / 2 = -173, and subtracting that moves the start right by 173.
    EXPECT_EQ(read_i32(r0 + sp::speed_x), -347);  // -88995 / 256
    EXPECT_EQ(read_i32(r0 + sp::x), start_x(1, -3) + 173);
    EXPECT_EQ(read_i32(r0 + sp::y), start_y(0) - 1024);
    EXPECT_EQ(mem_read32(ts::steer_ticks), 1u);  // steering_counter
    EXPECT_EQ(read_i32(blast_marker), 75);
    EXPECT_EQ(mem_read32(r0 + sp::sprite), projectile_sprites::steered_directions);
    EXPECT_EQ(sound().count(), 0u);
}

TEST_F(steered_launch_test, code_34_flies_flat_in_the_facing_direction_with_facing_0_split_between_both) {
    struct flat_case {
        i32 facing, x, speed_x;
        u32 sprite;
    };
    // The aim offsets 25 and -16 have no effect. The start is the facing side's 1536 or -2560,
    // less two thirds of the speed, 1024. Facing 0 takes the left-hand start but the rightward
    // speed: -2560 - 1024 = -3584.
    const flat_case cases[] = {
        {1, box_x + 512, 1536, projectile_sprites::horizontal_shot_right},
        {-1, box_x - 1536, -1536, projectile_sprites::horizontal_shot_left},
        {0, box_x - 3584, 1536, projectile_sprites::horizontal_shot_right},
    };
    for (const flat_case& c : cases) {
        aim(c.facing, 25, -16);
        launch(34);
        EXPECT_EQ(read_i32(r0 + sp::x), c.x) << c.facing;
        EXPECT_EQ(read_i32(r0 + sp::y), box_y - 1536);
        EXPECT_EQ(read_i32(r0 + sp::speed_x), c.speed_x);
        EXPECT_EQ(read_i32(r0 + sp::speed_y), 0);
        EXPECT_EQ(mem_read32(r0 + sp::sprite), c.sprite);
        EXPECT_EQ(read_i32(r0 + sp::flight_countdown), 20);
        EXPECT_EQ(mem_read32(blast_marker), stale);
    }
}

TEST_F(steered_launch_test, code_56_recomputes_the_aim_offsets_after_using_the_old_ones_for_the_start) {
    for (const i32 facing : {1, -1, 0}) {
        aim(facing, 9, -9);
        // The angle lies above one turn of 256 steps, so it has to be reduced to 0x18 before the
        // table is read.
        mem_write32(ts::aim_angle, 0x118);
        mem_write32(line_tool_state::rope_swung, 1);
        launch(56);
        const i32 side = facing == 1 ? 1 : -1;
        // The horizontal offset reads the sine a quarter turn (64 steps) further on. With the
        // planted table the offsets become 24 and 16, so facing right the speeds are 3600 and
        // -2400. The start still uses the old 9 and -9.
        const i32 oy = sine_entry(0x18) * 30 / 65536, ox = sine_entry(0x58) * 30 / 65536 * side;
        EXPECT_EQ(read_i32(ts::aim_offset_x), ox) << facing;
        EXPECT_EQ(read_i32(ts::aim_offset_y), oy);
        EXPECT_EQ(read_i32(r0 + sp::x), start_x(facing, 9));
        EXPECT_EQ(read_i32(r0 + sp::y), start_y(-9));
        EXPECT_EQ(read_i32(r0 + sp::speed_x), ox * 150);
        EXPECT_EQ(read_i32(r0 + sp::speed_y), -oy * 150);
        EXPECT_EQ(mem_read32(r0 + sp::sprite), projectile_sprites::small);
        EXPECT_EQ(mem_read32(line_tool_state::rope_swung), 0u);
        // The sound double keeps its calls over the three facings, so the latest one is the call
        // to look at.
        EXPECT_EQ(sound().calls().back().registers.eax, 13u);
        EXPECT_EQ(sound().calls().back().registers.ebx, 32u);
    }
}

TEST_F(steered_launch_test, an_unknown_code_leaves_record_0_live_with_stale_speeds_and_sprite) {
    aim(1, 12, 5);
    launch(7);
    // The start is the plain one without a pull-back; the position, the code and the countdown do
    // not depend on the code being known, while the speeds do.
    EXPECT_EQ(read_i32(r0 + sp::x), start_x(1, 12));
    EXPECT_EQ(read_i32(r0 + sp::y), start_y(5));
    EXPECT_EQ(mem_read32(r0 + sp::launch_code), 7u);
    EXPECT_EQ(read_i32(r0 + sp::flight_countdown), 32);
    EXPECT_EQ(mem_read32(r0 + sp::speed_x), stale);
    EXPECT_EQ(mem_read32(r0 + sp::speed_y), stale);
    EXPECT_EQ(mem_read32(r0 + sp::sprite), stale);
    EXPECT_EQ(mem_read32(blast_marker), stale);
    EXPECT_EQ(sound().count(), 0u);
}

TEST_F(steered_launch_test, while_record_0_flies_no_code_changes_anything) {
    recording_double place(ai_place_steered_shot), start(ai_set_steered_start);
    // With the computer player active its hooks could be called too, so their zero counts below
    // mean that the busy check comes before them.
    mem_write32(computer_player::active, 1);
    for (const u32 code : {0u, 1u, 2u, 34u, 56u, 7u}) {
        aim(1, 12, 5);
        mem_write32(r0 + sp::x, 44 * px);
        // Record 1 is free on purpose: this launcher must not fall back to another record when
        // record 0 is busy.
        mem_write32(sp::at(1) + sp::x, 0);
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 16;
        launch(code);
        EXPECT_EQ(snapshot.writes_outside({{stack, 16}}), "") << code;
    }
    EXPECT_EQ(sound().count() + place.count() + start.count(), 0u);
}

TEST_F(steered_launch_test, the_computer_players_plan_places_codes_0_and_1_and_not_code_2) {
    mem_write32(computer_player::active, 1);
    recording_double place(ai_place_steered_shot, 0, [](const recorded_call& call) {
        write_i32(sp::at(call.registers.eax) + sp::x, 77 * px);
        // EAX comes back changed, so a launcher that took it for the record index after the call
        // would go on with record 9.
        regs.eax = 9;
    });
    recording_double start(ai_set_steered_start, 0, [](const recorded_call& call) {
        write_i32(sp::at(call.registers.eax) + sp::x, 250 * px);
        write_i32(sp::at(call.registers.eax) + sp::speed_x, -31);
        regs.eax = call.registers.eax * 9;
    });
    aim(1, 20, 22);
    launch(0);
    ASSERT_EQ(place.count(), 1u);
    EXPECT_EQ(place.calls()[0].registers.eax, 0u);
    EXPECT_EQ(read_i32(r0 + sp::x), 77 * px);
    // For code 0 the hook takes the place of the launcher's own start and speeds, but the
    // countdown behind blast_marker is still set.
    EXPECT_EQ(mem_read32(r0 + sp::speed_x), stale);  // the plan's own, here untouched
    EXPECT_EQ(read_i32(blast_marker), 75);

    aim(1, 20, 22);
    launch(1);
    ASSERT_EQ(start.count(), 1u);
    EXPECT_EQ(read_i32(r0 + sp::speed_x), -31);
    EXPECT_EQ(sound().calls()[0].registers.edx, static_cast<u32>(255 * (320 - 50) / 320));  // panned at the plan's x
    EXPECT_EQ(read_i32(blast_marker), 24);

    aim(1, 20, 22);
    launch(2);
    // The total stays at 2, so code 2 asked neither hook, and its speed is the power-based 2317 as
    // for code 0.
    EXPECT_EQ(place.count() + start.count(), 2u);
    EXPECT_EQ(read_i32(r0 + sp::speed_x), 2317);
}

class volley_test : public steered_launch_test {
protected:
    void shot() {
        ASSERT_TRUE(call_guest(launch_volley_shot));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(volley_test, a_shot_takes_the_first_free_record_along_the_aim_spread_by_a_random_step) {
    struct shot_case {
        u32 tool;
        i32 facing, spread;
    };
    // The facing 0 case separates two uses of the facing: the start treats it as left, while the
    // speed is multiplied by it and becomes 0.
    for (const shot_case& c : {shot_case{39, 1, 2}, {47, -1, 4}, {47, 0, 4}}) {
        for (u32 k = 0; k < sp::count; ++k) mem_write32(sp::at(k) + sp::x, k == 0 || k == 2 ? 0 : 5 * px);
        write_i32(cr::at(n) + cr::tool_state, static_cast<i32>(c.tool));
        write_i32(cr::at(n) + cr::facing, c.facing);
        write_i32(ts::aim_offset_x, 15);
        write_i32(ts::aim_offset_y, -26);
        mem_write32(ts::aim_angle, 0x2fe);
        // After these two writes records 1 and 2 are both free, so taking record 1 shows that the
        // search runs upward and stops at the first hit.
        mem_write32(sp::at(0) + sp::x, 9 * px);  // record 1 is the first free one
        mem_write32(sp::at(1) + sp::x, 0);
        seed_random(0x2222, 1);
        random_model model;
        shot();
        // The angle sits just below a full turn, so a positive step of 2 or more wraps: 0xfe + 2
        // becomes 0.
        const u32 a = (0x2fe + static_cast<u32>(model.draw(-c.spread, c.spread))) & 0xff;
        const u32 r = sp::at(1);
        EXPECT_EQ(read_i32(r + sp::x), start_x(c.facing, 15));
        EXPECT_EQ(read_i32(r + sp::y), start_y(-26) + 512);
        EXPECT_EQ(mem_read32(r + sp::launch_code), c.tool);
        EXPECT_EQ(read_i32(r + sp::flight_countdown), 0);
        // The scaled sine is truncated to a whole number within 30 before the factor 400 is
        // applied, so speeds come in steps of 400. At angle 0xfe the parts are 29 and -1, which
        // gives 11600 and 400 when facing right.
        EXPECT_EQ(read_i32(r + sp::speed_x), sine_entry(a + 64) * 30 / 65536 * (c.facing * 400)) << c.tool;
        EXPECT_EQ(read_i32(r + sp::speed_y), sine_entry(a) * 30 / 65536 * -400) << c.tool;
        EXPECT_EQ(mem_read32(random_stream::seed), model.seed);
        if (c.facing == 0) {
            EXPECT_EQ(read_i32(r + sp::speed_x), 0);
        }
    }
}

TEST_F(volley_test, a_shot_with_every_record_live_is_dropped_and_the_plan_starts_a_shot_in_its_record) {
    for (u32 k = 0; k < sp::count; ++k) mem_write32(sp::at(k) + sp::x, 5 * px);
    recording_double start(ai_set_steered_start);
    mem_write32(computer_player::active, 1);
    guest_memory_snapshot snapshot;
    const u32 stack = regs.esp - 16;
    shot();
    // The random seed is not among the allowed writes, so a dropped shot must not draw from the
    // stream.
    EXPECT_EQ(snapshot.writes_outside({{stack, 16}}), "");
    mem_write32(sp::at(6) + sp::x, 0);
    shot();
    ASSERT_EQ(start.count(), 1u);
    EXPECT_EQ(start.calls()[0].registers.eax, 6u);
}

TEST_F(volley_test, volleys_of_72_and_84_fire_24_and_14_shots_with_their_sounds_then_end_the_control) {
    struct volley_case {
        u32 tool, count, shots, sounds;
        std::vector<u32> first_shots, first_sounds;
    };
    // The countdown is lowered before it is tested. Tool 47 fires when it is a multiple of 3 and
    // sounds when it is odd: from 71 down to 0 that is 24 shots and 36 sounds. Tool 39 fires on
    // multiples of 6 and sounds when the remainder by 4 is 3: 14 shots and 21 sounds.
    const volley_case cases[] = {
        {47, 72, 24, 36, {69, 66, 63}, {71, 69, 67}},
        {39, 84, 14, 21, {78, 72, 66}, {83, 79, 75}},
    };
    for (const volley_case& c : cases) {
        write_i32(cr::at(n) + cr::tool_state, static_cast<i32>(c.tool));
        mem_write32(ts::aim_locked, c.count);  // volley_countdown
        mem_write32(ts::controls_enabled, 1);
        std::vector<u32> shots, sounds;
        // The shot itself is replaced, so the lambda can note the countdown as the launcher would
        // see it.
        recording_double launcher(launch_volley_shot, 0,
                                  [&](const recorded_call&) { shots.push_back(mem_read32(ts::aim_locked)); });
        sound_double.reset();
        sound_double.emplace(play_sound, 0, [&](const recorded_call& call) {
            sounds.push_back(mem_read32(ts::aim_locked));
            sound_played(call);
        });
        for (u32 t = 0; t < c.count; ++t) {
            // The controls have to stay enabled until the tick that reaches 0, which fires the
            // last shot and also ends the control.
            EXPECT_EQ(mem_read32(ts::controls_enabled), 1u);
            ASSERT_TRUE(call_guest(volley_tick));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        }
        EXPECT_EQ(shots.size(), c.shots);
        EXPECT_EQ(sounds.size(), c.sounds);
        EXPECT_EQ(std::vector<u32>(shots.begin(), shots.begin() + 3), c.first_shots);
        EXPECT_EQ(std::vector<u32>(sounds.begin(), sounds.begin() + 3), c.first_sounds);
        EXPECT_EQ(shots.back(), 0u);
        EXPECT_EQ(sound().calls()[0].registers.eax, 21u);
        EXPECT_EQ(sound().calls()[0].registers.ebx, 255u);
        EXPECT_EQ(sound().calls()[0].registers.ecx, n);
        EXPECT_EQ(mem_read32(ts::controls_enabled), 0u);
        // A volley already counted out does nothing.
        mem_write32(ts::controls_enabled, 1);
        ASSERT_TRUE(call_guest(volley_tick));
        EXPECT_EQ(mem_read32(ts::controls_enabled), 1u);
        EXPECT_EQ(shots.size(), c.shots);
    }
}

TEST_F(volley_test, with_every_record_live_the_volley_still_counts_down_and_sounds) {
    // Here the real launch_volley_shot runs and finds no free record, so the countdown and the
    // sound must not depend on its success.
    for (u32 k = 0; k < sp::count; ++k) mem_write32(sp::at(k) + sp::x, 5 * px);
    write_i32(cr::at(n) + cr::tool_state, 47);
    mem_write32(ts::aim_locked, 4);
    ASSERT_TRUE(call_guest(volley_tick));  // n = 3: a shot, a sound
    EXPECT_EQ(mem_read32(ts::aim_locked), 3u);
    EXPECT_EQ(sound().count(), 1u);
    for (u32 k = 0; k < sp::count; ++k) EXPECT_EQ(read_i32(sp::at(k) + sp::x), 5 * px);
}

}  // namespace
