// The physics update over a planted landscape and occupancy mask with the
// real traces, the real random stream and the real damage accounting; the
// collision response is a recording double unless a test wants the real one;
// the crater and the leaving of the playfield are doubles as their callers
// rely on them.
#include <vector>

#include "game/main/round_globals.h"
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/replay_words.h"
#include "game/main/creature_record.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/physics/entries.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/game/physics/creature_motion_doubles.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace turn = turn_state_block;

// The turn's creature in these tests. It sits in one of the 16 slots the round robin goes through,
// so it must stay below 16, and as a bit number it must fit the 16-bit occupancy words.
constexpr u32 current = 14;

// Each test plants creatures by slot number, runs whole updates through tick() and reads the
// records back. Positions and speeds are in 1/512 pixel, so a speed of 512 is one pixel a tick.
class physics_update_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // 0x80 is an open pixel and 0x10, as ground() writes it, a solid one. The map starts fully
        // open, so a test has to plant whatever is meant to hold a creature up.
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        mem_write32(turn_state_block::current_creature, current);
        // Without gravity a change in speed_y can be put down to the rule under test. Tests about
        // falling set their own value.
        mem_write32(turn_state_block::gravity, 0);
        mem_write32(turn_state_block::ground_check_counter, 7);  // slot 8 next, nobody there
        // Planted non-zero because tick() expects the word to be 0 afterwards. Starting from 0,
        // that check would pass even if the update never wrote it.
        mem_write16(occupancy_test_mask, 0xffff);
        // A fixed seed and addend let the fall damage test work out the same draw on its own side.
        mem_write32(random_stream::seed, 0x1357);
        mem_write32(random_stream::addend, 0x24);
    }
    static void ground(i32 x, i32 y) { mem_write8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y)), 0x10); }
    static void set(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }
    static i32 get(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
    // Creature n at pixel (x, y) plus a fraction, with speeds.
    static void creature(u32 n, i32 x, i32 y, i32 speed_x = 0, i32 speed_y = 0) {
        set(n, cr::x, x * 512 + 100);
        set(n, cr::y, y * 512 + 100);
        set(n, cr::speed_x, speed_x);
        set(n, cr::speed_y, speed_y);
        set(n, cr::facing, 1);
    }
    // Runs one update. The register list leaves out eax, so a caller may not count on that one.
    // The ASSERT returns from this function only, so after a failed call the test itself still
    // goes on to its own checks.
    static void tick() {
        ASSERT_TRUE(call_guest(physics_update));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0u);
    }
    // The collision response's calls: creature, trace result, stop point.
    struct contact {
        // hit is 1 when the trace was stopped by another creature and 0 when it was not. x and y
        // are whole pixels, unlike the record's fields.
        u32 n, hit;
        i32 x, y;
        bool operator==(const contact&) const = default;
    };
    // Rebuilds the list from the registers of each recorded call, from the start of the test.
    // Tests that loop over cases therefore compare counts or look at back() instead of the whole
    // list.
    std::vector<contact> contacts() const {
        std::vector<contact> seen;
        for (const recorded_call& call : contacts_.calls())
            seen.push_back({call.registers.eax, call.registers.edx, static_cast<i32>(call.registers.ebx),
                            static_cast<i32>(call.registers.ecx)});
        return seen;
    }

    // Records the call and does nothing else to the creature, so the position and speeds read
    // after a tick are the update's own work.
    recording_double contacts_{resolve_creature_contacts};
    recording_double leaves_{creature_leaves_playfield, 0, physics_test::creature_taken_out};
    recording_double crater_{draw_crater, 16, physics_test::crater_cut};
};

