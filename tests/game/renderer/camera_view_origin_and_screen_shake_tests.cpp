// Camera, view origin and screen shake: the clamps and the follow steps
// worth a look, and a tick loop in which the view stays inside the map.
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/renderer/entries.h"
#include "game/renderer/sine_table.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;

// The tests work on three scales: camera and target in quarter pixels, shake in 1/512 pixel, and
// zoom with 0x10000 for 1:1. update_view_origin brings the first two together into whole pixels.
class camera_test : public game_fixture {
protected:
    // A full turn has 256 entries scaled by 65536, so entry 64 is 65536 and entry 192 is -65536.
    // The cast cuts towards zero.
    static void set_sine_table() {
        for (u32 i = 0; i < 256; ++i)
            write_i32(sine_table::at(i), static_cast<i32>(65536.0 * __builtin_sin(i * 3.14159265358979 / 128)));
    }
};

// A larger zoom shows more of the map around the same centre: at 0x20000 the view is 640 wide, so
// x is 1280 / 4 - (640 - 320) / 2 = 160. An origin past its limit lands one pixel inside it: 2560
// / 4 = 640 exceeds 639 and gives 638, while 639 itself stays. The last case adds 1024 / 512 = 2
// and -1536 / 512 = -3 pixels of shake to 100.
TEST_F(camera_test, the_view_origin_follows_camera_shake_and_zoom) {
    struct origin_case {
        i32 zoom, camera_x, camera_y, shake_x, shake_y;
        i32 view_x, view_y, stored_zoom;
    };
    const origin_case cases[] = {
        {0x10000, 2560, 928, 0, 0, 638, 230, 0x10000},
        {0x10000, 2556, 924, 0, 0, 639, 231, 0x10000},
        {0x20000, 1280, 928, 0, 0, 160, 62, 0x20000},
        {0x10000, -3, -3, 0, 0, 0, 0, 0x10000},
        {0, 400, 400, 0, 0, 260, 184, 1},
        {0x30000, 1280, 928, 0, 0, 160, 62, 0x20000},
        {0x10000, 400, 400, 1024, -1536, 102, 97, 0x10000},
    };
    for (const origin_case& c : cases) {
        write_i32(turn::zoom, c.zoom);
        write_i32(turn::camera_x, c.camera_x);
        write_i32(turn::camera_y, c.camera_y);
        write_i32(turn::shake_x, c.shake_x);
        write_i32(turn::shake_y, c.shake_y);
        ASSERT_TRUE(call_guest(update_view_origin));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_i32(turn::view_origin_x), c.view_x) << c.camera_x << "," << c.camera_y;
        EXPECT_EQ(read_i32(turn::view_origin_y), c.view_y) << c.camera_x << "," << c.camera_y;
        // The clamped zoom is written back: 0 becomes 1 and 0x30000 becomes 0x20000.
        EXPECT_EQ(read_i32(turn::zoom), c.stored_zoom);
    }
}

// The step is the offset divided by 8, 4, 64 or 16 for modes 0 to 3, rounded down and not towards
// zero. So 70 in mode 2 moves 1 but -70 moves -2, and in mode 0 an offset of 7 does not move the
// camera while -7 still does.
TEST_F(camera_test, the_camera_follows_its_target_by_mode) {
    struct follow_case {
        i32 mode, target_offset, moved;
    };
    for (const follow_case& c :
         {follow_case{2, 70, 1}, {2, -70, -2}, {0, 7, 0}, {0, -7, -1}, {1, 40, 10}, {3, 64, 4}}) {
        write_i32(turn::camera_follow_mode, c.mode);
        write_i32(turn::target_choice_active, 1);  // no mouse push
        write_i32(turn::camera_x, 1000);
        write_i32(turn::camera_target_x, 1000 + c.target_offset);
        write_i32(turn::camera_y, 500);
        // The target stays 100 away in y, beyond the 32 quarter pixels that count as arrival.
        write_i32(turn::camera_target_y, 500 + 100);
        ASSERT_TRUE(call_guest(camera_control));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_i32(turn::camera_x) - 1000, c.moved) << "mode " << c.mode << " offset " << c.target_offset;
    }
}

// The push is eight quarter pixels for each unit of mouse travel: 515 - 512 = 3 moves the target
// by 24, and 400 - 512 = -112 moves it by -896. The clamp keeps the target between 0 and, in x,
// 2560, which is 640 pixels.
TEST_F(camera_test, the_mouse_pushes_the_target_which_is_clamped) {
    write_i32(turn::camera_x, 100);
    write_i32(turn::camera_target_x, 100);
    write_i32(turn::camera_y, 100);
    write_i32(turn::camera_target_y, 100);
    write_i32(frame_globals_block::mouse_prev_x, 512);
    write_i32(frame_globals_block::mouse_x, 515);
    write_i32(frame_globals_block::mouse_prev_y, 512);
    write_i32(frame_globals_block::mouse_y, 400);
    write_i32(turn::camera_follow_mode, 0);
    ASSERT_TRUE(call_guest(camera_control));
    EXPECT_EQ(read_i32(turn::camera_target_x), 124);
    EXPECT_EQ(read_i32(turn::camera_target_y), 0);  // 100 - 896, clamped
    // Arrival within 32 quarter pixels sets mode 0.
    write_i32(turn::camera_follow_mode, 2);
    write_i32(turn::camera_target_x, 3000);
    write_i32(turn::camera_x, 2990);
    write_i32(turn::camera_target_y, 10);
    write_i32(turn::camera_y, 0);
    ASSERT_TRUE(call_guest(camera_control));
    EXPECT_EQ(read_i32(turn::camera_follow_mode), 0);
    EXPECT_EQ(read_i32(turn::camera_target_x), 2560);
}

