// The placement tool: the left button steps through eight shapes (one or two
// copies of four images), Space sets the shape into the landscape at the
// target cursor where it fits, with its sounds and the use of the team's
// stock, and a preview follows the cursor.
#include "game/landscape/landscape_map.h"
#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/tool_stock_table.h"
#include "game/objects/entries.h"
#include "game/objects/object_calls.h"
#include "game/objects/placement_tool_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace objects;
namespace ts = turn_state_block;
namespace pst = placement_shape_table;

constexpr u32 shapes = 8, images = 4, settle_ticks = 50;
constexpr u32 refusal_sample = 30, placement_sample = 53;

struct point {
    i32 x, y;
};

i32 entry_word(u32 k, u32 field) { return read_i32(pst::at(k) + field); }

u32 stock_left() {
    return mem_read32(tool_stock_table::at(mem_read32(ts::current_team), mem_read32(ts::current_tool)));
}

point cursor_pixel() {
    return {guest_idiv(read_i32(ts::target_cursor_x), 4), guest_idiv(read_i32(ts::target_cursor_y), 4)};
}

point single_corner(u32 k, point cursor) {
    return {cursor.x + entry_word(k, pst::single_offset_x), cursor.y + entry_word(k, pst::single_offset_y)};
}
point first_copy(u32 k, point cursor) {
    return {cursor.x + entry_word(k, pst::double_offset_x), cursor.y + entry_word(k, pst::double_offset_y)};
}
point second_copy(u32 k, point first) {
    return {first.x + entry_word(k, pst::step_x), first.y + entry_word(k, pst::step_y)};
}

// check_shape_blocked of entry k's image at p.
bool blocked(u32 k, u32 offset, point p, u32 from) {
    push32(static_cast<u32>(p.y));
    regs.eax = static_cast<u32>(entry_word(k, pst::width));
    regs.edx = static_cast<u32>(entry_word(k, pst::height));
    regs.ebx = offset;
    regs.ecx = static_cast<u32>(p.x);
    guest_call(check_shape_blocked, from);
    return regs.eax != 0;
}

// The refusal, on the first tick of a Space press only: sample 30 twice.
void refuse(u32 from) {
    if (mem_read32(placement_latches::space) != 0) return;
    play_at_current(refusal_sample, from);
    play_at_current(refusal_sample, from);
}

void fill(u32 k, point p, u32 from) {
    push32(static_cast<u32>(p.y));
    push32(static_cast<u32>(p.x));
    push32(landscape_map::first);
    push32(static_cast<u32>(entry_word(k, pst::height)));
    regs.eax = placement_shapes::sheet;
    regs.ebx = static_cast<u32>(entry_word(k, pst::image_row));
    regs.ecx = static_cast<u32>(entry_word(k, pst::width));
    regs.edx = static_cast<u32>(entry_word(k, pst::image_column));
    guest_call(fill_shape_clipped, from);
}

// The turn words of a placement: the action is taken.
void end_action() {
    mem_write32(ts::camera_hold, settle_ticks);
    mem_write32(ts::target_choice_active, 0);
    mem_write32(ts::controls_enabled, 0);
    mem_write32(ts::placement_tool_active, 0);
    mem_write32(ts::turn_timer_stopped, 1);
    mem_write32(ts::tool_reset_pending, 1);
}

void queue_image(u32 k, point p) {
    const u32 image =
        sprite_files::sprite_at(static_cast<u32>(entry_word(k, pst::image_column)),
                                static_cast<u32>(entry_word(k, pst::image_row)) + placement_shapes::sheet_row);
    queue(image, p.x, p.y, static_cast<u32>(entry_word(k, pst::width)), static_cast<u32>(entry_word(k, pst::height)),
          draw_placement_preview_address);
}

}  // namespace

