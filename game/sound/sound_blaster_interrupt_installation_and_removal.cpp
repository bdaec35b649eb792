// Sound Blaster interrupt installation and removal: sb_isr on the card's
// protected-mode vector with its line opened at the interrupt controller
// (and the cascade line for IRQs 8-15), and back again: output halted, the
// DSP reset, the whole mask bytes and the old vector restored.
#include "game/sound/entries.h"
#include "game/sound/sb_dsp_io.h"
#include "game/sound/sb_state.h"
#include "host/core/interrupts.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {
constexpr u32 first_slave_vector = 0x70;
constexpr u16 master_mask_port = 0x21;
constexpr u8 cascade_open = 0xFB;  // line 2 of the master
constexpr u8 command_halt_dma = 0xD0;
constexpr u32 halt_repeats = 4;

bool on_slave() { return mem_read32(sb_state::sb_irq_vector) >= first_slave_vector; }
}  // namespace

// 0x42aa0a. The vector of sb_irq_vector kept and set to sb_isr; the IRQ's
// line cleared in its controller's mask, whose old byte is kept, and for
// the slave the master's cascade line too. Keeps EBX, ECX, EDX, ESI.
// Callees: rt_get_interrupt_vector, rt_set_interrupt_vector.
GUEST_FUNCTION(sb_install_isr) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    regs.eax = mem_read32(sb_state::sb_irq_vector);
    guest_call(rt_get_interrupt_vector, sb_install_isr_address);
    mem_write32(sb_state::sb_old_vector_offset, regs.eax);
    mem_write16(sb_state::sb_old_vector_selector, lo16(regs.edx));
    // 2.
    regs.eax = mem_read32(sb_state::sb_irq_vector);
    set_lo16(regs.ecx, regs.cs);
    regs.ebx = sb_isr_address;
    guest_call(rt_set_interrupt_vector, sb_install_isr_address);
    // 3.
    const u8 bit = static_cast<u8>(1u << (mem_read32(sb_state::sb_irq_vector) & 7));
    // 4.
    regs.eax = port_in8(sb_port(sb_state::sb_pic_mask_port));
    mem_write32(sb_state::sb_old_pic_mask, regs.eax);
    port_out8(sb_port(sb_state::sb_pic_mask_port), static_cast<u8>(lo8(regs.eax) & ~bit));
    // 5.
    if (on_slave()) {
        regs.eax = port_in8(master_mask_port);
        mem_write32(sb_state::sb_old_master_mask, regs.eax);
        port_out8(master_mask_port, static_cast<u8>(lo8(regs.eax) & cascade_open));
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42aa9a. With interrupts off: four times the DSP's halt and the channel
// masked, the DSP reset, the kept mask bytes and vector put back; the
// interrupt flag returns as it was. Keeps EBX, ECX, EDX. Callees:
// sb_dsp_reset, rt_set_interrupt_vector.
GUEST_FUNCTION(sb_remove_isr) {
    push_registers({ebx, ecx, edx});
    // 1.
    push32(pushf_value());
    cli();
    // 2.
    for (u32 n = 0; n < halt_repeats; ++n) {
        sb_dsp_write(command_halt_dma);
        port_out8(sb_port(sb_state::sb_dma_mask_port), static_cast<u8>(mem_read32(sb_state::sb_dma_mask_value)));
        back_edge();
    }
    // 3.
    guest_call(sb_dsp_reset, sb_remove_isr_address);
    // 4.
    port_out8(sb_port(sb_state::sb_pic_mask_port), static_cast<u8>(mem_read32(sb_state::sb_old_pic_mask)));
    // 5.
    if (on_slave()) port_out8(master_mask_port, static_cast<u8>(mem_read32(sb_state::sb_old_master_mask)));
    // 6.
    regs.eax = mem_read32(sb_state::sb_irq_vector);
    set_lo16(regs.ecx, mem_read16(sb_state::sb_old_vector_selector));
    regs.ebx = mem_read32(sb_state::sb_old_vector_offset);
    guest_call(rt_set_interrupt_vector, sb_remove_isr_address);
    // 7.
    popf_value(pop32());
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
