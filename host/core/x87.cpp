#include "host/core/x87.h"

#include <bit>

// Everything here works on the bits of the doubles: the results must not depend
// on the host's floating-point environment or on the width of its long double.

namespace {

constexpr u64 double_sign = 0x8000000000000000ull;
constexpr u64 double_fraction_mask = 0x000FFFFFFFFFFFFFull;
constexpr u64 double_quiet_nan = 0x7FF8000000000000ull;
constexpr u64 double_infinity = 0x7FF0000000000000ull;
constexpr int double_exponent_bias = 1023;

constexpr u64 extended_integer_bit = 0x8000000000000000ull;
constexpr u64 extended_quiet_nan_mantissa = 0xC000000000000000ull;
constexpr int extended_exponent_bias = 16383;
constexpr u16 extended_exponent_special = 0x7FFF;

constexpr u16 status_condition_bits = x87_c0 | x87_c2 | x87_c3;
constexpr u16 status_top_bits = 0x3800;
constexpr unsigned status_top_shift = 11;

enum rounding_control : unsigned { round_nearest = 0, round_down = 1, round_up = 2, round_toward_zero = 3 };

u64 bits_of(double value) { return std::bit_cast<u64>(value); }
double double_of(u64 bits) { return std::bit_cast<double>(bits); }

unsigned rounding_from_control() { return (regs.fpu.control >> 10) & 3u; }

// m / 2^shift rounded to nearest, ties to even.
u64 shift_right_nearest_even(u64 m, unsigned shift) {
    if (shift == 0) return m;
    if (shift > 64) return 0;  // below one half
    const u64 quotient = shift == 64 ? 0 : m >> shift;
    const u64 remainder = shift == 64 ? m : m & ((u64{1} << shift) - 1);
    const u64 half = u64{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1))) return quotient + 1;
    return quotient;
}

// The value rounded to an integer in the given mode; a zero result keeps the
// value's sign, NaNs and infinities come back unchanged.
double round_to_integer(double value, unsigned mode) {
    const u64 bits = bits_of(value);
    const bool negative = (bits & double_sign) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0x7FF) return value;
    // |value| = significand x 2^exponent with an integer significand.
    const u64 significand =
        biased == 0 ? (bits & double_fraction_mask) : (bits & double_fraction_mask) | (u64{1} << 52);
    const int exponent = (biased == 0 ? 1 : biased) - double_exponent_bias - 52;
    if (exponent >= 0 || significand == 0) return value;  // already an integer

    const unsigned shift = static_cast<unsigned>(-exponent);
    const u64 whole = shift >= 64 ? 0 : significand >> shift;
    const bool inexact = shift >= 64 ? true : (significand & ((u64{1} << shift) - 1)) != 0;
    u64 magnitude = whole;
    switch (mode) {
        case round_nearest: magnitude = shift_right_nearest_even(significand, shift); break;
        case round_down:
            if (negative && inexact) ++magnitude;
            break;
        case round_up:
            if (!negative && inexact) ++magnitude;
            break;
        default: break;  // toward zero
    }
    // magnitude <= 2^52, so the conversion is exact.
    const u64 magnitude_bits = bits_of(static_cast<double>(magnitude));
    return double_of(magnitude_bits | (negative ? double_sign : 0));
}

struct extended_image {
    u64 mantissa;
    u16 sign_exponent;
};

extended_image extended_from_double(double value) {
    const u64 bits = bits_of(value);
    const u16 sign = (bits & double_sign) ? 0x8000 : 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const u64 fraction = bits & double_fraction_mask;
    if (biased == 0x7FF) {
        if (fraction != 0) return {extended_quiet_nan_mantissa, static_cast<u16>(sign | extended_exponent_special)};
        return {extended_integer_bit, static_cast<u16>(sign | extended_exponent_special)};
    }
    if (biased == 0) {
        if (fraction == 0) return {0, sign};
        // A denormal double: |value| = fraction x 2^-1074, normalised here.
        const int leading = std::countl_zero(fraction);
        const int exponent = -1074 + 63 - leading;  // of the normalised integer bit
        return {fraction << leading, static_cast<u16>(sign | (exponent + extended_exponent_bias))};
    }
    const u64 mantissa = ((u64{1} << 52) | fraction) << 11;
    return {mantissa, static_cast<u16>(sign | (biased - double_exponent_bias + extended_exponent_bias))};
}

