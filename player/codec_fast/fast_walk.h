#pragma once
// What the four fast decoders share: the flag reader (bit buffer in AL, the
// current bit in the carry flag, the stream address in ESI), the hand-over
// of codec_state's reader fields, the leaf writes of 320-byte rows, and the
// block walk of the fill and current-frame decoders.
#include "player/codec/codec_state.h"

namespace zuzi::fast {

constexpr u32 row = 320;
constexpr u32 block_row_bytes = 8 * row;

// When a fetch that reads a new flag byte counts a unit of the cycle budget.
enum class refill_count { before_read, after_read, none };

struct flag_reader {
    u32 buffer;  // AL
    bool bit;    // CF
    u32 stream;  // ESI

    static flag_reader load() {
        return {mem_read8(codec_state::bit_buffer), mem_read8(codec_state::current_bit) != 0,
                mem_read32(codec_state::next_byte)};
    }
    void store() const {
        mem_write8(codec_state::bit_buffer, buffer);
        mem_write8(codec_state::current_bit, bit ? 1 : 0);
        mem_write32(codec_state::next_byte, stream);
    }
    // Makes the next flag bit current; a new flag byte is read when the end
    // marker has just gone out.
    template <refill_count count = refill_count::before_read>
    void fetch() {
        bit = (buffer & 0x80) != 0;
        buffer = (buffer << 1) & 0xFF;
        if (buffer != 0) return;
        if constexpr (count == refill_count::before_read) back_edge();
        const u32 b = mem_read8(stream++);
        if constexpr (count == refill_count::after_read) back_edge();
        bit = (b & 0x80) != 0;
        buffer = (b << 1 | 1) & 0xFF;
    }
    u8 byte() { return mem_read8(stream++); }
    u32 word() {
        const u32 w = mem_read16(stream);
        stream += 2;
        return w;
    }
};

// Quadrant offsets of squares of side 8 and 4.
constexpr u32 quadrants_8[4] = {0, 4, 4 * row, 4 * row + 4};
constexpr u32 quadrants_4[4] = {0, 2, 2 * row, 2 * row + 2};

// The s x s square at p := the colour word, row by row, words left to right.
template <u32 s>
inline void fill_words(u32 p, u8 c) {
    const u32 w = c * 0x0101u;
    for (u32 j = 0; j < s; ++j)
        for (u32 i = 0; i < s; i += 2) mem_write16(p + row * j + i, w);
}

// A literal 2 x 2: the top row's word, then the bottom row's, from the stream.
inline void literal_2(flag_reader& flags, u32 p) {
    const u32 top = flags.word();
    const u32 bottom = flags.word();
    mem_write16(p, top);
    mem_write16(p + row, bottom);
}

// Copies, each row read whole and then written, rows top to bottom.
inline void copy_4(u32 s, u32 q) {
    for (u32 j = 0; j < 4; ++j) mem_write32(s + row * j, mem_read32(q + row * j));
}
inline void copy_2(u32 s, u32 q) {
    for (u32 j = 0; j < 2; ++j) mem_write16(s + row * j, mem_read16(q + row * j));
}

// The walk of the fill, flagged-fill and current-frame decoders: EAX = frame
// buffer, EDX = blocks across, EBX = block rows; registers saved with a
// push-all, the row's EDI and EDX pushed per block row, one budget unit
// before every block but the first of its row and every row but the first.
// A count of 0 or less decodes nothing and leaves the reader's fields.
template <typename decode_block>
inline void walk_blocks(bool clear_direction, decode_block&& block) {
    push_all();
    if (clear_direction) regs.df = 0;
    const i32 across = static_cast<i32>(regs.edx), down = static_cast<i32>(regs.ebx);
    if (across > 0 && down > 0) {
        flag_reader flags = flag_reader::load();
        u32 origin = regs.eax;
        for (i32 r = down;;) {
            push32(origin);
            push32(static_cast<u32>(across));
            u32 p = origin;
            for (i32 c = across;;) {
                block(flags, p);
                p += 8;
                if (--c == 0) break;
                back_edge();
            }
            regs.esp += 8;
            origin += block_row_bytes;
            if (--r == 0) break;
            back_edge();
        }
        flags.store();
    }
    pop_all();
    guest_return();
}

}  // namespace zuzi::fast
