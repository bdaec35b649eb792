#pragma once
// game_state_region: the 6990 bytes of simulation state from guest 0x62706a
// (object, creature and turn records, tool stock) that the instant replay
// copies whole into replay_snapshot_area, which ends where the region begins.
#include "game/explosions/explosion_record.h"
#include "game/landscape/mine_record.h"
#include "game/main/creature_record.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/objects/chunk_record.h"
#include "game/objects/crate_record.h"
#include "game/objects/fragment_record.h"
#include "game/objects/walker_record.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/steered_projectile_record.h"
#include "host/core/types.h"

// Three u32 flags per team, teams in order, set by crates of content 32, 33
// and 34; all 0 at start and at every round set-up.
namespace team_crate_flags {
constexpr u32 first = 0x628002, size = 12, count = 4;
constexpr u32 at(u32 team) { return first + size * team; }
}  // namespace team_crate_flags

namespace game_state_region {
constexpr u32 first = fragment_record::first, size = 6990;
constexpr u32 fragment_records = fragment_record::first;     // 10 x 28 bytes
constexpr u32 mine_records = krnx::mine_record::first;       // 24 x 40 bytes
constexpr u32 creature_records = creature_record::first;     // 16 x 172 bytes
constexpr u32 team_crate_flags = ::team_crate_flags::first;  // 48 bytes
// 8 x 36 bytes, then 36 bytes:
constexpr u32 steered_projectiles = steered_projectile_record::first;
constexpr u32 bouncing_projectile = bouncing_projectile_record::first;
constexpr u32 crate_records = crate_record::first;           // 5 x 36 bytes
constexpr u32 tool_stock_table = ::tool_stock_table::first;  // 4 teams x 22 dwords
constexpr u32 chunk_records = chunk_record::first;           // 32 x 32 bytes
constexpr u32 walker_record = ::walker_record::first;        // 44 bytes
constexpr u32 explosion_records = explosion_record::first;   // 8 x 24 bytes
constexpr u32 turn_state = turn_state_block::first;          // 758 bytes
// Copied as 1747 dwords and one 16-bit word.
constexpr u32 dword_count = 1747;
}  // namespace game_state_region

namespace replay_snapshot_area {
constexpr u32 first = 0x62551c, size = 6990;
}  // namespace replay_snapshot_area
