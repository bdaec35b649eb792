#pragma once
// What the Sound Blaster routines share: the card's ports from its base
// word, the delay and DSP calls by slot, and the interrupt line's specific
// end of interrupt and mask bit.
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "player/screen/entries.h"
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/sb_driver_state.h"

namespace zuzi {

// A port of the card: its base plus the offset.
inline u16 sb_port(u16 offset) { return static_cast<u16>(mem_read16(sb_driver_state::base_port) + offset); }

// player_sb_delay with AX = reads.
inline void sb_delay(u32 reads, u32 caller) {
    regs.eax = reads;
    guest_call(player_sb_delay, caller);
}

// player_sb_write_dsp with AL = byte.
inline void sb_write(u32 byte, u32 caller) {
    regs.eax = byte;
    guest_call(player_sb_write_dsp, caller);
}

// The specific end of interrupt of the line in the IRQ word, with interrupts
// off and the flags given back: 60h + IRQ to port 20h, or for IRQ 8-15 62h
// (the cascade) to port 20h and 58h + IRQ to port A0h.
inline void sb_end_of_interrupt() {
    constexpr u16 master_command = 0x20, slave_command = 0xA0;
    constexpr u8 specific = 0x60, cascade = 0x62;
    push32(pushf_value());
    cli();
    const u32 irq = mem_read16(sb_driver_state::irq);
    if (irq < 8) {
        port_out8(master_command, static_cast<u8>(specific + irq));
    } else {
        port_out8(master_command, cascade);
        port_out8(slave_command, static_cast<u8>(specific - 8 + irq));
    }
    popf_value(pop32());
}

// Both interrupt masks with the IRQ word's bit set or cleared, written back
// with the upper 16 bits of EAX cleared.
inline void sb_set_line_masked(bool masked, u32 caller) {
    guest_call(player_get_pic_masks, caller);
    const u32 bit = 1u << (mem_read8(sb_driver_state::irq) & 31);
    regs.eax = (masked ? regs.eax | bit : regs.eax & ~bit) & 0xFFFF;
    guest_call(player_set_pic_masks, caller);
}

// The IRQ word's vector saved through player_sound_get_vector and pointed
// at our handler in this code segment.
inline void sb_hook_vector(u32 handler, u32 caller) {
    const u32 vector = mem_read32(sb_driver_state::vector_of(mem_read16(sb_driver_state::irq)));
    regs.eax = vector;
    regs.edx = sb_driver_state::saved_vector_offset;
    regs.ebx = sb_driver_state::saved_vector_selector;
    guest_call(player_sound_get_vector, caller);
    regs.eax = vector;
    regs.ebx = regs.cs;
    regs.edx = handler;
    guest_call(player_sound_set_vector, caller);
}

// The IRQ word's vector given back the handler saved by sb_hook_vector.
inline void sb_restore_vector(u32 caller) {
    regs.eax = mem_read32(sb_driver_state::vector_of(mem_read16(sb_driver_state::irq)));
    regs.ebx = mem_read16(sb_driver_state::saved_vector_selector);
    regs.edx = mem_read32(sb_driver_state::saved_vector_offset);
    guest_call(player_sound_set_vector, caller);
}

// player_sb_start_dma with EAX = address, EDX = length.
inline void sb_start_block(u32 address, u32 length, u32 caller) {
    regs.eax = address;
    regs.edx = length;
    guest_call(player_sb_start_dma, caller);
}

}  // namespace zuzi
