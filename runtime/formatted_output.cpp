// Formatted output of the run-time library: rt_printf to the standard output
// stream and rt_sprintf into a guest buffer, both programs.
//
// The format is guest text, read byte by byte through the access rule and
// interpreted here (never handed to the host's formatter): conversions d i u
// x X o c s p n %, flags - + space # 0, width and precision (digits or *),
// sizes h, l and L, and e E f g G from 8-byte doubles. The arguments are the
// dwords (doubles: two dwords) above the format on the guest stack; the caller
// removes them. %s strings, the format and the buffer all end at the end of
// guest memory; %n stores only into guest memory.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "runtime/entries.h"
#include "runtime/number_text.h"
#include "runtime/streams.h"

namespace {

// ---- where the text goes ---------------------------------------------------

// A guest buffer, cut where its zero would pass the end of guest memory, or a
// stream, written in chunks.
struct output_sink {
    u64 count = 0;  // characters formatted
    bool to_stream = false;
    u32 stream = 0;
    u32 used = 0;
    bool failed = false;
    u32 buffer = 0;
    u32 room = 0;  // characters of the buffer before its zero
    u8 chunk[256];
};

void flush(output_sink& out) {
    if (out.used == 0) return;
    if (rt_stream_write_bytes(out.stream, out.chunk, out.used) != static_cast<i32>(out.used)) out.failed = true;
    out.used = 0;
}

void put(output_sink& out, u8 c) {
    if (out.to_stream) {
        out.chunk[out.used++] = c;
        if (out.used == sizeof out.chunk) flush(out);
    } else if (out.count < out.room) {
        mem_write8(out.buffer + static_cast<u32>(out.count), c);
    }
    ++out.count;
}

void put_repeated(output_sink& out, u8 c, u64 n) {
    for (u64 i = 0; i < n; ++i) put(out, c);
}

void put_host(output_sink& out, const char* text, u32 n) {
    for (u32 i = 0; i < n; ++i) put(out, static_cast<u8>(text[i]));
}

// ---- conversions -------------------------------------------------------------

struct conversion_spec {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    u32 width = 0;
    bool has_precision = false;
    u32 precision = 0;
    u8 size = 0;  // 'h', 'l', 'L' or 0
    u8 letter = 0;
};

// The dwords above the format on the guest stack.
struct argument_list {
    u32 address;
    u32 next() {
        const u32 value = mem_read32(address);
        address += 4;
        return value;
    }
    double next_double() {
        const double value = read_guest_double(address);
        address += 8;
        return value;
    }
};

// One field: the prefix (sign, 0x), zeros, the body and trailing zeros before
// its tail (the exponent of a real), padded to the width with spaces, or with
// zeros behind the prefix.
struct field_parts {
    const char* prefix = "";
    u64 leading_zeros = 0;
    const char* body = "";
    u32 body_size = 0;
    u64 trailing_zeros = 0;
    const char* tail = "";
    u32 tail_size = 0;
};

void put_field(output_sink& out, const conversion_spec& spec, const field_parts& field, bool zero_pad) {
    const u32 prefix_size = static_cast<u32>(std::strlen(field.prefix));
    const u64 total = prefix_size + field.leading_zeros + field.body_size + field.trailing_zeros + field.tail_size;
    const u64 pad = spec.width > total ? spec.width - total : 0;
    if (!spec.left && !zero_pad) put_repeated(out, ' ', pad);
    put_host(out, field.prefix, prefix_size);
    put_repeated(out, '0', field.leading_zeros + (zero_pad && !spec.left ? pad : 0));
    put_host(out, field.body, field.body_size);
    put_repeated(out, '0', field.trailing_zeros);
    put_host(out, field.tail, field.tail_size);
    if (spec.left) put_repeated(out, ' ', pad);
}

void put_integer(output_sink& out, const conversion_spec& spec, u32 raw) {
    const bool is_signed = spec.letter == 'd' || spec.letter == 'i';
    bool negative = false;
    u32 magnitude = spec.size == 'h' ? raw & 0xFFFFu : raw;
    if (is_signed) {
        const i32 value = spec.size == 'h' ? static_cast<i16>(raw) : static_cast<i32>(raw);
        negative = value < 0;
        magnitude = negative ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
    }
    const u32 base = spec.letter == 'o' ? 8 : spec.letter == 'x' || spec.letter == 'X' ? 16 : 10;
    const char* digit_set = spec.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[16];
    u32 n = 0;
    if (!(spec.has_precision && spec.precision == 0 && magnitude == 0)) {
        char reversed[16];
        for (u32 m = magnitude; n == 0 || m != 0; m /= base) reversed[n++] = digit_set[m % base];
        for (u32 i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
    }
    field_parts field;
    if (is_signed) field.prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    if (spec.alternate && magnitude != 0 && base == 16) field.prefix = spec.letter == 'X' ? "0X" : "0x";
    field.leading_zeros = spec.has_precision && spec.precision > n ? spec.precision - n : 0;
    if (spec.alternate && base == 8 && field.leading_zeros == 0 && (n == 0 || digits[0] != '0'))
        field.leading_zeros = 1;
    field.body = digits;
    field.body_size = n;
    put_field(out, spec, field, spec.zero && !spec.has_precision);
}

// Digits past these are zeros for every double (its exact decimal expansion
// is shorter), so the conversions are asked for no more and the rest is
// padded.
constexpr u32 real_precision_held = 1100;

enum class real_form { fixed, scientific };

// The digits of a non-negative finite value with precision digits after the
// point; returns the size written into text and sets the zeros still owed
// before the exponent (the tail starts at the 'e' of a scientific form).
u32 real_digits(char* text, u32 capacity, double value, real_form form, u32 precision, u64& owed_zeros) {
    const u32 asked = std::min(precision, real_precision_held);
    owed_zeros = precision - asked;
    const auto format = form == real_form::fixed ? std::chars_format::fixed : std::chars_format::scientific;
    const auto result = std::to_chars(text, text + capacity, value, format, static_cast<int>(asked));
    return static_cast<u32>(result.ptr - text);
}

// The decimal exponent of a non-negative finite value as %e writes it with
// the given precision (rounding can carry into the next power of ten).
int scientific_exponent(double value, u32 precision) {
    char text[real_precision_held + 32];
    u64 owed;
    const u32 size = real_digits(text, sizeof text, value, real_form::scientific, precision, owed);
    // "e+dd" or "e-dd"
    const char* sign = static_cast<const char*>(std::memchr(text, 'e', size)) + 1;
    int exponent = 0;
    std::from_chars(sign + 1, text + size, exponent);
    return *sign == '-' ? -exponent : exponent;
}

void put_real(output_sink& out, const conversion_spec& spec, double value) {
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    const bool upper = spec.letter == 'E' || spec.letter == 'G';
    field_parts field;
    field.prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    if (!std::isfinite(magnitude)) {
        field.body = std::isnan(magnitude) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        field.body_size = 3;
        put_field(out, spec, field, false);
        return;
    }
    const u32 precision = spec.has_precision ? spec.precision : 6;
    char text[real_precision_held + 400];
    u32 size = 0;
    u64 owed = 0;
    const u8 kind = to_lower(spec.letter);
    if (kind == 'f') {
        size = real_digits(text, sizeof text - 1, magnitude, real_form::fixed, precision, owed);
    } else if (kind == 'e') {
        size = real_digits(text, sizeof text - 1, magnitude, real_form::scientific, precision, owed);
    } else {
        const u32 significant = precision == 0 ? 1 : precision;
        const int exponent = scientific_exponent(magnitude, significant - 1);
        const bool fixed = exponent >= -4 && static_cast<i64>(significant) > exponent;
        const u32 after_point =
            fixed ? static_cast<u32>(static_cast<i64>(significant) - 1 - exponent) : significant - 1;
        size = real_digits(text, sizeof text - 1, magnitude, fixed ? real_form::fixed : real_form::scientific,
                           after_point, owed);
        if (!spec.alternate) {
            // Trailing zeros of the fraction go, and the point with them.
            owed = 0;
            const char* e = static_cast<const char*>(std::memchr(text, 'e', size));
            u32 end = e ? static_cast<u32>(e - text) : size;
            if (std::memchr(text, '.', end)) {
                u32 cut = end;
                while (text[cut - 1] == '0') --cut;
                if (text[cut - 1] == '.') --cut;
                std::memmove(text + cut, text + end, size - end);
                size -= end - cut;
            }
        }
    }
    const char* e = static_cast<const char*>(std::memchr(text, 'e', size));
    u32 mantissa_end = e ? static_cast<u32>(e - text) : size;
    if (spec.alternate && !std::memchr(text, '.', mantissa_end)) {
        std::memmove(text + mantissa_end + 1, text + mantissa_end, size - mantissa_end);
        text[mantissa_end++] = '.';
        ++size;
    }
    if (upper && mantissa_end < size) text[mantissa_end] = 'E';
    field.body = text;
    field.body_size = mantissa_end;
    field.trailing_zeros = owed;
    field.tail = text + mantissa_end;
    field.tail_size = size - mantissa_end;
    put_field(out, spec, field, spec.zero);
}

// %s: the guest text (or "(null)" for a null pointer), at most precision bytes.
void put_guest_text(output_sink& out, const conversion_spec& spec, u32 text) {
    if (text == 0) {
        static constexpr char null_text[] = "(null)";
        field_parts field;
        field.body = null_text;
        field.body_size = spec.has_precision ? std::min<u32>(spec.precision, 6) : 6;
        put_field(out, spec, field, false);
        return;
    }
    const u32 limit = spec.has_precision ? spec.precision : 0xFFFFFFFFu;
    u32 n = 0;
    while (n < limit && text_byte(text + n) != 0) ++n;
    const u64 pad = spec.width > n ? spec.width - n : 0;
    if (!spec.left) put_repeated(out, ' ', pad);
    for (u32 i = 0; i < n; ++i) put(out, text_byte(text + i));
    if (spec.left) put_repeated(out, ' ', pad);
}

// A number of the format (width or precision), held at 0x7FFFFFFF.
u32 read_format_number(text_cursor& format) {
    u32 value = 0;
    while (is_digit(format.peek())) {
        const u32 digit = format.peek() - '0';
        value = value > (0x7FFFFFFFu - digit) / 10u ? 0x7FFFFFFFu : value * 10u + digit;
        format.advance();
    }
    return value;
}

bool take_flag(conversion_spec& spec, u8 c) {
    switch (c) {
        case '-': spec.left = true; return true;
        case '+': spec.plus = true; return true;
        case ' ': spec.space = true; return true;
        case '#': spec.alternate = true; return true;
        case '0': spec.zero = true; return true;
        default: return false;
    }
}

void format_text(output_sink& out, u32 format_address, argument_list args) {
    text_cursor format{format_address};
    for (u8 c = format.peek(); c != 0; c = format.peek()) {
        format.advance();
        if (c != '%') {
            put(out, c);
            continue;
        }
        conversion_spec spec;
        while (take_flag(spec, format.peek())) format.advance();
        if (format.peek() == '*') {
            format.advance();
            const i32 width = static_cast<i32>(args.next());
            spec.left = spec.left || width < 0;
            spec.width = width < 0 ? 0u - static_cast<u32>(width) : static_cast<u32>(width);
            spec.width = std::min(spec.width, 0x7FFFFFFFu);
        } else {
            spec.width = read_format_number(format);
        }
        if (format.peek() == '.') {
            format.advance();
            spec.has_precision = true;
            if (format.peek() == '*') {
                format.advance();
                const i32 precision = static_cast<i32>(args.next());
                spec.has_precision = precision >= 0;
                spec.precision = precision >= 0 ? static_cast<u32>(precision) : 0;
            } else {
                spec.precision = read_format_number(format);
            }
        }
        const u8 size = format.peek();
        if (size == 'h' || size == 'l' || size == 'L') {
            spec.size = size;
            format.advance();
        }
        spec.letter = format.peek();
        if (spec.letter == 0) break;
        format.advance();
        switch (spec.letter) {
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X': put_integer(out, spec, args.next()); break;
            case 'p': {
                // A flat pointer: eight upper-case hexadecimal digits.
                conversion_spec pointer = spec;
                pointer.letter = 'X';
                pointer.size = 0;
                pointer.alternate = false;
                pointer.has_precision = true;
                pointer.precision = 8;
                put_integer(out, pointer, args.next());
                break;
            }
            case 'c': {
                const char byte = static_cast<char>(args.next());
                field_parts field;
                field.body = &byte;
                field.body_size = 1;
                put_field(out, spec, field, false);
                break;
            }
            case 's': put_guest_text(out, spec, args.next()); break;
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G': put_real(out, spec, args.next_double()); break;
            case 'n': {
                const u32 target = args.next();
                const u32 width = spec.size == 'h' ? 2 : 4;
                put_guest_value(target, width, static_cast<u32>(out.count));
                break;
            }
            default: put(out, spec.letter); break;  // %% and letters of no conversion stand as they are
        }
    }
}

}  // namespace

// rt_printf (KRNX 0x43a2e3): the format and its arguments on the guest stack,
// removed by the caller; writes the text to the standard output stream.
// EAX = the number of characters, or -1 when the stream failed. Every other
// register keeps its value.
GUEST_FUNCTION(rt_printf) {
    output_sink out;
    out.to_stream = true;
    out.stream = rt_stdout_stream();
    format_text(out, mem_read32(regs.esp + 4), {regs.esp + 8});
    flush(out);
    regs.eax = out.failed ? 0xFFFFFFFFu : static_cast<u32>(out.count);
    guest_return();
}

// rt_sprintf (KRNX 0x43a29d): the buffer, the format and its arguments on the
// guest stack, removed by the caller; formats into the buffer, terminates it
// with a zero and returns its length in EAX. Text that would pass the end of
// guest memory is cut there (its zero in the last byte); a buffer at or past
// the end gets nothing and the result is -1. Every other register keeps its
// value.
GUEST_FUNCTION(rt_sprintf) {
    output_sink out;
    out.buffer = mem_read32(regs.esp + 4);
    const u32 room = room_to_end(out.buffer);
    if (room == 0) {
        regs.eax = 0xFFFFFFFFu;
    } else {
        out.room = room - 1;
        format_text(out, mem_read32(regs.esp + 8), {regs.esp + 12});
        const u32 length = static_cast<u32>(std::min<u64>(out.count, out.room));
        mem_write8(out.buffer + length, 0);
        regs.eax = length;
    }
    guest_return();
}
