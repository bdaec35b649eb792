#pragma once
// The moves of the landscape name that the name entry and the preview share:
// the seed from the name, and the name's 14 characters copied.
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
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

}  // namespace krnx
