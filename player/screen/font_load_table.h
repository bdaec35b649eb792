#pragma once
// font_load_table: three entries of two bytes in ZUZI.EXE's initialised data,
// each a character height and the int 10h AH=11h subfunction that loads the
// ROM font of that height. The values are the program's own.
#include "host/core/types.h"

namespace font_load_table {
constexpr u32 first = 0x4223d8, size = 2, count = 3;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 height = 0;       // u8, scan lines per character
constexpr u32 subfunction = 1;  // u8, AL of int 10h AH=11h
}  // namespace font_load_table
