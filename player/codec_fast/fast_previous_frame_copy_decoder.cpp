// The previous-frame copy decoder for 8 x 8 blocks in 320-byte rows: an 8 x 8
// block is copied from the same place of the previous frame, filled, or split
// into quadrants whose leaves are colours, literal pixels or copies from a
// displaced place of the previous frame.
#include "player/codec_fast/entries.h"
#include "player/codec_fast/fast_decoder_tables.h"
#include "player/codec_fast/fast_walk.h"

namespace zuzi {

namespace {

using namespace fast;

template <u32 s>
void decode_node(flag_reader& flags, u32 target, u32 source) {
    if (flags.bit) {  // split, or a literal 2 x 2
        flags.fetch();
        if constexpr (s > 2) {
            constexpr const u32* quadrants = s == 8 ? quadrants_8 : quadrants_4;
            for (u32 q = 0; q < 4; ++q) decode_node<s / 2>(flags, target + quadrants[q], source + quadrants[q]);
        } else {
            literal_2(flags, target);
        }
        return;
    }
    flags.fetch();
    if (flags.bit) {
        flags.fetch();
        if constexpr (s == 8) {  // unchanged: the same place of the previous frame
            for (u32 j = 0; j < 8; ++j) {
                const u32 left = mem_read32(source + row * j), right = mem_read32(source + row * j + 4);
                mem_write32(target + row * j, left);
                mem_write32(target + row * j + 4, right);
            }
        } else {  // motion
            const u8 b = flags.byte();
            const u32 from = source + mem_read32(fast_decoder_data::copy_previous_offsets + 4 * b);
            if constexpr (s == 4)
                copy_4(target, from);
            else
                copy_2(target, from);
        }
    } else {  // solid
        back_edge();
        flags.fetch();
        fill_words<s>(target, flags.byte());
    }
}

}  // namespace

// decode_fast_copy_previous (0x405c73): EAX = current frame buffer, EDX =
// previous frame buffer, EBX = blocks across, ECX = block rows; DF cleared.
// The block rows are counted down in the block-row counter (0 on return).
// Budget: each block but the first of its row, each row but the first, each
// solid leaf, each refill (before its byte). A count of 0 or less decodes
// nothing. Keeps all eight registers.
GUEST_FUNCTION(decode_fast_copy_previous) {
    push_all();  // 1.
    regs.df = 0;
    const i32 across = static_cast<i32>(regs.ebx), down = static_cast<i32>(regs.ecx);
    mem_write32(fast_decoder_data::block_row_counter, regs.ecx);
    if (across > 0 && down > 0) {
        flag_reader flags = flag_reader::load();
        u32 target_row = regs.eax, source_row = regs.edx;
        for (;;) {
            push32(target_row);  // 2.
            push32(source_row);
            push32(static_cast<u32>(across));
            u32 target = target_row, source = source_row;
            for (i32 c = across;;) {  // 3.
                decode_node<8>(flags, target, source);
                target += 8;
                source += 8;
                if (--c == 0) break;
                back_edge();
            }
            regs.esp += 12;  // 4.
            target_row += block_row_bytes;
            source_row += block_row_bytes;
            const u32 rows_left = mem_read32(fast_decoder_data::block_row_counter) - 1;
            mem_write32(fast_decoder_data::block_row_counter, rows_left);
            if (rows_left == 0) break;
            back_edge();
        }
        flags.store();  // 5.
    } else {
        mem_write32(fast_decoder_data::block_row_counter, 0);
    }
    pop_all();
    guest_return();
}

}  // namespace zuzi
