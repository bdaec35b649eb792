// The animation events of the current creature with recording doubles for
// the launchers, the box search (as the search behaves), the camera, the pan,
// the sample and the crater; the real pixel test, random stream, flight
// direction and rising dig. Then the flight direction and the rising dig on
// their own.
#include <vector>

#include "game/explosions/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/round_globals.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/game/physics/creature_motion_doubles.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace at = animation_table;
namespace rg = round_globals_block;
namespace turn = turn_state_block;

constexpr u32 c = 9;  // the current creature
constexpr u32 sheet = sprite_files::sprite_sheet, mirror = sprite_files::sprite_sheet_mirror;
// Byte offsets into a sheet 320 bytes wide: row 384, column 224. The five flight shapes follow
// each other at 16 bytes, and the mirrored sheet uses the same offsets.
constexpr u32 flight_right = sheet + 320 * 384 + 224, flight_left = mirror + 320 * 384 + 224;
constexpr u32 rising_right = sheet + 320 * 688 + 304, rising_left = mirror + 320 * 688 + 304;

i32 get(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }
// Signed, because the box offsets in a row can be negative.
i32 row_word(u32 animation, u32 offset) { return static_cast<i32>(mem_read32(at::at(animation) + offset)); }

// Sets up one current creature in an open landscape and replaces the outgoing calls by doubles.
// Tests plant state, run event() and then read the record, the turn words and the recorded calls.
class animation_event_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The rising dig treats a map byte of 0x80 as free and 0x10 as ground, so the map starts
        // out with nothing in the way.
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        mem_write32(turn::current_creature, c);
        // These three differ from what an ended shot leaves, which is power 16, one shot fewer or
        // none, and hold 50, so a missing write shows.
        mem_write32(turn::shot_power, 60);
        mem_write32(turn::controls_enabled, 5);
        mem_write32(turn::camera_hold, 3);
        set(c, cr::x, 400 * 512 + 100);
        set(c, cr::y, 200 * 512 + 300);
        set(c, cr::facing, 1);
        set(c, cr::action_state, 1);
        set(c, cr::animation_phase, 0x123);
        // Row 33 is the one the flying charge rewrites. With 0x55 in each word, the words it must
        // leave alone, step and event frame, can be checked afterwards.
        for (u32 offset :
             {at::first_frame, at::last_frame, at::step, at::box_offset_x, at::box_offset_y, at::event_frame})
            mem_write32(at::at(33) + offset, 0x55);
    }
    void event(u32 animation) {
        regs.eax = animation;
        ASSERT_TRUE(call_guest(run_animation_event));
        // EAX is not checked: it carries the animation number in, and the launcher doubles
        // overwrite it.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // Takes the power at the moment of the launch, because the event sets it to 16 afterwards and
    // a check after the call would come too late.
    static void launch_seen(std::vector<u32>& powers) { powers.push_back(mem_read32(turn::shot_power)); }

    // Declared before the doubles whose lambdas write to it, so that it is built before them and
    // destroyed after them. The same holds for camera_positions_.
    std::vector<u32> powers_at_launch_;
    recording_double steered_{launch_steered_projectile, 0, [this](const recorded_call&) {
                                  launch_seen(powers_at_launch_);
                                  regs.eax = 0x11;
                              }};
    recording_double bouncing_{launch_bouncing_projectile, 0, [this](const recorded_call&) {
                                   launch_seen(powers_at_launch_);
                                   regs.eax = 0x22;
                               }};
    recording_double box_{other_creature_in_box, 0, physics_test::first_creature_in_box};
    std::vector<i32> camera_positions_;
    // Notes where the creature stands when the camera is called, which shows whether the move was
    // already stored by then.
    recording_double camera_{camera_to_current_creature, 0, [this](const recorded_call&) {
                                 camera_positions_.push_back(get(c, cr::x));
                                 camera_positions_.push_back(get(c, cr::y));
                             }};
    recording_double pan_{creature_pan, 0, physics_test::pan_of_creature};
    recording_double sound_{play_sound, 0, physics_test::sound_played};
    // The 16 goes with four stack arguments of four bytes, as the dig test at the end reads them.
    recording_double crater_{draw_crater, 16, physics_test::crater_cut};
};

