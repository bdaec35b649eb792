#pragma once
// scenery_buffers: the buffers of the current scenery set, filled at start-up
// and when a set is loaded, and read by the playfield renderers: the pair
// (the two backdrops) and the extra file (the water). Both backdrops have rows of
// 324 bytes (a 320-pixel period and four bytes repeating its first four); the
// water is 5 sets of 8 frames of 18 rows of 132 bytes (a 128-pixel period and
// four repeated bytes), ending where the work buffer begins.
#include "host/core/types.h"

namespace krnx::scenery_buffers {
constexpr u32 backdrop_stride = 324;
// The scenery pair: the first file and the second file of a pair.
constexpr u32 near_backdrop = 0x5fc8b0;  // u8[324 x 256], 82944 bytes of room
constexpr u32 far_backdrop = 0x610cb0;   // u8 rows of 324, 83968 bytes of room
// The extra file, up to the work buffer.
constexpr u32 water_frames = 0x533fb0, water_frames_size = 95040;
constexpr u32 extra_view_a = 0x541e70;  // read by the renderers, 57024 bytes into the extra file
constexpr u32 extra_view_b = 0x5468b0;  // 76032 bytes into it
constexpr u32 water_stride = 132, water_frame_rows = 18;
constexpr u32 water_set_size = 19008, water_frame_size = 2376;
constexpr u32 water_frame_back_rows = 1056;  // row 8 of a frame: the rows shown behind the band below
constexpr u32 water_frame(u32 set, u32 frame) { return water_frames + water_set_size * set + water_frame_size * frame; }
}  // namespace krnx::scenery_buffers