TEST_F(physics_update_test, the_round_robin_nudges_one_resting_creature_whose_pixel_is_open) {
    struct nudge_case {
        const char* what;
        u32 n;
        bool pixel_solid;
        i32 walking, fall_counter, moving;
        i32 added;
    };
    // The last column is the speed_y expected after the tick: 512 is a push of one pixel a tick,
    // 128 a quarter of that for the current creature. Walking or a running fall counter rules the
    // push out for the current creature, while another creature is pushed even with its walking
    // flag set.
    const nudge_case cases[] = {
        {"resting", 3, false, 0, 0, 0, 512},
        {"resting on ground below only", 3, false, 0, 0, 0, 512},
        {"embedded", 3, true, 0, 0, 0, 0},
        {"moving", 3, false, 0, 0, 1, 0},
        {"resting, walking flag", 3, false, 1, 0, 0, 512},
        {"current", current, false, 0, 0, 0, 128},
        {"current, walking", current, false, 1, 0, 0, 0},
        {"current, falling", current, false, 0, 5, 0, 0},
        {"current, embedded", current, true, 0, 0, 0, 0},
    };
    for (const nudge_case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        // The row below is solid in every case, so the nudge has to be decided by the creature's
        // own pixel.
        ground(200, 101);
        if (c.pixel_solid) ground(200, 100);
        creature(c.n, 200, 100);
        set(c.n, cr::walking, c.walking);
        set(c.n, cr::fall_counter, c.fall_counter);
        set(c.n, cr::moving, c.moving);
        // For slot 3 the planted value is 18: 18 + 1 = 19, and 19 & 15 = 3. The check after the
        // tick wants the wrapped 3 stored, not 19.
        mem_write32(turn_state_block::ground_check_counter, c.n + 15);  // (counter + 1) & 15 = n
        tick();
        EXPECT_EQ(mem_read32(turn_state_block::ground_check_counter), c.n);
        EXPECT_EQ(get(c.n, cr::speed_y), c.added);
        set(c.n, cr::x, 0);
    }
    // Slot 4 is looked at only when the counter reaches it.
    creature(4, 300, 100);
    // The tick steps the counter to 5 before it looks, so slot 4 is passed over although its pixel
    // is open.
    mem_write32(turn_state_block::ground_check_counter, 4);
    tick();
    EXPECT_EQ(get(4, cr::speed_y), 0);
}

TEST_F(physics_update_test, only_motion_across_or_an_action_marks_the_damage) {
    struct mark_case {
        const char* what;
        u32 field;
        i32 mark;
    };
    // Each of these fields is enough to bring a creature into the update, but the two vertical
    // ones leave the mark at 0.
    const mark_case cases[] = {{"vertical speed", cr::speed_y, 0}, {"jump flag", cr::jump_flag, 0},
                               {"walk step", cr::motion_word, 1},  {"horizontal speed", cr::speed_x, 1},
                               {"moving flag", cr::moving, 1},     {"action state", cr::action_state, 1}};
    for (const mark_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears both speeds, and the lines after it the other four fields. The field under test
        // has to be written last or these resets would wipe it out.
        creature(2, 300, 100);
        set(2, cr::damage_mark, 0);
        set(2, cr::jump_flag, 0);
        set(2, cr::motion_word, 0);
        set(2, cr::moving, 0);
        set(2, cr::action_state, 0);
        set(2, c.field, 3);
        tick();
        EXPECT_EQ(get(2, cr::damage_mark), c.mark);
    }
    // A creature at rest is not touched at all.
    creature(2, 300, 100);
    set(2, cr::jump_flag, 0);
    set(2, cr::motion_word, 0);
    set(2, cr::moving, 0);
    set(2, cr::action_state, 0);
    set(2, cr::damage_mark, 0);
    // The pixel below is open, so a creature that did get into the update would gain 40. The six
    // ticks above took the round robin from 7 to 13 and this one looks at slot 14, so the nudge
    // does not reach slot 2 either.
    mem_write32(turn_state_block::gravity, 40);
    const u32 before = contacts_.count();
    tick();
    EXPECT_EQ(get(2, cr::speed_y), 0);
    EXPECT_EQ(contacts_.count(), before);
}

TEST_F(physics_update_test, the_walk_step_moves_once_and_gravity_follows_the_pixel_below) {
    mem_write32(turn_state_block::gravity, 40);
    creature(1, 300, 100);
    set(1, cr::motion_word, 176 * 3);
    // The step is 176 * 3 = 528. With the fraction of 100 that makes 628, past the 512 of one
    // pixel, so the creature ends in column 301. Ground under column 300 would not keep gravity
    // off.
    ground(301, 101);  // ground under the pixel after the walk step: no gravity
    tick();
    EXPECT_EQ(get(1, cr::x), 300 * 512 + 100 + 528);
    EXPECT_EQ(get(1, cr::motion_word), 0);
    EXPECT_EQ(get(1, cr::speed_y), 0);
    EXPECT_EQ(contacts(), (std::vector<contact>{{1, 0, 301, 100}}));
    // Open below: gravity, taking effect on the next move.
    creature(1, 500, 100, 0, 0);
    set(1, cr::moving, 1);
    // The moving flag alone gets this creature into the update, since it has no speed and no walk
    // step.
    tick();
    EXPECT_EQ(get(1, cr::speed_y), 40);
    EXPECT_EQ(get(1, cr::y), 100 * 512 + 100);
    // Near the top of the map gravity pulls even over ground.
    creature(1, 600, 7);
    // creature() does not write the moving flag, so the 1 set above still holds and keeps this
    // creature in the update.
    ground(600, 8);
    tick();
    EXPECT_EQ(get(1, cr::speed_y), 40);
}

