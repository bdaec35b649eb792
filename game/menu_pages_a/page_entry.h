#pragma once
// The common frame of the menu pages of this folder.
#include "host/core/types.h"

namespace krnx {

// The opener's tail: page id, slide span 168, slide offset -168, the page in
// (slide_in 1) and its start tick; EAX = the game tick count.
void enter_page(u32 page);
// The menu pointer's start on a page.
void place_pointer(u32 x, u32 y);
// A handler's exit to another page (or a menu result): slide_in 0, page id.
void leave_page(u32 page);

}  // namespace krnx