TEST_F(animation_event_test, numbers_without_an_event_change_nothing) {
    std::vector<u32> quiet;
    for (u32 a = 0; a <= 70; ++a) quiet.push_back(a);
    // The 23 numbers that do have an event, each run by a test below. A new event has to be added
    // here, or this test reports its writes.
    const std::vector<u32> busy = {1, 2, 3, 5, 7, 8, 9, 22, 26, 32, 33, 35, 37, 39, 44, 45, 46, 47, 53, 55, 64, 65, 68};
    for (u32 a : busy) std::erase(quiet, a);
    // Numbers past the rows must be ignored too. 0x80000001 would run event 1 if the top bit were
    // dropped, and 0xffffffff is -1 to a signed compare.
    quiet.insert(quiet.end(), {69, 100, 0x80000001u, 0xffffffffu});
    for (u32 a : quiet) {
        SCOPED_TRACE(a);
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        event(a);
        // Only the 64 bytes below the restored stack pointer, where the call keeps its frame, may
        // differ from the snapshot.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
    }
    EXPECT_EQ(steered_.count() + bouncing_.count() + box_.count() + camera_.count() + sound_.count(), 0u);
}

TEST_F(animation_event_test, a_launch_fires_with_its_code_then_ends_the_shot) {
    struct launch_case {
        u32 animation;
        bool steered;
        u32 code, shots_after, target_choice_after;
    };
    // The code reaches the launcher in EAX. Most launches take one shot from 5 to 4, but 35 takes
    // them all, and only 44 to 46 switch the target choice off.
    const launch_case cases[] = {
        {1, true, 0, 4, 1},    {2, true, 0, 4, 1},  {3, true, 0, 4, 1},    {5, false, 4, 4, 1},
        {7, true, 1, 4, 1},    {8, true, 1, 4, 1},  {9, true, 1, 4, 1},    {35, true, 34, 0, 1},
        {37, false, 36, 4, 1}, {39, true, 1, 4, 1}, {44, true, 2, 4, 0},   {45, true, 2, 4, 0},
        {46, true, 2, 4, 0},   {47, true, 1, 4, 1}, {55, false, 54, 4, 1}, {68, false, 67, 4, 1},
    };
    for (const launch_case& l : cases) {
        SCOPED_TRACE(l.animation);
        // Planted again for each case, since the event before left 16, a lower shot count and 50
        // behind.
        mem_write32(turn::shot_power, 60);
        mem_write32(turn::controls_enabled, 5);
        mem_write32(turn::target_choice_active, 1);
        mem_write32(turn::camera_hold, 3);
        powers_at_launch_.clear();
        const u32 steered = steered_.count(), bouncing = bouncing_.count();
        event(l.animation);
        const recording_double& launcher = l.steered ? steered_ : bouncing_;
        // Both counts are checked, so firing the wrong launcher fails as well as firing none, and
        // back() below has a call to read.
        ASSERT_EQ(steered_.count(), steered + (l.steered ? 1 : 0));
        ASSERT_EQ(bouncing_.count(), bouncing + (l.steered ? 0 : 1));
        EXPECT_EQ(launcher.calls().back().registers.eax, l.code);
        EXPECT_EQ(launcher.calls().back().return_address, run_animation_event_address);
        EXPECT_EQ(powers_at_launch_, (std::vector<u32>{60}));  // the launcher reads the power
        EXPECT_EQ(mem_read32(turn::shot_power), 16u);
        EXPECT_EQ(mem_read32(turn::controls_enabled), l.shots_after);
        EXPECT_EQ(mem_read32(turn::target_choice_active), l.target_choice_after);
        EXPECT_EQ(mem_read32(turn::camera_hold), 50u);
    }
    // One shot in the turn: none left after it.
    mem_write32(turn::controls_enabled, 1);
    // From one shot the same event reaches 0, where the table above went from 5 to 4.
    event(1);
    EXPECT_EQ(mem_read32(turn::controls_enabled), 0u);
}

