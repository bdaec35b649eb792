#pragma once
// frame_globals_block: 21 dwords of the game's zero-initialised data from guest
// 0x6254c8, shared by the frame, the mouse poll, the message bar and the
// display.
#include "host/core/types.h"

namespace frame_globals_block {
constexpr u32 first = 0x6254c8, size = 84;
constexpr u32 menu_hit_flag = 0x6254c8;             // u32, cleared by the menu hit test
constexpr u32 scenery_set_loaded = 0x6254cc;        // i32, scenery set last loaded
constexpr u32 scenery_set = 0x6254d0;               // i32, scenery set number, -1 to 13
constexpr u32 word_6254d4 = 0x6254d4;               // u32, used by the round table reset
constexpr u32 sprite_queue_count = 0x6254d8;        // u32, entries in the sprite queue
constexpr u32 mouse_right = 0x6254dc;               // u32, right button, 0 or 2
constexpr u32 mouse_left_button = 0x6254e0;         // u32, left button at the last poll, 0 or 1
constexpr u32 message_bar_state = 0x6254e4;         // u32
constexpr u32 mouse_left_button_before = 0x6254e8;  // u32, the same at the poll before
constexpr u32 word_6254ec = 0x6254ec;               // u32, used in creatures_text
constexpr u32 mouse_y = 0x6254f0;                   // i32, 0..1024
constexpr u32 mouse_x = 0x6254f4;                   // i32, 0..1024
constexpr u32 word_6254f8 = 0x6254f8;               // u32, used in creatures_text
constexpr u32 message_time = 0x6254fc;              // i32, -1 keeps the bar out
constexpr u32 mouse_prev_right = 0x625500;          // u32
constexpr u32 mouse_prev_x = 0x625504;              // i32, 512 after every mouse read
constexpr u32 mouse_prev_y = 0x625508;              // i32, 512 after every mouse read
constexpr u32 message_bar_position = 0x62550c;      // i32
constexpr u32 display_flag = 0x625510;              // u32, 0 = linear mode 13h screen, else four mode-X pages
constexpr u32 display_page_offset = 0x625514;       // u32, the mode-X page the next frame is drawn into
constexpr u32 music_ticks_left = 0x625518;          // i32, game ticks left of the current piece of music
}  // namespace frame_globals_block

namespace krnx::play_screen_words {
constexpr u32 panel_lock_ticks = 0x6254b8;      // i32, no tool panel on the right button while non-zero
constexpr u32 saved_landscape_name = 0x6254bc;  // 12 bytes, the first 12 characters of the last round's name
constexpr u32 saved_name_size = 12;
}  // namespace krnx::play_screen_words
