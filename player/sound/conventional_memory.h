#pragma once
// The body of the sound system's two routines that take conventional memory
// (player_sound_alloc_conventional and player_cd_alloc_conventional): DPMI
// 0100h for (EAX + 15) >> 4 paragraphs through a register block on the
// stack; EAX = the block's segment x 16, or 0 when DPMI set the carry. The
// selector is dropped. Changes EAX.
#include "host/core/recompiled.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"

namespace zuzi {

inline void alloc_conventional_block(u32 caller) {
    constexpr u32 dpmi_interrupt = 0x31;
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    push32(regs.ebp);
    regs.esp -= rt_register_block::size;
    // 2.
    mem_write32(regs.esp + rt_register_block::eax, 0x0100);
    mem_write32(regs.esp + rt_register_block::ebx, static_cast<u32>(static_cast<i32>(regs.eax + 15) >> 4));
    // 3.
    regs.ebx = regs.esp;
    regs.edx = regs.esp;
    regs.eax = dpmi_interrupt;
    guest_call(rt_call_interrupt, caller);
    // 4.
    if (mem_read32(regs.esp + rt_register_block::carry) != 0)
        regs.eax = 0;
    else
        regs.eax = (mem_read32(regs.esp + rt_register_block::eax) & 0xFFFF) << 4;
    regs.esp += rt_register_block::size;
    regs.ebp = pop32();
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

}  // namespace zuzi
