// Instant-replay snapshot: game_state_region copied whole into
// replay_snapshot_area when a recording starts, and back when it plays.
#include "game/landscape/entries.h"
#include "game/main/entries.h"
#include "game/main/game_state_region.h"
#include "host/core/string_ops.h"

namespace krnx {

namespace {

// rep movsd of 1747 dwords, then one movsw: 6990 bytes upwards (DF clear).
// The caller keeps ECX, ESI and EDI.
void copy_state(u32 source, u32 destination) {
  regs.esi = source;
  regs.edi = destination;
  regs.ecx = game_state_region::dword_count;
  movs(4, 1, 0);
  movs(2, 0, 0);
}

void save_registers() {
  push32(regs.ecx);
  push32(regs.esi);
  push32(regs.edi);
}

void restore_registers() {
  regs.edi = pop32();
  regs.esi = pop32();
  regs.ecx = pop32();
}

} // namespace

// save_replay_snapshot (0x40041d): no arguments; game_state_region into
// replay_snapshot_area. ECX, ESI, EDI kept; EAX, EBX, EDX untouched.
GUEST_FUNCTION(save_replay_snapshot) {
  save_registers();
  copy_state(game_state_region::first, replay_snapshot_area::first);
  restore_registers();
  guest_return();
}

// restore_replay_snapshot (0x400437): no arguments; replay_snapshot_area back
// over game_state_region, then update_all_occupancy re-marks the 16
// creatures. ECX, ESI, EDI kept.
GUEST_FUNCTION(restore_replay_snapshot) {
  save_registers();
  copy_state(replay_snapshot_area::first, game_state_region::first);
  guest_call(update_all_occupancy, restore_replay_snapshot_address);
  restore_registers();
  guest_return();
}

} // namespace krnx
