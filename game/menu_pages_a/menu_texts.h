#pragma once
// Texts of the game's data that several menu pages share.
#include "host/core/types.h"

namespace menu_texts {
constexpr u32 back = 0x451611;  // the item that returns to the page before
constexpr u32 yes = 0x4515bb;   // item 1 of the two-choice pages
constexpr u32 no = 0x4515bf;    // item 2 of the two-choice pages
}  // namespace menu_texts
