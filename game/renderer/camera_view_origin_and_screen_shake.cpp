// Camera, view origin and screen shake: once per game tick the shake steps
// and decays, the mouse pushes the camera target and the camera follows it;
// at the end of every tick the view origin follows from camera, shake and
// zoom, kept inside the 960 x 400 landscape.
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/renderer/entries.h"
#include "game/renderer/sine_table.h"
#include "host/core/guest_arithmetic.h"

namespace krnx {

namespace {

namespace turn = turn_state_block;

constexpr i32 max_zoom = 0x20000;
constexpr i32 target_right = 2560, target_bottom = 928;  // quarter pixels
constexpr i32 follow_shift[4] = {3, 2, 6, 4};

}  // namespace

// update_screen_shake (0x407f9d): one step of a decaying shake. EAX changes.
GUEST_FUNCTION(update_screen_shake) {
    i32 amplitude = read_i32(turn::shake_amplitude);
    if (amplitude != 0) {                                              // 1.
        const u32 angle = (mem_read32(turn::shake_angle) + 32) & 255;  // 2.
        mem_write32(turn::shake_angle, angle);
        write_i32(turn::shake_y, mul_wrapping(amplitude, read_i32(sine_table::at(angle))) / 65536);  // 3.
        write_i32(turn::shake_x,
                  mul_wrapping(amplitude / 2, read_i32(sine_table::at((angle + 80) & 255))) / 65536);  // 4.
        if (angle == 0) {                                                                              // 5.
            amplitude = mul_wrapping(amplitude, 160) / 256;
            if (amplitude < 128) amplitude = 0;
            write_i32(turn::shake_amplitude, amplitude);
        }
    }
    regs.eax = static_cast<u32>(amplitude);
    guest_return();
}

// camera_control (0x407e20): the mouse push of the target in mode 0, the
// arrival test, the clamps of the target and the camera's follow step. EAX
// changes.
GUEST_FUNCTION(camera_control) {
    if (read_i32(turn::camera_follow_mode) == 0 && mem_read32(turn::target_choice_active) == 0 &&
        mem_read32(game_options_block::tool_panel_opening) == 0) {  // 1.
        const i32 dx = read_i32(frame_globals_block::mouse_x) - read_i32(frame_globals_block::mouse_prev_x);
        const i32 dy = read_i32(frame_globals_block::mouse_y) - read_i32(frame_globals_block::mouse_prev_y);
        write_i32(turn::camera_target_x, read_i32(turn::camera_target_x) + 8 * dx);
        write_i32(turn::camera_target_y, read_i32(turn::camera_target_y) + 8 * dy);
    }
    i32 target_x = read_i32(turn::camera_target_x), target_y = read_i32(turn::camera_target_y);
    const i32 camera_x = read_i32(turn::camera_x), camera_y = read_i32(turn::camera_y);
    if (magnitude_wrapping(camera_x - target_x) + magnitude_wrapping(camera_y - target_y) < 32)
        write_i32(turn::camera_follow_mode, 0);             // 2.
    if (target_x >= target_right) target_x = target_right;  // 3.
    if (target_x < 0) target_x = 0;
    if (target_y >= target_bottom) target_y = target_bottom;
    if (target_y < 0) target_y = 0;
    write_i32(turn::camera_target_x, target_x);
    write_i32(turn::camera_target_y, target_y);
    const i32 shift = follow_shift[mem_read32(turn::camera_follow_mode) & 3];  // 4.
    write_i32(turn::camera_x, camera_x + ((target_x - camera_x) >> shift));    // 5.
    write_i32(turn::camera_y, camera_y + ((target_y - camera_y) >> shift));
    regs.eax = static_cast<u32>(camera_y + ((target_y - camera_y) >> shift));
    guest_return();
}

// update_view_origin (0x407cb7): the zoom clamped to 1..0x20000 and written
// back, then view_x and view_y from camera, shake and zoom. EAX changes.
GUEST_FUNCTION(update_view_origin) {
    i32 zoom = read_i32(turn::zoom);  // 1.
    if (zoom < 1) zoom = 1;
    if (zoom > max_zoom) zoom = max_zoom;
    write_i32(turn::zoom, zoom);
    i32 vx =
        read_i32(turn::camera_x) / 4 + read_i32(turn::shake_x) / 512 + 160 - (mul_wrapping(zoom, 160) >> 16);     // 2.
    i32 vy = read_i32(turn::camera_y) / 4 + read_i32(turn::shake_y) / 512 + 84 - (mul_wrapping(zoom, 84) >> 16);  // 3.
    if (vx < 0) vx = 0;                                                                                           // 4.
    if (vy < 0) vy = 0;
    const i32 width = mul_wrapping(zoom, 320) >> 16, height = mul_wrapping(zoom, 168) >> 16;  // 5.
    if (vx + width > 959) vx = 958 - width;                                                   // 6.
    if (vy + height > 399) vy = 398 - height;
    write_i32(turn::view_origin_x, vx);  // 7.
    write_i32(turn::view_origin_y, vy);
    regs.eax = static_cast<u32>(vy);
    guest_return();
}

}  // namespace krnx