TEST_F(animation_event_test, the_teleport_puts_the_creature_beside_the_target_cursor) {
    struct teleport_case {
        i32 tx, ty, x, y;
    };
    // The cursor is divided by 4, rounding toward zero, then 4 is added across and 2 down. For x,
    // 1001 gives 250 + 4 = 254, and -9 gives -2 + 4 = 2; rounding down would give 1.
    const teleport_case cases[] = {
        {-3, 5, 4 * 512, 1536},
        {1001, 403, 254 * 512, 102 * 512},
        {-9, -9, 2 * 512, 0},
    };
    for (const teleport_case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.tx << ", " << t.ty);
        mem_write32(turn::target_cursor_x, static_cast<u32>(t.tx));
        mem_write32(turn::target_cursor_y, static_cast<u32>(t.ty));
        mem_write32(turn::controls_enabled, 5);
        camera_positions_.clear();
        event(22);
        EXPECT_EQ(get(c, cr::x), t.x);
        EXPECT_EQ(get(c, cr::y), t.y);
        EXPECT_EQ(get(c, cr::box_x), t.x);
        EXPECT_EQ(get(c, cr::box_y), t.y);
        // The camera is called once, and only after the new position is in the record; otherwise
        // it would have seen the old place.
        EXPECT_EQ(camera_positions_, (std::vector<i32>{t.x, t.y}));
        EXPECT_EQ(mem_read32(turn::shot_power), 16u);
        EXPECT_EQ(mem_read32(turn::camera_hold), 50u);
        EXPECT_EQ(mem_read32(turn::teleport_arrive_ticks), 75u);
        // Unlike a launch, the teleport event leaves the number of shots as it was.
        EXPECT_EQ(mem_read32(turn::controls_enabled), 5u);
    }
}

TEST_F(animation_event_test, the_rising_dig_starts_with_a_lift_where_the_point_above_is_free) {
    struct rising_case {
        const char* name;
        u32 counter;
        i32 speed_y;
        bool ground_above, carves, lifted;
    };
    // The event runs the dig before it sets the upward speed, so a standing creature carves
    // nothing yet. One already rising carves at counter 0 but not at 2. The lift depends only on
    // the point above.
    const rising_case cases[] = {
        {"standing, free above", 0, 0, false, false, true},
        {"already rising, counter 0", 0, -300, false, true, true},
        {"already rising, counter 2", 2, -300, false, false, true},
        {"ground 4 pixels above", 0, 0, true, false, false},
    };
    for (const rising_case& r : cases) {
        SCOPED_TRACE(r.name);
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        // The creature stands in pixel 400, 200; the point tested lies 4 pixels higher, at row
        // 196. The fill above removes this ground again for the next case.
        if (r.ground_above) mem_write8(landscape_map::at(400, 196), 0x10);
        set(c, cr::y, 200 * 512 + 300);
        set(c, cr::speed_y, r.speed_y);
        set(c, cr::box_x, 400 * 512);
        set(c, cr::box_y, 200 * 512);
        mem_write32(turn::rising_dig_counter, r.counter);
        mem_write32(turn::rising_dig_flag, 0);
        mem_write32(turn::controls_enabled, 5);
        // Any value other than 0xffff will do, so that the check below sees the mask being
        // written.
        mem_write16(occupancy_test_mask, 0x1234);
        const u32 craters = crater_.count(), sounds = sound_.count();
        event(26);
        EXPECT_EQ(crater_.count(), craters + (r.carves ? 1 : 0));
        EXPECT_EQ(mem_read32(turn::rising_dig_counter), 0u);
        EXPECT_EQ(mem_read32(turn::rising_dig_flag), 1u);
        // The lift is 2048, the same 4 pixels that were tested. With ground there the creature
        // stays put but still gets its upward speed.
        EXPECT_EQ(get(c, cr::y), 200 * 512 + 300 - (r.lifted ? 2048 : 0));
        EXPECT_EQ(get(c, cr::speed_y), -1535);
        EXPECT_EQ(mem_read32(turn::shot_power), 16u);
        EXPECT_EQ(mem_read32(turn::controls_enabled), 0u);
        EXPECT_EQ(mem_read32(turn::camera_hold), 50u);
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffffu);  // as point_blocked leaves it
        ASSERT_EQ(sound_.count(), sounds + 1);
        const recorded_call& sound = sound_.calls().back();
        EXPECT_EQ(sound.registers.eax, 52u);
        EXPECT_EQ(sound.registers.edx, 100 + c);
        EXPECT_EQ(sound.registers.ebx, 255u);
        EXPECT_EQ(sound.registers.ecx, c);
        // The next call of the dig carves, the creature now rising.
        regs.eax = c;
        // Works at once because the event left the counter at 0 and the speed at -1535. Had the
        // counter not been reset, the case that carved during the event would skip this hole.
        ASSERT_TRUE(call_guest(dig_while_rising));
        EXPECT_EQ(crater_.count(), craters + (r.carves ? 2 : 1));
        EXPECT_EQ(mem_read32(turn::rising_dig_counter), 1u);
    }
}

