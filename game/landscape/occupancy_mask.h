#pragma once
// occupancy_mask: 480 x 200 words from guest 0x486350, one per 2 x 2 pixels of
// the landscape, bit n set where creature n stands. The tests AND a word with
// turn_state_block::own_bit_mask (occupancy_test_mask).
#include "host/core/types.h"

namespace krnx::occupancy_mask {
constexpr u32 first = 0x486350, width = 480, height = 200, row_bytes = 960;
// The word of landscape pixel (x, y).
constexpr u32 word_at(u32 x, u32 y) { return first + row_bytes * (y / 2) + 2 * (x / 2); }  // u16
}  // namespace krnx::occupancy_mask
