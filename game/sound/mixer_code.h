#pragma once
// The bytes of the two mixing loops that the loops patch into their own code
// on entry and read back at every frame: the immediates of the area-end test,
// the volume row lookups, the position step, the sample end and the loop
// reload, and the opcode byte of each store (0x89 store, 0x01 add). The
// instruction addresses stand in the fatal message of a foreign opcode.
#include "host/core/types.h"

namespace mixer_code {
constexpr u32 region_size = 0x202;  // the locked bytes from the first marker to the second
constexpr u8 store_opcode = 0x89, add_opcode = 0x01;

namespace stereo {
constexpr u32 area_end = 0x42c546;        // u32
constexpr u32 store_a = 0x42c51e;         // instruction; its opcode byte follows
constexpr u32 store_a_opcode = 0x42c51f;  // u8
constexpr u32 store_b = 0x42c529;         // instruction
constexpr u32 store_b_opcode = 0x42c52a;  // u8
constexpr u32 row_a = 0x42c51a;           // u32, volume_tables row of volume_a
constexpr u32 row_b = 0x42c525;           // u32, row of volume_b
constexpr u32 fraction_step = 0x42c52f;   // u32, step << 16
constexpr u32 position_step = 0x42c535;   // u32, step >> 16
constexpr u32 sample_end = 0x42c53b;      // u32
constexpr u32 loop_start = 0x42c54f;      // u32
}  // namespace stereo

namespace mono {
constexpr u32 area_end = 0x42c632;       // u32
constexpr u32 store = 0x42c616;          // instruction
constexpr u32 store_opcode = 0x42c617;   // u8
constexpr u32 row = 0x42c612;            // u32, row of volume
constexpr u32 fraction_step = 0x42c61b;  // u32
constexpr u32 position_step = 0x42c621;  // u32
constexpr u32 sample_end = 0x42c627;     // u32
constexpr u32 loop_start = 0x42c63b;     // u32
}  // namespace mono
}  // namespace mixer_code
