#pragma once
// The display page's words and texts (page 9).
#include "host/core/types.h"

namespace display_page {
constexpr u32 display_item_labels = 0x461f30;  // 3 x u32, label texts of items 1-3
constexpr u32 switch_items = 3;
constexpr u32 state_field = 24;  // characters 24-26 of a label: " ON" or "OFF"
constexpr u32 title = 0x45169d;  // text of the page title
}  // namespace display_page
