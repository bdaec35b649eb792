#pragma once
// The words of the projectiles outside the records: the delayed remark of a
// bystander near a still bouncing projectile, and the sprite images the
// projectiles, the cross-hair and the markers are queued with (cells of the
// sprite sheet and of its mirror, rows 320 bytes apart).
#include "game/main/startup_files.h"
#include "host/core/types.h"

namespace krnx::remark_words {
constexpr u32 remark_creature = 0x64b8dc;  // i32, the creature whose team's bank speaks the remark
constexpr u32 remark_x = 0x64b8f8;         // i32, 1/512 pixel the remark is panned at; never cleared
}  // namespace krnx::remark_words

namespace krnx::projectile_sprites {
constexpr u32 mirror_at(u32 x, u32 y) {
    return sprite_files::sprite_sheet_mirror + sprite_files::sprite_sheet_width * y + x;
}
// The bouncing projectile: 6 x 6, normal, after a side rebound and after a
// vertical one; launch code 11's two sheets of 10 frames of 16 x 13, frame f
// 16 bytes after frame 0, the second drawn when thrown to the left.
constexpr u32 small = sprite_files::sprite_at(240, 310);
constexpr u32 squashed_side = sprite_files::sprite_at(272, 310);
constexpr u32 squashed_vertical = sprite_files::sprite_at(280, 310);
constexpr u32 sheet_right = sprite_files::sprite_at(64, 194);
constexpr u32 sheet_left = mirror_at(64, 194);
// The cross-hair and the target marker, 6 x 6; the target cursor, 16 x 14,
// in its two styles.
constexpr u32 crosshair = sprite_files::sprite_at(256, 310);
constexpr u32 target_marker = sprite_files::sprite_at(264, 310);
constexpr u32 target_cursor = sprite_files::sprite_at(256, 545);
constexpr u32 target_cursor_second = sprite_files::sprite_at(256, 559);
// The steered projectile: 16 direction frames 16 bytes apart (0 flying left,
// 4 up, 8 right, 12 down), and the horizontal shot facing right and left.
constexpr u32 steered_directions = sprite_files::sprite_at(0, 325);
constexpr u32 horizontal_shot_right = sprite_files::sprite_at(192, 441);
constexpr u32 horizontal_shot_left = sprite_files::sprite_at(192, 432);
// The impact marker's frames after a horizontal shot flying left and right.
constexpr u32 impact_marker_left = sprite_files::sprite_at(208, 432);
constexpr u32 impact_marker_right = sprite_files::sprite_at(208, 441);
}  // namespace krnx::projectile_sprites
