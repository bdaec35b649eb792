#pragma once
// turn_state_block: the last 758 bytes of game_state_region, from guest
// 0x6288c2.
#include "host/core/types.h"

namespace krnx::turn_state_block {
constexpr u32 first = 0x6288c2, size = 758;
constexpr u32 target_cursor_active = 0x628948;  // i32, non-zero while a target is chosen with the mouse
// The screen shake.
constexpr u32 shake_amplitude = 0x6289d0;  // i32, 1/512 pixel, 0 = no shake
constexpr u32 shake_y = 0x6289d4;          // i32, 1/512 pixel
constexpr u32 shake_x = 0x6289d8;          // i32, 1/512 pixel
constexpr u32 shake_angle = 0x6289dc;      // i32, 1/256 turn, 0..255
constexpr u32 game_tick_count = 0x628b84;  // u32, game ticks run so far
// The view and the camera.
constexpr u32 view_zoom = 0x628b88;        // i32, 16.16 landscape pixels per view pixel, 1..0x20000
constexpr u32 view_x = 0x628b8c;           // i32, landscape column at view column 0
constexpr u32 view_y = 0x628b90;           // i32, landscape row at view row 0
constexpr u32 camera_target_x = 0x628b94;  // i32, 1/4 pixel
constexpr u32 camera_target_y = 0x628b98;  // i32, 1/4 pixel
constexpr u32 camera_x = 0x628b9c;         // i32, 1/4 pixel
constexpr u32 camera_y = 0x628ba0;         // i32, 1/4 pixel
constexpr u32 camera_mode = 0x628ba4;      // i32, 0..3: follow speed; 0 lets the mouse move the target
}  // namespace krnx::turn_state_block
