#pragma once
// The link state words: whether link play is on and over which medium, the
// machines of the session and their agreed order. Guest data of KRNX.EXE.
#include "game/link/link_player_record.h"
#include "host/core/types.h"

namespace link_play {
constexpr u32 link_play_on = 0x4627f8;           // u32, non-zero while link play is on
constexpr u32 link_serial = 0x4627fc;            // u32, non-zero: the link is a serial line; 0: IPX
constexpr u32 link_session_seed = 0x66fcc8;      // u32, the random seed every machine starts from
constexpr u32 link_player_count = 0x66fccc;      // u32, machines in the session, 1-16
constexpr u32 leader_flag = 0x66fcf4;            // u32, 1 when this machine leads
constexpr u32 leader_index = 0x66fcfc;           // u32, player index of the leader's record; 0 on the leader
constexpr u32 player_order_table = 0x66f108;     // 16 x u32, player index at each position, highest address first
constexpr u32 player_position_table = 0x66f148;  // 16 x u32, position of each player index
constexpr u32 serial_session_ids = 0x66efe0;     // 2 x u32, serial: this machine's session id, the other's
constexpr u32 order_at(u32 k) { return player_order_table + 4 * k; }
constexpr u32 position_at(u32 i) { return player_position_table + 4 * i; }
}  // namespace link_play

// The IPX address of every machine: network number (4 bytes) then node (6),
// in network byte order. Entry 0 is this machine; the others in the order
// their first announcement came in. Compared byte by byte from the first.
namespace player_address_table {
constexpr u32 first = 0x66fbf8, size = 10, count = 16;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 network = 0, node = 4;  // 4 and 6 bytes
}  // namespace player_address_table
