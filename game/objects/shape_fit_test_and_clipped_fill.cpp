// The placement tool's two shape routines: the test whether a shape image
// fits at a playfield pixel (the range rule, then every opaque pixel against
// landscape and every creature), and the fill of a shape into the landscape
// clipped to the map's edges.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/objects/object_calls.h"
#include "game/objects/placement_tool_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace objects;

constexpr i32 range_squared = 40000;  // 200 pixels
constexpr i32 columns = 960, rows = 400;
constexpr u32 sheet_pitch = 320;

// A shape pixel over (x, y) meets landscape or any creature. Row 0 and the
// rows above it, the columns beside the map and the rows below it are free.
bool meets_something(i32 x, i32 y) {
    if (y <= 0 || y >= rows || x < 0 || x >= columns) return false;
    const u32 column = static_cast<u32>(x), row = static_cast<u32>(y);
    return mem_read8(landscape_map::at(column, row)) != landscape_map::empty ||
           mem_read16(occupancy_mask::word_at(column, row)) != 0;
}

u32 shape_blocked(i32 width, i32 height, u32 offset, i32 left, i32 top) {
    // 1.
    if (mem_read32(settings_image::placement_range_rule) != 0) {
        const i32 dx = pixel_of(mem_read32(current_record() + creature_record::x)) - left;
        const i32 dy = pixel_of(mem_read32(current_record() + creature_record::y)) - top;
        if (mul_wrapping(dx, dx) + mul_wrapping(dy, dy) > range_squared) return 1;
    }
    // 2.
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
    // 3.
    for (i32 r = 0; r < height; ++r) {
        for (i32 c = 0; c < width; ++c) {
            const u8 pixel =
                mem_read8(placement_shapes::sheet + offset + sheet_pitch * static_cast<u32>(r) + static_cast<u32>(c));
            if (pixel != landscape_map::empty && meets_something(left + c, top + r)) return 1;
            back_edge();
        }
        back_edge();
    }
    // 4.
    return 0;
}

}  // namespace

// check_shape_blocked (0x42131b): EAX = width, EDX = height, EBX = image
// offset in the shape sheet, ECX = left x; stack: top y (removed). EAX = ECX =
// 1 when the range rule refuses the corner or an opaque pixel lies on
// landscape or a creature (the whole occupancy word), else 0; the occupancy
// test mask is left at 0xffff unless the range rule refused. Keeps ESI, EDI,
// EBP; EBX, EDX changed.
GUEST_FUNCTION(check_shape_blocked) {
    const u32 top = mem_read32(regs.esp + 4);
    regs.eax = shape_blocked(static_cast<i32>(regs.eax), static_cast<i32>(regs.edx), regs.ebx,
                             static_cast<i32>(regs.ecx), static_cast<i32>(top));
    regs.ecx = regs.eax;
    guest_return(4);
}

// fill_shape_clipped (0x42148f): EAX = source sheet (rows of 320), EBX =
// source row, ECX = width, EDX = source column; stack from the top: height,
// target bitmap (960 x 400), left x, top y (removed). The rectangle is clipped
// to the map and filled with fill_shape onto empty pixels only. Keeps ESI,
// EDI, EBP; EAX, EBX, ECX, EDX changed.
GUEST_FUNCTION(fill_shape_clipped) {
    const u32 sheet = regs.eax;
    i32 source_row = static_cast<i32>(regs.ebx), width = static_cast<i32>(regs.ecx);
    i32 source_column = static_cast<i32>(regs.edx);
    i32 height = static_cast<i32>(mem_read32(regs.esp + 4));
    const u32 target = mem_read32(regs.esp + 8);
    i32 x = static_cast<i32>(mem_read32(regs.esp + 12)), y = static_cast<i32>(mem_read32(regs.esp + 16));
    // 1.
    if (x < -width || x > width + columns || y < -height || y > height + rows) {
        guest_return(16);
        return;
    }
    // 2.-5.
    if (x < 0) {
        source_column -= x;
        width += x;
        x = 0;
    }
    if (x + width > columns) width = columns - x;
    if (y < 0) {
        source_row -= y;
        height += y;
        y = 0;
    }
    if (y + height > rows) height = rows - y;
    // 6.
    push32(0);
    push32(0);
    push32(landscape_map::width);
    push32(sheet_pitch);
    push32(static_cast<u32>(y));
    push32(static_cast<u32>(x));
    push32(target);
    push32(static_cast<u32>(height));
    regs.eax = sheet;
    regs.ebx = static_cast<u32>(source_row);
    regs.ecx = static_cast<u32>(width);
    regs.edx = static_cast<u32>(source_column);
    guest_call(fill_shape, fill_shape_clipped_address);
    guest_return(16);
}

}  // namespace krnx
