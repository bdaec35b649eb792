#pragma once
// The calls the projectile routines make alike: a sample played at a stereo
// position, and a sine-table entry at the cross-hair's radius.
#include "game/projectiles/guest_arithmetic.h"
#include "game/renderer/sine_table.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"

namespace krnx::projectile_calls {

constexpr i32 crosshair_radius = 30;

// play_sound(sample, the pan in EAX, volume, creature's team bank).
inline void play_with_pan(u32 sample, u32 volume, u32 creature, u32 caller) {
    regs.edx = regs.eax;
    regs.eax = sample;
    regs.ebx = volume;
    regs.ecx = creature;
    guest_call(play_sound, caller);
}

// The sample panned at x (1/512 pixel) by x_pan.
inline void play_at_x(u32 sample, i32 x, u32 volume, u32 creature, u32 caller) {
    regs.eax = static_cast<u32>(x);
    guest_call(x_pan, caller);
    play_with_pan(sample, volume, creature, caller);
}

// The sine of an angle (low byte, 256 a turn) at the cross-hair's radius,
// whole pixels truncated toward zero.
inline i32 at_crosshair_radius(u32 angle) {
    return projectile_arithmetic::scaled(projectile_arithmetic::read_i32(sine_table::at(angle & 0xff)),
                                         crosshair_radius, 65536);
}

}  // namespace krnx::projectile_calls
