// The previous-frame copy decoder: the blocks and quadtree of the
// current-frame decoder, with copy leaves that take their pixels from the
// previous frame buffer, and a type bit consumed at every side.
#include "player/codec/quad_steps.h"

namespace zuzi {

// decode_quad_copy_previous (0x401520): EAX = x, EDX = y, EBX = side s.
// Split and side-1 leaf as decode_quad_copy_current; a leaf of s >= 2
// consumes its split bit 0 and its type bit T. T = 1: copy from the previous
// frame, at s 2-7 by the vector byte v ((v & 15) - 8, (v >> 4) - 8), at 8
// and more from the same place; T = 0: fill. Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(decode_quad_copy_previous) {
    i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx), s = static_cast<i32>(regs.ebx);
    while (s > 1 && quad::current_bit_set()) {  // 1.
        quad::consume_bit(decode_quad_copy_previous_address);
        const i32 h = s / 2;
        for (const auto& [dx, dy] : quad::first_quarters) {
            regs.eax = static_cast<u32>(x + dx * h);
            regs.edx = static_cast<u32>(y + dy * h);
            regs.ebx = static_cast<u32>(h);
            guest_call(decode_quad_copy_previous, decode_quad_copy_previous_address);
        }
        x += h;
        y += h;
        s = h;
        back_edge();
    }
    if (s <= 1) {
        quad::read_pixel(x, y, decode_quad_copy_previous_address);
        guest_return();
        return;
    }
    quad::consume_bit(decode_quad_copy_previous_address);  // 2.
    const bool copy = quad::current_bit_set();
    quad::consume_bit(decode_quad_copy_previous_address);
    if (copy) {
        i32 dx = 0, dy = 0;
        if (s < 8) {
            const u8 v = quad::read_byte(decode_quad_copy_previous_address);
            dx = (v & 15) - 8;
            dy = (v >> 4) - 8;
        }
        quad::copy_square(mem_read32(codec_state::previous_frame), x, y, s, dx, dy);
    } else {
        quad::fill_leaf(x, y, 1, s, decode_quad_copy_previous_address);
    }
    guest_return();
}

// decode_blocks_copy_previous (0x4016f0): the walk of
// decode_blocks_copy_current with decode_quad_copy_previous. Keeps ECX, ESI,
// EDI, EBP.
GUEST_FUNCTION(decode_blocks_copy_previous) {
    quad::walk_copy_blocks(decode_quad_copy_previous, decode_blocks_copy_previous_address);
    guest_return();
}

}  // namespace zuzi
