#pragma once
// The texts of the session start (guest strings, printed with rt_printf).
#include "host/core/types.h"

namespace session_messages {
constexpr u32 status_line = 0x451d80;  // link_player_count, countdown
constexpr u32 leader_label = 0x451d99;
constexpr u32 seed_line = 0x451da7;      // link_session_seed
constexpr u32 serial_player = 0x451e1b;  // index, session id
constexpr u32 serial_leader = 0x451e39;  // leader_index, its session id
constexpr u32 ids_equal = 0x451e57;
}  // namespace session_messages
