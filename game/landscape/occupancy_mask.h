#pragma once
// occupancy_mask: which of the 16 creatures stand in each 2 x 2-pixel cell of
// the landscape, 200 rows of 480 u16 words (bit n: creature n's sprite has
// an opaque pixel in the cell), and old_occupancy_boxes, the box last marked
// for each creature. The mask counts like ground in every collision test:
// the solid-pixel test below is the one all of them apply.
#include "game/landscape/landscape_map.h"
#include "host/core/guest.h"

namespace krnx {

namespace occupancy_mask {
constexpr u32 first = 0x486350, size = 192000;
constexpr u32 row_bytes = 960, columns = 480, rows = 200;
// The word of pixel (x, y), 0 <= x < 960, 0 <= y < 400.
constexpr u32 word_at(u32 x, u32 y) { return first + (y / 2) * row_bytes + (x / 2) * 2; }
constexpr u16 every_creature = 0xffff;  // occupancy_test_mask between the queries
}  // namespace occupancy_mask

// occupancy_test_mask (u16, a word of turn_state_block; the own-bit mask of
// turn control): the creatures a test counts, a cell being occupied when its
// word AND this is not 0. 0xffff counts every creature, 0 none, 0xffff XOR
// (1 << n) all but creature n.
constexpr u32 occupancy_test_mask = 0x6288ce;  // own_bit_mask of turn control

// 16 records of 16 bytes, record n for creature n.
namespace old_occupancy_boxes {
constexpr u32 first = 0x4ece90, size = 16, count = 16;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 marked = 0;  // u32, 1 = the box is marked in the mask
constexpr u32 cell = 4;    // u32, guest address of the sprite cell's top-left byte
constexpr u32 left = 8;    // i32, pixels, as passed (unclipped)
constexpr u32 top = 12;    // i32, pixels, as passed (unclipped)
}  // namespace old_occupancy_boxes

// The sprite cells the boxes are filled from: 16 x 16 pixels in
// sprite_files::sprite_sheet or sprite_sheet_mirror, 784 rows of 320 bytes
// each, 0x80 see-through.
namespace occupancy_cells {
constexpr u32 sheet_size = 0x3d400;  // 784 rows of 320
constexpr u32 pitch = 320, side = 16;
}  // namespace occupancy_cells

// The solid-pixel test: pixel (x, y) of the map (0 <= x < 960, 0 <= y < 400)
// is solid when its byte is not empty or its cell holds a creature that the
// test mask counts.
inline bool solid_pixel(u32 x, u32 y) {
    if (mem_read8(landscape_map::first + y * landscape_map::width + x) != landscape_map::empty) return true;
    return (mem_read16(occupancy_mask::word_at(x, y)) & mem_read16(occupancy_test_mask)) != 0;
}

// The pixels the collision tests look at: on the map and below row 0. Row 0
// and the rows above it, the columns beside the map and the rows from 400
// down are free.
inline bool pixel_on_map(i32 column, i32 row) {
    return row >= 1 && row < static_cast<i32>(landscape_map::height) && static_cast<u32>(column) < landscape_map::width;
}

// A pixel blocks when it is on the map and solid.
inline bool blocked_pixel(i32 column, i32 row) {
    return pixel_on_map(column, row) && solid_pixel(static_cast<u32>(column), static_cast<u32>(row));
}

}  // namespace krnx
