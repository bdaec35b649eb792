// The forward dig over a planted landscape with the real probe, the real
// random stream and the real damage accounting; the search of the knock box,
// the crater, the pan and the sample are recording doubles as the dig relies
// on them.
#include <vector>

#include "game/explosions/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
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
namespace turn = turn_state_block;

constexpr u32 digger = 5, dig_animation = 17;
// A frame lasts 16 phase units and the loop begins six frames after the first, so loop_start is (3
// + 6) x 16 = 144.
constexpr i32 first_frame = 3, loop_start = (first_frame + 6) * 16;
// The pixel of box_x and box_y, which the search, the crater and the probe are all measured from.
constexpr i32 box_column = 200, box_row = 100;
constexpr u8 ground_byte = 0x10;

// SetUp makes a solid map, so a dig goes on unless a test opens the probe pixel or moves the probe
// out of bounds. Each test plants phase, aim and facing, runs one tick with dig, and reads the
// turn state, the map and the recorded calls.
class run_dig_forward_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(ground_byte, landscape_map::first, landscape_map::size);
        // Every tunnel piece cuts its whole 16 x 13 rectangle.
        for (u32 sheet : {sprite_files::sprite_sheet, sprite_files::sprite_sheet_mirror})
            for (u32 r = 0; r < 13; ++r) fill_guest_memory(0x33, sheet + 320 * (690 + r), 240);
        // The loop start follows from this table entry, so it has to agree with the constant
        // first_frame above.
        mem_write32(animation_table::at(dig_animation) + animation_table::first_frame, first_frame);
        mem_write32(turn::current_creature, digger);
        // The end of a dig shows as this count dropping to 1, and any other tick leaves the 21
        // alone.
        mem_write32(turn::tool_move_ticks, 21);
        mem_write32(turn::turn_countdown, 1000);
        // A fixed seed and addend make the draw for the throw sample predictable.
        mem_write32(random_stream::seed, 0x2468);
        mem_write32(random_stream::addend, 0x31);
        // Starts at the value the dig leaves behind, so restoring it does not appear as a write in
        // the snapshot test.
        mem_write16(occupancy_test_mask, 0xffff);
        set(digger, cr::x, box_column * 512 + 40);
        set(digger, cr::y, box_row * 512 + 40);
        set(digger, cr::box_x, box_column * 512 + 300);
        set(digger, cr::box_y, box_row * 512 + 300);
        set(digger, cr::facing, 1);
        set(digger, cr::animation_phase, loop_start);
        set(digger, cr::tool_parameter, 7);
        set(digger, cr::action_state, 17);
    }
    static void set(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }
    static i32 get(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
    // Opens a single pixel of the otherwise solid map.
    static void open(i32 x, i32 y) { mem_write8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y)), 0x80); }
    // eax carries the creature and edx the animation. edx is not in the preserved list, unlike the
    // other registers checked.
    static void dig() {
        regs.eax = digger;
        regs.edx = dig_animation;
        ASSERT_TRUE(call_guest(run_dig_forward));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    static i32 ticks() { return static_cast<i32>(mem_read32(turn::tool_move_ticks)); }

    recording_double box_{other_creature_in_box, 0, physics_test::first_creature_in_box};
    recording_double crater_{draw_crater, 16, physics_test::crater_cut};
    recording_double pan_{creature_pan, 0, physics_test::pan_of_creature};
    recording_double sound_{play_sound, 0, physics_test::sound_played};
};

