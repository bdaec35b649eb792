// Guest bytes of the VGA window: the memory map, chain-4, odd/even and planar
// addressing, the latches, the data rotation, the logical functions and the
// four write modes. Called for every guest byte of 0xA0000-0xBFFFF, so the
// common paths are a few table lookups and no allocation.
//
// Planar arithmetic works on four plane bytes at once, packed into a u32 with
// plane p in byte p.
#include <array>
#include <cstring>

#include "host/devices/vga.h"

namespace {

struct window_map {
    u32 base;
    u32 size;
};

// By graphics register 6 bits 2-3. Map 0 spans 128 KiB whose upper half
// aliases the lower one.
constexpr window_map window_maps[4] = {
    {0xA0000, 0x20000},
    {0xA0000, 0x10000},
    {0xB0000, 0x8000},
    {0xB8000, 0x8000},
};

// Entry n holds FFh in byte p for every set bit p of n.
constexpr std::array<u32, 16> plane_bytes = [] {
    std::array<u32, 16> t{};
    for (u32 n = 0; n < 16; ++n)
        for (u32 p = 0; p < 4; ++p)
            if (n & (1u << p)) t[n] |= 0xFFu << (8 * p);
    return t;
}();

constexpr u32 every_plane(u32 byte) { return byte * 0x01010101u; }

// Offset into the planes of a window address, or a value above FFFFh when
// the address lies outside the selected window.
inline u32 plane_offset(u32 address) {
    const window_map& map = window_maps[(vga.graphics[6] >> 2) & 3];
    const u32 relative = address - map.base;
    return relative < map.size ? (relative & 0xFFFF) : 0x10000;
}

inline u32 load_latches(u32 offset) {
    vga.latches[0] = vga.planes[0][offset];
    vga.latches[1] = vga.planes[1][offset];
    vga.latches[2] = vga.planes[2][offset];
    vga.latches[3] = vga.planes[3][offset];
    u32 packed;
    std::memcpy(&packed, vga.latches, 4);
    return packed;
}

inline u32 packed_latches() {
    u32 packed;
    std::memcpy(&packed, vga.latches, 4);
    return packed;
}

// Read mode 1: bit i is set when every plane selected by colour don't care has
// bit i equal to that plane's bit of colour compare.
inline u8 compare_colours(u32 latches) {
    const u32 differing = (latches ^ plane_bytes[vga.graphics[2] & 15]) & plane_bytes[vga.graphics[7] & 15];
    const u32 folded = differing | (differing >> 16);
    return static_cast<u8>(~(folded | (folded >> 8)));
}

inline u32 combine_with_latches(u32 source, u32 latches) {
    switch ((vga.graphics[3] >> 3) & 3) {
        case 1: return source & latches;
        case 2: return source | latches;
        case 3: return source ^ latches;
        default: return source;
    }
}

inline void store_in_mapped_planes(u32 offset, u32 result) {
    const u8 map_mask = vga.sequencer[2];
    if (map_mask & 1) vga.planes[0][offset] = static_cast<u8>(result);
    if (map_mask & 2) vga.planes[1][offset] = static_cast<u8>(result >> 8);
    if (map_mask & 4) vga.planes[2][offset] = static_cast<u8>(result >> 16);
    if (map_mask & 8) vga.planes[3][offset] = static_cast<u8>(result >> 24);
}

void write_planar(u32 offset, u8 value) {
    const u32 rotation = vga.graphics[3] & 7;
    const u8 data = static_cast<u8>((value >> rotation) | (value << ((8 - rotation) & 7)));
    const u32 latches = packed_latches();
    const u32 set_reset = plane_bytes[vga.graphics[0] & 15];
    u32 bit_mask = every_plane(vga.graphics[8]);
    u32 result;
    switch (vga.graphics[5] & 3) {
        case 0: {
            const u32 enabled = plane_bytes[vga.graphics[1] & 15];
            const u32 source = (every_plane(data) & ~enabled) | (set_reset & enabled);
            result = combine_with_latches(source, latches);
            break;
        }
        case 1:
            result = latches;
            bit_mask = 0;
            break;
        case 2: result = combine_with_latches(plane_bytes[data & 15], latches); break;
        default:
            bit_mask &= every_plane(data);
            result = combine_with_latches(set_reset, latches);
            break;
    }
    store_in_mapped_planes(offset, (result & bit_mask) | (latches & ~bit_mask));
}

}  // namespace

u8 vga_read8(u32 address) {
    const u32 offset = plane_offset(address);
    if (KRANX_UNLIKELY(offset > 0xFFFF)) return 0xFF;
    const u8 memory_mode = vga.sequencer[4];
    if (memory_mode & 0x08) return vga.planes[offset & 3][offset & 0xFFFC];
    if (!(memory_mode & 0x04)) return vga.planes[(vga.graphics[4] & 2) | (offset & 1)][offset & 0xFFFE];
    const u32 latches = load_latches(offset);
    if (!(vga.graphics[5] & 0x08)) return vga.latches[vga.graphics[4] & 3];
    return compare_colours(latches);
}

void vga_write8(u32 address, u8 value) {
    const u32 offset = plane_offset(address);
    if (KRANX_UNLIKELY(offset > 0xFFFF)) return;
    const u8 memory_mode = vga.sequencer[4];
    const u8 map_mask = vga.sequencer[2];
    if (memory_mode & 0x08) {
        const u32 plane = offset & 3;
        if (map_mask & (1u << plane)) vga.planes[plane][offset & 0xFFFC] = value;
        return;
    }
    if (!(memory_mode & 0x04)) {
        const u32 plane = offset & 1;
        const u32 even = offset & 0xFFFE;
        if (map_mask & (1u << plane)) vga.planes[plane][even] = value;
        if (map_mask & (4u << plane)) vga.planes[2 + plane][even] = value;
        return;
    }
    write_planar(offset, value);
}
