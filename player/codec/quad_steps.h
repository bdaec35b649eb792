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

// The descent of the two fill decoders: while s >= 2 and the current bit is
// 1, the bit is consumed, the first three quarters are decoded by calls of
// `square` (EAX = x, EDX = y, EBX = n, ECX = half side) and the walk goes on
// in the bottom-right quarter. x, y and s are left at the leaf.
inline void descend_to_leaf(recompiled_fn square, i32& x, i32& y, i32& s, u32 n, u32 return_address) {
    while (s >= 2 && current_bit_set()) {
        consume_bit(return_address);
        const i32 h = s / 2;
        for (const auto& [dx, dy] : first_quarters) {
            regs.eax = static_cast<u32>(x + dx * h);
            regs.edx = static_cast<u32>(y + dy * h);
            regs.ebx = n;
            regs.ecx = static_cast<u32>(h);
            guest_call(square, return_address);
        }
        x += h;
        y += h;
        s = h;
        back_edge();
    }
}

// The block walk of the quadtree decoders: `square` for every block of side s
// in raster order, blocks across x blocks down, none for a count of 0 or
// less; load(x, y) sets its registers before each call.
template <typename registers_of_block>
inline void walk_blocks(i32 across, i32 down, u32 s, recompiled_fn square, u32 return_address,
                        registers_of_block load) {
    u32 y = 0;
    for (i32 r = 0; r < down; ++r) {
        u32 x = 0;
        for (i32 c = 0; c < across; ++c) {
            load(x, y);
            guest_call(square, return_address);
            x += s;
            back_edge();
        }
        y += s;
        back_edge();
    }
}

// The fill decoders' walk: EAX = blocks across, EDX = blocks down, EBX = n,
// ECX = side; each block with EAX = x, EDX = y, EBX = n, ECX = side.
inline void walk_fill_blocks(recompiled_fn square, u32 return_address) {
    const u32 n = regs.ebx, s = regs.ecx;
    walk_blocks(static_cast<i32>(regs.eax), static_cast<i32>(regs.edx), s, square, return_address,
                [n, s](u32 x, u32 y) {
                    regs.eax = x;
                    regs.edx = y;
                    regs.ebx = n;
                    regs.ecx = s;
                });
}

// The copy decoders' walk: EAX = blocks across, EDX = blocks down, EBX =
// side; each block with EAX = x, EDX = y, EBX = side. ECX is not touched.
inline void walk_copy_blocks(recompiled_fn square, u32 return_address) {
    const u32 s = regs.ebx;
    walk_blocks(static_cast<i32>(regs.eax), static_cast<i32>(regs.edx), s, square, return_address, [s](u32 x, u32 y) {
        regs.eax = x;
        regs.edx = y;
        regs.ebx = s;
    });
}

}  // namespace zuzi::quad
