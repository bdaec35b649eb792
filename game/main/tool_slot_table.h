#pragma once
// The tool slot table: 20-byte entries from guest 0x45f3b4 in the game's
// initialised data. Slots 0-23 are the tool panel's two pages of 12; entries
// 24-29 hold the two contents of the slots 3, 5 and 9 that change with the
// current creature's tool variant flags.
#include "host/core/types.h"

namespace tool_slot_entry {
constexpr u32 first = 0x45f3b4, size = 20;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 name_line = 0;     // u32, guest address of the tool's name line
constexpr u32 selector = 4;      // u32, guest address of the tool's selector routine
constexpr u32 icon_offset = 8;   // i32, icon's byte offset in the tool icon sheet; negative: empty slot
constexpr u32 name_only = 12;    // i32, non-zero: pointing at the slot names it without taking its tool
constexpr u32 tool_number = 16;  // i32, column of the tool_stock_table; -1 = none
constexpr i32 no_tool = -1;
constexpr u32 slots_per_page = 12;
}  // namespace tool_slot_entry
