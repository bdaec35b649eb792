#pragma once
// animation_table: guest initialised data at 0x45e1dc, one 24-byte row per
// animation number (the action state, the tool state and the standing poses of
// creature_record share one number space). Read afresh at every use: row 33
// is rewritten by set_flying_charge_direction, row 66's box offset x by
// set_cord_pose. The animation phase counts sixteenths of a frame.
#include "host/core/types.h"

namespace animation_table {
constexpr u32 first = 0x45e1dc, size = 24;
constexpr u32 at(u32 animation) { return first + size * animation; }
constexpr u32 first_frame = 0x00;   // i32, the phase starts at first frame x 16
constexpr u32 last_frame = 0x04;    // i32, the frame at which the animation is used up
constexpr u32 step = 0x08;          // i32, sixteenths of a frame a tick (0 or negative too)
constexpr u32 box_offset_x = 0x0c;  // i32, copied to creature_record::box_offset_x each tick
constexpr u32 box_offset_y = 0x10;  // i32, copied to creature_record::box_offset_y each tick
constexpr u32 event_frame = 0x14;   // i32, run_animation_event runs from here while a shot is pending
}  // namespace animation_table

// Frames are 16 x 16 cells of the creature sprite sheets (sprite_files::
// sprite_sheet and its mirror, 0x6d040 bytes further on, the same offsets),
// 20 cells to a row of cells, rows of 320 bytes.
namespace creature_frames {
constexpr i32 cells_per_row = 20, cell_row_bytes = 5120, cell_bytes_across = 16;
constexpr u32 mirror_distance = 0x6d040;
// The frame shown for an animation phase: phase / 16, truncating toward zero.
constexpr i32 frame_of_phase(i32 phase) { return phase / 16; }
// Byte offset of frame f from a sheet's start (divisions truncating toward zero).
constexpr i32 frame_offset(i32 frame) {
    return frame / cells_per_row * cell_row_bytes + frame % cells_per_row * cell_bytes_across;
}
static_assert(frame_offset(19) == 304 && frame_offset(20) == 5120 && frame_offset(-1) == -16);
static_assert(frame_of_phase(-1) == 0 && frame_of_phase(-17) == -1);
}  // namespace creature_frames
