// Formatted input of the run-time library: rt_sscanf, as the video player's
// sound-card settings are read from the environment.
//
// The format is guest text read byte by byte: white space matches any run of
// white space (none included), other bytes match themselves, and the
// conversions d i u o x X (integers, h for 16-bit stores), e f g E G (reals,
// stored as floats, as doubles with l or L), s, c, n and %%, each with an
// optional * (read, not stored) and field width. Stores go only into guest
// memory and the text read ends at the end of guest memory.
#include <bit>

#include "runtime/entries.h"
#include "runtime/number_text.h"

namespace {

u32 integer_base(u8 letter) {
    switch (letter) {
        case 'd':
        case 'u': return 10;
        case 'i': return 0;
        case 'o': return 8;
        default: return 16;
    }
}

// The number of fields stored, or -1 when the input ended before the first
// conversion.
i32 scan_text(u32 input_address, u32 format_address, u32 arguments) {
    text_cursor input{input_address};
    text_cursor format{format_address};
    i32 stored = 0;
    bool converted = false;  // a conversion (stored or not) succeeded
    auto input_failure = [&] { return converted ? stored : -1; };
    for (u8 c = format.peek(); c != 0; c = format.peek()) {
        format.advance();
        if (is_blank(c)) {
            skip_blanks(input);
            continue;
        }
        if (c != '%') {
            if (input.peek() == 0) return input_failure();
            if (input.peek() != c) return stored;
            input.advance();
            continue;
        }
        const bool suppress = format.peek() == '*';
        if (suppress) format.advance();
        u32 width = 0;
        while (is_digit(format.peek())) {
            width = width > 99999999 ? width : width * 10 + (format.peek() - '0');
            format.advance();
        }
        u8 size = format.peek();
        if (size == 'h' || size == 'l' || size == 'L')
            format.advance();
        else
            size = 0;
        const u8 letter = format.peek();
        if (letter == 0) return stored;
        format.advance();

        if (letter == 'n') {
            // The bytes read so far; not a field, so not counted.
            if (!suppress) {
                put_guest_value(mem_read32(arguments), size == 'h' ? 2 : 4, input.address - input_address);
                arguments += 4;
            }
            continue;
        }
        if (letter != 'c') skip_blanks(input);
        if (input.peek() == 0) return input_failure();
        if (letter == '%') {
            if (input.peek() != '%') return stored;
            input.advance();
            continue;
        }
        // The field: at most width bytes of the input.
        text_cursor field{input.address, width ? width : 0xFFFFFFFFu};
        const u32 target = suppress ? 0 : mem_read32(arguments);
        switch (letter) {
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X': {
                const integer_text number = read_integer_text(field, integer_base(letter));
                if (!number.digits) return stored;
                const bool is_signed = letter == 'd' || letter == 'i';
                const u32 value = is_signed ? static_cast<u32>(signed_value(number)) : unsigned_value(number);
                if (!suppress) put_guest_value(target, size == 'h' ? 2 : 4, value);
                break;
            }
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G': {
                const real_text number = read_real_text(field);
                if (!number.digits) return stored;
                if (!suppress && size == 0)
                    put_guest_value(target, 4, std::bit_cast<u32>(static_cast<float>(number.value)));
                if (!suppress && size != 0) {
                    const u64 bits = std::bit_cast<u64>(number.value);
                    if (room_to_end(target) >= 8) {
                        mem_write32(target, static_cast<u32>(bits));
                        mem_write32(target + 4, static_cast<u32>(bits >> 32));
                    }
                }
                break;
            }
            case 's': {
                u32 n = 0;
                for (; field.peek() != 0 && !is_blank(field.peek()); field.advance(), ++n)
                    if (!suppress) put_text_byte(target + n, field.peek());
                if (!suppress) put_text_byte(target + n, 0);
                break;
            }
            case 'c': {
                const u32 count = width ? width : 1;
                for (u32 n = 0; n < count && field.peek() != 0; field.advance(), ++n)
                    if (!suppress) put_text_byte(target + n, field.peek());
                break;
            }
            default: return stored;  // no conversion of this library
        }
        input.address = field.address;
        converted = true;
        if (!suppress) {
            ++stored;
            arguments += 4;
        }
    }
    return stored;
}

}  // namespace

// rt_sscanf: the input text, the format and the output pointers on the guest
// stack, removed by the caller; reads the fields the format names from the
// text and stores them through the pointers in order. EAX = the number of
// fields stored (a mismatch stops the scan, earlier fields stay stored), or
// -1 when the text ended before the first conversion. EBX, ECX, EDX, ESI, EDI
// and EBP keep their values.
GUEST_FUNCTION(rt_sscanf) {
    regs.eax = static_cast<u32>(scan_text(mem_read32(regs.esp + 4), mem_read32(regs.esp + 8), regs.esp + 12));
    guest_return();
}