TEST_F(animation_event_test, the_flying_charge_starts_along_the_aim_from_its_rewritten_row) {
    struct start_case {
        i32 aim_x, aim_y, facing;
        i32 flight_state, flight_ticks, state_after, ticks_after;
        i32 first_frame, box_x, box_y;
        u32 shape;
        i32 crater_x, crater_y, knock_x, knock_y;
    };
    // Screen y grows downward while the aim grows upward, so aim 0, 30 picks the upward row 892
    // and 0, -30 the downward row 896. A flight state of 0 becomes 1 with its ticks cleared; any
    // other state, here -2 and 2, keeps its ticks.
    const start_case cases[] = {
        {30, 0, 1, 0, 77, 1, 0, 894, -7, 0, flight_right + 32, 0, -2, 0, 0},
        {0, 30, 1, 0, 5, 1, 0, 892, 3, 10, flight_right, -4, -2, -11, -4},
        {-21, -21, -1, -2, 9, -2, 9, 895, -5, -3, flight_left + 48, 0, 0, -6, 10},
        {0, -30, -1, 2, 30, 2, 30, 896, 2, -9, flight_right + 64, -5, -2, -14, 6},
    };
    for (const start_case& s : cases) {
        SCOPED_TRACE(testing::Message() << s.aim_x << ", " << s.aim_y);
        mem_write32(turn::aim_offset_x, static_cast<u32>(s.aim_x));
        mem_write32(turn::aim_offset_y, static_cast<u32>(s.aim_y));
        set(c, cr::facing, s.facing);
        set(c, cr::speed_x, 1);
        set(c, cr::speed_y, 2);
        mem_write32(turn::tool_17_flag, static_cast<u32>(s.flight_state));
        mem_write32(turn::tool_17_ticks, static_cast<u32>(s.flight_ticks));
        mem_write32(turn::tool_motion_flag, 0);
        mem_write32(turn::shot_power, 60);
        mem_write32(turn::controls_enabled, 5);
        event(32);
        EXPECT_EQ(mem_read32(turn::tool_motion_flag), 1u);
        EXPECT_EQ(get(c, cr::action_state), 33);
        // The phase must come from the row as just rewritten: 894 * 16 in the first case, not the
        // 0x55 planted in SetUp.
        EXPECT_EQ(get(c, cr::animation_phase), s.first_frame * 16);
        EXPECT_EQ(read_i32(turn::tool_17_flag), s.state_after);
        EXPECT_EQ(read_i32(turn::tool_17_ticks), s.ticks_after);
        EXPECT_EQ(row_word(33, at::first_frame), s.first_frame);
        EXPECT_EQ(row_word(33, at::last_frame), s.first_frame + 1);
        EXPECT_EQ(row_word(33, at::box_offset_x), s.box_x);
        EXPECT_EQ(row_word(33, at::box_offset_y), s.box_y);
        EXPECT_EQ(row_word(33, at::step), 0x55);
        EXPECT_EQ(row_word(33, at::event_frame), 0x55);
        EXPECT_EQ(mem_read32(rg::flight_shape), s.shape);
        EXPECT_EQ(read_i32(rg::flight_crater_dx), s.crater_x);
        EXPECT_EQ(read_i32(rg::flight_crater_dy), s.crater_y);
        EXPECT_EQ(read_i32(rg::flight_box_dx), s.knock_x);
        EXPECT_EQ(read_i32(rg::flight_box_dy), s.knock_y);
        // The speeds wait for the steering; the shot goes on.
        EXPECT_EQ(get(c, cr::speed_x), 1);
        EXPECT_EQ(get(c, cr::speed_y), 2);
        // The shot is still running, so the power stays at 60, although no further shots are left.
        EXPECT_EQ(mem_read32(turn::shot_power), 60u);
        EXPECT_EQ(mem_read32(turn::controls_enabled), 0u);
        EXPECT_EQ(mem_read32(turn::camera_hold), 50u);
    }
}

