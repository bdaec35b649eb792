// The line of the rope or the cord, drawn straight into the playfield view
// over the sprites: two alternating colours from the far end to the
// creature's end, scaled by the zoom and clipped pixel by pixel.
#include "game/objects/entries.h"
#include "game/objects/line_tool_state.h"
#include "game/objects/object_calls.h"
#include "game/renderer/work_buffer.h"
#include "game/renderer/zoom_division.h"

namespace krnx {

namespace {

using namespace objects;
namespace lt = line_tool_state;
namespace ts = turn_state_block;

constexpr i32 view_width = 320, view_rows = 168, first_colour = 9;

void plot(i32 column, i32 row, i32 parity) {
    mem_write8(work_buffer::first + static_cast<u32>(row * view_width + column),
               static_cast<u32>(first_colour + (parity & 1)));
}

}  // namespace

// draw_rope_lines (0x423793): no arguments. While the rope is in use or the
// cord has started and the line has an end, walks the line one view pixel at
// a time along its longer axis from the far end (drawn) to the creature's
// end (not drawn), the cord's far end shifted by its draw shift. Keeps every
// register but EAX.
GUEST_FUNCTION(draw_rope_lines) {
    // 1.
    const bool cord = read_i32(lt::cord_state) >= 2;
    if ((read_i32(lt::rope_state) == 0 && !cord) || mem_read32(lt::line_end_x) == 0) {
        guest_return();
        return;
    }
    // 2.
    const i32 origin_x = read_i32(ts::view_origin_x), origin_y = read_i32(ts::view_origin_y);
    const i32 end_x = read_i32(lt::line_end_x), end_y = read_i32(lt::line_end_y);
    const i32 far_x = read_i32(lt::line_far_x), far_y = read_i32(lt::line_far_y);
    i32 x0 = guest_idiv(end_x, 512) - origin_x, y0 = guest_idiv(end_y, 512) - origin_y;
    i32 x1 = guest_idiv(far_x, 512) - origin_x, y1 = guest_idiv(far_y, 512) - origin_y;
    // 3.
    i32 dx = sub_wrapping(end_x, far_x);
    const i32 dy = sub_wrapping(end_y, far_y);
    // 4.
    if (cord) {
        const i32 shift = read_i32(lt::cord_draw_shift);
        x1 -= shift;
        dx += mul_wrapping(shift, 512);
    }
    // 5.
    const i32 zoom = read_i32(ts::zoom);
    x1 = divide_by_zoom(x1, zoom);
    x0 = divide_by_zoom(x0, zoom);
    y1 = divide_by_zoom(y1, zoom);
    y0 = divide_by_zoom(y0, zoom);
    if (magnitude_wrapping(dy) < magnitude_wrapping(dx)) {
        // 6.
        const i32 step = x1 < x0 ? 1 : -1, slope = guest_idiv(mul_wrapping(dy, 512), magnitude_wrapping(dx));
        i32 yf = mul_wrapping(y1, 512) + 256;
        for (i32 x = x1; x != x0; x += step, yf += slope) {
            if (x >= 0 && x < view_width && yf >= 0 && yf < view_rows * 512) plot(x, yf / 512, x);
            back_edge();
        }
    } else {
        // 7.
        const i32 step = y1 < y0 ? 1 : -1,
                  slope = guest_idiv(mul_wrapping(dx, 512), dy == 0 ? 1 : magnitude_wrapping(dy));
        i32 xf = mul_wrapping(x1, 512) + 256;
        for (i32 y = y1; y != y0; y += step, xf += slope) {
            if (xf >= 0 && xf < view_width * 512 && y >= 0 && y < view_rows) plot(xf / 512, y, y);
            back_edge();
        }
    }
    guest_return();
}

}  // namespace krnx
