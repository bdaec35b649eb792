// The current-frame copy decoder for 8 x 8 blocks in 320-byte rows: an 8 x 8
// block is one colour or four 4 x 4 quadrants; a quadrant is one colour, a
// copy from a displaced place of the same buffer, or four 2 x 2 squares that
// are one colour, a copy or four literal pixels.
#include "player/codec_fast/entries.h"
#include "player/codec_fast/fast_decoder_tables.h"
#include "player/codec_fast/fast_walk.h"

namespace zuzi {

namespace {

using namespace fast;

template <u32 s>
void decode_quadrant(flag_reader& flags, u32 p) {
    if (flags.bit) {  // split, or a literal 2 x 2
        flags.fetch<refill_count::after_read>();
        if constexpr (s == 4) {
            for (u32 q : quadrants_4) decode_quadrant<2>(flags, p + q);
        } else {
            literal_2(flags, p);
        }
        return;
    }
    flags.fetch();
    if (flags.bit) {  // copy
        flags.fetch();
        const u8 b = flags.byte();
        const u32 source = p + mem_read32(fast_decoder_data::copy_current_offsets + 4 * b);
        if constexpr (s == 4)
            copy_4(p, source);
        else
            copy_2(p, source);
    } else {  // solid
        back_edge();
        flags.fetch();
        fill_words<s>(p, flags.byte());
    }
}

void decode_block(flag_reader& flags, u32 p) {
    if (flags.bit) {
        flags.fetch<refill_count::after_read>();
        for (u32 q : quadrants_8) decode_quadrant<4>(flags, p + q);
    } else {
        flags.fetch();
        fill_words<8>(p, flags.byte());
    }
}

}  // namespace

// decode_fast_copy_current (0x404f01): EAX = frame buffer (target and copy
// source), EDX = blocks across, EBX = block rows, ECX not used; DF cleared.
// A copy byte b takes its source at the leaf + table entry b. Budget: each
// block but the first of its row, each row but the first, each solid 4 x 4
// or 2 x 2 leaf, each refill (after its byte when the bit taken was a first
// flag bit 1, else before). Keeps all eight registers.
GUEST_FUNCTION(decode_fast_copy_current) { walk_blocks(true, decode_block); }

}  // namespace zuzi
