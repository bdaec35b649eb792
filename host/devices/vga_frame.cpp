// The frame build: geometry from the CRT controller, pixels from the planes
// (256-colour chained or unchained, or 16-colour planar through the attribute
// controller's colour table), colours from the DAC. Rebuilt from scratch at
// every call into the caller's buffers.
#include "host/devices/vga_frame.h"

#include <algorithm>
#include <array>

#include "host/devices/vga.h"

namespace {

struct frame_geometry {
    i32 height;
    u32 start;     // CRTC start address
    u32 row_step;  // address units from one row to the next
    u32 shift;     // address units to plane offsets: 0 byte, 1 word, 2 double-word mode
};

frame_geometry read_geometry() {
    const u8* crtc = vga.crtc;
    const u32 display_end = crtc[0x12] | ((crtc[0x07] >> 1) & 1u) << 8 | ((crtc[0x07] >> 6) & 1u) << 9;
    const u32 lines_per_row = (crtc[0x09] & 0x80) ? (crtc[0x09] & 0x1Fu) * 2 + 2 : (crtc[0x09] & 0x1Fu) + 1;
    frame_geometry g;
    g.height = static_cast<i32>(std::min<u32>((display_end + 1) / lines_per_row, max_frame_height));
    g.start = static_cast<u32>(crtc[0x0C]) << 8 | crtc[0x0D];
    g.row_step = crtc[0x13] * 2u;
    g.shift = (crtc[0x14] & 0x40) ? 2 : (crtc[0x17] & 0x40) ? 0 : 1;
    return g;
}

// A six-bit DAC value as eight bits: 0 -> 00h, 63 -> FFh.
constexpr u32 widen_dac_value(u8 v) {
    v &= 0x3F;
    return static_cast<u32>(v << 2 | v >> 4);
}

void build_palette(u32* palette) {
    for (u32 i = 0; i < 256; ++i) {
        const u8* c = vga.dac[i];
        palette[i] = widen_dac_value(c[0]) << 16 | widen_dac_value(c[1]) << 8 | widen_dac_value(c[2]);
    }
}

// Four pixels per address, pixel p from plane p.
void build_256_colour(u8* pixels, i32 width, const frame_geometry& g) {
    const u8* plane0 = vga.planes[0];
    const u8* plane1 = vga.planes[1];
    const u8* plane2 = vga.planes[2];
    const u8* plane3 = vga.planes[3];
    const u32 groups = static_cast<u32>(width) / 4;
    u32 start = g.start;
    u8* out = pixels;
    for (i32 y = 0; y < g.height; ++y) {
        for (u32 j = 0; j < groups; ++j) {
            const u32 a = ((start + j) << g.shift) & 0xFFFF;
            out[0] = plane0[a];
            out[1] = plane1[a];
            out[2] = plane2[a];
            out[3] = plane3[a];
            out += 4;
        }
        start += g.row_step;
    }
    const u8 mask = vga.pixel_mask;
    if (mask != 0xFF) {
        const i32 count = width * g.height;
        for (i32 i = 0; i < count; ++i) pixels[i] &= mask;
    }
}

// Entry b holds the eight bits of b as eight bytes of 0 or 1, the leftmost
// pixel (bit 7) in the lowest byte.
constexpr std::array<u64, 256> pixel_bits = [] {
    std::array<u64, 256> t{};
    for (u32 b = 0; b < 256; ++b)
        for (u32 k = 0; k < 8; ++k) t[b] |= static_cast<u64>((b >> (7 - k)) & 1) << (8 * k);
    return t;
}();

// Eight pixels per address, one bit of each plane per pixel, coloured through
// the attribute controller's palette registers.
void build_16_colour(u8* pixels, i32 width, const frame_geometry& g) {
    const u8* attribute = vga.attribute;
    u8 colours[16];
    for (u32 i = 0; i < 16; ++i) {
        colours[i] = (attribute[0x10] & 0x80) ? static_cast<u8>(attribute[0x14] << 4 | (attribute[i] & 0x0F))
                                              : static_cast<u8>((attribute[0x14] & 0x0C) << 4 | (attribute[i] & 0x3F));
    }
    const u64 plane_enable = (attribute[0x12] & 0x0Fu) * 0x0101010101010101ull;
    const u8* plane0 = vga.planes[0];
    const u8* plane1 = vga.planes[1];
    const u8* plane2 = vga.planes[2];
    const u8* plane3 = vga.planes[3];
    const u32 columns = static_cast<u32>(width) / 8;
    u32 start = g.start;
    u8* out = pixels;
    for (i32 y = 0; y < g.height; ++y) {
        for (u32 column = 0; column < columns; ++column) {
            const u32 a = ((start + column) << g.shift) & 0xFFFF;
            const u64 indices = (pixel_bits[plane0[a]] | pixel_bits[plane1[a]] << 1 | pixel_bits[plane2[a]] << 2 |
                                 pixel_bits[plane3[a]] << 3) &
                                plane_enable;
            for (u32 k = 0; k < 8; ++k) out[k] = colours[(indices >> (8 * k)) & 0x0F];
            out += 8;
        }
        start += g.row_step;
    }
}

}  // namespace

int vga_frame(u8* pixels, i32& width_out, i32& height_out, u32* palette) {
    if (!(vga.graphics[6] & 1)) return 0;
    build_palette(palette);
    const frame_geometry g = read_geometry();
    const u32 characters = vga.crtc[0x01] + 1u;
    i32 width;
    if (vga.attribute[0x10] & 0x40) {
        width = static_cast<i32>(std::min<u32>(characters * 4, max_frame_width));
        build_256_colour(pixels, width, g);
    } else {
        width = static_cast<i32>(std::min<u32>(characters * 8, max_frame_width));
        build_16_colour(pixels, width, g);
    }
    width_out = width;
    height_out = g.height;
    return 1;
}
