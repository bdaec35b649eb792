// The flagged-fill decoder for 8 x 8 blocks in 320-byte rows: each node of
// the three-level quadtree splits (at 2 x 2: four literal pixels), is filled
// with one colour, or is left as the buffer holds it.
#include "player/codec_fast/entries.h"
#include "player/codec_fast/fast_walk.h"

namespace zuzi {

namespace {

using namespace fast;

template <u32 s>
void decode_node(flag_reader& flags, u32 p) {
    if (flags.bit) {  // 1.
        flags.fetch();
        if constexpr (s > 2) {
            constexpr const u32* quadrants = s == 8 ? quadrants_8 : quadrants_4;
            for (u32 q = 0; q < 4; ++q) decode_node<s / 2>(flags, p + quadrants[q]);
        } else {
            literal_2(flags, p);
        }
        return;
    }
    flags.fetch();    // 2.
    if (flags.bit) {  // fill
        flags.fetch();
        fill_words<s>(p, flags.byte());
    } else {  // unchanged
        back_edge();
        flags.fetch<refill_count::none>();
    }
}

}  // namespace

// decode_fast_fill_flagged (0x40457f): EAX = frame buffer, EDX = blocks
// across, EBX = block rows, ECX not read; DF cleared. Takes the reader's
// fields at entry and stores them back at exit. Budget: each refill but the
// one after an unchanged node, each unchanged node (before its fetch), each
// block but the first of its row, each row but the first. Keeps all eight
// registers.
GUEST_FUNCTION(decode_fast_fill_flagged) {
    walk_blocks(true, [](flag_reader& flags, u32 p) { decode_node<8>(flags, p); });
}

}  // namespace zuzi
