// The current-frame copy decoder: blocks in raster order, each a quadtree
// whose leaves fill a square with one colour, copy it from pixels up and to
// the left in the same frame, or set one pixel (side 1).
#include "player/codec/quad_steps.h"

namespace zuzi {

// decode_quad_copy_current (0x401300): EAX = x, EDX = y, EBX = side s.
// Split on a current bit 1 while s > 1 (the fourth quadrant in this call);
// s <= 1: one pixel byte; else the split bit 0 is consumed and the type bit
// T read: s = 8 has none (fill); s >= 9 consumes T only when it is 1 (copy);
// s 2-7 always consumes it. A copy's vector byte v takes the source from
// (x - (v & 15), y - (v >> 4)). Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(decode_quad_copy_current) {
    i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx), s = static_cast<i32>(regs.ebx);
    while (s > 1 && quad::current_bit_set()) {  // 1.
        quad::consume_bit(decode_quad_copy_current_address);
        const i32 h = s / 2;
        for (const auto& [dx, dy] : quad::first_quarters) {
            regs.eax = static_cast<u32>(x + dx * h);
            regs.edx = static_cast<u32>(y + dy * h);
            regs.ebx = static_cast<u32>(h);
            guest_call(decode_quad_copy_current, decode_quad_copy_current_address);
        }
        x += h;
        y += h;
        s = h;
        back_edge();
    }
    if (s <= 1) {  // 2.
        quad::read_pixel(x, y, decode_quad_copy_current_address);
        guest_return();
        return;
    }
    quad::consume_bit(decode_quad_copy_current_address);  // 3.
    bool copy = false;
    if (s != 8 && quad::current_bit_set()) {
        copy = true;
        quad::consume_bit(decode_quad_copy_current_address);
    } else if (s < 8) {
        quad::consume_bit(decode_quad_copy_current_address);
    }
    if (copy) {
        const u8 v = quad::read_byte(decode_quad_copy_current_address);
        quad::copy_square(mem_read32(codec_state::current_frame), x, y, s, -(v & 15), -(v >> 4));
    } else {
        quad::fill_leaf(x, y, 1, s, decode_quad_copy_current_address);
    }
    guest_return();
}

// decode_blocks_copy_current (0x4014d0): EAX = blocks across, EDX = blocks
// down, EBX = block side; decode_quad_copy_current for every block. None for
// a count of 0 or less. Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(decode_blocks_copy_current) {
    quad::walk_copy_blocks(decode_quad_copy_current, decode_blocks_copy_current_address);
    guest_return();
}

}  // namespace zuzi
