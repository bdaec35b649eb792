#pragma once
// The game's interrupt calls: one rt_register_block reserved on the guest
// stack serves rt_call_interrupt as input and output block.
//
//   const u32 block = open_register_block();
//   mem_write16(block + rt_register_block::eax, 0x0003);
//   call_interrupt(0x33, block, poll_mouse_address);
//   const u32 x = mem_read16(block + rt_register_block::ecx);
//   close_register_block();
#include "host/core/recompiled.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"

namespace krnx {

// sub esp, 28: the block's address.
inline u32 open_register_block() {
    regs.esp -= rt_register_block::size;
    return regs.esp;
}

// add esp, 28
inline void close_register_block() { regs.esp += rt_register_block::size; }

// rt_call_interrupt(EAX = number, EDX = EBX = block); EAX is the interrupt's
// EAX afterwards, EDX and EBX as the call leaves them.
inline void call_interrupt(u32 number, u32 block, u32 return_address) {
    regs.eax = number;
    regs.edx = block;
    regs.ebx = block;
    guest_call(rt_call_interrupt, return_address);
}

}  // namespace krnx