TEST_F(run_dig_forward_test, the_facing_and_the_aim_choose_the_piece_the_box_the_probe_and_the_step) {
    struct direction_case {
        i32 facing, aim;
        u32 sheet, group;
        i32 box_dx, box_dy, crater_dx, crater_dy, probe_dx, probe_dy;
        u32 step_y;
    };
    const u32 right = sprite_files::sprite_sheet + 320 * 690, left = sprite_files::sprite_sheet_mirror + 320 * 690;
    // y grows downwards, so up is the negative step, held as an unsigned word to match what
    // mem_read32 returns.
    const u32 down = 0x400, up = static_cast<u32>(-0x400);
    // Aims from -15 to 15 dig level, -16 and below dig down, 16 and above dig up. Only facing 1
    // takes the right-hand sheet; -1, 0 and 2 all take the mirror. Groups are 80 bytes apart,
    // which holds five pieces of 16 columns, one for each loop frame.
    const direction_case cases[] = {
        {1, 0, right, 0, 6, -3, -2, -11, 5, 2, 0},         {1, 15, right, 0, 6, -3, -2, -11, 5, 2, 0},
        {1, -15, right, 0, 6, -3, -2, -11, 5, 2, 0},       {1, -16, right, 80, 6, 0, -1, -9, 4, 1, down},
        {1, -200, right, 80, 6, 0, -1, -9, 4, 1, down},    {1, 16, right, 160, 6, -8, -5, -12, 5, 1, up},
        {-1, 0, left, 0, -6, -3, -14, -11, -9, 2, 0},      {-1, 15, left, 0, -6, -3, -14, -11, -9, 2, 0},
        {-1, 16, left, 160, -6, -8, -11, -12, -9, -1, up}, {-1, -16, left, 80, -6, 0, -15, -9, -7, 2, down},
        {0, 40, left, 0, -6, -3, -14, -11, -9, 2, 0},      {2, -40, left, 0, -6, -3, -14, -11, -9, 2, 0},
    };
    for (const direction_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing << " aim " << c.aim);
        const i32 probe_x = box_column + c.probe_dx, probe_y = box_row + c.probe_dy;
        // The piece leaves the probe pixel where it lies inside the piece.
        const i32 probe_in_piece_x = c.probe_dx - c.crater_dx, probe_in_piece_y = c.probe_dy - c.crater_dy;
        // For a level dig to the right the probe lies at (5 + 2, 2 + 11) = (7, 13) of the piece,
        // just under its 13 rows. For a dig down to the right it lies at (5, 10), inside, and
        // without this byte the crater itself would open the probe pixel and end every dig.
        const u32 kept = c.sheet + c.group + static_cast<u32>(320 * probe_in_piece_y + probe_in_piece_x);
        mem_write8(kept, 0x80);
        // Ground all round: the probe, outside the piece, stays solid; then
        // the probe pixel alone is opened, then only its four neighbours.
        for (int opening = 0; opening < 3; ++opening) {
            fill_guest_memory(ground_byte, landscape_map::first, landscape_map::size);
            if (opening == 1) open(probe_x, probe_y);
            if (opening == 2)
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) open(probe_x + dx, probe_y + dy);
            // Set again for each opening, since a dig that ended has left it at 1.
            mem_write32(turn::tool_move_ticks, 21);
            // A stray value, so that a level dig has to write its 0 and cannot just leave the word
            // untouched.
            mem_write32(turn::tool_move_step_y, 0x7777);
            set(digger, cr::facing, c.facing);
            mem_write32(turn::aim_angle, static_cast<u32>(c.aim));
            dig();
            EXPECT_EQ(mem_read32(turn::tool_move_step_y), c.step_y);
            // Only the opened probe pixel ends the dig. Opening its four neighbours must not,
            // which pins the probe to the exact pixel.
            EXPECT_EQ(ticks(), opening == 1 ? 1 : 21);
        }
        // Other cases use the same piece, so the full rectangle is put back before the next one.
        mem_write8(kept, 0x33);
        // The last of the three digs is examined; the openings change the map but not the box or
        // the piece.
        const recorded_call& search = box_.calls().back();
        EXPECT_EQ(static_cast<i32>(search.registers.eax), (box_column + c.box_dx) * 512);
        EXPECT_EQ(static_cast<i32>(search.registers.edx), (box_row + c.box_dy) * 512);
        // 3 pixels across and 10 down, at 512 units a pixel.
        EXPECT_EQ(search.registers.ebx, 0x600u);
        EXPECT_EQ(search.registers.ecx, 0x1400u);
        EXPECT_EQ(search.return_address, run_dig_forward_address);
        const recorded_call& cut = crater_.calls().back();
        EXPECT_EQ(cut.registers.eax, c.sheet + c.group);
        EXPECT_EQ(cut.registers.edx, landscape_map::first);
        EXPECT_EQ(static_cast<i32>(cut.registers.ebx), box_column + c.crater_dx);
        EXPECT_EQ(static_cast<i32>(cut.registers.ecx), box_row + c.crater_dy);
        EXPECT_EQ(std::vector<u32>(cut.arguments, cut.arguments + 4), (std::vector<u32>{16, 13, 320, 960}));
        EXPECT_EQ(cut.return_address, run_dig_forward_address);
        // The piece was cut into the map: its corners are open, the pixels
        // beside them are not.
        const i32 x = box_column + c.crater_dx, y = box_row + c.crater_dy;
        EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y))), 0x80u);
        EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(x + 15), static_cast<u32>(y + 12))), 0x80u);
        // One pixel left of the piece and one row below it stay ground, so the cut has neither the
        // wrong width nor the wrong height.
        EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(x - 1), static_cast<u32>(y))), ground_byte);
        EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y + 13))), ground_byte);
    }
}

