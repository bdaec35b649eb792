// The position step over the states that move the box and the tool motion,
// and the rising strike with the real damage accounting, a box search double
// that behaves as the search does, and recording doubles for the pan and the
// sample.
#include <vector>

#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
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
namespace ts = turn_state_block;

// Returns the raw dword, so signed fields such as positions, speeds and facings need a cast back
// to i32 before they are compared with a value that may be negative.
u32 field(u32 n, u32 offset) { return mem_read32(cr::at(n) + offset); }
// Takes a signed value so that negative speeds and facings can be passed as they are; the cast
// keeps their bit pattern in the record.
void set_field(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }

class update_creature_position_test : public game_fixture {};

// The box follows when the fall counter is not zero (-4 counts as well as 8), the action state is
// 26 or 27, the creature is moving, or the tool motion flag is set. The rows with action state 27
// also call the strike. Tool motion adds speed_x to x at tool states 0, 30 and 31, but adds
// speed_y to y at 31 alone.
TEST_F(update_creature_position_test, the_box_follows_a_creature_in_motion_and_the_tool_moves_it_by_its_speed) {
    struct position_case {
        i32 fall_counter, action_state, moving;
        u32 tool_motion;
        i32 tool_state;
        bool box_follows, strikes;
        i32 x_after, y_after;
    };
    // The positions carry a fraction of a pixel, so a step that rounded to whole pixels would
    // show. With tool motion x goes from 153617 to 152917, and at tool state 31 y goes from 61740
    // to 62190.
    constexpr i32 x = 300 * 512 + 17, y = 120 * 512 + 300, speed_x = -700, speed_y = 450;
    // Marks that match no position in the table: a box field that still holds its mark was left
    // alone.
    constexpr i32 box_x = 0x1111, box_y = 0x2222;
    const position_case cases[] = {
        {0, 0, 0, 0, 0, false, false, x, y},
        {-4, 0, 0, 0, 0, true, false, x, y},
        {0, 26, 0, 0, 0, true, false, x, y},
        {0, 0, 1, 0, 0, true, false, x, y},
        {0, 27, 0, 0, 0, true, true, x, y},
        {8, 27, 1, 0, 25, true, true, x, y},
        {0, 0, 0, 1, 0, true, false, x + speed_x, y},
        {0, 0, 0, 1, 30, true, false, x + speed_x, y},
        {0, 0, 0, 1, 31, true, false, x + speed_x, y + speed_y},
        {0, 27, 0, 5, 31, true, true, x + speed_x, y + speed_y},
    };
    constexpr u32 n = 7;
    for (const position_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fall " << c.fall_counter << " action " << c.action_state << " moving "
                                        << c.moving << " tool motion " << c.tool_motion << " tool state "
                                        << c.tool_state);
        // The double overwrites eax and edx, the two registers the strike takes its position in.
        // The position step must therefore keep the creature number and its caller's edx somewhere
        // else across the call, or the checks below fail.
        recording_double strike(strike_while_rising, 0, [](const recorded_call&) {
            regs.eax = 0x3a3a3a3a;
            regs.edx = 0x3d3d3d3d;
        });
        set_field(n, cr::fall_counter, c.fall_counter);
        set_field(n, cr::action_state, c.action_state);
        set_field(n, cr::moving, c.moving);
        set_field(n, cr::tool_state, c.tool_state);
        // Position and box are planted again for each row, because the row before may have moved
        // them.
        set_field(n, cr::x, x);
        set_field(n, cr::y, y);
        set_field(n, cr::speed_x, speed_x);
        set_field(n, cr::speed_y, speed_y);
        set_field(n, cr::box_x, box_x);
        set_field(n, cr::box_y, box_y);
        mem_write32(ts::tool_motion_flag, c.tool_motion);
        // Taken after the planting, so that the comparison at the end sees what the routine wrote
        // and not the setup.
        guest_memory_snapshot snapshot;
        regs.eax = n;
        ASSERT_TRUE(call_guest(update_creature_position));
        // eax carries the creature number in and is left out of the list; edx is in it even though
        // the strike receives y there.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(static_cast<i32>(field(n, cr::x)), c.x_after);
        EXPECT_EQ(static_cast<i32>(field(n, cr::y)), c.y_after);
        // The box takes the position as it is after the tool motion, so in the tool rows it ends
        // at x + speed_x and not at the starting x.
        EXPECT_EQ(static_cast<i32>(field(n, cr::box_x)), c.box_follows ? c.x_after : box_x);
        EXPECT_EQ(static_cast<i32>(field(n, cr::box_y)), c.box_follows ? c.y_after : box_y);
        ASSERT_EQ(strike.count(), c.strikes ? 1u : 0u);
        if (c.strikes) {
            // The strike starts from the position before the tool moves it.
            EXPECT_EQ(strike.calls()[0].registers.eax, static_cast<u32>(x));
            EXPECT_EQ(strike.calls()[0].registers.edx, static_cast<u32>(y));
            // The recorded return address is matched with the position step, which ties the call
            // to that routine.
            EXPECT_EQ(strike.calls()[0].return_address, update_creature_position_address);
        }
        // The 16 bytes from x have to take in x, y and both box fields, since those are the writes
        // the rows expect. Speeds, states and the counter lie outside and must stay as planted.
        EXPECT_EQ(snapshot.writes_outside({{cr::at(n) + cr::x, 16}, {regs.esp - 16, 16}}), "");
    }
}

