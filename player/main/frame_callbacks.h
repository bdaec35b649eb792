#pragma once
// Words of the frame callbacks.
#include "host/core/types.h"

namespace frame_callbacks {
constexpr u32 sync_frame_offset = 0x4240c8;  // i32, frames subtracted from the lag; no code writes it
}  // namespace frame_callbacks
