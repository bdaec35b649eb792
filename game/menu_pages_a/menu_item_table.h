#pragma once
// The menu items of the current page: menu_item_entry records by item number
// (from 1), their count, and the highlight count of each.
#include "host/core/types.h"

namespace menu_item_entry {
constexpr u32 first = 0x633cfc, size = 20, count = 32;
constexpr u32 at(u32 item) { return first + size * item; }
constexpr u32 left = 0x00;    // i32, first column in menu_buffer
constexpr u32 top = 0x04;     // i32, first row
constexpr u32 width = 0x08;   // i32, 10 per character
constexpr u32 height = 0x0c;  // i32, 10
constexpr u32 text = 0x10;    // u32, guest address of the item's text
}  // namespace menu_item_entry

namespace menu_items {
constexpr u32 item_count = 0x6490ac;             // i32 (menu_item_count), items registered on the page, 0-31
constexpr u32 item_highlight_counts = 0x633c7c;  // 32 x i32 by item number; non-zero = drawn highlighted
}  // namespace menu_items