// A striker c, the current creature, at pixel (400, 200) and creatures to be
// struck around it over an empty landscape.
class strike_while_rising_test : public game_fixture {
protected:
    // Shared by the whole fixture: the striker's number, its position with a fraction in both
    // axes, and the damage its tool deals.
    static constexpr u32 c = 5;
    static constexpr i32 cx = 400 * 512 + 100, cy = 200 * 512 + 200, tool_parameter = 30;

    void SetUp() override {
        game_fixture::SetUp();
        // With no ground anywhere the lift is never blocked; tests about ground draw their own
        // afterwards.
        fill_guest_memory(landscape_map::empty, landscape_map::first, landscape_map::size);
        mem_write32(ts::current_creature, c);
        set_field(c, cr::x, cx);
        set_field(c, cr::y, cy);
        set_field(c, cr::facing, 1);
        set_field(c, cr::action_state, 27);
        set_field(c, cr::tool_parameter, tool_parameter);
        set_field(c, cr::health, 100);
        // A mixed bit pattern, so that the throw test can see the strike fill the whole word with
        // ones.
        mem_write16(occupancy_test_mask, 0x5555);
    }
    // Creature m resting at (x, y), 1/512 pixel, with health 80.
    static void target(u32 m, i32 x, i32 y) {
        set_field(m, cr::x, x);
        set_field(m, cr::y, y);
        set_field(m, cr::health, 80);
        // Facing 7 and the speeds 0x11 and 0x22 appear in no expected result, so a check cannot
        // pass on a field the strike left untouched. The moving flag and the pending damage are
        // not reset here; a test that uses a creature twice has to clear them itself where they
        // matter.
        set_field(m, cr::facing, 7);
        set_field(m, cr::speed_x, 0x11);
        set_field(m, cr::speed_y, 0x22);
    }
    // Passes the position in eax and edx as the position step does. edx is not among the preserved
    // registers, so a caller cannot rely on it afterwards.
    static void strike(i32 x = cx, i32 y = cy) {
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        ASSERT_TRUE(call_guest(strike_while_rising));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    // Reads the moving flag, so it tells of a new hit only if the flag was 0 before the strike.
    static bool struck(u32 m) { return field(m, cr::moving) == 1; }
};

// The rows probe both ends of the reach, which are exclusive: 1/512 pixel further in is a hit.
// Facing right, the box starts 4 pixels from the striker and reaches 12 pixels either way, from 4
// - 12 = -8 to 4 + 12 = 16. Facing left it starts at -9, which gives -21 to 3. Up and down the
// limit is 21 pixels. Only the sign of the facing counts: 0 and -5 go left, 2 goes right.
TEST_F(strike_while_rising_test, the_box_lies_beside_the_striker_on_the_side_it_faces) {
    struct box_case {
        i32 facing, dx, dy;  // from the striker, 1/512 pixel
        bool hit;
    };
    const box_case cases[] = {
        {1, -8 * 512, 0, false},     {1, -8 * 512 + 1, 0, true},   {1, 16 * 512 - 1, 0, true}, {1, 16 * 512, 0, false},
        {1, 0, -21 * 512, false},    {1, 0, -21 * 512 + 1, true},  {1, 0, 21 * 512 - 1, true}, {1, 0, 21 * 512, false},
        {-1, -21 * 512, 0, false},   {-1, -21 * 512 + 1, 0, true}, {-1, 3 * 512 - 1, 0, true}, {-1, 3 * 512, 0, false},
        {0, -21 * 512 + 1, 0, true}, {0, 3 * 512, 0, false},       {0, 10 * 512, 0, false},    {-5, -20 * 512, 0, true},
        {2, 15 * 512, 0, true},
    };
    // These doubles live through the whole loop, so their call counts add up from row to row.
    recording_double box(other_creature_in_box, 0, physics_test::first_creature_in_box);
    recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
    recording_double sound(play_sound, 0, physics_test::sound_played);
    constexpr u32 m = 9;
    for (const box_case& b : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << b.facing << " at " << b.dx << ", " << b.dy);
        set_field(c, cr::facing, b.facing);
        target(m, cx + b.dx, cy + b.dy);
        // A hit in an earlier row left the flag at 1, which would make the creature count as
        // flying and no longer as resting.
        set_field(m, cr::moving, 0);
        // The count before the strike lets the next check demand exactly one search for this row.
        const u32 box_calls = box.count();
        strike();
        ASSERT_EQ(box.count(), box_calls + 1);
        const recorded_call& search = box.calls().back();
        // In pixels the search gets a left edge 9 before or 4 after the striker, a top edge 4
        // above it, a width of 8 and a height of 32.
        EXPECT_EQ(search.registers.eax, static_cast<u32>(b.facing <= 0 ? cx - 4608 : cx + 2048));
        EXPECT_EQ(search.registers.edx, static_cast<u32>(cy - 2048));
        EXPECT_EQ(search.registers.ebx, 4096u);
        EXPECT_EQ(search.registers.ecx, 16384u);
        EXPECT_EQ(search.return_address, strike_while_rising_address);
        EXPECT_EQ(struck(m), b.hit);
    }
}

