// The player's hand-written copy and fill routines: dwords moved or stored
// with one string instruction, a picture row copied with the colour offset
// added to every dword, and every fourth pixel of a row gathered into a mode-X
// plane row with the offset added to every word.
//
// Their convention is their own: EAX = destination, EDX = source (the fill
// value for fill_dwords), EBX = count, ECX = colour offset (a byte value in
// all four bytes). Every general register is saved with a push-all and comes
// back as it was; the direction flag is cleared and stays clear.
#include "host/core/string_ops.h"
#include "player/screen/entries.h"

namespace zuzi {

namespace {

// Start of the two offset copies: registers saved, EDI = destination, ESI =
// source, EBP = offset, ECX = count, DF clear.
void open_offset_copy() {
    push_all();
    regs.edi = regs.eax;
    regs.esi = regs.edx;
    regs.ebp = regs.ecx;
    regs.ecx = regs.ebx;
    regs.df = 0;
}

void close_copy() {
    pop_all();
    guest_return();
}

}  // namespace

// copy_dwords (0x403d27): EBX dwords from EDX to EAX with one rep movsd.
// Keeps every register. No caller in the program.
GUEST_FUNCTION(copy_dwords) {
    push_all();
    regs.edi = regs.eax;
    regs.esi = regs.edx;
    regs.ecx = regs.ebx;
    regs.df = 0;
    movs(4, 1, 0);
    close_copy();
}

// fill_dwords (0x403d33): EBX copies of the dword EDX from EAX on with one
// rep stosd. Keeps every register. init_mode_x clears the planes with it.
GUEST_FUNCTION(fill_dwords) {
    push_all();
    regs.edi = regs.eax;
    regs.ecx = regs.ebx;
    regs.eax = regs.edx;
    regs.df = 0;
    stos(4, 1);
    close_copy();
}

// copy_row_with_offset (0x403d3f): EBX dwords from EDX to EAX, each with ECX
// added (one 32-bit addition: a byte that passes 255 carries into the next
// pixel). Passes of eight dwords, then the rest one by one with lodsd and
// stosd; the budget is counted at each back edge. Keeps every register.
GUEST_FUNCTION(copy_row_with_offset) {
    open_offset_copy();
    const u32 offset = regs.ebp;
    const u32 count = regs.ecx;
    u32 passes = count >> 3;  // 2.
    if (passes != 0) {
        for (;;) {
            const u32 source = regs.esi, destination = regs.edi;
            for (u32 k = 0; k < 8; ++k) mem_write32(destination + 4 * k, mem_read32(source + 4 * k) + offset);
            regs.esi = source + 32;
            regs.edi = destination + 32;
            if (--passes == 0) break;
            back_edge();
        }
    }
    u32 singles = count & 7;  // 3.
    if (singles != 0) {
        for (;;) {
            lods(4, 0, 0);
            regs.eax += offset;
            stos(4, 0);
            if (--singles == 0) break;
            back_edge();
        }
    }
    close_copy();
}

// copy_plane_with_offset (0x403da8): EBX words to EAX, word k made of the
// source bytes at EDX + 8k (low) and EDX + 8k + 4 (high) with ECX added to the
// whole accumulator and its low 16 bits stored with stosw: with EDX at column
// p of a picture row, the plane-p bytes of that row. Passes of eight words,
// then the rest one by one; the budget is counted at each back edge. Keeps
// every register.
GUEST_FUNCTION(copy_plane_with_offset) {
    open_offset_copy();
    const u32 offset = regs.ebp;
    const u32 count = regs.ecx;
    const auto word_from = [offset](u32 source) {
        set_lo8(regs.eax, mem_read8(source));
        set_hi8(regs.eax, mem_read8(source + 4));
        regs.eax += offset;
        stos(2, 0);
    };
    u32 passes = count >> 3;  // 2.
    if (passes != 0) {
        for (;;) {
            const u32 source = regs.esi;
            for (u32 k = 0; k < 8; ++k) word_from(source + 8 * k);
            regs.esi = source + 64;
            if (--passes == 0) break;
            back_edge();
        }
    }
    u32 singles = count & 7;  // 3.
    if (singles != 0) {
        for (;;) {
            word_from(regs.esi);
            regs.esi += 8;
            if (--singles == 0) break;
            back_edge();
        }
    }
    close_copy();
}

}  // namespace zuzi
