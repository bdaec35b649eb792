// Strings and memory blocks of the run-time library. Every register but the
// result (EAX) keeps its value, as the DOS compiler's library keeps them.
#include <algorithm>
#include <cstring>

#include "runtime/entries.h"
#include "runtime/guest_text.h"

namespace {

// Bytes compared up to the first difference, the terminating zero or count
// bytes; the difference of the first unequal bytes (after fold), else 0.
i32 compare_texts(u32 first, u32 second, u32 count, bool fold_case) {
    for (u32 i = 0; i < count; ++i) {
        u8 a = text_byte(first + i);
        u8 b = text_byte(second + i);
        if (fold_case) {
            a = to_lower(a);
            b = to_lower(b);
        }
        if (a != b) return static_cast<i32>(a) - static_cast<i32>(b);
        if (a == 0) break;
    }
    return 0;
}

// Fills count bytes from address with the bytes of pattern, byte i getting
// pattern byte i mod 4; nothing is written from the end of guest memory on.
// Runs over plain memory are one block fill; bytes of the VGA window go one
// by one, in ascending order, through the adapter.
void fill_guest_pattern(u32 address, u32 pattern, u32 count) {
    u32 n = std::min(count, room_to_end(address));
    const bool single_byte = pattern == (pattern & 0xFFu) * 0x01010101u;
    u32 i = 0;
    while (i < n) {
        const u32 a = address + i;
        if (single_byte && !touches_vga_window(a, 1)) {
            // Up to the window, or to the end.
            const u32 stop = a < vga_window_start ? std::min(n - i, vga_window_start - a) : n - i;
            std::memset(guest_ptr(a), static_cast<int>(pattern & 0xFFu), stop);
            i += stop;
            continue;
        }
        mem_write8(a, pattern >> (8 * (i & 3)));
        ++i;
    }
}

}  // namespace

// rt_strcmp (KRNX 0x43a340): EAX, EDX = two zero-terminated texts; EAX below
// 0, 0 or above 0 as the first text sorts before, equal to or after the
// second (bytes unsigned).
GUEST_FUNCTION(rt_strcmp) {
    regs.eax = static_cast<u32>(compare_texts(regs.eax, regs.edx, 0xFFFFFFFFu, false));
    guest_return();
}

// rt_stricmp (KRNX 0x43b00a): as rt_strcmp without regard to letter case
// (A-Z taken as a-z).
GUEST_FUNCTION(rt_stricmp) {
    regs.eax = static_cast<u32>(compare_texts(regs.eax, regs.edx, 0xFFFFFFFFu, true));
    guest_return();
}

// rt_strncmp: EAX, EDX = texts, EBX = count; as rt_strcmp over at most the
// first EBX bytes (0 when they are equal).
GUEST_FUNCTION(rt_strncmp) {
    regs.eax = static_cast<u32>(compare_texts(regs.eax, regs.edx, regs.ebx, false));
    guest_return();
}

// rt_strstr: EAX = text, EDX = text sought; EAX = address of its first
// occurrence in the text, the text itself when the sought text is empty, or
// 0 when it does not occur.
GUEST_FUNCTION(rt_strstr) {
    const u32 text = regs.eax;
    const u32 sought = regs.edx;
    regs.eax = 0;
    for (u32 at = text;; ++at) {
        u32 i = 0;
        while (text_byte(sought + i) != 0 && text_byte(at + i) == text_byte(sought + i)) ++i;
        if (text_byte(sought + i) == 0) {
            regs.eax = at;
            break;
        }
        if (text_byte(at) == 0) break;
    }
    guest_return();
}

// rt_strupr: EAX = text; upper-cases a-z in place and returns the text in
// EAX; EBX and EDX (and every other register) keep their values.
GUEST_FUNCTION(rt_strupr) {
    for (u32 at = regs.eax;; ++at) {
        const u8 c = text_byte(at);
        if (c == 0) break;
        if (to_upper(c) != c) mem_write8(at, to_upper(c));
    }
    guest_return();
}

// rt_memset: EAX = destination, EDX = byte (DL), EBX = count; fills the
// bytes and returns the destination in EAX.
GUEST_FUNCTION(rt_memset) {
    fill_guest_pattern(regs.eax, lo8(regs.edx) * 0x01010101u, regs.ebx);
    guest_return();
}

// rt_fill_pattern (KRNX 0x43a8c0): EAX = address, EDX = 4-byte pattern, ECX
// = byte count; single bytes until the address is aligned, then dwords, then
// the tail, the pattern rotating by a byte per byte stored, so that byte i of
// the block is pattern byte i mod 4. Every register keeps its value.
GUEST_FUNCTION(rt_fill_pattern) {
    fill_guest_pattern(regs.eax, regs.edx, regs.ecx);
    guest_return();
}

// rt_return_zero (KRNX 0x43b27f): EAX = 0, nothing else; the game calls it to
// end a file search.
GUEST_FUNCTION(rt_return_zero) {
    regs.eax = 0;
    guest_return();
}