TEST_F(animation_event_test, the_steering_sets_the_speed_along_the_aim_and_sounds_when_starting_still) {
    struct steer_case {
        i32 speed_x, speed_y;
        bool sounds;
    };
    // Still means x speed exactly 0 and y speed between -127 and 127. One unit of x speed is
    // enough to silence the start, while y may drift by up to a quarter of a pixel.
    const steer_case cases[] = {{0, 0, true},     {0, 127, true}, {0, -127, true},  {0, 128, false},
                                {0, -128, false}, {1, 0, false},  {-4080, 0, false}};
    // The event restarts the phase at this frame, 893 * 16 = 14288.
    mem_write32(at::at(33) + at::first_frame, 893);
    mem_write32(turn::aim_offset_x, static_cast<u32>(-30));
    mem_write32(turn::aim_offset_y, 12);
    for (const steer_case& s : cases) {
        SCOPED_TRACE(testing::Message() << s.speed_x << ", " << s.speed_y);
        set(c, cr::speed_x, s.speed_x);
        set(c, cr::speed_y, s.speed_y);
        mem_write32(turn::controls_enabled, 5);
        mem_write32(turn::camera_hold, 3);
        const u32 sounds = sound_.count();
        event(33);
        ASSERT_EQ(sound_.count(), sounds + (s.sounds ? 1 : 0));
        if (s.sounds) {
            EXPECT_EQ(sound_.calls().back().registers.eax, 37u);
            EXPECT_EQ(sound_.calls().back().registers.ebx, 255u);
            EXPECT_EQ(sound_.calls().back().registers.ecx, c);
        }
        // Speed is 136 times the aim, with y turned over: -30 gives -4080 across and 12 gives
        // -1632, which is upward.
        EXPECT_EQ(get(c, cr::speed_x), -30 * 136);
        EXPECT_EQ(get(c, cr::speed_y), -12 * 136);
        EXPECT_EQ(get(c, cr::animation_phase), 893 * 16);
        EXPECT_EQ(mem_read32(turn::shot_power), 60u);
        EXPECT_EQ(mem_read32(turn::controls_enabled), 5u);
        EXPECT_EQ(mem_read32(turn::camera_hold), 50u);
    }
}

