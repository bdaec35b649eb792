// The fill decoder: blocks in raster order, each a quadtree whose leaves are
// squares of one colour of n bytes per pixel.
#include "player/codec/quad_steps.h"

namespace zuzi {

// decode_quad_fill (0x400fc0): EAX = x, EDX = y, EBX = n, ECX = s. Split on
// a current bit 1 while s >= 2 (the bottom-right quarter in this call), a
// leaf of s > 1 consumes its 0, then n colour bytes fill the square. Keeps
// ESI, EDI, EBP. Calls bits_next_bit, itself, bits_next_byte.
GUEST_FUNCTION(decode_quad_fill) {
    i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx), s = static_cast<i32>(regs.ecx);
    const u32 n = regs.ebx;
    quad::descend_to_leaf(decode_quad_fill, x, y, s, n, decode_quad_fill_address);  // 1.
    if (s > 1) quad::consume_bit(decode_quad_fill_address);                         // 2.
    quad::fill_leaf(x, y, n, s, decode_quad_fill_address);                          // 3., 4.
    guest_return();
}

// decode_blocks_fill (0x4010f0): EAX = blocks across, EDX = blocks down, EBX
// = n, ECX = block side; decode_quad_fill for every block, rows from the top.
// None for a count of 0 or less. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(decode_blocks_fill) {
    quad::walk_fill_blocks(decode_quad_fill, decode_blocks_fill_address);  // 1., 2.
    guest_return();
}

}  // namespace zuzi
