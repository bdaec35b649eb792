#pragma once
// The player keyboard's data, in ZUZI.EXE's uninitialised data (zero when the
// program is loaded).
#include "host/core/types.h"

// One byte per key, 1 while it is down: entry c & 7Fh for a code c received
// alone, 128 + (c & 7Fh) for one received after an E0h prefix byte.
namespace player_key_table {
constexpr u32 first = 0x42488c, size = 256;
constexpr u32 extended = first + 128;  // the half of the keys after E0h
}  // namespace player_key_table

// u32: 1 from an E0h byte until the next byte is recorded, else 0.
namespace player_e0_prefix {
constexpr u32 address = 0x42498c;
}

// The int 9 vector found when the handler was installed.
namespace saved_keyboard_vector {
constexpr u32 selector = 0x424990;  // u16
constexpr u32 offset = 0x424994;    // u32
}  // namespace saved_keyboard_vector
