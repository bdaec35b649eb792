// The player's PC services: interrupts off and on, protected-mode vectors
// through DOS, real-mode vectors, locked regions and conventional memory
// through DPMI, the two interrupt-controller masks, and the critical-error
// stub. Every DOS and DPMI call goes through the run-time library with a
// register block (and, for the vectors, a segment block) built on the stack.
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "player/screen/critical_error_stub.h"
#include "player/screen/entries.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"
#include "runtime/rt_segment_block.h"

namespace zuzi {

namespace {
constexpr u32 dpmi_block_bytes = rt_register_block::size;                             // 28
constexpr u32 vector_block_bytes = rt_register_block::size + rt_segment_block::size;  // 40
constexpr u32 dos_interrupt = 0x21;
constexpr u32 dpmi_interrupt = 0x31;
constexpr u32 critical_error_vector = 0x24;
}  // namespace

// 0x408858: cli. Keeps all.
GUEST_FUNCTION(player_disable_interrupts) {
    cli();
    guest_return();
}

// 0x40885a: sti. Keeps all.
GUEST_FUNCTION(player_enable_interrupts) {
    sti();
    guest_return();
}

// 0x40885c: EAX = vector, EBX = address of a u16, EDX = address of a u32.
// DOS 35h with interrupts off: the selector to [EBX], the offset to [EDX]
// and EAX; ends with interrupts on. Keeps ECX, ESI, EDI, EBP. Calls
// player_disable_interrupts, rt_call_interrupt_seg, player_enable_interrupts.
GUEST_FUNCTION(player_get_vector) {
    // 1.
    push32(regs.ecx);
    push32(regs.esi);
    push32(regs.edi);
    regs.esp -= vector_block_bytes;
    // 2.
    regs.edi = regs.edx;
    regs.esi = regs.ebx;
    regs.ebx = regs.esp;
    regs.ecx = regs.esp + rt_register_block::size;
    regs.eax += 0x3500;
    regs.edx = 0;
    mem_write32(regs.ebx + rt_register_block::eax, regs.eax);
    mem_write16(regs.ecx + rt_segment_block::es, lo16(regs.edx));
    mem_write16(regs.ecx + rt_segment_block::ds, lo16(regs.edx));
    // 3.-5.
    guest_call(player_disable_interrupts, 0x408885);
    regs.edx = regs.esp;
    regs.eax = dos_interrupt;
    guest_call(rt_call_interrupt_seg, 0x408891);
    guest_call(player_enable_interrupts, 0x408896);
    // 6.
    regs.eax = mem_read32(regs.esp + rt_register_block::size + rt_segment_block::es);
    mem_write16(regs.esi, lo16(regs.eax));
    regs.eax = mem_read32(regs.esp + rt_register_block::ebx);
    mem_write32(regs.edi, regs.eax);
    // 7.
    regs.esp += vector_block_bytes;
    regs.edi = pop32();
    regs.esi = pop32();
    regs.ecx = pop32();
    guest_return();
}

// 0x4088aa: EAX = vector, BX = selector, EDX = offset. DOS 25h with
// interrupts off (DS:EDX the new handler); ends with interrupts on. EAX =
// the call's result. Keeps ECX, ESI, EDI, EBP. Calls
// player_disable_interrupts, rt_call_interrupt_seg, player_enable_interrupts.
GUEST_FUNCTION(player_set_vector) {
    // 1.
    push32(regs.ecx);
    regs.eax += 0x2500;
    regs.esp -= vector_block_bytes;
    regs.ecx = regs.esp + rt_register_block::size;
    // 2.
    mem_write32(regs.esp + rt_register_block::edx, regs.edx);
    mem_write16(regs.ecx + rt_segment_block::ds, lo16(regs.ebx));
    regs.ebx = regs.esp;
    regs.edx = 0;
    mem_write32(regs.ebx + rt_register_block::eax, regs.eax);
    mem_write16(regs.ecx + rt_segment_block::es, lo16(regs.edx));
    // 3.
    guest_call(player_disable_interrupts, 0x4088d1);
    regs.edx = regs.esp;
    regs.eax = dos_interrupt;
    guest_call(rt_call_interrupt_seg, 0x4088dd);
    guest_call(player_enable_interrupts, 0x4088e2);
    // 4.
    regs.esp += vector_block_bytes;
    regs.ecx = pop32();
    guest_return();
}

// 0x4088e7: AL = vector, EBX = address of a u16, EDX = address of a u16.
// DPMI 0200h: the real-mode segment to [EBX], the offset to [EDX]. Keeps
// ECX, ESI, EDI, EBP. Calls rt_call_interrupt.
GUEST_FUNCTION(player_get_real_mode_vector) {
    // 1.
    push32(regs.ecx);
    push32(regs.esi);
    regs.esi = regs.edx;
    regs.ecx = regs.ebx;
    regs.esp -= dpmi_block_bytes;
    regs.edx = 0x0200;
    regs.ebx = regs.esp;
    // 2.
    mem_write8(regs.ebx + rt_register_block::ebx, lo8(regs.eax));
    regs.eax = dpmi_interrupt;
    mem_write32(regs.ebx + rt_register_block::eax, regs.edx);
    regs.edx = regs.esp;
    guest_call(rt_call_interrupt, 0x40890a);
    // 3.
    regs.eax = mem_read32(regs.esp + rt_register_block::ecx);
    mem_write16(regs.ecx, lo16(regs.eax));
    regs.eax = mem_read32(regs.esp + rt_register_block::edx);
    mem_write16(regs.esi, lo16(regs.eax));
    // 4.
    regs.esp += dpmi_block_bytes;
    regs.esi = pop32();
    regs.ecx = pop32();
    guest_return();
}

// 0x40891e: AL = vector, BX = segment, DX = offset. DPMI 0201h. EAX = the
// call's result. Keeps ECX, ESI, EDI, EBP. Calls rt_call_interrupt.
GUEST_FUNCTION(player_set_real_mode_vector) {
    // 1.
    push32(regs.ecx);
    regs.esp -= dpmi_block_bytes;
    mem_write8(regs.esp + rt_register_block::ebx, lo8(regs.eax));
    // 2.
    regs.eax = lo16(regs.ebx);
    regs.ecx = 0x0201;
    mem_write32(regs.esp + rt_register_block::ecx, regs.eax);
    regs.eax = lo16(regs.edx);
    regs.ebx = regs.esp;
    regs.edx = regs.esp;
    mem_write32(regs.esp + rt_register_block::edx, regs.eax);
    regs.eax = dpmi_interrupt;
    mem_write32(regs.esp + rt_register_block::eax, regs.ecx);
    // 3.
    guest_call(rt_call_interrupt, 0x40894e);
    regs.esp += dpmi_block_bytes;
    regs.ecx = pop32();
    guest_return();
}

// 0x408953: EAX = linear address, EDX = size in bytes. DPMI 0600h (only the
// low words of the block are written). EAX = 1 when locked, 0 when DPMI set
// the carry. Keeps EBX, ECX, ESI, EDI, EBP. Calls rt_call_interrupt.
GUEST_FUNCTION(player_lock_region) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    regs.ebx = regs.eax;
    regs.esp -= dpmi_block_bytes;
    regs.ecx = 0x0600;
    // 2.
    mem_write16(regs.esp + rt_register_block::edi, lo16(regs.edx));
    regs.eax = static_cast<u32>(static_cast<i32>(regs.eax) >> 16);
    mem_write16(regs.esp + rt_register_block::ecx, lo16(regs.ebx));
    mem_write16(regs.esp + rt_register_block::ebx, lo16(regs.eax));
    regs.ebx = regs.esp;
    regs.eax = static_cast<u32>(static_cast<i32>(regs.edx) >> 16);
    regs.edx = regs.esp;
    mem_write16(regs.esp + rt_register_block::esi, lo16(regs.eax));
    regs.eax = dpmi_interrupt;
    mem_write16(regs.esp + rt_register_block::eax, lo16(regs.ecx));
    // 3.
    guest_call(rt_call_interrupt, 0x40898d);
    // 4.
    regs.eax = mem_read32(regs.esp + rt_register_block::carry) == 0 ? 1 : 0;
    // 5.
    regs.esp += dpmi_block_bytes;
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x4089a0: EAX = size in bytes. DPMI 0100h for (size + 15) >> 4
// paragraphs; EAX = the block's segment x 16 (its linear address), or 0 when
// DPMI set the carry. The selector is dropped. Keeps EBX, ECX, EDX, ESI,
// EDI, EBP. Calls rt_call_interrupt.
GUEST_FUNCTION(player_alloc_conventional) {
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    regs.eax += 15;
    regs.esp -= dpmi_block_bytes;
    regs.ebx = regs.esp;
    regs.edx = 0x0100;
    mem_write32(regs.ebx + rt_register_block::eax, regs.edx);
    // 2.
    regs.eax = static_cast<u32>(static_cast<i32>(regs.eax) >> 4);
    mem_write32(regs.ebx + rt_register_block::ebx, regs.eax);
    regs.edx = regs.esp;
    regs.eax = dpmi_interrupt;
    guest_call(rt_call_interrupt, 0x4089c5);
    // 3.
    if (mem_read32(regs.esp + rt_register_block::carry) != 0)
        regs.eax = 0;
    else
        regs.eax = (mem_read32(regs.esp + rt_register_block::eax) & 0xFFFF) << 4;
    // 4.
    regs.esp += dpmi_block_bytes;
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x4089e1, and 0x410c80 in the sound system's copy: EAX = the mask of port
// 21h in bits 0-7, of port A1h in bits 8-15. Keeps EBX, ECX, EDX, ESI, EDI,
// EBP.
GUEST_FUNCTION(player_get_pic_masks) {
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    // 2.
    regs.edx = 0xA1;
    regs.eax = 0;
    set_lo8(regs.eax, port_in8(lo16(regs.edx)));
    regs.ebx = regs.eax << 8;
    // 3.
    regs.edx = 0x21;
    regs.eax = 0;
    set_lo8(regs.eax, port_in8(lo16(regs.edx)));
    regs.eax |= regs.ebx;
    // 4.
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

namespace {
// The shared tail of the stub's install and remove: the real-mode int 24h
// vector set to BX:DX, then the pops. EAX = 24h on entry.
void set_critical_error_vector_and_leave() {
    // 5.
    guest_call(player_set_real_mode_vector, 0x407e05);
    // 6.
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}
}  // namespace

// 0x407d98. The first call allocates the stub and writes its code; every
// call with a stub saves the real-mode int 24h vector and points it at the
// stub. Without memory for the stub nothing is saved or changed. Keeps EBX,
// ECX, EDX, ESI, EDI, EBP. Calls player_alloc_conventional (first call),
// player_get_real_mode_vector, player_set_real_mode_vector.
GUEST_FUNCTION(install_critical_error_stub) {
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    // 2.
    if (mem_read32(critical_error_stub::address) == 0) {
        regs.eax = critical_error_stub::size;
        guest_call(player_alloc_conventional, 0x407dad);
        mem_write32(critical_error_stub::address, regs.eax);
        if (regs.eax == 0) {
            regs.edx = pop32();  // 6.
            regs.ebx = pop32();
            guest_return();
            return;
        }
        for (u32 i = 0; i < sizeof critical_error_stub::code; ++i)
            mem_write8(mem_read32(critical_error_stub::address) + i, critical_error_stub::code[i]);
    }
    // 3.
    regs.eax = critical_error_vector;
    regs.ebx = saved_critical_error_vector::segment;
    regs.edx = saved_critical_error_vector::offset;
    guest_call(player_get_real_mode_vector, 0x407ddf);
    // 4.
    regs.ebx = (mem_read32(critical_error_stub::address) >> 4) & 0xFFFF;
    regs.edx = mem_read32(critical_error_stub::address) & 0x0F;
    regs.eax = critical_error_vector;
    // 5.-6.
    set_critical_error_vector_and_leave();
}

// 0x407e08. Puts the real-mode int 24h vector saved by the install back,
// when a stub was ever allocated; the stub stays. Keeps EBX, ECX, EDX, ESI,
// EDI, EBP. Calls player_set_real_mode_vector.
GUEST_FUNCTION(remove_critical_error_stub) {
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    // 2.
    if (mem_read32(critical_error_stub::address) == 0) {
        regs.edx = pop32();
        regs.ebx = pop32();
        guest_return();
        return;
    }
    // 3.
    regs.ebx = 0;
    regs.edx = 0;
    regs.eax = critical_error_vector;
    set_lo16(regs.ebx, mem_read16(saved_critical_error_vector::segment));
    set_lo16(regs.edx, mem_read16(saved_critical_error_vector::offset));
    // 4. The jump back into the install's tail.
    back_edge();
    set_critical_error_vector_and_leave();
}

}  // namespace zuzi
