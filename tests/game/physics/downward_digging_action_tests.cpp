// The tick of the downward dig over a landscape and occupancy planted pixel by
// pixel, with the real dig_ahead, point_blocked and damage accounting, a box
// search double that behaves as the search does, and recording doubles for
// the pan, the sample and the crater.
#include "game/explosions/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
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

u32 field(u32 n, u32 offset) { return mem_read32(cr::at(n) + offset); }
i32 signed_field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set_field(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }

// Digger n, the current creature, with its box at pixel (300, 200), in the
// dig animation s whose loop starts at phase loop_start.
class run_dig_down_test : public game_fixture {
protected:
    static constexpr u32 n = 6, s = 21;
    // Animation phases count sixteenths of a frame, so the loop starts at (30 + 6) * 16 = 576.
    static constexpr i32 first_frame = 30, loop_start = (first_frame + 6) * 16;
    // Positions are in 512ths of a pixel. The fractions 100 and 50 are there to show where the
    // code drops them and where it keeps them.
    static constexpr i32 box_x = 300 * 512 + 100, box_y = 200 * 512 + 50, gravity = 37, tool_parameter = 15;

    recording_double box_{other_creature_in_box, 0, physics_test::first_creature_in_box};
    recording_double pan_{creature_pan, 0, physics_test::pan_of_creature};
    recording_double sound_{play_sound, 0, physics_test::sound_played};
    recording_double crater_{draw_crater, 16, physics_test::crater_cut};

    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(landscape_map::empty, landscape_map::first, landscape_map::size);
        mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
        mem_write32(animation_table::at(s) + animation_table::first_frame, first_frame);
        mem_write32(ts::current_creature, n);
        mem_write32(ts::gravity, gravity);
        // The ticks and both steps start at values the dig does not write, so a test can tell a
        // field left alone from one that was set.
        mem_write32(ts::tool_move_ticks, 9);
        mem_write32(ts::tool_move_step_x, 0x44);
        mem_write32(ts::tool_move_step_y, 0x55);
        set_field(n, cr::box_x, box_x);
        set_field(n, cr::box_y, box_y);
        // x and y differ from the box by 3 and 5, which shows whether the box is moved by itself
        // or takes over the creature's position.
        set_field(n, cr::x, box_x + 3);
        set_field(n, cr::y, box_y + 5);
        set_field(n, cr::facing, 1);
        set_field(n, cr::tool_state, 20);
        set_field(n, cr::action_state, 21);
        set_field(n, cr::tool_parameter, tool_parameter);
        set_field(n, cr::speed_y, 100);
        // Phase 573 is short of the loop start, so a test that sets no phase of its own gets a
        // tick without the step down, the hole or the drop.
        set_field(n, cr::animation_phase, loop_start - 3);
    }
    // The creature goes in eax and the animation in edx. The phase is read from the creature's
    // record, so a test sets it before calling this.
    static void dig() {
        regs.eax = n;
        regs.edx = s;
        ASSERT_TRUE(call_guest(run_dig_down));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    // Plants one landscape byte as ground. The column and row are cast to unsigned without a range
    // check, so callers must pass a point on the map.
    static void ground(i32 column, i32 row) {
        mem_write8(landscape_map::at(static_cast<u32>(column), static_cast<u32>(row)), 0x33);
    }
    // Replaces the whole occupancy word of the pixel, in which creature c owns bit 1 << c; bits
    // planted there before are lost.
    static void occupy(i32 column, i32 row, u16 bits) {
        mem_write16(occupancy_mask::word_at(static_cast<u32>(column), static_cast<u32>(row)), bits);
    }
};

TEST_F(run_dig_down_test, the_knock_box_lies_right_for_facing_1_and_left_for_any_other) {
    struct box_case {
        i32 facing, box_x;
        i32 centre_x;
    };
    // The centre is the box's whole pixel plus 2 for facing 1 and minus 4 for the other values,
    // with the fraction dropped: 300 gives 302 or 296. A box x of -700 is pixel -1 and gives 1,
    // where rounding down to -2 would give 0.
    const box_case cases[] = {
        {1, box_x, 302 * 512}, {-1, box_x, 296 * 512}, {0, box_x, 296 * 512},
        {2, box_x, 296 * 512}, {1, -700, 1 * 512},  // pixel -1, rounded toward zero
        {-1, 511, -4 * 512},                        // pixel 0
    };
    for (const box_case& b : cases) {
        SCOPED_TRACE(testing::Message() << b.facing << " " << b.box_x);
        set_field(n, cr::facing, b.facing);
        set_field(n, cr::box_x, b.box_x);
        // The double keeps its calls across the cases, so the count is taken before each dig and
        // compared after it.
        const u32 calls = box_.count();
        dig();
        ASSERT_EQ(box_.count(), calls + 1);
        const recorded_call& search = box_.calls().back();
        EXPECT_EQ(static_cast<i32>(search.registers.eax), b.centre_x);
        EXPECT_EQ(search.registers.edx, 200u * 512);
        // 0x1400 is 10 * 512, ten pixels in position units, for both sizes.
        EXPECT_EQ(search.registers.ebx, 0x1400u);
        EXPECT_EQ(search.registers.ecx, 0x1400u);
        EXPECT_EQ(search.return_address, run_dig_down_address);
    }
}

