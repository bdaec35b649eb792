#pragma once
// The arithmetic and the small calls the explosions and mines share: signed
// dword words, the guest's truncating divisions and wrapping products, the
// pixel of a position, the pan of a point, a sound of the current creature's
// bank, and random_range.
#include "game/main/turn_state.h"
#include "game/sound/entries.h"
#include "host/core/guest_arithmetic.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/recompiled.h"

namespace krnx::explosion_arithmetic {

inline i32 read_i32(u32 address) { return static_cast<i32>(mem_read32(address)); }
inline void write_i32(u32 address, i32 value) { mem_write32(address, static_cast<u32>(value)); }

// Products and sums modulo 2^32.
constexpr i32 mul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
constexpr i32 add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
constexpr i32 sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

// The pixel of a position in 1/512 pixel, rounded toward zero, and a pixel
// made a position again.
constexpr i32 pixel_of(i32 position) { return position / 512; }
constexpr i32 position_of(i32 pixel) { return static_cast<i32>(static_cast<u32>(pixel) << 9); }

// |v| in two's complement: the most negative value stays as it is.
constexpr i32 magnitude(i32 v) { return v < 0 ? sub(0, v) : v; }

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