// place_single_shape (0x421533): EAX = entry k (0-3), EBX = cx, ECX = cy, EDX
// = image offset of entry k. One copy at the entry's single offset from the
// cursor pixel: refused with sample 30 twice (first tick of the press only),
// or placed with sample 53, the turn's action taken, the image filled into
// the landscape and one tool used from the stock. Calls check_shape_blocked,
// creature_pan, x_pan, play_sound, fill_shape_clipped, use_tool_stock. Keeps
// ESI, EDI, EBP.
GUEST_FUNCTION(place_single_shape) {
    const u32 k = regs.eax, offset = regs.edx;
    // 1.-2.
    const point p = single_corner(k, {static_cast<i32>(regs.ebx), static_cast<i32>(regs.ecx)});
    if (blocked(k, offset, p, place_single_shape_address)) {
        // 3.
        refuse(place_single_shape_address);
        guest_return();
        return;
    }
    // 4.-7.
    play_at_x(placement_sample, mul_wrapping(512, p.x), 255, place_single_shape_address);
    end_action();
    fill(k, p, place_single_shape_address);
    guest_call(use_tool_stock, place_single_shape_address);
    guest_return();
}

// place_double_shape (0x421677): the same arguments; two copies, the first at
// the entry's double offset from the cursor pixel and the second one step
// further; both are tested, and either blocked refuses the placement. The
// placement sample sounds at the second copy. Calls the same routines.
GUEST_FUNCTION(place_double_shape) {
    const u32 k = regs.eax, offset = regs.edx;
    // 1.-2.
    const point p1 = first_copy(k, {static_cast<i32>(regs.ebx), static_cast<i32>(regs.ecx)});
    const point p2 = second_copy(k, p1);
    const bool first_blocked = blocked(k, offset, p1, place_double_shape_address);
    const bool second_blocked = blocked(k, offset, p2, place_double_shape_address);
    if (first_blocked || second_blocked) {
        // 3.
        refuse(place_double_shape_address);
        guest_return();
        return;
    }
    // 4.-7.
    play_at_x(placement_sample, mul_wrapping(512, p2.x), 255, place_double_shape_address);
    end_action();
    fill(k, p1, place_double_shape_address);
    fill(k, p2, place_double_shape_address);
    guest_call(use_tool_stock, place_double_shape_address);
    guest_return();
}

// placement_tool_tick (0x42182d): no arguments. While the tool is active and
// the team has stock: a new left-button press steps the shape once (the
// click latch), and every tick with Space down tries a placement of the
// shape at the cursor pixel (the Space latch marks the press's first tick).
// Calls place_single_shape or place_double_shape. Keeps EBX, ECX, EDX, ESI,
// EDI, EBP.
GUEST_FUNCTION(placement_tool_tick) {
    push_callee_saved();
    // 1.-2.
    if (mem_read32(ts::placement_tool_active) != 0 && stock_left() != 0) {
        // 3.-4.
        const u32 button = mem_read32(frame_globals_block::mouse_left_button);
        if (button != 0 && button != mem_read32(frame_globals_block::mouse_left_button_before) &&
            mem_read32(placement_latches::click) == 0) {
            mem_write32(ts::placement_shape, (mem_read32(ts::placement_shape) + 1) % shapes);
            mem_write32(placement_latches::click, 1);
        }
        if (button == 0) mem_write32(placement_latches::click, 0);
        // 5.
        const u32 shape = mem_read32(ts::placement_shape), k = shape % images;
        const point cursor = cursor_pixel();
        // 6.
        if (mem_read8(key_state_snapshot::at(key_state_snapshot::space)) != 0) {
            regs.eax = k;
            regs.ebx = static_cast<u32>(cursor.x);
            regs.ecx = static_cast<u32>(cursor.y);
            regs.edx =
                static_cast<u32>(entry_word(k, pst::image_column) + mul_wrapping(320, entry_word(k, pst::image_row)));
            guest_call(shape < images ? place_single_shape : place_double_shape, placement_tool_tick_address);
            mem_write32(placement_latches::space, 1);
        } else {
            mem_write32(placement_latches::space, 0);
        }
    }
    pop_callee_saved();
    guest_return();
}

// draw_placement_preview (0x421958): no arguments. While the tool is active
// and the team has stock, queues the shape's image where a placement would
// put it: one copy, or both copies of a double shape. Calls queue_sprite.
// Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(draw_placement_preview) {
    push_callee_saved();
    const u32 shape = mem_read32(ts::placement_shape), k = shape % images;
    if (mem_read32(ts::placement_tool_active) != 0 && stock_left() != 0) {
        const point cursor = cursor_pixel();
        if (shape < images) {
            queue_image(k, single_corner(k, cursor));
        } else {
            const point p1 = first_copy(k, cursor);
            queue_image(k, p1);
            queue_image(k, second_copy(k, p1));
        }
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
