// A moving thing's request that the camera keep it in view: the camera
// target is moved so that the point has room ahead of it in the direction it
// moves, unless the player's mouse is moving faster, which holds requests off
// for a while and leaves the camera to the mouse.
#include "game/landscape/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/turn/turn_event_block.h"

namespace krnx {

namespace {

// Speeds of 0x78000 across and 0 down ask for the point in the middle of
// the view at once.
constexpr u32 centre_request = 0x78000;
constexpr u32 mouse_hold_ticks = 1500;
constexpr u32 settle_ticks = 50;
constexpr i32 target_x_limit = 3840, target_y_limit = 1600;

i64 magnitude(i64 v) { return v < 0 ? -v : v; }

// 4 x pixel - offset: a view edge in quarter pixels.
u32 quarters(i32 pixel, u32 offset) { return static_cast<u32>(pixel) * 4 - offset; }

}  // namespace

// camera_focus (0x41ae82): EAX = x, EDX = y (pixels), EBX = speed across,
// ECX = speed down (1/512 pixel a tick); EBX = 0x78000 with ECX = 0 centres
// the point. Moves the camera target (quarter pixels) and sets the follow
// mode: 1 when the request is taken, 0 when the mouse holds it off. The
// camera hold is 50 afterwards either way. ESI, EDI, EBP kept.
GUEST_FUNCTION(camera_focus) {
    namespace fg = frame_globals_block;
    namespace ts = turn_state_block;
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    const i64 x_wide = x, y_wide = y;
    const i32 speed_x = static_cast<i32>(regs.ebx), speed_y = static_cast<i32>(regs.ecx);
    // 1.
    if (magnitude(8 * (i64{read_i32(fg::mouse_prev_x)} - read_i32(fg::mouse_x))) > magnitude(speed_x) ||
        magnitude(8 * (i64{read_i32(fg::mouse_prev_y)} - read_i32(fg::mouse_y))) > magnitude(speed_y))
        mem_write32(turn_event_block::camera_focus_hold, mouse_hold_ticks);
    const u32 hold = mem_read32(turn_event_block::camera_focus_hold);
    if (hold != 0) {
        // 2.
        mem_write32(turn_event_block::camera_focus_hold, hold - 1);
        mem_write32(ts::camera_follow_mode, 0);
    } else if (regs.ebx == centre_request && regs.ecx == 0) {
        // 3.
        mem_write32(ts::camera_target_x, quarters(x, 640));
        mem_write32(ts::camera_target_y, quarters(y, 448));
        mem_write32(ts::camera_follow_mode, 1);
    } else if (regs.ebx == 0 && regs.ecx == 0) {
        mem_write32(ts::camera_follow_mode, 1);  // 4.
    } else {
        // 5.
        const i32 cx = read_i32(ts::camera_target_x) / 4, cy = read_i32(ts::camera_target_y) / 4;
        if (speed_x > 0) {
            if (x_wide - 192 > cx) mem_write32(ts::camera_target_x, quarters(x, 768));
        } else if (x_wide - 128 < cx) {
            mem_write32(ts::camera_target_x, quarters(x, 512));
        }
        if (speed_y > 0) {
            if (y_wide - 72 > cy) mem_write32(ts::camera_target_y, quarters(y, 288));
        } else if (y_wide - 96 < cy) {
            mem_write32(ts::camera_target_y, quarters(y, 256));
        }
        if (read_i32(ts::camera_target_x) < 0) mem_write32(ts::camera_target_x, 0);
        if (read_i32(ts::camera_target_x) > target_x_limit) mem_write32(ts::camera_target_x, target_x_limit);
        if (read_i32(ts::camera_target_y) < 0) mem_write32(ts::camera_target_y, 0);
        if (read_i32(ts::camera_target_y) > target_y_limit) mem_write32(ts::camera_target_y, target_y_limit);
        mem_write32(ts::camera_follow_mode, 1);
    }
    mem_write32(ts::camera_hold, settle_ticks);  // 6.
    guest_return();
}

}  // namespace krnx
