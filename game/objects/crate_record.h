#pragma once
// crate_record: 5 records of 36 bytes from guest 0x6281be, inside
// game_state_region and directly followed by the tool stock table; the
// crates that drop between turns. Every field is a signed dword; positions in
// 1/512 pixel, x 0 = free.
#include "game/main/startup_files.h"
#include "host/core/types.h"

namespace crate_record {
constexpr u32 first = 0x6281be, size = 36, count = 5;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 x = 0x00;                 // i32, 0 = free
constexpr u32 y = 0x04;                 // i32, the bottom row of the crate's 13 x 12 box
constexpr u32 speed_x = 0x08;           // i32, always 0
constexpr u32 speed_y = 0x0c;           // i32, 341 at the drop, 0 once landed
constexpr u32 landed_count = 0x10;      // i32, 4 at the landing, then +4 a tick up to 256
constexpr u32 content = 0x14;           // i32, 0..23, index into the content tables
constexpr u32 saved_offset = 0x18;      // i32, landscape_map offset of the block under the landed crate; 0 = none
constexpr u32 appearance_delay = 0x1c;  // i32, ticks before the crate appears and moves
constexpr u32 parachute_time = 0x20;    // i32, ticks of parachute flight, counted from the drop
constexpr u32 block_width = 13, block_height = 12;
}  // namespace crate_record

// crate_save_area: 5 blocks of 156 bytes from guest 0x64b5d0, outside
// game_state_region: the 12 rows of 13 landscape bytes under landed crate n.
namespace crate_save_area {
constexpr u32 first = 0x64b5d0, size = 156, count = 5;
constexpr u32 at(u32 n) { return first + size * n; }
}  // namespace crate_save_area

// The drop schedule beside round_tables' next crate turn and drop index.
namespace crate_drop_tables {
// Drop option k (1-3) reads entry i (0..40) at first + 40 x (k - 1) + 4 x i.
constexpr u32 first = 0x46230c, stride = 40, last_entry = 40;
constexpr u32 at(u32 option, u32 entry) { return first + stride * (option - 1) + 4 * entry; }
constexpr u32 landing_x = 0x462684;  // i32, pixels: the ground point found for the last dropped crate
constexpr u32 landing_y = 0x462688;  // i32
}  // namespace crate_drop_tables

// crate_content_tables: four pairs of 24 dwords, a text table (the address of
// the message of each content) followed by the code table (0 blast, 30 and
// 31 health, 32-34 a team bonus, any other a tool number).
namespace crate_content_tables {
constexpr u32 first = 0x462384, pair_size = 192, codes = 96;
constexpr u32 linked_texts = first;                     // contents option 0, link play
constexpr u32 linked_option_texts = first + pair_size;  // contents option not 0, link play
constexpr u32 texts = first + 2 * pair_size;            // contents option 0
constexpr u32 option_texts = first + 3 * pair_size;     // contents option not 0
constexpr i32 blast = 0, small_health = 30, large_health = 31, first_bonus = 32, last_bonus = 34;
}  // namespace crate_content_tables

// The crate images in the sprite sheet (13 wide): with its parachute 23 rows,
// the crate alone its last 12; the health crate for codes 30 and 31.
namespace crate_images {
constexpr u32 tool_column = 304, tool_row = 19, health_column = 240, health_row = 67;
constexpr u32 tool = sprite_files::sprite_at(tool_column, tool_row);
constexpr u32 health = sprite_files::sprite_at(health_column, health_row);
constexpr u32 parachute_rows = 11, full_height = 23;
constexpr u32 drop_message = 0x454c34;  // text shown when a crate drops
}  // namespace crate_images