// The throw speed is the facing times 768, so a striker with facing 0 lifts its target without
// pushing it sideways. The marker starts at the striker's x when it faces right, and 7168 / 512 =
// 14 pixels to the left otherwise.
TEST_F(strike_while_rising_test, the_creature_hit_is_thrown_lifted_turned_and_hurt_and_the_marker_starts) {
    struct throw_case {
        i32 facing;
        i32 speed_x, marker_x;
    };
    const throw_case cases[] = {
        {1, 768, cx},
        {-1, -768, cx - 7168},
        {0, 0, cx - 7168},
    };
    constexpr u32 m = 12;
    for (const throw_case& t : cases) {
        SCOPED_TRACE(t.facing);
        // Built anew in each row, so the counts of 1 expected below start from zero.
        recording_double box(other_creature_in_box, 0, physics_test::first_creature_in_box);
        // The pan is asked for after the damage was charged.
        std::vector<u32> pending_at_pan;
        // Notes the target's pending damage at the moment of the call and then hands on to the
        // usual pan double, which still has to supply the result.
        recording_double pan(creature_pan, 0, [&](const recorded_call& call) {
            pending_at_pan.push_back(field(m, cr::pending_damage));
            physics_test::pan_of_creature(call);
        });
        recording_double sound(play_sound, 0, physics_test::sound_played);
        set_field(c, cr::facing, t.facing);
        // Either position lies well inside the reach: 4 pixels to the right or 10 to the left, and
        // a little over 3 pixels below the striker.
        const i32 mx = t.facing > 0 ? cx + 4 * 512 : cx - 10 * 512, my = cy + 3 * 512 + 100;
        target(m, mx, my);
        set_field(m, cr::moving, 0);
        // A sum already pending shows that the damage is added: 4 + 30 = 34, where an overwrite
        // would leave 30.
        set_field(m, cr::pending_damage, 4);
        // An old marker is still running, so the check for 1 proves that a new hit starts the
        // counter again.
        mem_write32(ts::impact_marker_frame, 40);
        guest_memory_snapshot snapshot;
        strike(cx, cy);
        EXPECT_EQ(field(m, cr::moving), 1u);
        EXPECT_EQ(static_cast<i32>(field(m, cr::speed_x)), t.speed_x);
        EXPECT_EQ(static_cast<i32>(field(m, cr::speed_y)), -1024);
        EXPECT_EQ(static_cast<i32>(field(m, cr::x)), mx);
        // The lift is applied to y at once, 1024 / 512 = 2 pixels, in addition to the upward speed
        // of the same size.
        EXPECT_EQ(static_cast<i32>(field(m, cr::y)), my - 1024);
        EXPECT_EQ(static_cast<i32>(field(m, cr::facing)), t.facing);
        EXPECT_EQ(field(m, cr::pending_damage), 4u + tool_parameter);
        // The damage is only pending here, so the health stays at 80 until it is applied.
        EXPECT_EQ(field(m, cr::health), 80u);
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffffu);
        EXPECT_EQ(mem_read32(ts::impact_marker_sprite), sprite_files::sprite_sheet + 320 * 38 + 240);
        EXPECT_EQ(static_cast<i32>(mem_read32(ts::impact_marker_x)), t.marker_x);
        EXPECT_EQ(static_cast<i32>(mem_read32(ts::impact_marker_y)), cy + 3584);
        EXPECT_EQ(mem_read32(ts::impact_marker_frame), 1u);
        ASSERT_EQ(pan.count(), 1u);
        EXPECT_EQ(pan.calls()[0].registers.eax, c);
        EXPECT_EQ(pan.calls()[0].return_address, strike_while_rising_address);
        EXPECT_EQ(pending_at_pan, std::vector<u32>{4u + tool_parameter});
        ASSERT_EQ(sound.count(), 1u);
        const recorded_call& played = sound.calls()[0];
        EXPECT_EQ(played.registers.eax, 11u);
        EXPECT_EQ(played.registers.edx, 100u + c);
        EXPECT_EQ(played.registers.ebx, 255u);
        EXPECT_EQ(played.registers.ecx, c);
        EXPECT_EQ(played.return_address, strike_while_rising_address);
        // The 16 bytes from speed_x take in both speeds and the position, and the 16 from
        // impact_marker_x the marker's four fields. The target's health is not in the list, nor is
        // any field of the striker.
        EXPECT_EQ(snapshot.writes_outside({{cr::at(m) + cr::speed_x, 16},
                                           {cr::at(m) + cr::facing, 4},
                                           {cr::at(m) + cr::moving, 4},
                                           {cr::at(m) + cr::pending_damage, 4},
                                           {occupancy_test_mask, 2},
                                           {ts::impact_marker_x, 16},
                                           {ts::box_test_creature, 4},
                                           {regs.esp - 64, 64}}),
                  "");
    }
}

