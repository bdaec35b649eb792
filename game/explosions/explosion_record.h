#pragma once
// explosion_record: 8 records of 24 bytes from guest 0x6287fe, inside
// game_state_region. Index g of a record is also the index of its debris
// particle group, its secondary-effect group and its debris colour record.
// Every field is a signed dword.
#include "host/core/types.h"

namespace explosion_record {
constexpr u32 first = 0x6287fe, size = 24, count = 8;
constexpr u32 at(u32 g) { return first + size * g; }
constexpr u32 x = 0x00;           // i32, 1/512 pixel, 0 = free record (a live one never holds 0)
constexpr u32 y = 0x04;           // i32, 1/512 pixel
constexpr u32 phase = 0x08;       // i32, game ticks run, 0..9; 10 frees the record
constexpr u32 blast_size = 0x0c;  // i32, size: the reach in pixels, after the large-explosions scaling
constexpr u32 strength = 0x10;    // i32, scales the damage of the blast on creatures
constexpr u32 lift = 0x14;        // i32, pixels the creatures' blast centre lies lower
constexpr u32 phases = 10;
}  // namespace explosion_record
