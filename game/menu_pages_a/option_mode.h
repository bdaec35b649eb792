#pragma once
// The tool amount page's labels and the option mode's data: the alternative
// and normal names of tools 3, 5 and 9, the amounts of tools 20, 18 and 19
// kept while the mode is off, and the two typed codes with their match
// indices. All of it is initialised data of the game; the option mode word
// itself is round_globals_block::option_mode_word.
#include "host/core/types.h"

// 18 x u32, tool i = item i + 1 of page 6: guest address of the item's label.
// Characters 0-10 hold the tool's name, 11-13 its amount.
namespace tool_item_labels {
constexpr u32 first = 0x461e0a, count = 18;
constexpr u32 at(u32 tool) { return first + 4 * tool; }
constexpr u32 name_length = 11;
constexpr u32 amount_field = 11;  // 3 characters
}  // namespace tool_item_labels

// Six names of 11 characters, one after another: the option-mode name and the
// normal name of each of tools 5, 3 and 9 (option_tool_names).
namespace option_tool_names {
constexpr u32 first = 0x461e52, size = 11;
constexpr u32 tool_5_option = first, tool_5_normal = first + size;
constexpr u32 tool_3_option = first + 2 * size, tool_3_normal = first + 3 * size;
constexpr u32 tool_9_option = first + 4 * size, tool_9_normal = first + 5 * size;
}  // namespace option_tool_names

// 3 x i32: the amounts of tools 20, 18 and 19 kept while the option mode is
// off (saved_option_amounts).
namespace saved_option_amounts {
constexpr u32 first = 0x461e94;
constexpr u32 tool_20 = first, tool_18 = first + 4, tool_19 = first + 8;
}  // namespace saved_option_amounts

// 2 x i32: characters of the on code and of the off code matched so far, 0-5
// (option_code_index).
namespace option_code_index {
constexpr u32 first = 0x461ea0;
constexpr u32 on = first, off = first + 4;
}  // namespace option_code_index

// Two codes of six characters: the one that switches the option mode on,
// then the one that switches it off (option_codes).
namespace option_codes {
constexpr u32 first = 0x461ea8, length = 6;
constexpr u32 on = first, off = first + length;
}  // namespace option_codes

// Page 6's title.
namespace tool_amount_page_texts {
constexpr u32 title = 0x451668;
}  // namespace tool_amount_page_texts
