// The previous-frame copy decoder written out for 8 x 8 blocks in 320-byte
// rows: the bit reader held in a register, copy sources from a table of
// offsets, every row of a copy moved as one unit.
#include "player/codec/entries.h"
#include "player/codec/motion_offset_tables.h"
#include "player/codec/unrolled_320_steps.h"

namespace zuzi {

namespace {

using namespace unrolled_320;

u32 copy_source(bit_register& bits, u32 p) {
    const u8 b = bits.byte();
    return p + mem_read32(motion_offsets_320::copy_previous + 4 * b);
}

void decode_square_2(bit_register& bits, u32 s, u32 p) {
    if (bits.take()) {
        literal_2(bits, s);
    } else if (bits.take()) {
        copy_2(s, copy_source(bits, p));
    } else {
        fill_2(s, bits.byte());
    }
}

void decode_square_4(bit_register& bits, u32 s, u32 p) {
    if (bits.take()) {
        for (u32 q : quadrants_4) decode_square_2(bits, s + q, p + q);
    } else if (bits.take()) {
        copy_4(s, copy_source(bits, p));
    } else {
        fill_4(s, bits.byte());
    }
}

void decode_block(bit_register& bits, u32 s, u32 p) {
    if (bits.take()) {
        for (u32 q : quadrants_8) decode_square_4(bits, s + q, p + q);
    } else if (bits.take()) {
        for (u32 j = 0; j < 8; ++j) {  // the same place in the previous frame
            mem_write32(s + row * j, mem_read32(p + row * j));
            mem_write32(s + row * j + 4, mem_read32(p + row * j + 4));
        }
    } else {
        fill_8(s, bits.byte());
    }
}

}  // namespace

// decode_fast_320_copy_previous (0x401740): EAX = current frame buffer, EDX
// = previous frame buffer, EBX = blocks across, ECX = blocks down. Reads the
// reader's fields, never writes them. Returns EAX = the stream address after
// the frame, ECX = the bit register, EBX = blocks down (0 when below 1), EDX
// = the previous-frame pointer after the last block row. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(decode_fast_320_copy_previous) {
    u32 current = regs.eax, previous = regs.edx;
    const i32 across = static_cast<i32>(regs.ebx), down = static_cast<i32>(regs.ecx);
    bit_register bits = bit_register::load();  // 1.
    const u32 row_skip = block_row_bytes - 8 * static_cast<u32>(across);
    i32 rows_done = 0;
    for (i32 r = 0; r < down; ++r) {  // 2.
        for (i32 c = 0; c < across; ++c) {
            decode_block(bits, current, previous);
            current += 8;
            previous += 8;
            back_edge();
        }
        current += row_skip;
        previous += row_skip;
        ++rows_done;
        back_edge();
    }
    regs.eax = bits.stream;
    regs.ecx = bits.value;
    regs.ebx = static_cast<u32>(rows_done);
    regs.edx = previous;
    guest_return();
}

}  // namespace zuzi