double double_from_extended(extended_image image) {
    const u64 sign = (image.sign_exponent & 0x8000) ? double_sign : 0;
    const int biased = image.sign_exponent & 0x7FFF;
    u64 m = image.mantissa;
    if (biased == extended_exponent_special) {
        if ((m & ~extended_integer_bit) != 0) return double_of(sign | double_quiet_nan);
        return double_of(sign | double_infinity);
    }
    // Denormals, unnormals and pseudo-zeros are taken at their numeric value
    // m x 2^(biased - 16446); one of them is zero when m is.
    if (m == 0) return double_of(sign);
    const int leading = std::countl_zero(m);
    m <<= leading;
    // |value| = 1.f x 2^exponent, the integer bit of m now set.
    const int exponent = biased - extended_exponent_bias - leading;
    if (exponent > 1023) return double_of(sign | double_infinity);
    if (exponent >= -1022) {
        // 53 significant bits; a carry out of the rounding moves into the
        // exponent field and, past the largest double, gives infinity.
        const u64 exponent_field = static_cast<u64>(exponent + 1022) << 52;
        return double_of(sign | (exponent_field + shift_right_nearest_even(m, 11)));
    }
    // Below the normal range: a denormal (or zero) counted in units of 2^-1074;
    // rounding up from the largest denormal gives the smallest normal.
    const unsigned shift = static_cast<unsigned>(-1011 - exponent);
    return double_of(sign | shift_right_nearest_even(m, shift));
}

}  // namespace

u16 fpu_compare(double a, double b) {
    u16 condition = 0;
    if (a < b)
        condition = x87_c0;
    else if (a == b)
        condition = x87_c3;
    else if (!(a > b))
        condition = status_condition_bits;  // unordered
    regs.fpu.status = static_cast<u16>((regs.fpu.status & ~status_condition_bits) | condition);
    return condition;
}

double frndint(double value) { return round_to_integer(value, rounding_from_control()); }

void fpu_store_int(u32 address, u32 size, double value) {
    const double rounded = round_to_integer(value, rounding_from_control());
    // Comparisons with a NaN are false, so NaNs take the indefinite path too.
    switch (size) {
        case 2: {
            const bool fits = rounded >= -32768.0 && rounded <= 32767.0;
            mem_write16(address, fits ? static_cast<u32>(static_cast<i32>(rounded)) : 0x8000u);
            break;
        }
        case 4: {
            const bool fits = rounded >= -2147483648.0 && rounded <= 2147483647.0;
            mem_write32(address, fits ? static_cast<u32>(static_cast<i64>(rounded)) : 0x80000000u);
            break;
        }
        default: {
            const bool fits = rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0;
            const u64 v = fits ? static_cast<u64>(static_cast<i64>(rounded)) : 0x8000000000000000ull;
            mem_write32(address, static_cast<u32>(v));
            mem_write32(address + 4, static_cast<u32>(v >> 32));
            break;
        }
    }
}

void fninit() {
    for (double& slot : regs.fpu.slots) slot = 0.0;
    regs.fpu.top = 0;
    regs.fpu.control = 0x037F;
    regs.fpu.status = 0;
}

void fstenv(u32 address) {
    for (u32 offset = 0; offset < x87_environment_size; offset += 4) mem_write32(address + offset, 0);
    const u16 status =
        static_cast<u16>((regs.fpu.status & ~status_top_bits) | ((regs.fpu.top & 7) << status_top_shift));
    mem_write32(address, 0xFFFF0000u | regs.fpu.control);
    mem_write32(address + 4, 0xFFFF0000u | status);
    mem_write32(address + 8, 0xFFFF0000u);  // tag word: every register valid
}

void fsave(u32 address) {
    fstenv(address);
    for (u32 i = 0; i < 8; ++i)
        f80_store(address + x87_environment_size + x87_extended_size * i, regs.fpu.slots[(regs.fpu.top + i) & 7]);
    fninit();
}

void frstor(u32 address) {
    regs.fpu.control = mem_read16(address);
    regs.fpu.status = mem_read16(address + 4);
    regs.fpu.top = (regs.fpu.status >> status_top_shift) & 7;
    for (u32 i = 0; i < 8; ++i)
        regs.fpu.slots[(regs.fpu.top + i) & 7] = f80_load(address + x87_environment_size + x87_extended_size * i);
}

double f80_load(u32 address) {
    const u64 low = mem_read32(address);
    const u64 high = mem_read32(address + 4);
    const u16 sign_exponent = mem_read16(address + 8);
    return double_from_extended({low | (high << 32), sign_exponent});
}

void f80_store(u32 address, double value) {
    const extended_image image = extended_from_double(value);
    mem_write32(address, static_cast<u32>(image.mantissa));
    mem_write32(address + 4, static_cast<u32>(image.mantissa >> 32));
    mem_write16(address + 8, image.sign_exponent);
}
