#pragma once
// The small calls the explosions and mines share: the pixel of a position,
// the pan of a point, a sound of the current creature's bank, and
// random_range.
#include "game/main/turn_state.h"
#include "game/physics/physics_pixels.h"
#include "game/sound/entries.h"
#include "host/core/guest_arithmetic.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/recompiled.h"

namespace krnx::explosion_arithmetic {

using physics_pixels::pixel_of;
using physics_pixels::position_of;

// random_range(lo, hi) through its slot; EDX comes back changed.
inline i32 draw_random(i32 lo, i32 hi, u32 return_address) {
    regs.eax = static_cast<u32>(lo);
    regs.edx = static_cast<u32>(hi);
    guest_call(random_range, return_address);
    return static_cast<i32>(regs.eax);
}

// x_pan of a position.
inline u32 pan_at(i32 x, u32 return_address) {
    regs.eax = static_cast<u32>(x);
    guest_call(x_pan, return_address);
    return regs.eax;
}

// play_sound with the sample bank of the current creature.
inline void play_current(u32 sample, u32 pan, u32 volume, u32 return_address) {
    regs.eax = sample;
    regs.edx = pan;
    regs.ebx = volume;
    regs.ecx = mem_read32(turn_state_block::current_creature);
    guest_call(play_sound, return_address);
}

}  // namespace krnx::explosion_arithmetic
