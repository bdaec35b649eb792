#pragma once
// The link deadline kept around the waits of the exchange; nothing reads it.
// Two words of the game's initialised data.
#include "host/core/types.h"

namespace link_timeout {
constexpr u32 link_timed_out = 0x462804;         // u32, 1 once the armed deadline was reached
constexpr u32 link_timeout_deadline = 0x462808;  // u32, game clock of the deadline, 0 = not armed
constexpr u32 ticks = 50;
}  // namespace link_timeout