TEST_F(run_dig_down_test, a_creature_in_the_knock_box_is_pushed_aside_and_charged_the_current_creatures_parameter) {
    struct knock_case {
        i32 mx;
        i32 speed_x;
    };
    // The current creature k is not the digger here: its x and its tool
    // parameter decide.
    constexpr u32 k = 1, m = 11;
    constexpr i32 kx = 301 * 512;
    // The side is chosen by comparing the creature's x with that of the current creature: one unit
    // to the left gives -768, an equal x already gives +768. That is one and a half pixels a tick.
    const knock_case cases[] = {{kx - 1, -768}, {kx, 768}, {kx + 2000, 768}};
    for (const knock_case& c : cases) {
        SCOPED_TRACE(c.mx);
        mem_write32(ts::current_creature, k);
        set_field(k, cr::x, kx);
        set_field(k, cr::tool_parameter, 22);
        set_field(m, cr::x, c.mx);
        set_field(m, cr::y, 200 * 512 + 7);
        // The dig changes these fields, so each case plants them again; otherwise the second case
        // would start with a moving creature that already has 22 damage pending.
        set_field(m, cr::moving, 0);
        set_field(m, cr::animation_phase, 0x99);
        set_field(m, cr::facing, -1);
        set_field(m, cr::speed_y, 0x123);
        set_field(m, cr::pending_damage, 0);
        // This double stands in for the fixture's search within one case. It names creature m as
        // the find and returns 2, whatever the positions, so the test covers just what the dig
        // does with a find.
        recording_double box(other_creature_in_box, 0, [](const recorded_call&) {
            mem_write32(ts::box_test_creature, m);
            regs.eax = 2;
        });
        guest_memory_snapshot snapshot;
        dig();
        EXPECT_EQ(field(m, cr::moving), 1u);
        EXPECT_EQ(field(m, cr::animation_phase), 0u);
        // The creature is lifted by exactly one pixel, and the fraction 7 survives.
        EXPECT_EQ(field(m, cr::y), 200u * 512 + 7 - 512);
        EXPECT_EQ(signed_field(m, cr::speed_x), c.speed_x);
        EXPECT_EQ(signed_field(m, cr::facing), -1);
        EXPECT_EQ(field(m, cr::speed_y), 0x123u);
        // 22 is the tool parameter of k; the digger's own 15 would show that the wrong record was
        // read.
        EXPECT_EQ(field(m, cr::pending_damage), 22u);
        EXPECT_EQ(field(k, cr::pending_damage), 0u);
        EXPECT_EQ(field(n, cr::pending_damage), 0u);
        EXPECT_EQ(sound_.count(), 0u);
        // Of the damage fields just the pending one may change, so the health and the mark stay as
        // they are. The box test creature is on the list because the double itself writes it.
        EXPECT_EQ(snapshot.writes_outside({{cr::at(m) + cr::animation_phase, 4},
                                           {cr::at(m) + cr::speed_x, 4},
                                           {cr::at(m) + cr::y, 4},
                                           {cr::at(m) + cr::moving, 4},
                                           {cr::at(m) + cr::pending_damage, 4},
                                           {ts::box_test_creature, 4},
                                           {ts::tool_move_step_x, 4},
                                           {regs.esp - 64, 64}}),
                  "");
    }
}

TEST_F(run_dig_down_test, the_box_search_finds_a_resting_creature_at_the_digger) {
    // 3 stands 1 pixel right of the box: found; the digger itself never is.
    set_field(3, cr::x, 301 * 512);
    // Creature 3 is at x 301 * 512, right of the digger's 300 * 512 + 103, hence the push of +768
    // below. The digger is the current creature here, so its parameter 15 is the charge.
    set_field(3, cr::y, 200 * 512);
    dig();
    EXPECT_EQ(field(3, cr::moving), 1u);
    EXPECT_EQ(signed_field(3, cr::speed_x), 768);
    EXPECT_EQ(field(3, cr::pending_damage), static_cast<u32>(tool_parameter));
    EXPECT_EQ(field(n, cr::moving), 0u);
    // Now 3 moves and is left alone.
    dig();
    // A second hit would have brought the pending damage to 30.
    EXPECT_EQ(field(3, cr::pending_damage), static_cast<u32>(tool_parameter));
}

