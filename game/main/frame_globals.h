#pragma once
// frame_globals_block: 21 dwords of the game's zero-initialised data, guest
// 0x6254c8 to 0x625518, shared by the frame, the mouse poll, the message bar
// and the display. Named here: the mouse words and the display words.
#include "host/core/types.h"

namespace krnx::frame_globals_block {
constexpr u32 first = 0x6254c8, size = 0x54;
// The mouse words: positions 0..1024 in driver units, the pointer put back to
// 512 after every read; buttons 0 or their BX bit.
constexpr u32 mouse_right = 0x6254dc;       // u32, 0 or 2
constexpr u32 mouse_left = 0x6254e0;        // u32, 0 or 1
constexpr u32 mouse_prev_left = 0x6254e8;   // u32, mouse_left of the read before
constexpr u32 mouse_y = 0x6254f0;           // u32, 0..1024
constexpr u32 mouse_x = 0x6254f4;           // u32, 0..1024
constexpr u32 mouse_prev_right = 0x625500;  // u32, mouse_right of the read before
constexpr u32 mouse_prev_x = 0x625504;      // u32, 512 after every read
constexpr u32 mouse_prev_y = 0x625508;      // u32, 512 after every read
// The message bar words.
constexpr u32 message_bar_state = 0x6254e4;     // u32, 1 = shown
constexpr u32 message_time = 0x6254fc;          // i32, display countdown, -1 keeps the bar out
constexpr u32 message_bar_position = 0x62550c;  // i32, 5120 = fully out
constexpr u32 scenery_set = 0x6254d0;           // i32, scenery set number, -1 to 13
// The display words.
constexpr u32 display_flag = 0x625510;         // u32, 0 linear mode 13h, non-zero four mode-X pages
constexpr u32 display_page_offset = 0x625514;  // u32, 0, 4000h, 8000h or C000h: the page drawn next
}  // namespace krnx::frame_globals_block

// Just before the block: the play-screen words the round start keeps.
namespace krnx::play_screen_words {
constexpr u32 panel_lock_ticks = 0x6254b8;      // i32, no tool panel on the right button while non-zero
constexpr u32 saved_landscape_name = 0x6254bc;  // 12 bytes, the first 12 characters of the last round's name
constexpr u32 saved_name_size = 12;
}  // namespace krnx::play_screen_words
