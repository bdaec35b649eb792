#pragma once
// The moves of the landscape name that the name entry and the preview share:
// the seed from the name, and the name's 14 characters copied; and what
// both do once a name has set the round up.
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/system/entries.h"

namespace krnx {

// Landscape seed := hash_name(landscape_name).
inline void hash_landscape_name(u32 caller_address) {
    regs.eax = landscape_name::first;
    guest_call(hash_name, caller_address);
    mem_write32(game_options_block::landscape_seed, regs.eax);
}

// 14 characters from one name field to another, first to last.
inline void copy_landscape_name(u32 from, u32 to) {
    for (u32 p = 0; p < landscape_name::size; ++p) {
        mem_write8(to + p, mem_read8(from + p));
        back_edge();
    }
}

// The round's creatures were set up anew, in place of those the turn
// statistics last counted (the last round's while the name entry opened on
// the round's first tick, or those of a round begun early): the tracker makes
// the round's first check again on its next tick, so that it counts these
// and books no turn of those.
inline void restart_turn_tracking() {
    mem_write32(turn_tracking_block::tracked_creature, static_cast<u32>(turn_tracking_block::first_check));
}

}  // namespace krnx