// One landscape pixel decides the lift: the one in the target's column, two rows above it. For a
// target in row 201 that is row 199; ground in row 198 or 200 or in the next column does not hold
// it. Row 0 does not count as ground, while row 1 does.
TEST_F(strike_while_rising_test, ground_two_pixels_above_the_creature_hit_keeps_it_down) {
    struct lift_case {
        const char* what;
        i32 column, row;  // pixel of the creature hit
        i32 ground_column, ground_row;
        bool lifted;
    };
    const lift_case cases[] = {
        {"ground 2 pixels above", 402, 201, 402, 199, false}, {"ground 1 pixel above", 402, 201, 402, 200, true},
        {"ground 3 pixels above", 402, 201, 402, 198, true},  {"ground beside the column", 402, 201, 403, 199, true},
        {"the row above the map", 402, 2, 402, 0, true},      {"top row of the map", 402, 3, 402, 1, false},
    };
    recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
    recording_double sound(play_sound, 0, physics_test::sound_played);
    constexpr u32 m = 3;
    for (const lift_case& l : cases) {
        SCOPED_TRACE(l.what);
        // Clears the ground pixel of the row before, which could otherwise hold the next target.
        fill_guest_memory(landscape_map::empty, landscape_map::first, landscape_map::size);
        mem_write8(landscape_map::at(static_cast<u32>(l.ground_column), static_cast<u32>(l.ground_row)), 0x17);
        // Creatures standing above do not count for the lift.
        fill_guest_memory(0xff, occupancy_mask::first, occupancy_mask::size);
        const i32 my = l.row * 512 + 300;
        target(m, l.column * 512 + 5, my);
        set_field(m, cr::moving, 0);
        // Reports the target wherever it stands, so the row tests the ground check without
        // depending on the reach of the box. The creature number goes to box_test_creature and a
        // nonzero result to eax.
        recording_double box(other_creature_in_box, 0, [](const recorded_call&) {
            mem_write32(ts::box_test_creature, m);
            regs.eax = 2;
        });
        strike(l.column * 512, l.row * 512);
        // Ground above stops the lift but not the hit: the target is set moving in the held rows
        // too.
        EXPECT_TRUE(struck(m));
        EXPECT_EQ(static_cast<i32>(field(m, cr::y)), l.lifted ? my - 1024 : my);
    }
}

