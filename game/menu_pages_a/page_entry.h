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

// add_menu_item with the text centred on a column with its top on a row.
void add_item(u32 centre, u32 row, u32 text, u32 return_address);
// menu_hit_test at the menu pointer: the item under it, 0 for none.
u32 item_under_pointer(u32 return_address);
// A handler's step of an i32 word: value + delta (the guest's wrapping add),
// below lowest becoming highest, then above highest becoming lowest; the new
// value.
i32 step_wrapped(u32 word, i32 delta, i32 lowest, i32 highest);
// A switch flipped: bit 0 of the word's low byte, the rest kept.
void flip_switch(u32 word);
// A two-choice page: the title centred on row 78, the two answers on row 90
// centred on columns 144 and 176, the pointer on the second, the page entered.
void open_two_choice_page(u32 title, u32 page, u32 return_address);

}  // namespace krnx