TEST_F(run_dig_down_test, between_loop_starts_only_the_step_x_and_the_end_test_are_done) {
    // The loop start must be met exactly: 575 and 577, one sixteenth to either side of 576, do
    // nothing more than the first frame's phase 480 or phase 0.
    for (i32 phase : {loop_start - 1, loop_start + 1, first_frame * 16, 0}) {
        SCOPED_TRACE(phase);
        set_field(n, cr::animation_phase, phase);
        // Ground four pixels below the box would sound the dig at the loop start, so the silence
        // checked below comes from the phase and not from empty ground.
        ground(300, 204);
        guest_memory_snapshot snapshot;
        dig();
        EXPECT_EQ(mem_read32(ts::tool_move_step_x), 0u);
        EXPECT_EQ(mem_read32(ts::tool_move_step_y), 0x55u);
        EXPECT_EQ(sound_.count(), 0u);
        EXPECT_EQ(crater_.count(), 0u);
        EXPECT_EQ(snapshot.writes_outside({{ts::tool_move_step_x, 4}, {regs.esp - 64, 64}}), "");
    }
}

TEST_F(run_dig_down_test, the_loop_start_steps_down_cuts_the_hole_and_drops_by_one_gravity_step) {
    set_field(n, cr::animation_phase, loop_start);
    dig();
    EXPECT_EQ(mem_read32(ts::tool_move_step_x), 0u);
    // 0x600 is a step of 3 pixels. It is left in the tool move's step and is not added to y on
    // this tick.
    EXPECT_EQ(mem_read32(ts::tool_move_step_y), 0x600u);
    ASSERT_EQ(crater_.count(), 1u);
    const recorded_call& hole = crater_.calls()[0];
    EXPECT_EQ(hole.registers.edx, landscape_map::first);
    // The hole is placed from the box's whole pixel (300, 200): column 300 - 2 and row 200 - 5.
    EXPECT_EQ(hole.registers.ebx, 298u);
    EXPECT_EQ(hole.registers.ecx, 195u);
    EXPECT_EQ(signed_field(n, cr::speed_y), 100 + gravity);
    // Gravity joins the speed before the speed moves the creature, so the drop is 100 + 37 = 137
    // and not 100. The box then takes over the creature's y, which is why the offset of 5 turns up
    // in box_y, while x and box_x keep their difference of 3.
    EXPECT_EQ(signed_field(n, cr::y), box_y + 5 + 100 + gravity);
    EXPECT_EQ(signed_field(n, cr::box_y), box_y + 5 + 100 + gravity);
    EXPECT_EQ(signed_field(n, cr::x), box_x + 3);
    EXPECT_EQ(signed_field(n, cr::box_x), box_x);
    EXPECT_EQ(sound_.count(), 0u);
    EXPECT_EQ(mem_read32(ts::tool_move_ticks), 9u);
}

TEST_F(run_dig_down_test, the_point_below_decides_between_a_drop_and_a_stop) {
    struct probe_case {
        const char* what;
        bool ground;
        u16 occupancy;
        bool dropped;
    };
    // The probe point lies 8 columns right of and 10 rows below the box's pixel, at (308, 210).
    // Ground or another creature's bit there zeroes the fall speed and leaves y alone; the
    // digger's own bit must not hold it up.
    const probe_case cases[] = {
        {"free", false, 0, true},
        {"ground", true, 0, false},
        {"another creature", false, 1 << 2, false},
        {"the digger itself", false, 1 << n, true},
    };
    for (const probe_case& p : cases) {
        SCOPED_TRACE(p.what);
        fill_guest_memory(landscape_map::empty, landscape_map::first, landscape_map::size);
        fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
        set_field(n, cr::animation_phase, loop_start);
        // y and the box start level here, so a drop and a stop are both measured from box_y.
        set_field(n, cr::y, box_y);
        set_field(n, cr::box_y, box_y);
        set_field(n, cr::speed_y, 100);
        // The hole is cut before the point is probed: the probe point lies
        // outside the hole's 16 x 8 pixels.
        if (p.ground) ground(308, 210);
        occupy(308, 210, p.occupancy);
        dig();
        EXPECT_EQ(signed_field(n, cr::speed_y), p.dropped ? 100 + gravity : 0);
        EXPECT_EQ(signed_field(n, cr::y), p.dropped ? box_y + 100 + gravity : box_y);
        EXPECT_EQ(signed_field(n, cr::box_y), p.dropped ? box_y + 100 + gravity : box_y);
        // The digger's bit is ignored at the probe although the mask includes it, so the mask must
        // read as every creature again once the call is over, for the tests that follow it.
        EXPECT_EQ(mem_read16(occupancy_test_mask), occupancy_mask::every_creature);
    }
}

