#pragma once
// menu_state_block: the menu's initialised words from guest 0x461cc4, several
// at odd addresses: the menu pointer, the slide of the page, the page id, the
// team editor's words, the playing-team slots and the texts the team pages
// rewrite in place. The palette fader's words lie inside it
// (game/system/palette_fader_state.h).
#include "host/core/types.h"

namespace menu_state_block {
constexpr u32 pointer_x = 0x461cc4;         // i32, menu pointer column in menu_buffer, 0..317
constexpr u32 pointer_y = 0x461cc8;         // i32, menu pointer row, 0..167
constexpr u32 pointer_activity = 0x461ccc;  // i32, 1 when the mouse moved or a button was down at the last pointer step
constexpr u32 page_slide_span = 0x461cf0;   // i32, 168 from every page opener; nothing reads it
constexpr u32 slide_offset = 0x461cf4;      // i32, -168 when a page opens, 0 in place, up to 168 while it leaves
constexpr u32 slide_in = 0x461cf8;          // i32, 1 while the page comes in or stays (page-active flag)
constexpr u32 page_open_tick = 0x461cfc;    // u32, game tick count when the page opened
constexpr u32 text_colour_bank = 0x461d11;  // i32, menu_font bank draw_text draws with: 0 normal, 1 highlighted
constexpr u32 hovered_item = 0x461d15;      // i32, item carrying the hover highlight, 0 = none
// 0x461d19: a dword that nothing reads; the page start leaves it alone.
constexpr u32 page_id = 0x461d1d;             // i32, 1..46 a page; -1 new game, -2 game from the settings, -3 close
constexpr u32 edited_team = 0x461d21;         // i32, team record shown by the team editor, 0..15
constexpr u32 button_repeat_tick = 0x461d25;  // i32, tick of the last accepted repeating click (click_tick); 0 = up
constexpr u32 editor_state = 0x461d29;        // i32, team editor line being typed, 1..5 (editor_field); 0 = none
constexpr u32 edit_cursor = 0x461d2d;         // i32, typing position in the field, 0 to its length
constexpr u32 start_health_line = 0x461d31;   // text of the editor's start-health item
constexpr u32 start_health_field = start_health_line + 7;  // its 3-character number field
constexpr u32 slot_team_table = 0x461d3c;                  // 4 x i32, team record of playing slot 0-3; negative = empty
constexpr u32 slot_control_table = 0x461d4c;  // 4 x i32, the slot's team_control: 0-2 computer level, 3 a person
constexpr u32 slot_health_table = 0x461d5c;   // 4 x i32, the slot's start health
constexpr u32 control_text_table = 0x461d6c;  // 4 x u32, text of each control value 0..3 (control_value_texts)
constexpr u32 team_line_table = 0x461d7c;     // 16 x u32, statistics line text of team record 0-15
constexpr u32 sound_bank_team = 0x461dc0;     // i32, the team record whose bank a GUS loads
constexpr u32 editor_line_table = 0x461dc4;   // 5 x u32, the team editor's name lines (name_item_texts)
constexpr u32 name_offset = 13;               // the name's first character in each editor line
constexpr u32 sound_bank_line = 0x461dd8;     // text of the editor's sound-bank item
constexpr u32 sound_bank_field = sound_bank_line + 16;  // its 8-character name field
constexpr u32 picture_item_text = 0x461df1;             // text of the editor's team picture item
}  // namespace menu_state_block
