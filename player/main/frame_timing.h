#pragma once
// The frame callbacks' busy flags, the frame-skipping switch, the lag offset,
// the time unit of frame times and the layout of the video information.
#include "host/core/types.h"

namespace frame_timing {
constexpr u32 tick_busy = 0x4240bc;         // u32, nonzero while frame_tick runs
constexpr u32 synced_tick_busy = 0x4240c0;  // u32, nonzero while frame_tick_synced runs
constexpr u32 frame_skipping = 0x42239c;    // u32, nonzero: late frames are dropped
constexpr u32 time_unit = 0x420803;         // f64 (not aligned), frame times are in 1 / time_unit seconds
constexpr i32 drop_lag = 10;                // records the picture may lag before frames are dropped
}  // namespace frame_timing

// The five dwords get_video_info fills, as offsets from the caller's record.
namespace video_info {
constexpr u32 flags = 0;         // the codec header's flags word, zero-extended
constexpr u32 third_word = 4;    // the codec header's third word
constexpr u32 colour_count = 8;  // the codec header's colour count
constexpr u32 width = 12;        // dwWidth
constexpr u32 height = 16;       // dwHeight
constexpr u32 size = 20;
}  // namespace video_info
