// The mouse's motion since the last poll moves the tool panel pointer and the
// target cursor (dragging the camera with the placement tool); left alone for
// a while, the automatic camera points at the middle of whatever moves.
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
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace turn = turn_state_block;

constexpr i32 cursor_x_max = 3796, cursor_y_min = 32, cursor_y_max = 1536, placement_cursor_y_min = 168;
constexpr i32 camera_margin_right = 1152, camera_margin_bottom = 544, camera_margin_near = 128;

constexpr i32 mouse_still_limit = 64;  // eight times the motion of a poll
constexpr u32 camera_hold_after_mouse = 100;
constexpr i32 creature_fall_speed = 256, mine_fast_speed = 512, fragment_fast_speed = 256;
constexpr i32 creature_acting_state = 10;
constexpr i32 mine_hold_after_stop = 7;
constexpr i32 landscape_right = 0x78000, landscape_bottom = 0x32000;  // 960 x 400 pixels in 1/512
constexpr i32 view_centre_x = 640, view_centre_y = 416;               // quarter pixels from the view's corner

// The camera target's x or y moved so that the cursor stays between near and
// far quarter pixels of it.
void keep_in_view(i32 cursor, u32 camera, i32 far) {
    const u32 c = static_cast<u32>(cursor);
    if (static_cast<i32>(c - mem_read32(camera)) > far) mem_write32(camera, c - static_cast<u32>(far));
    if (static_cast<i32>(c - mem_read32(camera)) < camera_margin_near)
        mem_write32(camera, c - static_cast<u32>(camera_margin_near));
}

// The framing box: least and greatest x and y of what moves.
struct framing_box {
    i32 least_x = landscape_right, least_y = landscape_bottom, greatest_x = 0, greatest_y = 0;
    void extend(u32 record, u32 x_field, u32 y_field) {
        const i32 x = read_i32(record + x_field), y = read_i32(record + y_field);
        if (x < least_x) least_x = x;
        if (x > greatest_x) greatest_x = x;
        if (y < least_y) least_y = y;
        if (y > greatest_y) greatest_y = y;
    }
};

bool creature_moving(u32 record) {
    return mem_read32(record + creature_record::speed_x) != 0 ||
           magnitude_wrapping(read_i32(record + creature_record::speed_y)) > creature_fall_speed ||
           mem_read32(record + creature_record::moving) != 0 ||
           read_i32(record + creature_record::action_state) == creature_acting_state;
}

// The middle of the two ends, in quarter pixels.
i32 middle(i32 least, i32 greatest) { return add_wrapping(least, greatest) / 2 / 512 * 4; }

}  // namespace

