#pragma once
// crtc_tweak_table: 20 words of ZUZI.EXE's initialised data, each a CRT
// controller index (low byte) and the value for it (high byte), written out in
// table order by player_write_crtc_table. The values are the program's own.
#include "host/core/types.h"

namespace crtc_tweak_table {
constexpr u32 first = 0x4223ac, count = 20;
constexpr u32 at(u32 n) { return first + 2 * n; }  // u16: index | value << 8
}  // namespace crtc_tweak_table