TEST_F(animation_event_test, the_shove_throws_the_first_still_creature_in_front) {
    struct shove_case {
        const char* name;
        i32 facing;
        i32 dx, dy;  // the other creature from the shover, 1/512 pixel
        i32 moving, action_state;
        bool shoved;
    };
    // Box centre 5 px ahead (facing right) or 6 px behind, 4 px up: the
    // search takes x within 12 px and y from 10 px above to 18 px below it.
    const shove_case cases[] = {
        {"right, in front", 1, 2560 + 6143, -2048 + 8000, 0, 0, true},
        {"right, too far", 1, 2560 + 6144, 0, 0, 0, false},
        {"right, too high", 1, 2560, -2048 - 5120, 0, 0, false},
        {"right, low", 1, 2560, -2048 + 9215, 0, 0, true},
        {"left, behind", -1, -3072 - 6143, 0, 0, 0, true},
        {"facing 0 counts as left", 0, -3072 - 6000, 0, 0, 0, true},
        {"moving", 1, 2560, 0, 1, 0, false},
        {"in an action", 1, 2560, 0, 0, 13, false},
    };
    // Any number but c works; its record is filled anew for each case because a shove changes it.
    constexpr u32 other = 4;
    for (const shove_case& s : cases) {
        SCOPED_TRACE(s.name);
        set(c, cr::facing, s.facing);
        set(other, cr::x, get(c, cr::x) + s.dx);
        set(other, cr::y, get(c, cr::y) + s.dy);
        set(other, cr::moving, s.moving);
        set(other, cr::action_state, s.action_state);
        set(other, cr::animation_phase, 77);
        set(other, cr::facing, 5);
        set(other, cr::speed_x, 0);
        set(other, cr::speed_y, 33);
        mem_write32(turn::controls_enabled, 5);
        mem_write32(turn::shot_power, 60);
        mem_write32(random_stream::seed, 0x2222);
        mem_write32(random_stream::addend, 3);
        // A second copy of the seed, stepped by the test's own draw. The draw gives the expected
        // sample, and the stepped seed must match the real stream afterwards.
        u32 seed = 0x2222;
        const i32 draw = physics_test::next_draw(0, 2, seed, 3);
        const u32 sounds = sound_.count();
        event(53);
        const recorded_call& box = box_.calls().back();
        // The centre shifts by facing: 5 pixels ahead to the right, or 6 pixels to the left for
        // facing 0 and below, and 4 pixels up in either case.
        EXPECT_EQ(static_cast<i32>(box.registers.eax), get(c, cr::x) + (s.facing > 0 ? 2560 : -3072));
        EXPECT_EQ(static_cast<i32>(box.registers.edx), get(c, cr::y) - 2048);
        EXPECT_EQ(box.registers.ebx, 4096u);
        EXPECT_EQ(box.registers.ecx, 9216u);
        // The shot ends whether or not anyone was hit; only the other creature's record and the
        // sound depend on the case.
        EXPECT_EQ(mem_read32(turn::shot_power), 16u);
        EXPECT_EQ(mem_read32(turn::controls_enabled), 0u);
        EXPECT_EQ(mem_read32(turn::camera_hold), 50u);
        EXPECT_EQ(get(other, cr::moving), s.shoved ? 1 : s.moving);
        EXPECT_EQ(get(other, cr::animation_phase), s.shoved ? 0 : 77);
        EXPECT_EQ(get(other, cr::facing), s.shoved ? s.facing : 5);
        // The speed is one pixel times the shover's facing. With facing 0 the search looks left,
        // yet the creature is set moving with no sideways speed.
        EXPECT_EQ(get(other, cr::speed_x), s.shoved ? s.facing * 512 : 0);
        EXPECT_EQ(get(other, cr::speed_y), s.shoved ? 0 : 33);
        ASSERT_EQ(sound_.count(), sounds + (s.shoved ? 1 : 0));
        if (!s.shoved) continue;
        const recorded_call& sound = sound_.calls().back();
        EXPECT_EQ(sound.registers.eax, static_cast<u32>(3 + draw));
        EXPECT_EQ(sound.registers.edx, 100 + c);
        EXPECT_EQ(sound.registers.ebx, 64u);
        EXPECT_EQ(sound.registers.ecx, c);
        EXPECT_EQ(mem_read32(random_stream::seed), seed);
    }
}

TEST_F(animation_event_test, the_cord_steps_into_its_second_animation_then_marks_the_cord_in_use) {
    set(c, cr::animation_phase, 99);
    // The first stage switches to action 65 from phase 0 and plays the sound, but leaves the cord
    // state at 0 until the second stage runs.
    event(64);
    EXPECT_EQ(get(c, cr::action_state), 65);
    EXPECT_EQ(get(c, cr::animation_phase), 0);
    EXPECT_EQ(mem_read32(turn::camera_hold), 50u);
    ASSERT_EQ(sound_.count(), 1u);
    EXPECT_EQ(sound_.calls()[0].registers.eax, 46u);
    EXPECT_EQ(sound_.calls()[0].registers.ebx, 255u);
    EXPECT_EQ(mem_read32(turn::cord_state), 0u);

    set(c, cr::animation_phase, 99);
    mem_write32(turn::camera_hold, 3);
    // The second stage clears the action and sets the cord state to 3 without a second sound.
    // Neither stage ends the shot, so power and shot count keep their SetUp values.
    event(65);
    EXPECT_EQ(mem_read32(turn::cord_state), 3u);
    EXPECT_EQ(get(c, cr::action_state), 0);
    EXPECT_EQ(get(c, cr::animation_phase), 0);
    EXPECT_EQ(mem_read32(turn::camera_hold), 50u);
    EXPECT_EQ(sound_.count(), 1u);
    EXPECT_EQ(mem_read32(turn::shot_power), 60u);
    EXPECT_EQ(mem_read32(turn::controls_enabled), 5u);
}

// Needs no doubles: the function works on the registers, the animation row and the flight words
// alone.
class set_flying_charge_direction_test : public game_fixture {};