TEST_F(run_dig_forward_test, the_loop_sound_plays_at_the_loop_start_and_pieces_are_cut_on_whole_loop_frames) {
    struct phase_case {
        i32 phase;
        bool sound, piece;
        u32 shape_column;
    };
    // The sound needs the phase to be exactly 144. A piece needs a phase from 144 on that is a
    // multiple of 16, and its column in the group is the phase less 144, so 160 takes column 16
    // and 208 takes column 64. -144 is also a multiple of 16 but lies before the loop and cuts
    // nothing.
    const phase_case cases[] = {
        {loop_start - 16, false, false, 0}, {loop_start - 1, false, false, 0},  {loop_start, true, true, 0},
        {loop_start + 1, false, false, 0},  {loop_start + 8, false, false, 0},  {loop_start + 15, false, false, 0},
        {loop_start + 16, false, true, 16}, {loop_start + 64, false, true, 64}, {0, false, false, 0},
        {-loop_start, false, false, 0},
    };
    mem_write32(turn::aim_angle, static_cast<u32>(-30));  // down-right pieces
    for (const phase_case& c : cases) {
        SCOPED_TRACE(c.phase);
        set(digger, cr::animation_phase, c.phase);
        // Cleared for each case because a tick without a piece does not write it, and the 0x600 of
        // an earlier piece would remain.
        mem_write32(turn::tool_move_step_x, 0);
        const u32 countdown = mem_read32(turn::turn_countdown);
        const u32 sounds = sound_.count(), pieces = crater_.count();
        dig();
        // Every tick adds one to the countdown, the lead-in and the ticks between whole frames
        // included.
        EXPECT_EQ(mem_read32(turn::turn_countdown), countdown + 1);
        EXPECT_EQ(mem_read32(turn::tool_move_step_y), 0x400u);
        ASSERT_EQ(sound_.count(), sounds + (c.sound ? 1 : 0));
        if (c.sound) {
            const recorded_call& played = sound_.calls().back();
            EXPECT_EQ(played.registers.eax, 44u);
            EXPECT_EQ(played.registers.edx, 100 + digger);
            EXPECT_EQ(played.registers.ebx, 32u);
            EXPECT_EQ(played.registers.ecx, digger);
            // The pan is asked for the digger, the same creature that picks the sound channel 100
            // + 5.
            EXPECT_EQ(pan_.calls().back().registers.eax, digger);
        }
        ASSERT_EQ(crater_.count(), pieces + (c.piece ? 1 : 0));
        EXPECT_EQ(mem_read32(turn::tool_move_step_x), c.piece ? 0x600u : 0u);
        if (c.piece) {
            EXPECT_EQ(crater_.calls().back().registers.eax,
                      sprite_files::sprite_sheet + 320 * 690 + 80 + c.shape_column);
        }
    }
}

TEST_F(run_dig_forward_test, the_dig_ends_where_the_probe_lies_off_the_map_or_below_row_382) {
    struct end_case {
        i32 box_x, box_y, facing;
        bool ends;
    };
    // Level-right probes (+5, +2) from the box pixel, level-left (-9, +2).
    const end_case cases[] = {
        {200, 380, 1, false}, {200, 381, 1, true},  {200, 395, 1, true}, {8, 100, -1, true},  {9, 100, -1, false},
        {955, 100, 1, true},  {954, 100, 1, false}, {200, -2, 1, true},  {200, -1, 1, false},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box_x << ", " << c.box_y << " facing " << c.facing);
        // With ground everywhere, only the bounds can end a dig in this loop.
        fill_guest_memory(ground_byte, landscape_map::first, landscape_map::size);
        mem_write32(turn::tool_move_ticks, 21);
        set(digger, cr::box_x, c.box_x * 512 + 300);
        set(digger, cr::box_y, c.box_y * 512 + (c.box_y < 0 ? -300 : 300));  // the pixel toward zero
        set(digger, cr::facing, c.facing);
        dig();
        EXPECT_EQ(ticks(), c.ends ? 1 : 21);
    }
    // The probe ignores the digger's own occupancy and counts every other
    // creature's.
    fill_guest_memory(ground_byte, landscape_map::first, landscape_map::size);
    set(digger, cr::box_x, box_column * 512 + 300);
    set(digger, cr::box_y, box_row * 512 + 300);
    set(digger, cr::facing, 1);
    // The land at the probe is open from here on, so whether the dig ends depends on the occupancy
    // bits alone.
    open(box_column + 5, box_row + 2);
    const u32 cell = occupancy_mask::word_at(box_column + 5, box_row + 2);
    // The digger's own bit is masked out, so the pixel counts as open and the dig ends. The bit of
    // creature 3 counts like ground and the dig goes on.
    for (auto [bits, ends] : {std::pair{u16{1u << digger}, true}, {u16{1u << 3}, false}}) {
        mem_write16(cell, bits);
        mem_write32(turn::tool_move_ticks, 21);
        dig();
        EXPECT_EQ(ticks(), ends ? 1 : 21) << bits;
        // The dig narrows the mask for its own probe and must put it back, or later probes would
        // go on ignoring the digger.
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffffu);
    }
}

