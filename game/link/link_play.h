#pragma once
// The link state words.
#include "game/link/link_player_record.h"
#include "host/core/types.h"

namespace link_play {
constexpr u32 link_play_on = 0x4627f8;  // i32, non-zero while link play is on
constexpr u32 link_serial = 0x4627fc;   // i32, 1 when the link runs over a serial line
constexpr u32 overlay_strip =
    0x462929;  // u32, guest address of the link text strip shown over the message bar; 0 = none
constexpr u32 link_player_count = 0x66fccc;  // u32, machines in the session
constexpr u32 leader_index = 0x66fcfc;       // u32, the leader's record index; 0 on the leader itself
// player i's 10-byte network address, and its place in the agreed order.
constexpr u32 player_address_table = 0x66fbf8, player_address_size = 10;  // 16 x 10 bytes
constexpr u32 player_position_table = 0x66f148;                           // 16 x u32
}  // namespace link_play
