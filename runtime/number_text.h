#pragma once
// Numbers read from guest text, as strtol, strtoul, atof and the scanner
// read them. White space before a number is the caller's to skip.
#include <bit>

#include "runtime/guest_text.h"

// An integer: an optional sign, for base 16 (or 0) an optional 0x prefix, then
// the digits of the base.
struct integer_text {
    u64 magnitude;  // the digits' value, held at 2^32 + 1 once it is above 2^32
    bool negative;
    bool digits;  // false: no digit stood there and the cursor is where it was
};

// Reads an integer of base 2-36, or of base 0 (hexadecimal after 0x, octal
// after 0, else decimal), and moves the cursor past its last digit. Any other
// base reads nothing.
integer_text read_integer_text(text_cursor& cursor, u32 base);

// strtol's value: held at the signed 32-bit limits.
i32 signed_value(const integer_text& number);
// strtoul's value: held at 0xFFFFFFFF, a minus sign negating it modulo 2^32.
u32 unsigned_value(const integer_text& number);

// A decimal real: an optional sign, digits with an optional point (at least
// one digit), an optional exponent (e or E, optional sign, digits). The value
// is the nearest double; beyond its range it is an infinity or zero.
struct real_text {
    double value;
    bool digits;  // false: nothing was read and the cursor is where it was
};
real_text read_real_text(text_cursor& cursor);

// The 8-byte double at a guest address (arguments on the guest stack).
inline double read_guest_double(u32 address) {
    const u64 low = mem_read32(address);
    const u64 high = mem_read32(address + 4);
    return std::bit_cast<double>(low | high << 32);
}
