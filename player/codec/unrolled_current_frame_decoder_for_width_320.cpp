// The current-frame copy decoder written out for 8 x 8 blocks in 320-byte
// rows: the bit reader held in a register, copy sources from a table of
// offsets, every row of a copy moved as one unit.
#include "player/codec/entries.h"
#include "player/codec/motion_offset_tables.h"
#include "player/codec/unrolled_320_steps.h"

namespace zuzi {

namespace {

using namespace unrolled_320;

u32 copy_source(bit_register& bits, u32 s) {
    const u8 b = bits.byte();
    return s + mem_read32(motion_offsets_320::copy_current + 4 * b);
}

void decode_square_2(bit_register& bits, u32 s) {
    if (bits.take()) {
        literal_2(bits, s);
    } else if (bits.take()) {
        copy_2(s, copy_source(bits, s));
    } else {
        fill_2(s, bits.byte());
    }
}

void decode_square_4(bit_register& bits, u32 s) {
    if (bits.take()) {
        for (u32 q : quadrants_4) decode_square_2(bits, s + q);
    } else if (bits.take()) {
        copy_4(s, copy_source(bits, s));
    } else {
        fill_4(s, bits.byte());
    }
}

void decode_block(bit_register& bits, u32 s) {
    if (bits.take()) {
        for (u32 q : quadrants_8) decode_square_4(bits, s + q);
    } else {
        fill_8(s, bits.byte());  // no type flag at side 8
    }
}

}  // namespace

// decode_fast_320_copy_current (0x402900): EAX = current frame buffer, EDX =
// blocks across, EBX = blocks down. Reads the reader's fields, never writes
// them. Returns EAX = the stream address after the frame, EBX = the bit
// register, EDX = blocks down (0 when below 1). Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(decode_fast_320_copy_current) {
    u32 block = regs.eax;
    const i32 across = static_cast<i32>(regs.edx), down = static_cast<i32>(regs.ebx);
    bit_register bits = bit_register::load();  // 1.
    const u32 row_skip = block_row_bytes - 8 * static_cast<u32>(across);
    i32 rows_done = 0;
    for (i32 r = 0; r < down; ++r) {  // 2.
        for (i32 c = 0; c < across; ++c) {
            decode_block(bits, block);
            block += 8;
            back_edge();
        }
        block += row_skip;
        ++rows_done;
        back_edge();
    }
    regs.eax = bits.stream;
    regs.ebx = bits.value;
    regs.edx = static_cast<u32>(rows_done);
    guest_return();
}

}  // namespace zuzi
