#pragma once
// sine_table: signed dwords of the game's constant data indexed by an angle
// in 1/256 turn; 65536 stands for a factor of 1.
#include "host/core/types.h"

namespace krnx::sine_table {
constexpr u32 first = 0x4558af, count = 256;
constexpr u32 at(u32 angle) { return first + 4 * angle; }
}  // namespace krnx::sine_table

// fine_sine_table: 4096 signed dwords to the full turn, straight after
// sine_table (so at odd addresses), for the rope and cord swing and the zoom
// of the turn's hand-over.
namespace krnx::fine_sine_table {
constexpr u32 first = 0x455caf, count = 4096;
constexpr u32 at(u32 index) { return first + 4 * index; }
}  // namespace krnx::fine_sine_table

// arcsine_table: 4097 signed dwords straight after fine_sine_table; the entry
// for R = -2048..2048 (2048 x a sine) is the arcsine in 1/4096 turn, at
// first + 4 x (R + 2048). The aim of the computer player and the rope read it.
namespace krnx::arcsine_table {
constexpr u32 first = 0x459caf, count = 4097;
constexpr u32 at(i32 r) { return first + 4 * static_cast<u32>(r + 2048); }
}  // namespace krnx::arcsine_table