TEST_F(run_dig_forward_test, a_creature_in_front_is_thrown_away_from_the_current_creature_and_hurt_by_its_tool) {
    // The digger is not the current creature here: the current creature
    // decides the throw and the damage, the digger the sounds.
    constexpr u32 current = 6, victim = 9;
    // The tool parameters differ, 23 here against the digger's 7, so the damage shows whose was
    // taken: 4 + 23 = 27, where the digger's would give 11.
    mem_write32(turn::current_creature, current);
    set(current, cr::tool_parameter, 23);
    set(digger, cr::animation_phase, loop_start + 3);
    // Inside the searched box, whose centre lies 6 columns to the right of the digger's box pixel.
    const i32 victim_x = (box_column + 6) * 512 + 1000;
    struct throw_case {
        i32 current_x, direction;
    };
    // The victim flies to the left only when the current creature's x is greater; equal x throws
    // it right. The negative x checks that the comparison is signed, as an unsigned one would see
    // a huge value and throw to the left.
    const throw_case cases[] = {{victim_x + 1, -1}, {victim_x, 1}, {victim_x - 1, 1}, {-victim_x, 1}};
    for (const throw_case& c : cases) {
        SCOPED_TRACE(c.current_x);
        set(current, cr::x, c.current_x);
        set(victim, cr::x, victim_x);
        set(victim, cr::y, (box_row - 3) * 512 + 200);
        set(victim, cr::moving, 0);
        set(victim, cr::animation_phase, 77);
        set(victim, cr::health, 100);
        set(victim, cr::pending_damage, 4);
        // The draw is worked out beforehand on a local copy of the seed. Finding the guest seed
        // equal to that copy after the dig shows that the stream moved on by this one draw.
        u32 seed = mem_read32(random_stream::seed);
        const i32 draw = physics_test::next_draw(0, 2, seed, mem_read32(random_stream::addend));
        const u32 sounds = sound_.count();
        dig();
        EXPECT_EQ(get(victim, cr::moving), 1);
        EXPECT_EQ(get(victim, cr::animation_phase), 0);
        // Lifted by one row as it is thrown, from box_row - 3 to box_row - 4 with the fraction
        // kept.
        EXPECT_EQ(get(victim, cr::y), (box_row - 4) * 512 + 200);
        // 768 is a pixel and a half a tick, and the upward 384 is three quarters of one.
        EXPECT_EQ(get(victim, cr::speed_x), c.direction * 768);
        EXPECT_EQ(get(victim, cr::facing), c.direction);
        EXPECT_EQ(get(victim, cr::speed_y), -384);
        EXPECT_EQ(get(victim, cr::pending_damage), 27);
        EXPECT_EQ(mem_read32(random_stream::seed), seed);
        // The phase three units into the loop plays no loop sound, so the one sound counted is
        // that of the throw.
        ASSERT_EQ(sound_.count(), sounds + 1);
        const recorded_call& played = sound_.calls().back();
        EXPECT_EQ(played.registers.eax, static_cast<u32>(3 + draw));
        EXPECT_EQ(played.registers.edx, 100 + digger);
        EXPECT_EQ(played.registers.ebx, 255u);
        EXPECT_EQ(played.registers.ecx, digger);
        EXPECT_EQ(pan_.calls().back().registers.eax, digger);
    }
    // A thrown creature keeps its moving flag, so the next tick passes it by.
    const u32 sounds = sound_.count();
    // The victim is left as the last case threw it, so the damage stays at 27 and no second sound
    // is played.
    dig();
    EXPECT_EQ(sound_.count(), sounds);
    EXPECT_EQ(get(victim, cr::pending_damage), 27);
}

TEST_F(run_dig_forward_test, a_lead_in_tick_without_anyone_in_front_writes_only_the_countdown_and_the_step) {
    set(digger, cr::animation_phase, loop_start - 32);
    mem_write32(turn::aim_angle, 50);
    // Set to 0 so that the step expected below must come from this dig; an aim of 50 is past 16
    // and so digs up.
    mem_write32(turn::tool_move_step_y, 0);
    // Taken after all the planting, so only what the dig writes can differ from it.
    guest_memory_snapshot snapshot;
    dig();
    EXPECT_EQ(snapshot.writes_outside({{turn::turn_countdown, 4}, {turn::tool_move_step_y, 4}, {regs.esp - 96, 96}}),
              "");
    EXPECT_EQ(mem_read32(turn::tool_move_step_y), static_cast<u32>(-0x400));
    EXPECT_EQ(crater_.count(), 0u);
    EXPECT_EQ(sound_.count(), 0u);
    // The probe found solid ground, so the dig has not ended.
    EXPECT_EQ(ticks(), 21);
}

}  // namespace