TEST_F(physics_update_test, an_embedded_creature_climbs_to_the_first_empty_pixel_above) {
    mem_write32(turn_state_block::gravity, 40);
    for (i32 r = 98; r <= 120; ++r) ground(400, r);
    creature(6, 400, 100, 0, 700);
    tick();
    // The climb lands on the exact start of row 97: the fraction of 100 is dropped, and the
    // planted speed of 700 neither moves it nor survives.
    EXPECT_EQ(get(6, cr::y), 97 * 512);
    EXPECT_EQ(get(6, cr::speed_y), 0);  // ground below the climbed pixel: no gravity
    EXPECT_EQ(contacts(), (std::vector<contact>{{6, 0, 400, 97}}));
    // A creature on row 8 is not climbed.
    ground(450, 8);
    creature(7, 450, 8, 0, 0);
    set(7, cr::moving, 1);
    tick();
    // The kept fraction shows that y was not rewritten; a climb would have left a whole row, 7 *
    // 512.
    EXPECT_EQ(get(7, cr::y), 8 * 512 + 100);
    // Beside the map nothing is climbed: column -1 is not the end of the row
    // above (the creature then leaves the playfield).
    ground(959, 99);
    set(8, cr::x, -600);
    set(8, cr::y, 100 * 512 + 100);
    set(8, cr::moving, 1);
    tick();
    EXPECT_EQ(get(8, cr::y), 100 * 512 + 100);
    EXPECT_EQ(leaves_.count(), 1u);
}

TEST_F(physics_update_test, the_current_creature_sinks_and_digs_every_third_tick) {
    // Row 688, column 240 of a sheet with 320 bytes to a row, the same place the dig_ahead test
    // uses as the shape for facing 1.
    constexpr u32 dig_right = sprite_files::sprite_sheet + 320 * 688 + 240;
    fill_guest_memory(0x10, dig_right, 16);
    creature(current, 500, 100);
    set(current, cr::action_state, 21);
    set(current, cr::tool_state, 20);
    set(current, cr::box_x, 500 * 512);
    set(current, cr::box_y, 100 * 512);
    mem_write32(turn_state_block::tool_move_ticks, 21);
    std::vector<u32> digs;
    // Each tick lowers the creature by 1024, which is two rows. The digs fall on the ticks that
    // start with the sink counter at 0, 3 and 6.
    for (u32 t = 1; t <= 7; ++t) {
        const u32 before = crater_.count();
        tick();
        if (crater_.count() != before) digs.push_back(t);
        EXPECT_EQ(get(current, cr::y), static_cast<i32>(100 * 512 + 100 + 1024 * t));
    }
    EXPECT_EQ(digs, (std::vector<u32>{1, 4, 7}));
    EXPECT_EQ(mem_read32(turn::sink_counter), 7u);
    EXPECT_TRUE(contacts().empty());  // the dig's action code moves it, not the physics
    // Ground 5 rows under its pixel stops the sinking.
    const i32 row = get(current, cr::y) / 512;
    // After seven ticks the creature is on row 114, so this pixel is on row 119. The blocked tick
    // must leave the sink counter at 7 as well, or the rhythm of the digs would shift.
    ground(500, row + 5);
    tick();
    EXPECT_EQ(get(current, cr::y) / 512, row);
    EXPECT_EQ(mem_read32(turn::sink_counter), 7u);
}

