#pragma once
// The pixel tests of the creature physics: the landscape byte and the
// occupancy word of a pixel as the collision response and the physics update
// read them. Row 0 and the rows above it, the columns beside the map and the
// rows from 400 down are empty; an occupancy word outside the mask holds no
// creature (a cell column beside the mask's 480 is the word its address
// falls on).
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "host/core/guest.h"
#include "host/core/guest_arithmetic.h"

namespace krnx::physics_pixels {

// The pixel of a position in 1/512 pixel, rounded toward zero, and a pixel
// made a position again (shl 9, wrapping).
constexpr i32 pixel_of(u32 position) { return static_cast<i32>(position) / 512; }
constexpr i32 position_of(i32 pixel) { return shl_wrapping(pixel, 9); }

// The landscape byte of (column, row) is not empty.
inline bool ground_at(i32 column, i32 row) {
    return pixel_on_map(column, row) && mem_read8(landscape_map::first + landscape_map::width * static_cast<u32>(row) +
                                                  static_cast<u32>(column)) != landscape_map::empty;
}

// The occupancy word at a guest address, 0 outside the mask.
inline u16 occupancy_word_at(u32 address) {
    return address - occupancy_mask::first < occupancy_mask::size ? mem_read16(address) : 0;
}

// A creature that the own-bit mask counts stands at (column, row), or ground.
inline bool blocked_at(i32 column, i32 row) { return blocked_pixel(column, row); }

}  // namespace krnx::physics_pixels
