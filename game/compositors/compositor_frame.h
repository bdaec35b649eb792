#pragma once
// What both row compositors share: their push-all frame and the merge of a
// front word over the word behind it.
#include "host/core/guest.h"

namespace krnx::compositor_frame {

// pushad / popad: EAX, ECX, EDX, EBX, the ESP before the push, EBP, ESI, EDI;
// the pop skips the saved ESP.
inline void push_all() {
    const u32 esp = regs.esp;
    push32(regs.eax);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.ebx);
    push32(esp);
    push32(regs.ebp);
    push32(regs.esi);
    push32(regs.edi);
}

inline void pop_all() {
    regs.edi = pop32();
    regs.esi = pop32();
    regs.ebp = pop32();
    regs.esp += 4;
    regs.ebx = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.eax = pop32();
}

// Each byte of front whose bit 7 is clear, else the byte of back at its place
// (a front of all 0x80 bytes gives back whole, the same result).
inline u32 merge_see_through(u32 front, u32 back, u32 high_bits) {
    const u32 see = ((front & high_bits) >> 7) * 0xff;
    return (front & ~see) | (back & see);
}

}  // namespace krnx::compositor_frame