TEST_F(set_flying_charge_direction_test, the_direction_picks_one_of_five_rows_and_the_sheet_by_the_sign_of_h) {
    struct direction_case {
        i32 h, v, facing;
        i32 first_frame, box_x, box_y;
        u32 shape;
        i32 crater_x, crater_y, knock_x, knock_y;
    };
    // The sign of v picks up or down and the sign of h the side, however small: -1, 0 already
    // flies left. Each row from 892 on moves the shape by 16 bytes, so 894 uses + 32. With h at 0
    // the right sheet serves both facings, and facing only changes the box of row 896. The last
    // case uses the lowest i32, where taking an absolute value would overflow.
    const direction_case cases[] = {
        {4080, 0, 1, 894, -7, 0, flight_right + 32, 0, -2, 0, 0},
        {-1, 0, 1, 894, -11, 0, flight_left + 32, 0, -2, 0, 0},
        {5, 7, -1, 895, -1, -3, flight_right + 48, 0, 0, -2, 10},
        {-5, 7, 1, 895, -5, -3, flight_left + 48, 0, 0, -6, 10},
        {5, -7, 1, 893, -2, 3, flight_right + 16, 0, -7, 0, -6},
        {-5, -7, 1, 893, -6, 3, flight_left + 16, 0, -7, -4, -6},
        {0, 4080, 1, 896, 0, -9, flight_right + 64, -5, -2, -14, 6},
        {0, 4080, -1, 896, 2, -9, flight_right + 64, -5, -2, -14, 6},
        {0, 4080, 0, 896, 0, -9, flight_right + 64, -5, -2, -14, 6},
        {0, -4080, -1, 892, 3, 10, flight_right, -4, -2, -11, -4},
        {-0x7fffffff - 1, -0x7fffffff - 1, 1, 893, -6, 3, flight_left + 16, 0, -7, -4, -6},
    };
    // Row 50 rather than 33 shows that the row comes from EAX, and creature 3 supplies the facing.
    constexpr u32 animation = 50, current = 3;
    mem_write32(turn::current_creature, current);
    for (const direction_case& d : cases) {
        SCOPED_TRACE(testing::Message() << d.h << ", " << d.v << " facing " << d.facing);
        set(current, cr::facing, d.facing);
        mem_write32(at::at(animation) + at::step, 0x66);
        mem_write32(at::at(animation) + at::event_frame, 0x67);
        // Taken after the planting above, so that only writes made by the call itself are
        // compared.
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        regs.eax = animation;
        regs.edx = static_cast<u32>(d.h);
        regs.ebx = static_cast<u32>(d.v);
        ASSERT_TRUE(call_guest(set_flying_charge_direction));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // EAX returns the shape and EBX ends up holding the animation number, which is why neither
        // is in the preserved list.
        EXPECT_EQ(regs.eax, d.shape);
        EXPECT_EQ(regs.ebx, animation);
        EXPECT_EQ(regs.edx, static_cast<u32>(d.h));
        EXPECT_EQ(row_word(animation, at::first_frame), d.first_frame);
        EXPECT_EQ(row_word(animation, at::last_frame), d.first_frame + 1);
        EXPECT_EQ(row_word(animation, at::box_offset_x), d.box_x);
        EXPECT_EQ(row_word(animation, at::box_offset_y), d.box_y);
        EXPECT_EQ(row_word(animation, at::step), 0x66);
        EXPECT_EQ(row_word(animation, at::event_frame), 0x67);
        EXPECT_EQ(mem_read32(rg::flight_shape), d.shape);
        EXPECT_EQ(read_i32(rg::flight_crater_dx), d.crater_x);
        EXPECT_EQ(read_i32(rg::flight_crater_dy), d.crater_y);
        EXPECT_EQ(read_i32(rg::flight_box_dx), d.knock_x);
        EXPECT_EQ(read_i32(rg::flight_box_dy), d.knock_y);
        // Allowed are the first 20 bytes of the row, the five flight words starting at
        // flight_shape, and 16 bytes of stack.
        EXPECT_EQ(snapshot.writes_outside({{at::at(animation), 20}, {rg::flight_shape, 20}, {regs.esp - 16, 16}}), "");
    }
}