// The whole map is solid, so a lift can come only from the column lying outside it. Column 960 is
// the first one tested past the right edge.
TEST_F(strike_while_rising_test, a_creature_beside_the_map_is_lifted) {
    recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
    recording_double sound(play_sound, 0, physics_test::sound_played);
    fill_guest_memory(0x20, landscape_map::first, landscape_map::size);
    for (i32 column : {-1, 960, 1200}) {
        SCOPED_TRACE(column);
        // The fraction points away from the map. For column -1 it gives -517, which is pixel -1
        // when divided toward zero; with +5 it would be -507 and fall into pixel 0, inside the
        // map.
        const i32 mx = column * 512 + (column < 0 ? -5 : 5), my = 100 * 512;
        target(2, mx, my);
        // Reports creature 2 whatever its state, so it does not matter that its moving flag is
        // still 1 from the pass before.
        recording_double box(other_creature_in_box, 0, [](const recorded_call&) {
            mem_write32(ts::box_test_creature, 2);
            regs.eax = 2;
        });
        strike(mx, my);
        EXPECT_EQ(static_cast<i32>(field(2, cr::y)), my - 1024);
    }
    // Inside the map the same ground holds it.
    target(2, 500 * 512, 100 * 512);
    recording_double box(other_creature_in_box, 0, [](const recorded_call&) {
        mem_write32(ts::box_test_creature, 2);
        regs.eax = 2;
    });
    strike(500 * 512, 100 * 512);
    EXPECT_EQ(static_cast<i32>(field(2, cr::y)), 100 * 512);
}