// The angle advances by 32 of 256 a step, so eight steps make one turn, and the amplitude changes
// once a turn. The results fit five eighths with anything below 128 dropped to 0: 4096 gives 2560,
// 205 gives 128, and 204 would give 127 and so ends the shake.
TEST_F(camera_test, the_shake_decays_every_eighth_step) {
    set_sine_table();
    struct decay_case {
        i32 amplitude, after_cycle;
    };
    for (const decay_case& c : {decay_case{204, 0}, {205, 128}, {4096, 2560}}) {
        write_i32(turn::shake_amplitude, c.amplitude);
        write_i32(turn::shake_angle, 0);
        for (int step = 0; step < 8; ++step) {
            ASSERT_TRUE(call_guest(update_screen_shake));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            const i32 angle = read_i32(turn::shake_angle);
            EXPECT_EQ(angle, (step + 1) * 32 % 256);
            const i32 amplitude = c.amplitude;  // the offsets of the step use it before its decay
            EXPECT_EQ(read_i32(turn::shake_y), amplitude * read_i32(sine_table::at(angle)) / 65536);
            // The x shake has half the amplitude and runs 80 entries ahead in the table. The
            // products are 32 bits wide: 4096 * 65536 fits, but an amplitude of 32768 at the peak
            // of the sine would overflow.
            EXPECT_EQ(read_i32(turn::shake_x), amplitude / 2 * read_i32(sine_table::at((angle + 80) & 255)) / 65536);
        }
        EXPECT_EQ(read_i32(turn::shake_amplitude), c.after_cycle);
    }
    // At amplitude 0 the step leaves the offsets alone instead of clearing them. The last turn
    // ended at angle 0 with y at 0 but x at 2048 * 60547 / 65536 = 1892, so a reset would show in
    // x.
    const i32 x = read_i32(turn::shake_x), y = read_i32(turn::shake_y);
    write_i32(turn::shake_amplitude, 0);
    ASSERT_TRUE(call_guest(update_screen_shake));
    EXPECT_EQ(read_i32(turn::shake_x), x);
    EXPECT_EQ(read_i32(turn::shake_y), y);
}

TEST_F(camera_test, a_tick_loop_keeps_the_view_inside_the_map_and_picks_the_renderer) {
    set_sine_table();
    for (i32 zoom : {0x10000, 0x20000}) {
        SCOPED_TRACE(zoom);
        // Made anew for each zoom, so the counts after the loop belong to one zoom. They also
        // stand in for the drawing itself, which this test does not need.
        recording_double plain(render_playfield), scaled(render_playfield_scaled);
        write_i32(turn::zoom, zoom);
        write_i32(turn::camera_x, 1000);
        write_i32(turn::camera_y, 400);
        for (int tick = 0; tick < 240; ++tick) {
            // The target jumps about, the mouse pushes, explosions shake.
            if (tick % 60 == 0) write_i32(turn::camera_target_x, tick % 120 ? -500 : 5000);
            if (tick % 60 == 0) write_i32(turn::camera_target_y, tick % 120 ? 3000 : -100);
            // Adds to what is left of the earlier shake, so the offsets grow well past the size of
            // the view and strain the clamp.
            if (tick % 30 == 0) write_i32(turn::shake_amplitude, read_i32(turn::shake_amplitude) + 20000);
            write_i32(turn::camera_follow_mode, tick % 4);
            write_i32(frame_globals_block::mouse_prev_x, 512);
            write_i32(frame_globals_block::mouse_x, 512 + (tick % 7) * 9 - 27);
            write_i32(frame_globals_block::mouse_prev_y, 512);
            write_i32(frame_globals_block::mouse_y, 512 + (tick % 5) * 11 - 22);
            // The order matters: the view origin is built from the shake and camera of this tick,
            // and drawing reads the origin last.
            ASSERT_TRUE(call_guest(update_screen_shake));
            ASSERT_TRUE(call_guest(camera_control));
            ASSERT_TRUE(call_guest(update_view_origin));
            ASSERT_TRUE(call_guest(draw_playfield));
            // The extent of the map the view shows: 320 by 168 at 1:1 and 640 by 336 at 0x20000.
            // The largest origins are therefore (639, 231) and (319, 63).
            const i32 width = zoom * 320 >> 16, height = zoom * 168 >> 16;
            ASSERT_GE(read_i32(turn::view_origin_x), 0);
            ASSERT_GE(read_i32(turn::view_origin_y), 0);
            ASSERT_LE(read_i32(turn::view_origin_x) + width, 959) << "tick " << tick;
            ASSERT_LE(read_i32(turn::view_origin_y) + height, 399) << "tick " << tick;
        }
        EXPECT_EQ(plain.count(), zoom == 0x10000 ? 240u : 0u);
        EXPECT_EQ(scaled.count(), zoom == 0x10000 ? 0u : 240u);
    }
}

}  // namespace
