#pragma once
// The guest's integer arithmetic as recompiled code does it. Adds,
// subtractions, products, negations and left shifts wrap modulo 2^32, as the
// guest's add, sub, imul, neg and shl do (a value from a settings file may
// sit at either end of the range). Divisions are cdq + idiv, xor edx + div, and
// idiv of a 64-bit EDX:EAX: a zero divisor, or a quotient that does not fit
// in 32 bits, is the guest's divide error with the dividend in EDX:EAX, as
// the processor's fault leaves it; never a host trap. Every division by a
// value from guest memory or a guest register goes through one of these.
#include <cstdint>

#include "host/core/guest.h"
#include "host/core/log.h"

// a + b, a - b, a x b and -a modulo 2^32.
constexpr i32 add_wrapping(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
constexpr i32 sub_wrapping(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
constexpr i32 mul_wrapping(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
constexpr i32 neg_wrapping(i32 a) { return static_cast<i32>(0u - static_cast<u32>(a)); }
// a << count modulo 2^32 (count 0-31), the bits shifted out lost.
constexpr i32 shl_wrapping(i32 a, u32 count) { return static_cast<i32>(static_cast<u32>(a) << count); }
// |a| modulo 2^32: the most negative value stays as it is.
constexpr i32 magnitude_wrapping(i32 a) { return a < 0 ? neg_wrapping(a) : a; }

// The divide error with the dividend in EDX:EAX.
[[noreturn]] inline void guest_divide_fault(i64 dividend) {
    regs.eax = static_cast<u32>(static_cast<u64>(dividend));
    regs.edx = static_cast<u32>(static_cast<u64>(dividend) >> 32);
    divide_error();
}

inline bool idiv_faults(i32 dividend, i32 divisor) { return divisor == 0 || (divisor == -1 && dividend == INT32_MIN); }

// Signed: the quotient truncated toward zero, and the remainder with the
// dividend's sign (cdq + idiv).
inline i32 guest_idiv(i32 dividend, i32 divisor) {
    if (KRANX_UNLIKELY(idiv_faults(dividend, divisor))) guest_divide_fault(dividend);
    return dividend / divisor;
}
inline i32 guest_irem(i32 dividend, i32 divisor) {
    if (KRANX_UNLIKELY(idiv_faults(dividend, divisor))) guest_divide_fault(dividend);
    return dividend % divisor;
}

// Unsigned (xor edx + div).
inline u32 guest_div(u32 dividend, u32 divisor) {
    if (KRANX_UNLIKELY(divisor == 0)) guest_divide_fault(static_cast<i64>(dividend));
    return dividend / divisor;
}
inline u32 guest_rem(u32 dividend, u32 divisor) {
    if (KRANX_UNLIKELY(divisor == 0)) guest_divide_fault(static_cast<i64>(dividend));
    return dividend % divisor;
}

// Signed with a 64-bit dividend in EDX:EAX (after imul or a shift into EDX):
// the quotient must fit in 32 bits.
inline i32 guest_idiv_wide(i64 dividend, i32 divisor) {
    if (KRANX_UNLIKELY(divisor == 0 || (divisor == -1 && dividend == INT64_MIN))) guest_divide_fault(dividend);
    const i64 quotient = dividend / divisor;
    if (KRANX_UNLIKELY(quotient < INT32_MIN || quotient > INT32_MAX)) guest_divide_fault(dividend);
    return static_cast<i32>(quotient);
}

// A signed division of tallies read from the settings file. The file may be
// damaged or edited by hand, and what it holds must never end the game, so
// this division does not fault as guest_idiv does: a quotient that does not
// fit in 32 bits wraps (INT32_MIN / -1 is INT32_MIN). Its caller, the
// creature ranking, gives a tally without matches no figure before it
// divides, so it never passes a zero count; the zero branch is a safety net
// that keeps the division from trapping on the host, and gives 0.
inline i32 settings_tally_idiv(i32 dividend, i32 divisor) {
    if (divisor == 0) return 0;
    if (divisor == -1) return neg_wrapping(dividend);
    return dividend / divisor;
}
