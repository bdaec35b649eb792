#pragma once
// turn_state_block: the last 758 bytes of game_state_region, from guest 0x6288c2.
#include "host/core/types.h"

namespace krnx::turn_state_block {
constexpr u32 first = 0x6288c2, size = 758;
constexpr u32 game_tick_count = 0x628b84;  // u32, game ticks run so far
}  // namespace krnx::turn_state_block
