#pragma once
// The displacement fields of the two row compositors' unrolled steps: 32-bit
// little-endian fields inside the routines' own code in guest memory. Each
// call of a compositor writes its source columns into them and its steps read
// them back; nothing else touches them.
#include "host/core/types.h"

namespace krnx {

// composite_playfield_rows: 80 steps of four pixels, 0x84 bytes apart.
namespace unscaled_step_fields {
constexpr u32 count = 80, distance = 0x84;
constexpr u32 layer1_column = 0x43039a;  // i32, column of the front layer read by step 0
constexpr u32 layer2_column = 0x4303a9;  // i32, column of the middle layer
constexpr u32 layer3_column = 0x4303e5;  // i32, column of the back layer
constexpr u32 target_offset = 0x430418;  // u32, 4 k: offset of step k's pixels in the target row
constexpr u32 at(u32 field, u32 k) { return field + distance * k; }
}  // namespace unscaled_step_fields

// composite_playfield_rows_scaled: 160 steps of two pixels, 0x66 bytes apart,
// two columns per layer (a for pixel 2k, b for pixel 2k + 1).
namespace scaled_step_fields {
constexpr u32 count = 160, distance = 0x66;
constexpr u32 first = 0x432e36;  // D(0)
constexpr u32 layer1_a = 0x00;   // i32, column of layer 1 for pixel 2k
constexpr u32 layer1_b = 0x06;   // i32, column of layer 1 for pixel 2k + 1
constexpr u32 layer2_a = 0x15;   // i32
constexpr u32 layer2_b = 0x1b;   // i32
constexpr u32 layer3_a = 0x3e;   // i32
constexpr u32 layer3_b = 0x44;   // i32
constexpr u32 at(u32 k) { return first + distance * k; }
}  // namespace scaled_step_fields

// The compositors' argument slots in their EBP frame (argument n at EBP + 4 + 4
// n).
namespace compositor_arguments {
constexpr u32 layer1_row = 0x08, layer2_row = 0x0c, layer3_row = 0x10, target_row = 0x14;
constexpr u32 layer1_stride = 0x18, layer2_stride = 0x1c, layer3_stride = 0x20, target_stride = 0x24;
constexpr u32 row_count = 0x28;  // i32
// Unscaled: the start columns follow the row count.
constexpr u32 layer1_x = 0x2c, layer2_x = 0x30, layer3_x = 0x34;
// Scaled: the step comes between the row count and the start columns.
constexpr u32 zoom_step = 0x2c;  // u32, 16.16
constexpr u32 scaled_layer1_x = 0x30, scaled_layer2_x = 0x34, scaled_layer3_x = 0x38;
constexpr u32 unscaled_bytes = 48, scaled_bytes = 52;
}  // namespace compositor_arguments

}  // namespace krnx
