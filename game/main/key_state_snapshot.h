#pragma once
// key_state_snapshot: key_table copied once per frame by the main loop; the
// game logic reads only this copy. One byte per scancode, 1 while held.
#include "host/core/types.h"

namespace key_state_snapshot {
constexpr u32 first = 0x632bd8, size = 256;
constexpr u32 at(u32 scancode) { return first + scancode; }
constexpr u32 enter = 0x1c, space = 0x39, alt = 0x38, pause = 0x19, zoom = 0x32;
constexpr u32 cursor_left = 0x4b, cursor_right = 0x4d;
constexpr u32 tab = 0x0f;  // also counts as Alt and M (zoom) held
}  // namespace key_state_snapshot