// apply_pointer_motion (0x40561e): the motion of the last poll added to the
// tool panel pointer while the panel wants it, and four times over to the
// target cursor while a target is chosen; the cursor is kept on the
// landscape, and the placement tool keeps it 32 pixels inside the view by
// moving the camera target. EBX, ECX, ESI, EDI and EBP kept; EDX untouched;
// EAX changed.
GUEST_FUNCTION(apply_pointer_motion) {
    push_registers({ebx, ecx, esi, edi, ebp});
    const u32 dx = mem_read32(frame_globals_block::mouse_x) - mem_read32(frame_globals_block::mouse_prev_x);
    const u32 dy = mem_read32(frame_globals_block::mouse_y) - mem_read32(frame_globals_block::mouse_prev_y);
    // 1.
    if (mem_read32(tool_panel::pointer_active) != 0) {
        mem_write32(tool_panel::pointer_x, mem_read32(tool_panel::pointer_x) + dx);
        mem_write32(tool_panel::pointer_y, mem_read32(tool_panel::pointer_y) + dy);
    }
    // 2.
    if (mem_read32(turn::target_choice_active) != 0 && mem_read32(turn::turn_timer_stopped) == 0) {
        i32 x = static_cast<i32>(mem_read32(turn::target_cursor_x) + 4 * dx);
        i32 y = static_cast<i32>(mem_read32(turn::target_cursor_y) + 4 * dy);
        if (x < 0) x = 0;
        if (x > cursor_x_max) x = cursor_x_max;
        if (y < cursor_y_min) y = cursor_y_min;
        if (y > cursor_y_max) y = cursor_y_max;
        // 2.3
        const bool placing = mem_read32(turn::placement_tool_active) != 0;
        if (placing && y < placement_cursor_y_min) y = placement_cursor_y_min;
        write_i32(turn::target_cursor_x, x);
        write_i32(turn::target_cursor_y, y);
        if (placing) {
            keep_in_view(x, turn::camera_target_x, camera_margin_right);
            keep_in_view(y, turn::camera_target_y, camera_margin_bottom);
        }
    }
    back_edge();
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

// frame_moving_objects (0x4057b1): the automatic camera. A mouse motion of
// more than 8 units holds it for 100 ticks; with the option on and no hold
// left, the camera target is put on the middle of the box around the moving
// creatures, the walker, the moving mines and the fast fragments (not when
// nothing moves). A fast mine without a motion hold gets one of 7 ticks.
// EBX, ECX, EDX, ESI, EDI and EBP kept; EAX changed.
GUEST_FUNCTION(frame_moving_objects) {
    push_callee_saved();
    framing_box box;  // 1.
    // 2.
    if (mem_read32(game_options_block::menu_open_flag) == 0 && mem_read32(game_options_block::preview_countdown) == 0) {
        // 3.
        const u32 mx = mem_read32(frame_globals_block::mouse_prev_x) - mem_read32(frame_globals_block::mouse_x);
        const u32 my = mem_read32(frame_globals_block::mouse_prev_y) - mem_read32(frame_globals_block::mouse_y);
        if (magnitude_wrapping(static_cast<i32>(8 * mx)) > mouse_still_limit ||
            magnitude_wrapping(static_cast<i32>(8 * my)) > mouse_still_limit)
            mem_write32(turn_event_block::camera_focus_hold, camera_hold_after_mouse);
        // 4.
        regs.eax = mem_read32(turn_event_block::camera_focus_hold);
        if (regs.eax != 0) mem_write32(turn_event_block::camera_focus_hold, --regs.eax);
        // 5.
        if (mem_read32(settings_image::game_option_a44) != 0 && regs.eax == 0) {
            // 6.
            for (u32 n = 0; n < creature_record::count; ++n) {
                const u32 record = creature_record::at(n);
                if (mem_read32(record + creature_record::x) != 0 && creature_moving(record))
                    box.extend(record, creature_record::x, creature_record::y);
                back_edge();
            }
            // 7.
            if (mem_read32(walker_record::first + walker_record::x) != 0)
                box.extend(walker_record::first, walker_record::x, walker_record::y);
            // 8.
            for (u32 n = 0; n < mine_record::count; ++n) {
                const u32 record = mine_record::at(n);
                if (mem_read32(record + mine_record::x) != 0) {
                    const bool fast = magnitude_wrapping(read_i32(record + mine_record::speed_x)) >= mine_fast_speed ||
                                      magnitude_wrapping(read_i32(record + mine_record::speed_y)) >= mine_fast_speed;
                    const i32 hold = read_i32(record + mine_record::motion_hold);
                    if (fast || hold > 0) {
                        if (hold == 0) write_i32(record + mine_record::motion_hold, mine_hold_after_stop);
                        box.extend(record, mine_record::x, mine_record::y);
                    }
                }
                back_edge();
            }
            // 9.
            for (u32 n = 0; n < fragment_record::count; ++n) {
                const u32 record = fragment_record::at(n);
                if (mem_read32(record + fragment_record::x) != 0 &&
                    (magnitude_wrapping(read_i32(record + fragment_record::speed_x)) >= fragment_fast_speed ||
                     magnitude_wrapping(read_i32(record + fragment_record::speed_y)) >= fragment_fast_speed))
                    box.extend(record, fragment_record::x, fragment_record::y);
                back_edge();
            }
            // 10.
            if (box.least_x <= box.greatest_x && box.least_y <= box.greatest_y) {
                write_i32(turn::camera_target_x, middle(box.least_x, box.greatest_x) - view_centre_x);
                write_i32(turn::camera_target_y, middle(box.least_y, box.greatest_y) - view_centre_y);
            }
        }
    }
    back_edge();
    pop_callee_saved();
    guest_return();
}

// clear_mouse_motion (0x406086): the previous pointer position becomes the
// current one, so the motion reads zero. EAX = the previous pointer y; saves
// nothing.
GUEST_FUNCTION(clear_mouse_motion) {
    regs.eax = mem_read32(frame_globals_block::mouse_prev_x);
    mem_write32(frame_globals_block::mouse_x, regs.eax);
    regs.eax = mem_read32(frame_globals_block::mouse_prev_y);
    mem_write32(frame_globals_block::mouse_y, regs.eax);
    guest_return();
}

}  // namespace krnx