TEST_F(run_dig_down_test, the_dig_sound_plays_on_ground_or_a_creature_four_pixels_below_the_box) {
    struct sound_case {
        const char* what;
        i32 box_x, box_y;
        bool ground;
        u16 occupancy, mask;
        bool plays;
    };
    // The sound looks at the box's column, four rows below its row. Here, unlike at the drop's
    // probe point, the digger's own bit counts as long as the mask lets it through. Row 0 and
    // columns outside 0 to 959 stay silent: a box at row -4 looks at row 0 and is silent, one at
    // row -3 looks at row 1 and sounds.
    const sound_case cases[] = {
        {"nothing below", box_x, box_y, false, 0, 0xffff, false},
        {"ground", box_x, box_y, true, 0, 0xffff, true},
        {"the digger's own bit", box_x, box_y, false, 1 << n, 0xffff, true},
        {"a bit the mask hides", box_x, box_y, false, 1 << 3, static_cast<u16>(~(1 << 3)), false},
        {"no creature counts", box_x, box_y, false, 0xffff, 0, false},
        {"row 0", box_x, -4 * 512, true, 0, 0xffff, false},
        {"row 1", box_x, -3 * 512, true, 0, 0xffff, true},
        {"left of the map", -512, box_y, true, 0, 0xffff, false},
        {"right of the map", 960 * 512, box_y, true, 0, 0xffff, false},
    };
    for (const sound_case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_guest_memory(landscape_map::empty, landscape_map::first, landscape_map::size);
        fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
        set_field(n, cr::box_x, c.box_x);
        set_field(n, cr::box_y, c.box_y);
        set_field(n, cr::animation_phase, loop_start);
        mem_write16(occupancy_test_mask, c.mask);
        const i32 column = c.box_x / 512, row = c.box_y / 512 + 4;
        if (c.ground && column >= 0 && column < 960) ground(column, row);
        // A lookup that skipped the column check would take column -1 for this byte and play the
        // sound.
        if (c.ground && column == -1) ground(959, row - 1);  // the byte before the row
        if (c.occupancy != 0) occupy(column, row, c.occupancy);
        const u32 played = sound_.count();
        dig();
        ASSERT_EQ(sound_.count(), played + (c.plays ? 1u : 0u));
        if (c.plays) {
            const recorded_call& sample = sound_.calls().back();
            EXPECT_EQ(sample.registers.eax, 53u);
            EXPECT_EQ(sample.registers.edx, 100u + n);
            EXPECT_EQ(sample.registers.ebx, 255u);
            EXPECT_EQ(sample.registers.ecx, n);
            EXPECT_EQ(sample.return_address, run_dig_down_address);
            EXPECT_EQ(pan_.calls().back().registers.eax, n);
        }
        // The step down is set whether or not the sound plays, even with the box outside the map.
        EXPECT_EQ(mem_read32(ts::tool_move_step_y), 0x600u);
    }
}

TEST_F(run_dig_down_test, a_box_row_below_376_on_entry_ends_the_dig) {
    struct end_case {
        i32 box_y, phase;
        bool ends;
    };
    // The whole row is compared as a signed number: 376 * 512 + 511 is still row 376 and goes on,
    // 377 * 512 ends the dig, and a row of -377 does not.
    const end_case cases[] = {
        {376 * 512 + 511, loop_start - 1, false},
        {377 * 512, loop_start - 1, true},
        {390 * 512, loop_start - 1, true},
        {-377 * 512, loop_start - 1, false},
        // The drop on this tick takes the box below 376: the next call ends.
        {376 * 512 + 500, loop_start, false},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.box_y);
        // An ended dig leaves 1 here, so the 9 has to be put back before the next case.
        mem_write32(ts::tool_move_ticks, 9);
        set_field(n, cr::box_y, c.box_y);
        set_field(n, cr::y, c.box_y);
        set_field(n, cr::speed_y, 100);
        set_field(n, cr::animation_phase, c.phase);
        dig();
        EXPECT_EQ(mem_read32(ts::tool_move_ticks), c.ends ? 1u : 9u);
    }
    // This goes on from the state the last case left: 376 * 512 + 500 + 137 is 377 * 512 + 125,
    // past the limit, yet the ticks were still 9 because the test used the row from before the
    // drop. The next call has a phase off the loop start, so it ends the dig without another drop.
    EXPECT_GT(signed_field(n, cr::box_y), 377 * 512);
    set_field(n, cr::animation_phase, loop_start - 1);
    dig();
    EXPECT_EQ(mem_read32(ts::tool_move_ticks), 1u);
}

}  // namespace