TEST_F(strike_while_rising_test, one_creature_at_most_is_hit_the_first_that_rests) {
    recording_double box(other_creature_in_box, 0, physics_test::first_creature_in_box);
    recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
    recording_double sound(play_sound, 0, physics_test::sound_played);
    // 1 already flies, 4 acts, 5 is the striker: 8 is the first to rest in
    // the box, 10 behind it is spared.
    for (u32 m : {1u, 4u, 8u, 10u}) target(m, cx + 4 * 512 + static_cast<i32>(m), cy);
    set_field(1, cr::moving, 1);
    set_field(4, cr::action_state, 3);
    strike();
    EXPECT_TRUE(struck(8));
    EXPECT_FALSE(struck(10));
    EXPECT_FALSE(struck(4));
    EXPECT_EQ(field(8, cr::pending_damage), static_cast<u32>(tool_parameter));
    EXPECT_EQ(field(10, cr::pending_damage), 0u);
    EXPECT_EQ(field(1, cr::pending_damage), 0u);
    // The next tick 8 flies and 10 is hit.
    strike();
    // The skipped creatures need no change for this: 8 now moves as 1 does, so the search passes
    // on to 10.
    EXPECT_TRUE(struck(10));
    EXPECT_EQ(field(8, cr::pending_damage), static_cast<u32>(tool_parameter));
    EXPECT_EQ(sound.count(), 2u);
    // Nobody left in the box: nothing is written, nothing plays.
    guest_memory_snapshot snapshot;
    strike();
    EXPECT_EQ(sound.count(), 2u);
    EXPECT_EQ(pan.count(), 2u);
    // Only the stack may change, so a miss also leaves the marker, the mask and box_test_creature
    // alone.
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

// With damage_phase at 1 the same strike takes the damage from the health, sets the damage mark
// and leaves nothing pending.
TEST_F(strike_while_rising_test, once_damage_applies_at_once_the_strike_takes_the_health) {
    recording_double box(other_creature_in_box, 0, physics_test::first_creature_in_box);
    recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
    recording_double sound(play_sound, 0, physics_test::sound_played);
    mem_write32(ts::damage_phase, 1);
    target(14, cx + 512, cy);
    // Health equal to the damage brings the result to exactly 0: 30 - 30.
    set_field(14, cr::health, tool_parameter);
    strike();
    EXPECT_EQ(field(14, cr::health), 0u);
    EXPECT_EQ(field(14, cr::pending_damage), 0u);
    EXPECT_EQ(field(14, cr::damage_mark), 1u);
    EXPECT_EQ(sound.count(), 1u);
}

// Runs the position step with the real strike behind it, so the register handover between the two
// is tested as well. Creature 0 as the striker also shows that index 0 is an ordinary creature.
TEST_F(update_creature_position_test, a_rising_current_creature_strikes_the_creature_beside_it) {
    fill_guest_memory(landscape_map::empty, landscape_map::first, landscape_map::size);
    recording_double box(other_creature_in_box, 0, physics_test::first_creature_in_box);
    recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
    recording_double sound(play_sound, 0, physics_test::sound_played);
    constexpr u32 c = 0, m = 15;
    mem_write32(ts::current_creature, c);
    set_field(c, cr::action_state, 27);
    set_field(c, cr::x, 600 * 512);
    set_field(c, cr::y, 150 * 512);
    set_field(c, cr::facing, -1);
    set_field(c, cr::tool_parameter, 30);
    // 10 pixels to the left and 10 below the striker, inside the reach of a creature that faces
    // left.
    set_field(m, cr::x, 590 * 512);
    set_field(m, cr::y, 160 * 512);
    set_field(m, cr::health, 50);
    regs.eax = c;
    ASSERT_TRUE(call_guest(update_creature_position));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The box follows because of action state 27; without tool motion it lands on the unchanged x.
    EXPECT_EQ(field(c, cr::box_x), 600u * 512);
    EXPECT_EQ(field(m, cr::moving), 1u);
    EXPECT_EQ(static_cast<i32>(field(m, cr::speed_x)), -768);
    EXPECT_EQ(field(m, cr::y), 160u * 512 - 1024);
    EXPECT_EQ(field(m, cr::pending_damage), 30u);
    EXPECT_EQ(sound.count(), 1u);
}

}  // namespace
