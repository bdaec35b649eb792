#pragma once
// menu_state_block: the menu's initialised words from guest 0x461cc4 to
// 0x461dc4 (several at odd addresses): the menu pointer, the slide of the page
// shown, the page id, the team editor's state and texts, the playing slots.
// The palette fader's words lie inside it (game/system/palette_fader_state.h).
#include "host/core/types.h"

namespace menu_state_block {
constexpr u32 pointer_x = 0x461cc4;         // i32, 0-317 in menu_buffer columns (menu_pointer_x)
constexpr u32 pointer_y = 0x461cc8;         // i32, 0-167 (menu_pointer_y)
constexpr u32 pointer_activity = 0x461ccc;  // i32, 1 when the mouse moved or a button was down at the last pointer step
constexpr u32 page_slide_span = 0x461cf0;   // i32, 168 from every opener; nothing reads it
// i32 (page_slide): -168 when a page opens, 0 while it is in place, up to 168
// while it leaves (the picture pushed down by that many rows).
constexpr u32 slide_offset = 0x461cf4;
constexpr u32 slide_in = 0x461cf8;        // i32 (page_shown), 1 from the opener on; 0 once the handler left the page
constexpr u32 page_open_tick = 0x461cfc;  // u32, game tick count, rewritten every tick; nothing reads it
constexpr u32 hovered_item = 0x461d15;    // i32, item carrying the hover highlight, 0 = none
// 0x461d19: a dword that nothing reads; the page start leaves it alone.
// i32, 1-46 a page, 0 none; -1 new game, -2 game from the settings, -3 close
// the menu once the fade is at its target.
constexpr u32 page_id = 0x461d1d;
constexpr u32 edited_team = 0x461d21;         // i32, team record 0-15 shown on page 3
constexpr u32 button_repeat_tick = 0x461d25;  // u32 (click_tick), game tick of the last repeat step; 0 = buttons up
constexpr u32 editor_state = 0x461d29;        // i32 (edited_field), page 3 name item 1-5 being typed, 0 = none
constexpr u32 edit_cursor = 0x461d2d;         // i32, typing position in the field, 0 to its length
constexpr u32 health_item_text = 0x461d31;    // page 3 item 10's text; the start health from character 7
constexpr u32 health_digits = health_item_text + 7;  // 3 characters
constexpr u32 slot_team_table =
    0x461d3c;  // 4 x i32, team record of playing slot 0-3; negative = empty (team_slot_table)
// 0x461d4c: control words of the playing slots (computer_player::team_control_words).
constexpr u32 control_value_texts = 0x461d6c;  // 4 x u32, item 6's text for team control 0-3
constexpr u32 sound_bank_team = 0x461dc0;      // i32, the team record whose bank a GUS loads
constexpr u32 name_item_texts = 0x461dc4;      // 5 x u32, texts of page 3 items 1-5; the name from character 13
constexpr u32 name_offset = 13;
constexpr u32 bank_item_text = 0x461dd8;              // page 3 item 13's text; the bank name from character 16
constexpr u32 bank_name_chars = bank_item_text + 16;  // 8 characters
}  // namespace menu_state_block
