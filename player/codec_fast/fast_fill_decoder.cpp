// The fill decoder for 8 x 8 blocks in 320-byte rows: each block a quadtree
// of at most three levels whose leaves are one colour or, at 2 x 2, four
// literal pixels.
#include "player/codec_fast/entries.h"
#include "player/codec_fast/fast_walk.h"

namespace zuzi {

namespace {

using namespace fast;

template <u32 s>
void decode_node(flag_reader& flags, u32 p) {
    if (!flags.bit) {  // 1. fill
        flags.fetch();
        fill_words<s>(p, flags.byte());
    } else if constexpr (s > 2) {  // 2. split
        flags.fetch();
        constexpr const u32* quadrants = s == 8 ? quadrants_8 : quadrants_4;
        for (u32 q = 0; q < 4; ++q) decode_node<s / 2>(flags, p + quadrants[q]);
    } else {  // 3. literal
        flags.fetch();
        literal_2(flags, p);
    }
}

}  // namespace

// decode_fast_fill (0x403e30): EAX = frame buffer, EDX = blocks across, EBX
// = block rows, ECX not read. Takes the reader's fields at entry and stores
// them back at exit. Budget: each refill (before its byte), each block but
// the first of its row, each row but the first. Keeps all eight registers.
GUEST_FUNCTION(decode_fast_fill) {
    walk_blocks(false, [](flag_reader& flags, u32 p) { decode_node<8>(flags, p); });
}

}  // namespace zuzi