TEST_F(physics_update_test, the_current_creature_is_left_to_its_action_code) {
    struct exemption_case {
        const char* what;
        u32 address;
        u32 value;
        i32 action_state;
    };
    // Address 0 means there is no global to plant; that case works through the creature's action
    // state alone.
    const exemption_case cases[] = {
        {"tool move", turn_state_block::tool_move_ticks, 5, 0},
        {"hidden", turn_state_block::teleport_arrive_ticks, 9, 0},
        {"action state 24", 0, 0, 24},
        {"tool motion", turn::tool_motion_flag, 1, 0},
    };
    for (const exemption_case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.address != 0) mem_write32(c.address, c.value);
        creature(current, 500, 100, 1000, 300);
        set(current, cr::action_state, c.action_state);
        // A second creature with the same speeds shows that the update did run and that the
        // exemption covers the current creature alone.
        creature(3, 600, 100, 1000, 300);
        tick();
        EXPECT_EQ(get(current, cr::x), 500 * 512 + 100);
        EXPECT_EQ(get(current, cr::speed_x), 1000);
        EXPECT_EQ(get(3, cr::x), 600 * 512 + 100 + 1000);  // the others move on
        // A flag left set would exempt the current creature in the next case too, and that case
        // would then prove nothing.
        if (c.address != 0) mem_write32(c.address, 0);
    }
}

TEST_F(physics_update_test, the_trace_counts_the_other_creatures_unless_a_tool_moves_or_the_current_one_rises) {
    struct trace_case {
        const char* what;
        u32 n;
        u32 tool_motion;
        i32 fall_counter, speed_y;
        contact expected;
    };
    // The path runs from column 300 to 310. A stop at 303 with hit 1 means the planted creature
    // counted; 310 with hit 0 means it was ignored. Rising takes both a running fall counter and a
    // negative speed_y. A speed of -1 is enough, and it keeps y on row 100.
    const trace_case cases[] = {
        {"another creature", 2, 0, 0, 0, {2, 1, 303, 100}},
        {"while a tool moves", 2, 1, 0, 0, {2, 0, 310, 100}},
        {"current, level", current, 0, 10, 0, {current, 1, 303, 100}},
        {"current, rising", current, 0, 10, -1, {current, 0, 310, 100}},
        {"current, rising, no fall", current, 0, 0, -1, {current, 1, 303, 100}},
    };
    for (const trace_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The own bit planted for the case before would otherwise stand in the way of a creature
        // with another number.
        fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
        for (i32 r = 96; r <= 102; r += 2) mem_write16(occupancy_mask::word_at(305, static_cast<u32>(r)), 1 << 3);
        // It lies on the path before column 305, so a trace that counted it would stop short of
        // 303.
        mem_write16(occupancy_mask::word_at(302, 100), static_cast<u16>(1u << c.n));  // its own bit never blocks
        mem_write32(turn::tool_motion_flag, c.tool_motion);
        creature(c.n, 300, 100, 10 * 512, c.speed_y);
        set(c.n, cr::fall_counter, c.fall_counter);
        const u32 before = contacts_.count();
        tick();
        // Must be an ASSERT: back() on an empty list is undefined.
        ASSERT_EQ(contacts_.count(), before + 1);
        EXPECT_EQ(contacts().back(), c.expected);
        set(c.n, cr::x, 0);
    }
}

TEST_F(physics_update_test, no_contact_is_answered_on_row_8_or_above_nor_while_the_current_creature_digs_up) {
    creature(2, 300, 8, 512, 0);
    tick();
    EXPECT_TRUE(contacts().empty());
    creature(2, 300, 9, 512, 0);
    tick();
    EXPECT_EQ(contacts(), (std::vector<contact>{{2, 0, 301, 9}}));
    set(2, cr::x, 0);
    // The flag works together with the direction: moving up adds no call, while the same creature
    // moving down is answered again.
    mem_write32(turn::rising_dig_flag, 1);
    creature(current, 300, 100, 0, -512);
    tick();
    EXPECT_EQ(contacts().size(), 1u);
    creature(current, 300, 100, 0, 512);
    tick();
    EXPECT_EQ(contacts().size(), 2u);
}

TEST_F(physics_update_test, a_long_fall_counter_holds_the_creature_on_its_stop_row) {
    // 65 is the last value that lets the fall go on. From 66 the creature still moves its two rows
    // to 102, but loses its fraction and its speed.
    for (i32 counter : {65, 66}) {
        SCOPED_TRACE(counter);
        creature(5, 300, 100, 0, 1024);
        set(5, cr::fall_counter, counter);
        tick();
        EXPECT_EQ(get(5, cr::y), counter > 65 ? 102 * 512 : 102 * 512 + 100);
        EXPECT_EQ(get(5, cr::speed_y), counter > 65 ? 0 : 1024);
    }
}