// With both speeds 0 there is no direction to choose, so the previous shape stays and is returned
// in EAX. The registers end as they do after a real choice, but row 33 and the flight words are
// not written.
TEST_F(set_flying_charge_direction_test, no_speed_at_all_changes_nothing) {
    mem_write32(rg::flight_shape, 0x4321);
    const guest_memory_snapshot snapshot(0x400000, 0x700000);
    regs.eax = 33;
    regs.edx = 0;
    regs.ebx = 0;
    ASSERT_TRUE(call_guest(set_flying_charge_direction));
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0x4321u);
    EXPECT_EQ(regs.ebx, 33u);
    EXPECT_EQ(regs.edx, 0u);
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "");
}

// Runs the dig alone. Its double has no reaction of its own and merely records the crater calls
// with their four stack arguments.
class dig_while_rising_test : public game_fixture {
protected:
    recording_double crater_{draw_crater, 16};
};

TEST_F(dig_while_rising_test, the_hole_is_cut_above_a_rising_creature_every_third_call) {
    struct dig_case {
        i32 facing, box_x, box_y, speed_y;
        u32 counter;
        bool carves;
        u32 shape;
        i32 column, row;
    };
    // Pixels come from the box position divided by 512, rounding toward zero. The hole starts 15
    // rows up and 4 columns left when facing 1, or 12 for any other facing, so 300, 100 gives 296,
    // 85 or 288, 85. With x at -600 the pixel is -1 and the column -5.
    const dig_case cases[] = {
        {1, 300 * 512 + 511, 100 * 512, -1, 0, true, rising_right, 296, 85},
        {-1, 300 * 512, 100 * 512 + 5, -1535, 0, true, rising_left, 288, 85},
        {0, 300 * 512, 100 * 512, -1535, 0, true, rising_left, 288, 85},
        {2, 300 * 512, 100 * 512, -1535, 0, true, rising_left, 288, 85},
        {1, -600, 10 * 512, -1535, 0, true, rising_right, -5, -5},
        {1, 300 * 512, 100 * 512, -1535, 1, false, 0, 0, 0},
        {1, 300 * 512, 100 * 512, -1535, 2, false, 0, 0, 0},
        {1, 300 * 512, 100 * 512, 0, 0, false, 0, 0, 0},
        {1, 300 * 512, 100 * 512, 400, 0, false, 0, 0, 0},
    };
    constexpr u32 n = 12;
    for (const dig_case& d : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << d.facing << " counter " << d.counter << " speed " << d.speed_y);
        set(n, cr::facing, d.facing);
        set(n, cr::box_x, d.box_x);
        set(n, cr::box_y, d.box_y);
        set(n, cr::speed_y, d.speed_y);
        mem_write32(turn::rising_dig_counter, d.counter);
        const u32 craters = crater_.count();
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        regs.eax = n;
        ASSERT_TRUE(call_guest(dig_while_rising));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The counter steps through 0, 1, 2 and back to 0 on every call, even when the creature is
        // not rising and nothing is cut.
        EXPECT_EQ(mem_read32(turn::rising_dig_counter), (d.counter + 1) % 3);
        EXPECT_EQ(snapshot.writes_outside({{turn::rising_dig_counter, 4}, {regs.esp - 64, 64}}), "");
        ASSERT_EQ(crater_.count(), craters + (d.carves ? 1 : 0));
        // The shape and position in the cases that cut nothing are fillers, so they are not
        // compared.
        if (!d.carves) continue;
        const recorded_call& cut = crater_.calls().back();
        EXPECT_EQ(cut.registers.eax, d.shape);
        EXPECT_EQ(cut.registers.edx, landscape_map::first);
        // Read as signed because a hole may begin outside the map: -5, -5 is handed to draw_crater
        // as it is, without being clipped here.
        EXPECT_EQ(static_cast<i32>(cut.registers.ebx), d.column);
        EXPECT_EQ(static_cast<i32>(cut.registers.ecx), d.row);
        EXPECT_EQ(cut.arguments[0], 16u);
        EXPECT_EQ(cut.arguments[1], 14u);
        EXPECT_EQ(cut.arguments[2], 320u);
        EXPECT_EQ(cut.arguments[3], 960u);
        EXPECT_EQ(cut.return_address, dig_while_rising_address);
    }
}

}  // namespace
