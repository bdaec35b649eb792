#pragma once
// The link-play flag: non-zero while link play is on.
#include "host/core/types.h"

namespace link_play {
constexpr u32 flag = 0x4627f8;         // i32
constexpr u32 second_flag = 0x4627fc;  // i32, also non-zero while link play is on
constexpr u32 overlay_strip =
    0x462929;  // u32, guest address of the link text strip shown over the message bar; 0 = none
}  // namespace link_play

// 16 records of 13 bytes, one per link player; the local player's index.
namespace link_player_record {
constexpr u32 first = 0x66fb28, size = 13, count = 16;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 granted_tick = 0x00;      // u32, game tick count up to which the player may run
constexpr u32 local_player = 0x66fcfc;  // u32, index of this machine's player
}  // namespace link_player_record
