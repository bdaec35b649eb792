// Numbers of the run-time library: text to integers and reals, the power
// function and the x87 truncation that the game's float-to-integer stores use.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "host/core/x87.h"
#include "runtime/entries.h"
#include "runtime/number_text.h"

namespace {

constexpr u64 magnitude_held = (u64{1} << 32) + 1;

// Significant digits kept of a real's text: more than a double's exact
// decimal expansion ever needs to round correctly; the digits dropped behind
// them count only as "not all zero".
constexpr u32 real_digits_kept = 800;
constexpr i64 real_exponent_held = 999999;

u32 digit_value(u8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    const u8 lower = to_lower(c);
    if (lower >= 'a' && lower <= 'z') return lower - 'a' + 10;
    return 99;
}

void fpu_push(double value) {
    regs.fpu.top = (regs.fpu.top - 1) & 7;
    regs.fpu.slots[regs.fpu.top] = value;
}

double& fpu_st0() { return regs.fpu.slots[regs.fpu.top & 7]; }

}  // namespace

integer_text read_integer_text(text_cursor& cursor, u32 base) {
    const text_cursor start = cursor;
    integer_text number{0, false, false};
    const u8 sign = cursor.peek();
    if (sign == '+' || sign == '-') {
        number.negative = sign == '-';
        cursor.advance();
    }
    if ((base == 0 || base == 16) && cursor.peek() == '0' && to_lower(cursor.peek_at(1)) == 'x' &&
        digit_value(cursor.peek_at(2)) < 16) {
        cursor.advance(2);
        base = 16;
    } else if (base == 0) {
        base = cursor.peek() == '0' ? 8 : 10;
    }
    if (base >= 2 && base <= 36) {
        for (u32 d = digit_value(cursor.peek()); d < base; d = digit_value(cursor.peek())) {
            number.digits = true;
            number.magnitude = std::min(number.magnitude * base + d, magnitude_held);
            cursor.advance();
        }
    }
    if (!number.digits) cursor = start;
    return number;
}

i32 signed_value(const integer_text& number) {
    if (number.negative)
        return number.magnitude >= 0x80000000u ? std::numeric_limits<i32>::min() : -static_cast<i32>(number.magnitude);
    return number.magnitude > 0x7FFFFFFFu ? std::numeric_limits<i32>::max() : static_cast<i32>(number.magnitude);
}

u32 unsigned_value(const integer_text& number) {
    const u32 value = number.magnitude > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(number.magnitude);
    return number.negative && number.magnitude <= 0xFFFFFFFFu ? 0u - value : value;
}

real_text read_real_text(text_cursor& cursor) {
    const text_cursor start = cursor;
    bool negative = false;
    const u8 sign = cursor.peek();
    if (sign == '+' || sign == '-') {
        negative = sign == '-';
        cursor.advance();
    }
    // The value is 0.D x 10^point with D the significant digits.
    char text[real_digits_kept + 16] = {'0', '.'};
    u32 kept = 0;
    bool dropped_non_zero = false;
    bool any_digit = false;
    i64 point = 0;
    auto take = [&](u8 c, bool integer_part) {
        any_digit = true;
        if (kept == 0 && c == '0') {
            if (!integer_part) point = std::max(point - 1, -real_exponent_held);
            return;
        }
        if (kept < real_digits_kept)
            text[2 + kept++] = static_cast<char>(c);
        else if (c != '0')
            dropped_non_zero = true;
        if (integer_part) point = std::min(point + 1, real_exponent_held);
    };
    while (is_digit(cursor.peek())) {
        take(cursor.peek(), true);
        cursor.advance();
    }
    if (cursor.peek() == '.') {
        const text_cursor at_point = cursor;
        cursor.advance();
        bool fraction = false;
        while (is_digit(cursor.peek())) {
            take(cursor.peek(), false);
            cursor.advance();
            fraction = true;
        }
        if (!fraction && !any_digit) cursor = at_point;
    }
    if (!any_digit) {
        cursor = start;
        return {0.0, false};
    }
    i64 exponent = 0;
    if (to_lower(cursor.peek()) == 'e') {
        const u8 exponent_sign = cursor.peek_at(1);
        const u32 signs = exponent_sign == '+' || exponent_sign == '-' ? 1 : 0;
        if (is_digit(cursor.peek_at(1 + signs))) {
            cursor.advance(1 + signs);
            while (is_digit(cursor.peek())) {
                exponent = std::min(exponent * 10 + (cursor.peek() - '0'), real_exponent_held);
                cursor.advance();
            }
            if (exponent_sign == '-') exponent = -exponent;
        }
    }
    double value = 0.0;
    if (kept > 0) {
        u32 length = 2 + kept;
        if (dropped_non_zero) text[length++] = '1';
        const i64 scale = std::clamp(point + exponent, -real_exponent_held, real_exponent_held);
        text[length++] = 'e';
        const auto written = std::to_chars(text + length, text + sizeof text, scale);
        const auto parsed = std::from_chars(text, written.ptr, value);
        if (parsed.ec == std::errc::result_out_of_range)
            value = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return {negative ? -value : value, true};
}

// rt_atoi: EAX = text; EAX = its decimal value after leading white space and
// an optional sign (held at the 32-bit limits, as strtol holds it); text
// without digits gives 0. Every other register keeps its value.
GUEST_FUNCTION(rt_atoi) {
    text_cursor cursor{regs.eax};
    skip_blanks(cursor);
    regs.eax = static_cast<u32>(signed_value(read_integer_text(cursor, 10)));
    guest_return();
}

// rt_strtol: EAX = text, EDX = address of the end pointer or 0, EBX = base
// (0 or 2-36); skips white space, reads an optional sign, for base 16 an
// optional 0x prefix and the digits; EAX = the value, held at the signed
// 32-bit limits. The end pointer receives the address after the last digit,
// or the text itself when no digits stand there. Registers but EAX kept.
GUEST_FUNCTION(rt_strtol) {
    text_cursor cursor{regs.eax};
    skip_blanks(cursor);
    const integer_text number = read_integer_text(cursor, regs.ebx);
    if (regs.edx != 0) put_guest_value(regs.edx, 4, number.digits ? cursor.address : regs.eax);
    regs.eax = static_cast<u32>(signed_value(number));
    guest_return();
}

// rt_atof: EAX = text; pushes its value (decimal, after leading white space)
// onto the x87 stack as ST(0), 0 for text without a number. Every general
// register keeps its value.
GUEST_FUNCTION(rt_atof) {
    text_cursor cursor{regs.eax};
    skip_blanks(cursor);
    fpu_push(read_real_text(cursor).value);
    guest_return();
}

// rt_pow: the base (a double at the lower address) and the exponent (the
// double above it) on the guest stack, removed here; the power is pushed as
// ST(0). Every general register keeps its value.
GUEST_FUNCTION(rt_pow) {
    const double base = read_guest_double(regs.esp + 4);
    const double exponent = read_guest_double(regs.esp + 12);
    fpu_push(std::pow(base, exponent));
    guest_return(16);
}

// rt_fpu_truncate (KRNX 0x43a3e2): rounds ST(0) to an integer toward zero in
// place: saves the control word, sets rounding toward zero, rounds, restores
// the control word. Nothing else changes.
GUEST_FUNCTION(rt_fpu_truncate) {
    const u16 saved_control = regs.fpu.control;
    regs.fpu.control = static_cast<u16>(saved_control | 0x0C00);
    fpu_st0() = frndint(fpu_st0());
    regs.fpu.control = saved_control;
    guest_return();
}
