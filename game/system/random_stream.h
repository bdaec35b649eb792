#pragma once
// The game's random stream: two words of turn_state_block, inside
// game_state_region (so the replay snapshot saves the stream with the game).
// Zero after init_globals until the first seed is set.
#include "host/core/types.h"

namespace random_stream {
constexpr u32 seed = 0x6288d0;    // u32, 0-65535 stored
constexpr u32 addend = 0x6288d4;  // u32, the high half of the last seed given
constexpr u32 multiplier = 25173, increment = 13849;
}  // namespace random_stream
