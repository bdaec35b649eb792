#pragma once
// turn_event_block: initialised dwords of turn control from guest 0x462208 to
// 0x462258. The words other folders use by name.
#include "host/core/types.h"

namespace turn_event_block {
constexpr u32 first = 0x462208, size = 0x50;
constexpr u32 camera_hold_counter = 0x462250;  // i32, game ticks before the automatic camera may act
}  // namespace turn_event_block
