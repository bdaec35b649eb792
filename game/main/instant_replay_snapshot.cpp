// Instant-replay snapshot: game_state_region copied whole into
// replay_snapshot_area when a recording starts, and back when it plays.
#include "game/landscape/entries.h"
#include "game/main/entries.h"
#include "game/main/game_state_region.h"
#include "host/core/saved_registers.h"
#include "host/core/saved_registers.h"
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

}  // namespace

// save_replay_snapshot (0x40041d): no arguments; game_state_region into
// replay_snapshot_area. ECX, ESI, EDI kept; EAX, EBX, EDX untouched.
GUEST_FUNCTION(save_replay_snapshot) {
    push_registers({ecx, esi, edi});
    copy_state(game_state_region::first, replay_snapshot_area::first);
    pop_registers({ecx, esi, edi});
    guest_return();
}

// restore_replay_snapshot (0x400437): no arguments; replay_snapshot_area back
// over game_state_region, then update_all_occupancy re-marks the 16
// creatures. ECX, ESI, EDI kept.
GUEST_FUNCTION(restore_replay_snapshot) {
    push_registers({ecx, esi, edi});
    copy_state(replay_snapshot_area::first, game_state_region::first);
    guest_call(update_all_occupancy, restore_replay_snapshot_address);
    pop_registers({ecx, esi, edi});
    guest_return();
}

}  // namespace krnx
