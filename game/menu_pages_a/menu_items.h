#pragma once
// The clickable texts of the current menu page: up to 31 items, numbered from
// 1 in the order a page registers them.
#include "host/core/types.h"

// menu_item_entry: 20 bytes; record i is item i (record 0 never used).
namespace menu_item_entry {
constexpr u32 first = 0x633cfc, size = 20, count = 32;
constexpr u32 at(u32 item) { return first + size * item; }
constexpr u32 left = 0;     // i32, first column in menu_buffer
constexpr u32 top = 4;      // i32, first row
constexpr u32 width = 8;    // i32, 10 x the text's length
constexpr u32 height = 12;  // i32, always 10
constexpr u32 text = 16;    // u32, guest address of the zero-terminated text
}  // namespace menu_item_entry

namespace menu_items {
constexpr u32 item_highlight_counts = 0x633c7c;  // 32 x i32 by item number: highlighted while non-zero
constexpr u32 menu_item_count = 0x6490ac;        // i32, items registered on the page, 0..31
constexpr u32 most_items = 31;
}  // namespace menu_items
