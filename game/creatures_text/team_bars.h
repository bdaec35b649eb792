#pragma once
// The team bars: six slot records of the pending redraw of one bar each, the
// jump table that picks a slot's drawing body, and the four bar images the
// bodies copy from. The bars are drawn into round_setup_data::team_bar_image
// (288 x 14, rows of 288).
#include "game/main/startup_files.h"
#include "host/core/types.h"

// Slots 0-1: two-team layout (team 0, team 1); slots 2-5: four-team layout
// (team 0 slot 2, team 2 slot 3, team 1 slot 4, team 3 slot 5).
namespace team_bar_slot {
constexpr u32 first = 0x464f00, size = 12, count = 6;
constexpr u32 at(u32 slot) { return first + size * slot; }
constexpr u32 empty_width = 0;  // i32, 133 minus the bar's length in pixels
constexpr u32 line_width = 4;   // i32, bytes per row of the target bitmap
constexpr u32 bitmap = 8;       // u32, guest address of the target bitmap
}  // namespace team_bar_slot

// Four images of 288 x 14 one after another: two-team filled and empty,
// four-team filled and empty.
namespace team_bar_images {
constexpr u32 first = sprite_files::team_bar_images, size = 4032, stride = 288, rows = 14;
constexpr u32 at(u32 image) { return first + size * image; }
constexpr u32 two_team_filled = 0, two_team_empty = 1, four_team_filled = 2, four_team_empty = 3;
}  // namespace team_bar_images

// Six dwords in the game's code, one per slot: the guest address of the body
// that draws the slot's bar.
namespace team_bar_bodies {
constexpr u32 jump_table = 0x401fb0;
constexpr u32 two_team_left = 0x402067;
constexpr u32 two_team_right = 0x4020c8;
constexpr u32 upper_left = 0x4020ec;
constexpr u32 lower_left = 0x40211a;
constexpr u32 upper_right = 0x402151;
constexpr u32 lower_right = 0x402178;
}  // namespace team_bar_bodies
