#pragma once
// What the projectile routines share: wrapping products scaled by a
// truncating division, pixels of 1/512-pixel positions, a sample played at a
// stereo position, and a sine-table entry at the cross-hair's radius.
#include "game/physics/physics_pixels.h"
#include "game/projectiles/projectile_globals.h"
#include "game/renderer/sine_table.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/guest_arithmetic.h"

namespace krnx::projectile_calls {

using physics_pixels::pixel_of;
using physics_pixels::position_of;

// (a x b) / d, the product wrapping, the quotient truncated toward zero (a
// divisor of 0 is the guest's divide error).
inline i32 scaled(i32 a, i32 b, i32 d) { return guest_idiv(mul_wrapping(a, b), d); }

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
    return scaled(read_i32(sine_table::at(angle & 0xff)), crosshair_radius, 65536);
}

// The steered projectile's image for its direction of flight: -4..4 steps of
// 2 speed y / |speed x| (at least 1) around flying left (frame 0) or right
// (frame 8), 16 frames 16 bytes apart.
inline u32 steered_direction_sprite(i32 speed_x, i32 speed_y) {
    constexpr i32 steepest = 4, right_frames = 8, frame_mask = 15, frame_bytes = 16;
    i32 d = speed_x < 0 ? neg_wrapping(speed_x) : speed_x;
    if (d == 0) d = 1;
    i32 r = mul_wrapping(2, speed_y) / d;
    if (r > steepest) r = steepest;
    if (r < -steepest) r = -steepest;
    const i32 f = (speed_x <= 0 ? -r : r + right_frames) & frame_mask;
    return projectile_sprites::steered_directions + static_cast<u32>(frame_bytes * f);
}

}  // namespace krnx::projectile_calls
