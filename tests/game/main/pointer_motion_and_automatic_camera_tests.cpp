// The mouse's motion on the tool panel pointer and the target cursor, the
// automatic camera framing what moves, and the motion cleared after a tick.
#include <functional>
#include <string>

#include "game/landscape/mine_record.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/tool_panel.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/fragment_record.h"
#include "game/objects/walker_record.h"
#include "game/turn/turn_event_block.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;
namespace frame = frame_globals_block;

// The motion of one poll: the pointer moved from the re-centred 512, 512.
void set_motion(i32 dx, i32 dy) {
    // Motion is the difference between the present and the previous position, so both are written;
    // setting only the present one would leave the result to whatever an earlier poll left behind.
    write_i32(frame::mouse_prev_x, 512);
    write_i32(frame::mouse_prev_y, 512);
    write_i32(frame::mouse_x, 512 + dx);
    write_i32(frame::mouse_y, 512 + dy);
}

// Checks what one poll's motion does to the panel pointer, the target cursor and, during
// placement, the camera target.
class pointer_motion_test : public game_fixture {
protected:
    void apply() {
        ASSERT_TRUE(call_guest(apply_pointer_motion));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(pointer_motion_test, the_motion_moves_the_panel_pointer_and_four_times_over_the_target_cursor) {
    // The first line of numbers holds the switches, the second the cursor, the camera target and
    // the motion, and the last what should come out. The pointer's start is the same in all rows,
    // so it has no column.
    struct motion {
        const char* name;
        i32 panel_active, choosing, input_ended, placing;
        i32 cursor_x, cursor_y, camera_x, camera_y, dx, dy;
        i32 pointer_x_after, pointer_y_after, cursor_x_after, cursor_y_after, camera_x_after, camera_y_after;
    };
    // The pointer takes the motion as it is: 640 + 30 and 16 - 7 give 670 and 9. The cursor takes
    // it four times over: 1000 + 120 and 500 - 28 give 1120 and 472. The cursor is held within 0
    // to 3796 across and 32 to 1536 down. With placement on, the camera target follows so that the
    // cursor stays 128 to 1152 right of it and 128 to 544 below it: a cursor at 2200 pulls 1000 to
    // 2200 - 1152 = 1048, and one at 1100 pushes it back to 972.
    const motion cases[] = {
        {"panel only", 1, 0, 0, 0, 1000, 500, 0, 0, 30, -7, 670, 9, 1000, 500, 0, 0},
        {"neither", 0, 0, 0, 0, 1000, 500, 0, 0, 30, -7, 640, 16, 1000, 500, 0, 0},
        {"both in one tick", 1, 1, 0, 0, 1000, 500, 0, 0, 30, -7, 670, 9, 1120, 472, 0, 0},
        {"cursor stopped by 0x628a08", 0, 1, 1, 0, 1000, 500, 0, 0, 30, -7, 640, 16, 1000, 500, 0, 0},
        {"left edge", 0, 1, 0, 0, 10, 500, 0, 0, -400, 0, 640, 16, 0, 500, 0, 0},
        {"right edge", 0, 1, 0, 0, 3700, 500, 0, 0, 400, 0, 640, 16, 3796, 500, 0, 0},
        {"top", 0, 1, 0, 0, 1000, 40, 0, 0, 0, -400, 640, 16, 1000, 32, 0, 0},
        {"bottom", 0, 1, 0, 0, 1000, 1500, 0, 0, 0, 400, 640, 16, 1000, 1536, 0, 0},
        {"far off, the camera untouched", 0, 1, 0, 0, 3000, 1000, 0, 0, 0, 0, 640, 16, 3000, 1000, 0, 0},
        {"placement: top is 168", 0, 1, 0, 1, 1000, 100, 800, 100, 0, 0, 640, 16, 1000, 168, 800, 40},
        {"placement: camera pulled right", 0, 1, 0, 1, 2200, 500, 1000, 200, 0, 0, 640, 16, 2200, 500, 1048, 200},
        {"placement: camera pushed left", 0, 1, 0, 1, 1100, 500, 1000, 200, 0, 0, 640, 16, 1100, 500, 972, 200},
        {"placement: camera pulled down", 0, 1, 0, 1, 1100, 1000, 900, 400, 0, 0, 640, 16, 1100, 1000, 900, 456},
        {"placement: camera pushed up", 0, 1, 0, 1, 1100, 450, 900, 400, 0, 0, 640, 16, 1100, 450, 900, 322},
        {"placement: inside, untouched", 0, 1, 0, 1, 1100, 700, 900, 400, 0, 0, 640, 16, 1100, 700, 900, 400},
    };
    for (const motion& c : cases) {
        SCOPED_TRACE(c.name);
        write_i32(tool_panel::pointer_active, c.panel_active);
        // The same start in each row means that 640 and 16 afterwards show a pointer that did not
        // move.
        write_i32(tool_panel::pointer_x, 640);
        write_i32(tool_panel::pointer_y, 16);
        write_i32(turn::target_choice_active, c.choosing);
        // The column input_ended goes into turn_timer_stopped, which stops the cursor even while a
        // target is being chosen.
        write_i32(turn::turn_timer_stopped, c.input_ended);
        write_i32(turn::placement_tool_active, c.placing);
        write_i32(turn::target_cursor_x, c.cursor_x);
        write_i32(turn::target_cursor_y, c.cursor_y);
        write_i32(turn::camera_target_x, c.camera_x);
        write_i32(turn::camera_target_y, c.camera_y);
        set_motion(c.dx, c.dy);
        apply();
        EXPECT_EQ(read_i32(tool_panel::pointer_x), c.pointer_x_after);
        EXPECT_EQ(read_i32(tool_panel::pointer_y), c.pointer_y_after);
        EXPECT_EQ(read_i32(turn::target_cursor_x), c.cursor_x_after);
        EXPECT_EQ(read_i32(turn::target_cursor_y), c.cursor_y_after);
        EXPECT_EQ(read_i32(turn::camera_target_x), c.camera_x_after);
        EXPECT_EQ(read_i32(turn::camera_target_y), c.camera_y_after);
    }
}

// The motions are so large that four times their size overshoots the landscape from anywhere on
// it, for example 100000 * 4 = 400000 against a width limit of 3796.
TEST_F(pointer_motion_test, the_cursor_stays_on_the_landscape_however_large_the_motion) {
    write_i32(turn::target_choice_active, 1);
    for (i32 placing : {0, 1})
        for (i32 d : {0x7fff, -0x8000, 100000, -100000}) {
            write_i32(turn::placement_tool_active, placing);
            write_i32(turn::target_cursor_x, 1000);
            write_i32(turn::target_cursor_y, 1000);
            // The two axes get opposite signs, so one call pushes the cursor towards opposite ends
            // of the two ranges.
            set_motion(d, -d);
            apply();
            const i32 x = read_i32(turn::target_cursor_x), y = read_i32(turn::target_cursor_y);
            // Either edge passes: the test asks only that the result is held at a limit, not which
            // one. The upper limit for y is 168 during placement and 32 otherwise.
            EXPECT_TRUE(x == 0 || x == 3796) << d << " " << x;
            EXPECT_TRUE(y == (placing ? 168 : 32) || y == 1536) << d << " " << y;
        }
}

// Clearing sets the present position back to the previous one, so later readers in the same frame
// see a difference of 0. Without it the pointer would go on to 680 and 4 here.
TEST_F(pointer_motion_test, after_clearing_the_motion_reads_zero_for_the_later_ticks) {
    set_motion(40, -12);
    write_i32(tool_panel::pointer_active, 1);
    write_i32(tool_panel::pointer_x, 640);
    write_i32(tool_panel::pointer_y, 16);
    // With this option on, frame_moving_objects looks at the mouse, and a motion of 40 would start
    // a camera hold. The hold of 0 at the end shows that it too saw no motion.
    mem_write32(settings_image::game_option_a44, 1);
    ASSERT_TRUE(call_guest(clear_mouse_motion));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 512u) << "the previous y";
    EXPECT_EQ(read_i32(frame::mouse_x), 512);
    EXPECT_EQ(read_i32(frame::mouse_y), 512);
    apply();
    EXPECT_EQ(read_i32(tool_panel::pointer_x), 640);
    EXPECT_EQ(read_i32(tool_panel::pointer_y), 16);
    ASSERT_TRUE(call_guest(frame_moving_objects));
    EXPECT_EQ(read_i32(turn_event_block::camera_focus_hold), 0);
}

// One countdown on the way out, and one per record looked at.
TEST_F(pointer_motion_test, the_cycle_budget_counts_the_loops_and_the_exit) {
    // The full pass looks at 16 creature, 24 mine and 10 fragment records and adds one for the
    // exit, 51 in all. With the option off or the menu open only the exit is counted, because no
    // record is looked at.
    struct budget {
        recompiled_fn fn;
        u32 option, menu, passes;
    };
    for (const budget& c : {budget{apply_pointer_motion, 0, 0, 1}, budget{frame_moving_objects, 1, 0, 16 + 24 + 10 + 1},
                            budget{frame_moving_objects, 0, 0, 1}, budget{frame_moving_objects, 1, 1, 1}}) {
        mem_write32(settings_image::game_option_a44, c.option);
        mem_write32(game_options_block::menu_open_flag, c.menu);
        // The budget is set anew for each row, so the difference belongs to this one call.
        cycle_budget = 1000;
        ASSERT_TRUE(call_guest(c.fn));
        EXPECT_EQ(cycle_budget, 1000 - static_cast<i32>(c.passes)) << c.option << " " << c.menu;
    }
}

// ---- the automatic camera --------------------------------------------------

class automatic_camera_test : public game_fixture {
protected:
    // Starts with the automatic camera on, no mouse motion and a marker in both camera targets, so
    // a test only has to place an object and see whether the marker is gone.
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(settings_image::game_option_a44, 1);
        set_motion(0, 0);
        write_i32(turn::camera_target_x, camera_marker);
        write_i32(turn::camera_target_y, camera_marker);
    }
    void run() {
        ASSERT_TRUE(call_guest(frame_moving_objects));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The camera target for a framed point (x, y) in 1/512 pixel.
    static i32 framed_x(i32 x) { return x / 512 * 4 - 640; }
    // The division by 512 comes first and drops the fraction of a pixel, so the result moves in
    // steps of 4. A point at pixel row 80 gives 80 * 4 - 416 = -96; the target is not held at 0.
    static i32 framed_y(i32 y) { return y / 512 * 4 - 416; }
    // A framed target is a multiple of 4 in both axes and 0x5a5a is not, so no framed point can be
    // mistaken for an untouched marker.
    static constexpr i32 camera_marker = 0x5a5a;
};

// A motion of 9 sets the hold to 100 and the same tick already counts it down, hence 99, even when
// 40 were left. A motion of 8 in either direction is too small. Framing resumes in the very tick
// that brings the hold to 0, as the row going from 1 to 0 shows.
TEST_F(automatic_camera_test, a_motion_of_more_than_8_units_holds_the_camera_for_100_ticks) {
    struct poll {
        i32 dx, dy, counter_before, counter_after;
        bool framed;
    };
    const poll cases[] = {
        {8, 0, 0, 0, true},   {-8, 8, 0, 0, true},    {9, 0, 0, 99, false}, {-9, 0, 0, 99, false},
        {0, 9, 0, 99, false}, {0, -9, 40, 99, false}, {0, 0, 1, 0, true},   {0, 0, 1500, 1499, false},
    };
    const u32 creature = creature_record::at(2);
    write_i32(creature + creature_record::x, 512 * 300);
    write_i32(creature + creature_record::y, 512 * 100);
    // The smallest x speed already makes the creature count as moving, so there is something to
    // frame in all rows and only the hold decides.
    write_i32(creature + creature_record::speed_x, 1);
    for (const poll& c : cases) {
        write_i32(turn_event_block::camera_focus_hold, c.counter_before);
        // The marker is put back because an earlier row may have framed the creature.
        write_i32(turn::camera_target_x, camera_marker);
        set_motion(c.dx, c.dy);
        run();
        EXPECT_EQ(read_i32(turn_event_block::camera_focus_hold), c.counter_after) << c.dx << "," << c.dy;
        EXPECT_EQ(read_i32(turn::camera_target_x) != camera_marker, c.framed) << c.dx << "," << c.dy;
    }
}

TEST_F(automatic_camera_test, the_menu_the_pre_round_phase_and_the_option_keep_it_idle) {
    // A moving creature stands ready, so an unchanged camera target means that the framing was
    // held back, not that there was nothing to frame.
    const u32 creature = creature_record::at(0);
    write_i32(creature + creature_record::x, 512 * 300);
    write_i32(creature + creature_record::moving, 1);
    struct idle {
        u32 address;
        i32 value, counter_after;
    };
    // The menu and the pre-round phase stop it before the mouse is looked
    // at; without the option the counter still runs down.
    for (const idle& c :
         {idle{game_options_block::menu_open_flag, 1, 5}, idle{game_options_block::preview_countdown, 1, 5},
          idle{settings_image::game_option_a44, 0, 99}}) {
        // The old value is put back at the end of the row; otherwise the menu flag would still be
        // stopping the routine in the rows after it.
        const i32 before = read_i32(c.address);
        write_i32(c.address, c.value);
        write_i32(turn_event_block::camera_focus_hold, 5);
        // The motion of 20 tells the cases apart: where the routine stops early the hold stays at
        // 5, and with only the option off it is renewed to 100 and counted down to 99.
        set_motion(20, 0);
        run();
        EXPECT_EQ(read_i32(turn_event_block::camera_focus_hold), c.counter_after) << std::hex << c.address;
        EXPECT_EQ(read_i32(turn::camera_target_x), camera_marker) << std::hex << c.address;
        write_i32(c.address, before);
    }
    // The option off and no hold: still nothing framed.
    mem_write32(settings_image::game_option_a44, 0);
    // With no hold and no motion left, the option is the only thing that can keep the camera where
    // it is.
    write_i32(turn_event_block::camera_focus_hold, 0);
    set_motion(0, 0);
    run();
    EXPECT_EQ(read_i32(turn::camera_target_x), camera_marker);
}

TEST_F(automatic_camera_test, what_counts_as_moving) {
    // A row places its object through a function, because the four kinds of record have different
    // fields.
    struct object {
        const char* name;
        std::function<void()> place;  // at (512 * 200, 512 * 80) unless said
        bool counts;
    };
    // The returned function copies the arguments, so it can run later, after the records have been
    // cleared.
    auto creature = [](i32 x, i32 speed_x, i32 speed_y, i32 moving, i32 action) {
        return [=] {
            const u32 at = creature_record::at(9);
            write_i32(at + creature_record::x, x);
            write_i32(at + creature_record::y, 512 * 80);
            write_i32(at + creature_record::speed_x, speed_x);
            write_i32(at + creature_record::speed_y, speed_y);
            write_i32(at + creature_record::moving, moving);
            write_i32(at + creature_record::action_state, action);
        };
    };
    // Record 23 is the last of the 24 mines, so a search that ends one record early fails here.
    auto mine = [](i32 speed_x, i32 speed_y, i32 hold) {
        return [=] {
            const u32 at = mine_record::at(23);
            write_i32(at + mine_record::x, 512 * 200);
            write_i32(at + mine_record::y, 512 * 80);
            write_i32(at + mine_record::speed_x, speed_x);
            write_i32(at + mine_record::speed_y, speed_y);
            write_i32(at + mine_record::motion_hold, hold);
        };
    };
    // Record 9 is likewise the last of the 10 fragments.
    auto fragment = [](i32 x, i32 speed_x, i32 speed_y) {
        return [=] {
            const u32 at = fragment_record::at(9);
            write_i32(at + fragment_record::x, x);
            write_i32(at + fragment_record::y, 512 * 80);
            write_i32(at + fragment_record::speed_x, speed_x);
            write_i32(at + fragment_record::speed_y, speed_y);
        };
    };
    const i32 x = 512 * 200;
    // The rows sit on both sides of the limits. A creature counts with any x speed, a y speed
    // beyond 256 either way, the moving flag or action 10. A mine counts from speed 512 or while
    // its hold is positive, a fragment from 256. The walker counts merely by being there. An x of
    // 0 marks a creature or fragment record as empty, whatever its other fields say.
    const object cases[] = {
        {"nothing", [] {}, false},
        {"creature at rest", creature(x, 0, 0, 0, 0), false},
        {"creature x speed", creature(x, -1, 0, 0, 0), true},
        {"creature y speed 256", creature(x, 0, 256, 0, 0), false},
        {"creature y speed 257", creature(x, 0, 257, 0, 0), true},
        {"creature y speed -257", creature(x, 0, -257, 0, 0), true},
        {"creature moving flag", creature(x, 0, 0, 1, 0), true},
        {"creature action 10", creature(x, 0, 0, 0, 10), true},
        {"creature action 9", creature(x, 0, 0, 0, 9), false},
        {"absent creature", creature(0, 900, 900, 1, 10), false},
        {"walker without motion",
         [] {
             write_i32(walker_record::first + walker_record::x, 512 * 200);
             write_i32(walker_record::first + walker_record::y, 512 * 80);
         },
         true},
        {"mine at speed 511", mine(511, -511, 0), false},
        {"mine at speed 512", mine(512, 0, 0), true},
        {"mine at speed -512", mine(0, -512, 0), true},
        {"slow mine still held", mine(0, 0, 3), true},
        {"slow mine, hold -1", mine(0, 0, -1), false},
        {"fragment at 255", fragment(x, 255, -255), false},
        {"fragment at 256", fragment(x, 256, 0), true},
        {"fragment at -256", fragment(x, 0, -256), true},
        {"free fragment", fragment(0, 900, 900), false},
    };
    for (const object& c : cases) {
        SCOPED_TRACE(c.name);
        // All four kinds are cleared before an object is placed; one left from an earlier row
        // would still count, and a lone object would no longer be the whole box.
        fill_guest_memory(0, creature_record::first, creature_record::size * creature_record::count);
        fill_guest_memory(0, mine_record::first, mine_record::size * mine_record::count);
        fill_guest_memory(0, fragment_record::first, fragment_record::size * fragment_record::count);
        fill_guest_memory(0, walker_record::first, walker_record::size);
        write_i32(turn::camera_target_x, camera_marker);
        write_i32(turn::camera_target_y, camera_marker);
        c.place();
        run();
        if (c.counts) {
            // A single object is its own box, so the target is that of its position: 200 * 4 - 640
            // = 160 across and 80 * 4 - 416 = -96 down.
            EXPECT_EQ(read_i32(turn::camera_target_x), framed_x(512 * 200));
            EXPECT_EQ(read_i32(turn::camera_target_y), framed_y(512 * 80));
        } else {
            EXPECT_EQ(read_i32(turn::camera_target_x), camera_marker);
            EXPECT_EQ(read_i32(turn::camera_target_y), camera_marker);
        }
    }
}

// Only a hold of 0 is filled, with 7, when the mine is fast; 5 and -2 stay as they are. The
// routine does not run the hold down itself, since a slow mine's 3 is still 3 afterwards. That
// mine counts through its hold, while the one with -2 counts through its speed alone.
TEST_F(automatic_camera_test, a_fast_mine_without_a_hold_gets_one_of_7_ticks) {
    struct hold {
        i32 speed, before, after;
        bool counts;
    };
    for (const hold& c : {hold{600, 0, 7, true}, hold{600, 5, 5, true}, hold{600, -2, -2, true}, hold{0, 3, 3, true},
                          hold{0, 0, 0, false}}) {
        const u32 at = mine_record::at(4);
        write_i32(at + mine_record::x, 512 * 100);
        write_i32(at + mine_record::y, 512 * 60);
        write_i32(at + mine_record::speed_x, c.speed);
        write_i32(at + mine_record::motion_hold, c.before);
        // The marker goes back in for each row, because the rows before it framed the same mine.
        write_i32(turn::camera_target_x, camera_marker);
        run();
        EXPECT_EQ(read_i32(at + mine_record::motion_hold), c.after) << c.speed << " " << c.before;
        EXPECT_EQ(read_i32(turn::camera_target_x) != camera_marker, c.counts) << c.speed << " " << c.before;
    }
}

TEST_F(automatic_camera_test, the_camera_target_goes_to_the_middle_of_the_box_truncated_toward_zero) {
    // A creature, a fragment and a mine: the box spans the least and the
    // greatest of each coordinate.
    const u32 c = creature_record::at(15), f = fragment_record::at(0), m = mine_record::at(10);
    // The three objects share out the box's edges: the creature gives the greatest x and the least
    // y, the fragment the least x and the mine the greatest y. A kind left out of the search would
    // therefore move the middle.
    write_i32(c + creature_record::x, 512 * 700 + 300);
    write_i32(c + creature_record::y, -1000);  // above the landscape
    write_i32(c + creature_record::moving, 1);
    write_i32(f + fragment_record::x, 512 * 100 + 11);
    write_i32(f + fragment_record::y, 512 * 50);
    write_i32(f + fragment_record::speed_y, 300);
    write_i32(m + mine_record::x, 512 * 400);
    write_i32(m + mine_record::y, 512 * 390);
    write_i32(m + mine_record::speed_x, -512);
    // The snapshot is taken after the records are written, so that only what the routine itself
    // writes is compared.
    guest_memory_snapshot snapshot;
    run();
    // In numbers, the middle is 204955 across and 99340 down, which is pixel 400 and 194, so the
    // target is 400 * 4 - 640 = 960 and 194 * 4 - 416 = 360.
    const i32 mid_x = (512 * 700 + 300 + 512 * 100 + 11) / 2, mid_y = (-1000 + 512 * 390) / 2;
    EXPECT_EQ(read_i32(turn::camera_target_x), mid_x / 512 * 4 - 640);
    EXPECT_EQ(read_i32(turn::camera_target_y), mid_y / 512 * 4 - 416);
    // The 8 bytes cover both camera targets, which lie side by side. The mine's hold is allowed
    // because its speed of 512 fills it, and the 64 bytes below ESP are stack.
    EXPECT_EQ(snapshot.writes_outside({{turn::camera_target_x, 8},
                                       {m + mine_record::motion_hold, 4},
                                       {turn_event_block::camera_focus_hold, 4},
                                       {regs.esp - 64, 64}}),
              "");
    // One creature alone above the top: the greatest y stays at its start,
    // 0, so the middle is -3000 / 2, and -1500 / 512 is -2, not -3.
    write_i32(f + fragment_record::x, 0);
    // With x at 0 the fragment and the mine are out of the search, though their speeds are still
    // set; the creature keeps its moving flag.
    write_i32(m + mine_record::x, 0);
    write_i32(c + creature_record::x, 512 * 10);
    write_i32(c + creature_record::y, -3000);
    run();
    EXPECT_EQ(read_i32(turn::camera_target_x), 10 * 4 - 640);
    // Rounding down instead would give -3 * 4 = -12, a target 4 units higher.
    EXPECT_EQ(read_i32(turn::camera_target_y), -8 - 416);
}

}  // namespace
