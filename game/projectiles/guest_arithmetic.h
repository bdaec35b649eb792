#pragma once
// The projectiles' arithmetic as the guest does it: 32-bit products that wrap
// and signed divisions that truncate toward zero.
#include "host/core/guest.h"
#include "host/core/guest_arithmetic.h"

namespace krnx::projectile_arithmetic {

inline i32 read_i32(u32 address) { return static_cast<i32>(mem_read32(address)); }
inline void write_i32(u32 address, i32 value) { mem_write32(address, static_cast<u32>(value)); }

// a x b modulo 2^32.
inline i32 times(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
// (a x b) / d, the product wrapping, the quotient truncated toward zero (a
// divisor of 0 is the guest's divide error).
inline i32 scaled(i32 a, i32 b, i32 d) { return guest_idiv(times(a, b), d); }
// a + b modulo 2^32.
inline i32 plus(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

// -a modulo 2^32.
inline i32 negated(i32 a) { return static_cast<i32>(0u - static_cast<u32>(a)); }

// A position in 1/512 pixel to its pixel, and a pixel back to a position.
inline i32 pixel_of(i32 position) { return position / 512; }
inline i32 position_of(i32 pixel) { return static_cast<i32>(static_cast<u32>(pixel) << 9); }

}  // namespace krnx::projectile_arithmetic
