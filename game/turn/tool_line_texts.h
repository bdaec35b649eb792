#pragma once
// Tables of the game's initialised data that turn control writes into the
// tools' name lines (text_line_table::tool_line).
#include "host/core/types.h"

// Per tool 0-21, the column (i32) of its name line at which its count goes.
namespace column_table {
constexpr u32 first = 0x45e08c, count = 22;
constexpr u32 at(u32 tool) { return first + 4 * tool; }
}  // namespace column_table

// The two 12-character words of a switch setting, 13 bytes apart.
namespace switch_words {
constexpr u32 on = 0x454bf1, off = 0x454bfe, length = 12;
}  // namespace switch_words