TEST_F(physics_update_test, a_fast_fall_takes_the_shots_and_charges_fall_damage_once_a_turn) {
    struct fall_case {
        const char* what;
        u32 n;
        i32 speed_y;
        u32 option, line_release;
        bool fast, damaged;
    };
    // 2048, four pixels a tick, is still a slow fall; the limit has to be passed. With the option
    // off the current creature takes no damage but still loses its controls, and letting go of the
    // rope spares it both.
    const fall_case cases[] = {
        {"2048", current, 2048, 1, 0, false, false},      {"2049", current, 2049, 1, 0, true, true},
        {"option off", current, 2560, 0, 0, true, false}, {"let go of the rope", current, 2560, 1, 1, true, false},
        {"another creature", 3, 2560, 1, 0, true, false},
    };
    for (const fall_case& c : cases) {
        SCOPED_TRACE(c.what);
        mem_write32(settings_image::fall_damage_option, c.option);
        mem_write32(turn::line_release_flag, c.line_release);
        // Cleared for each case, since the flag left by a damaging fall would hold off the damage
        // in a later one.
        mem_write32(turn::fall_damage_taken, 0);
        mem_write32(turn::controls_enabled, 1);
        creature(c.n, 300, 100, 0, c.speed_y);
        set(c.n, cr::moving, 0);
        set(c.n, cr::fall_counter, 30);
        set(c.n, cr::pending_damage, 0);
        // Taken before the tick, so that next_draw starts where the update does. Where no damage
        // is due this copy stays as it is, and the seed check then demands that the update drew
        // nothing.
        u32 seed = mem_read32(random_stream::seed);
        tick();
        EXPECT_EQ(get(c.n, cr::moving), c.fast ? 1 : 0);
        EXPECT_EQ(get(c.n, cr::fall_counter), c.fast ? 0 : 30);
        const bool shots_taken = c.fast && c.n == current && c.line_release == 0;
        EXPECT_EQ(mem_read32(turn::controls_enabled), shots_taken ? 0u : 1u);
        EXPECT_EQ(mem_read32(turn::fall_damage_taken), c.damaged ? 1u : 0u);
        // The division drops the fraction: 2049 / 512 = 4, so that case gives between 3 and 6.
        const i32 damage = c.damaged ? c.speed_y / 512 + physics_test::next_draw(-1, 2, seed, 0x24) : 0;
        EXPECT_EQ(get(c.n, cr::pending_damage), damage);
        EXPECT_EQ(mem_read32(random_stream::seed), seed);
        set(c.n, cr::x, 0);
    }
    // At 2560 the damage is 5 plus -1..2, and only once a turn.
    std::vector<i32> seen;
    // Relies on the last case above having left the damage option on and the rope flag at 0.
    for (u32 seed : {0u, 0x4000u, 0x8000u, 0xc000u, 0x1111u, 0xeeeeu}) {
        mem_write32(random_stream::seed, seed);
        mem_write32(turn::fall_damage_taken, 0);
        creature(current, 300, 100, 0, 2560);
        set(current, cr::pending_damage, 0);
        tick();
        seen.push_back(get(current, cr::pending_damage));
        set(current, cr::speed_y, 2560);
        // The speed is fast again but fall_damage_taken is still set, so the pending damage must
        // not grow.
        tick();
        EXPECT_EQ(get(current, cr::pending_damage), seen.back());
    }
    for (i32 d : seen) {
        EXPECT_GE(d, 4);
        EXPECT_LE(d, 7);
    }
}

