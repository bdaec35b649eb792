#pragma once
// The bit register of the two unrolled 320-row decoders: bit 8 the current
// bit, bits 7-0 the bit buffer, bits 9 and up the flags consumed since the
// last load. Consuming a flag doubles the register; when its low byte is then
// 0 the next stream byte B is taken at once and the register becomes 2B + 1.
#include "player/codec/codec_state.h"

namespace zuzi::unrolled_320 {

constexpr u32 row = 320;
constexpr u32 block_row_bytes = 8 * row;

struct bit_register {
    u32 value;
    u32 stream;

    static bit_register load() {
        return {mem_read8(codec_state::current_bit) * 256u + mem_read8(codec_state::bit_buffer),
                mem_read32(codec_state::next_byte)};
    }
    // Takes the current flag and makes the next one current.
    bool take() {
        const bool flag = (value & 0x100) != 0;
        value <<= 1;
        if ((value & 0xFF) == 0) value = 2 * mem_read8(stream++) + 1;
        return flag;
    }
    u8 byte() { return mem_read8(stream++); }
    u32 word() {
        const u32 w = mem_read16(stream);
        stream += 2;
        return w;
    }
};

inline u32 doubled(u8 c) { return c * 0x0101u; }
inline u32 quadrupled(u8 c) { return c * 0x01010101u; }

// Fills: 2-byte units at side 2, 4-byte units at sides 4 and 8.
inline void fill_8(u32 s, u8 c) {
    for (u32 j = 0; j < 8; ++j) {
        mem_write32(s + row * j, quadrupled(c));
        mem_write32(s + row * j + 4, quadrupled(c));
    }
}
inline void fill_4(u32 s, u8 c) {
    for (u32 j = 0; j < 4; ++j) mem_write32(s + row * j, quadrupled(c));
}
inline void fill_2(u32 s, u8 c) {
    mem_write16(s, doubled(c));
    mem_write16(s + row, doubled(c));
}
// Copies: each row read whole, then written, rows top to bottom.
inline void copy_4(u32 s, u32 q) {
    for (u32 j = 0; j < 4; ++j) mem_write32(s + row * j, mem_read32(q + row * j));
}
inline void copy_2(u32 s, u32 q) {
    for (u32 j = 0; j < 2; ++j) mem_write16(s + row * j, mem_read16(q + row * j));
}
// A split 2 x 2: two 2-byte units from the stream, top row then bottom row.
inline void literal_2(bit_register& bits, u32 s) {
    mem_write16(s, bits.word());
    mem_write16(s + row, bits.word());
}

// Offsets inside a block of the quadrants of a square of side 8 and 4.
constexpr u32 quadrants_8[4] = {0, 4, 4 * row, 4 * row + 4};
constexpr u32 quadrants_4[4] = {0, 2, 2 * row, 2 * row + 2};

}  // namespace zuzi::unrolled_320
