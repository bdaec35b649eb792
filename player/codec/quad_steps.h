#pragma once
// Steps shared by the quadtree decoders: the bit reader's calls, the current
// bit, the frame geometry of codec_state, and the leaf writes.
#include "player/codec/codec_state.h"
#include "player/codec/entries.h"

namespace zuzi::quad {

// The quarters a split decodes by calls (x, y in halves of the side); the
// bottom-right one follows in the same call.
struct quarter {
    i32 dx, dy;
};
constexpr quarter first_quarters[3] = {{0, 0}, {1, 0}, {0, 1}};

inline bool current_bit_set() { return mem_read8(codec_state::current_bit) != 0; }

inline void consume_bit(u32 return_address) { guest_call(bits_next_bit, return_address); }

inline u8 read_byte(u32 return_address) {
    guest_call(bits_next_byte, return_address);
    return lo8(regs.eax);
}

// A colour of n bytes (n = 1 to 4) in its 4-byte holder, in stream order.
struct colour_holder {
    u8 bytes[4];
};

inline colour_holder read_colour(u32 n, u32 return_address) {
    colour_holder c{};
    for (u32 k = 0; k < n; ++k) {
        c.bytes[k & 3] = read_byte(return_address);
        back_edge();
    }
    return c;
}

// Byte k of every pixel of the square (x, y, s) of the current frame := c[k];
// rows top to bottom, columns left to right.
inline void fill_square(i32 x, i32 y, u32 n, i32 s, const colour_holder& c) {
    const u32 frame = mem_read32(codec_state::current_frame);
    const u32 row_length = mem_read32(codec_state::row_length);
    for (i32 j = 0; j < s; ++j) {
        const u32 row = frame + (row_length * static_cast<u32>(y + j) + static_cast<u32>(x)) * n;
        for (u32 i = 0; i < static_cast<u32>(s); ++i) {
            for (u32 k = 0; k < n; ++k) {
                mem_write8(row + i * n + k, c.bytes[k & 3]);
                back_edge();
            }
            back_edge();
        }
        back_edge();
    }
}

// A leaf: its colour of n bytes, then the fill of its square. One byte per
// pixel, the player's case, takes the same steps without the colour holder,
// and a single pixel without the loops' counting.
inline void fill_leaf(i32 x, i32 y, u32 n, i32 s, u32 return_address) {
    if (n != 1) {
        fill_square(x, y, n, s, read_colour(n, return_address));
        return;
    }
    const u8 colour = read_byte(return_address);
    back_edge();
    const u32 frame = mem_read32(codec_state::current_frame);
    const u32 row_length = mem_read32(codec_state::row_length);
    u32 row = frame + row_length * static_cast<u32>(y) + static_cast<u32>(x);
    if (s == 1) {  // each loop of the fill once
        mem_write8(row, colour);
        back_edge();
        back_edge();
        return;
    }
    for (i32 j = 0; j < s; ++j) {
        for (i32 i = 0; i < s; ++i) {
            mem_write8(row + static_cast<u32>(i), colour);
            back_edge();
        }
        row += row_length;
        back_edge();
    }
}

// Pixel (x, y) of a buffer at one byte per pixel.
inline u32 pixel_address(u32 frame, u32 row_length, i32 x, i32 y) {
    return frame + static_cast<u32>(y) * row_length + static_cast<u32>(x);
}

}  // namespace zuzi::quad

namespace zuzi::quad {

// Square (x, y, s) of the current frame := the square at (x + dx, y + dy) of
// source, byte by byte, rows top to bottom and each row left to right, each
// source byte read just before its target byte is written.
inline void copy_square(u32 source, i32 x, i32 y, i32 s, i32 dx, i32 dy) {
    const u32 frame = mem_read32(codec_state::current_frame);
    const u32 row_length = mem_read32(codec_state::row_length);
    u32 to = pixel_address(frame, row_length, x, y);
    u32 from = pixel_address(source, row_length, x + dx, y + dy);
    for (i32 j = 0; j < s; ++j) {
        for (i32 i = 0; i < s; ++i) {
            mem_write8(to + static_cast<u32>(i), mem_read8(from + static_cast<u32>(i)));
            back_edge();
        }
        to += row_length;
        from += row_length;
        back_edge();
    }
}

// The pixel (x, y) of the current frame := the next stream byte.
inline void read_pixel(i32 x, i32 y, u32 return_address) {
    const u8 b = read_byte(return_address);
    mem_write8(pixel_address(mem_read32(codec_state::current_frame), mem_read32(codec_state::row_length), x, y), b);
}

// The block walk of the copy decoders: EAX = blocks across, EDX = blocks
// down, EBX = side; square (c x side, r x side) for every block in raster
// order, with EAX = x, EDX = y, EBX = side. ECX is not touched.
inline void walk_copy_blocks(recompiled_fn square, u32 return_address) {
    const i32 across = static_cast<i32>(regs.eax), down = static_cast<i32>(regs.edx);
    const u32 s = regs.ebx;
    u32 y = 0;
    for (i32 r = 0; r < down; ++r) {
        u32 x = 0;
        for (i32 c = 0; c < across; ++c) {
            regs.eax = x;
            regs.edx = y;
            regs.ebx = s;
            guest_call(square, return_address);
            x += s;
            back_edge();
        }
        y += s;
        back_edge();
    }
}

}  // namespace zuzi::quad