TEST_F(physics_update_test, creatures_beyond_the_right_edge_or_below_row_382_leave_the_playfield) {
    struct leave_case {
        const char* what;
        i32 x;  // 1/512 pixel after the move
        i32 row;
        bool leaves;
    };
    // 0x78000 is 960 * 512, the map's width. A creature exactly on that edge stays, and one unit
    // further it is out.
    const leave_case cases[] = {
        {"x 0x78000", 0x78000, 200, false}, {"x 0x78001", 0x78001, 200, true}, {"x negative", -5, 200, true},
        {"row 382", 400 * 512, 382, false}, {"row 383", 400 * 512, 383, true},
    };
    u32 left = 0;
    for (const leave_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back to 10 each time, so 11 shows that a leaving creature adds exactly one replay
        // event. The double's call count, in contrast, runs on through the cases, which is why
        // left is added up.
        mem_write32(round_globals_block::replay_event_count, 10);
        set(9, cr::x, c.x - 7);
        set(9, cr::y, c.row * 512);
        set(9, cr::speed_x, 7);
        set(9, cr::speed_y, 0);
        tick();
        if (c.leaves) ++left;
        EXPECT_EQ(leaves_.count(), left);
        EXPECT_EQ(mem_read32(round_globals_block::replay_event_count), c.leaves ? 11u : 10u);
        if (c.leaves) {
            EXPECT_EQ(leaves_.calls().back().registers.eax, 9u);
        }
        // x 0 marks an empty slot. None of the planted positions is 0, so a creature that stays
        // cannot pass for one that left.
        EXPECT_EQ(get(9, cr::x) == 0, c.leaves);
    }
}

TEST_F(physics_update_test, dig_ahead_cuts_the_dig_shape_beside_the_box) {
    // The shapes: solid but for their first column, the left one only in its
    // top half.
    const u32 right_shape = sprite_files::sprite_sheet + 320 * 688 + 240;
    const u32 left_shape = sprite_files::sprite_sheet_mirror + 320 * 688 + 240;
    // Starts a row above the shape and runs past its last row, so what surrounds the shape is open
    // too and a cut from a wrong row would show up.
    fill_guest_memory(0x80, right_shape - 320, 320 * 10);
    fill_guest_memory(0x80, left_shape - 320, 320 * 10);
    for (u32 r = 0; r < 8; ++r)
        for (u32 c = 1; c < 16; ++c) {
            // Column 0 stays at 0x80, so the first column of the cut must leave the ground as it
            // was.
            mem_write8(right_shape + 320 * r + c, 0x44);
            if (r < 4) mem_write8(left_shape + 320 * r + c, 0x44);
        }
    for (i32 facing : {1, -1}) {
        SCOPED_TRACE(facing);
        // Solid ground everywhere, so each pixel that is cut shows as 0x80 against 0x10.
        fill_guest_memory(0x10, landscape_map::first, landscape_map::size);
        set(4, cr::facing, facing);
        set(4, cr::box_x, 100 * 512 + 300);
        set(4, cr::box_y, 50 * 512 + 300);
        regs.eax = 4;
        ASSERT_TRUE(call_guest(dig_ahead));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
        const recorded_call& cut = crater_.calls().back();
        // The box is at pixel (100, 50), its fraction of 300 dropped. Facing right the 16 columns
        // start 2 to the left of it, covering 98 to 113; facing left they start 14 to the left,
        // covering 86 to 101. Both begin 5 rows up, at 45.
        const i32 left = facing == 1 ? 98 : 86;
        EXPECT_EQ(cut.registers.eax, facing == 1 ? right_shape : left_shape);
        EXPECT_EQ(cut.registers.edx, landscape_map::first);
        EXPECT_EQ(cut.registers.ebx, static_cast<u32>(left));
        EXPECT_EQ(cut.registers.ecx, 45u);
        // The shape's 16 columns and 8 rows, then the length of a row in the sheet and in the map.
        EXPECT_EQ(std::vector<u32>(cut.arguments, cut.arguments + 4), (std::vector<u32>{16, 8, 320, 960}));
        EXPECT_EQ(cut.return_address, dig_ahead_address);
        // The right shape is solid in all 8 rows, 45 to 52, the left one in its top 4, 45 to 48.
        // The different heights tell the two apart in the landscape itself.
        const i32 last_row = facing == 1 ? 52 : 48;
        // Goes one pixel beyond the shape on every side, so a cut that is shifted or too large
        // fails as well.
        for (i32 r = 44; r <= 53; ++r)
            for (i32 c = left - 1; c <= left + 16; ++c) {
                const bool cut_here = c > left && c <= left + 15 && r >= 45 && r <= last_row;
                EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(c), static_cast<u32>(r))),
                          cut_here ? 0x80u : 0x10u)
                    << c << ", " << r;
            }
    }
    // Facing anything but 1 counts as left.
    set(4, cr::facing, 0);
    // eax is not among the registers checked as preserved, so the creature number is loaded again.
    regs.eax = 4;
    ASSERT_TRUE(call_guest(dig_ahead));
    EXPECT_EQ(crater_.calls().back().registers.eax, left_shape);
}

}  // namespace
