#pragma once
// The steered projectile's steering constants: 32-bit floats in the game's
// constant data, and the distance mask, a dword operand inside the game's
// code. Read from guest memory at run time.
#include "host/core/types.h"

namespace krnx::steering_constants {
constexpr u32 speed_in_scale = 0x451994;    // f32, integer speeds to the working scale
constexpr u32 pull_scale = 0x451998;        // f32, the pull is (pull scale - distance) / (distance x pull scale)
constexpr u32 near_bound = 0x45199c;        // f32, a pull numerator below it becomes 256.0
constexpr u32 low_speed_bound = 0x4519a0;   // f32, a working speed below it becomes -8.0
constexpr u32 high_speed_bound = 0x4519a4;  // f32, a working speed above it becomes 8.0
constexpr u32 speed_out_scale = 0x4519a8;   // f32, working speeds back to integer speeds
constexpr u32 distance_mask = 0x41dcf8;     // u32, ANDed with the distance's float bits: 0 = no distance
}  // namespace krnx::steering_constants
