// The fill-or-keep decoder: the fill decoder's blocks and quadtree, with a
// second bit at every leaf of side 2 or more that fills the square or leaves
// it as the current frame holds it.
#include "player/codec/quad_steps.h"

namespace zuzi {

// decode_quad_fill_or_keep (0x401150): EAX = x, EDX = y, EBX = n, ECX = s.
// As decode_quad_fill, but a leaf of s > 1 consumes its 0 and then its fill
// bit; a fill bit 0 writes nothing and takes no byte. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(decode_quad_fill_or_keep) {
    i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx), s = static_cast<i32>(regs.ecx);
    const u32 n = regs.ebx;
    quad::descend_to_leaf(decode_quad_fill_or_keep, x, y, s, n, decode_quad_fill_or_keep_address);  // 1.
    if (s > 1) {                                                                                    // 2.
        quad::consume_bit(decode_quad_fill_or_keep_address);
        const bool fill = quad::current_bit_set();
        quad::consume_bit(decode_quad_fill_or_keep_address);
        if (!fill) {
            guest_return();
            return;
        }
    }
    quad::fill_leaf(x, y, n, s, decode_quad_fill_or_keep_address);  // 3., 4.
    guest_return();
}

// decode_blocks_fill_or_keep (0x401290): the walk of decode_blocks_fill with
// decode_quad_fill_or_keep for every block. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(decode_blocks_fill_or_keep) {
    quad::walk_fill_blocks(decode_quad_fill_or_keep, decode_blocks_fill_or_keep_address);  // 1., 2.
    guest_return();
}

}  // namespace zuzi
