// Gravis UltraSound register and DRAM access: every synthesiser register is
// reached by selecting a voice, then the register, then moving the data
// through a data port; the card's DRAM one byte at a time at the 24-bit
// address held in the global registers 43h (bits 0-15) and 44h (bits
// 16-23). Nothing is checked: where no card answers, writes are lost and
// reads give what the port gives.
#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "host/core/ports.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
u16 port_of(u32 word) { return static_cast<u16>(mem_read32(word)); }

// Voice, then register, through their select ports.
void select_register(u32 voice, u32 number) {
    port_out8(port_of(gus_state::gus_port_voice_select), lo8(voice));
    port_out8(port_of(gus_state::gus_port_register_select), lo8(number));
}

// Sets both DRAM address registers through the register writers, voice 0.
void set_dram_address(u32 address, u32 caller) {
    regs.eax = 0;
    regs.edx = gus_register::dram_address_low;
    regs.ebx = address & 0xFFFF;
    guest_call(gus_write16, caller);
    regs.eax = 0;
    regs.edx = gus_register::dram_address_high;
    regs.ebx = (address >> 16) & 0xFF;
    guest_call(gus_write8, caller);
}
}  // namespace

// 0x42989b. AL voice, DL register, BX value: the 16-bit register written
// through the data-low port with one 16-bit write. EAX = EBX, EDX = the
// data-low port; all other registers kept.
GUEST_FUNCTION(gus_write16) {
    select_register(regs.eax, regs.edx);
    regs.edx = mem_read32(gus_state::gus_port_data_low);
    port_out16(lo16(regs.edx), lo16(regs.ebx));
    regs.eax = regs.ebx;
    guest_return();
}

// 0x4298ba. AL voice, DL register, BL value: the 8-bit register written
// through the data-high port. AL = BL, EDX = the data-high port; all other
// registers kept.
GUEST_FUNCTION(gus_write8) {
    select_register(regs.eax, regs.edx);
    regs.edx = mem_read32(gus_state::gus_port_data_high);
    set_lo8(regs.eax, regs.ebx);
    port_out8(lo16(regs.edx), lo8(regs.eax));
    guest_return();
}

// 0x4298d8. AL voice, DL register (sent as given): EAX = the 16-bit read of
// the data-low port, zero-extended; EDX = that port. All others kept.
GUEST_FUNCTION(gus_read16) {
    select_register(regs.eax, regs.edx);
    regs.edx = mem_read32(gus_state::gus_port_data_low);
    regs.eax = port_in16(lo16(regs.edx));
    guest_return();
}

// 0x429915. EAX DRAM address, DL byte: both address registers set, then the
// byte written to the DRAM port. EAX = the byte, zero-extended; EDX = the
// DRAM port. All others kept. Callees: gus_write16, gus_write8.
GUEST_FUNCTION(gus_poke) {
    push_registers({ebx});
    const u32 address = regs.eax;
    const u8 byte = lo8(regs.edx);
    set_dram_address(address, gus_poke_address);
    regs.edx = mem_read32(gus_state::gus_port_dram);
    regs.eax = byte;
    port_out8(lo16(regs.edx), byte);
    pop_registers({ebx});
    guest_return();
}

// 0x42995a. EAX DRAM address: both address registers set, EAX = the byte read
// from the DRAM port, zero-extended. All others kept. Callees: gus_write16,
// gus_write8.
GUEST_FUNCTION(gus_peek) {
    push_registers({ebx, edx});
    set_dram_address(regs.eax, gus_peek_address);
    regs.eax = port_in8(port_of(gus_state::gus_port_dram));
    pop_registers({ebx, edx});
    guest_return();
}

// 0x429997. EAX guest source, EDX byte count (signed; nothing copied when
// not positive), EBX DRAM start address. Register 43h stays selected on voice
// 0 for the whole copy: per byte only the low address word and the data byte
// are written; the high address register is advanced, with its select,
// whenever the low word wraps. EAX, EBX, ECX, EDX changed. Callees:
// gus_write16, gus_write8.
GUEST_FUNCTION(gus_upload) {
    const u32 source = regs.eax;
    const i32 count = static_cast<i32>(regs.edx);
    const u32 start = regs.ebx;
    // 1. The high byte lives in a stack word.
    push32((start >> 16) & 0xFF);
    const u32 high_word = regs.esp;
    u32 low = start & 0xFFFF;
    // 2.
    regs.eax = 0;
    regs.edx = gus_register::dram_address_low;
    regs.ebx = low;
    guest_call(gus_write16, gus_upload_address);
    regs.eax = 0;
    regs.edx = gus_register::dram_address_high;
    regs.ebx = mem_read32(high_word);
    guest_call(gus_write8, gus_upload_address);
    // 3.
    port_out8(port_of(gus_state::gus_port_register_select), gus_register::dram_address_low);
    // 4.
    regs.ecx = 0;
    for (; static_cast<i32>(regs.ecx) < count; ++regs.ecx) {
        port_out16(port_of(gus_state::gus_port_data_low), static_cast<u16>(low));
        regs.eax = mem_read8(source + regs.ecx);
        regs.edx = mem_read32(gus_state::gus_port_dram);
        port_out8(lo16(regs.edx), lo8(regs.eax));
        if (++low > 0xFFFF) {
            port_out8(port_of(gus_state::gus_port_register_select), gus_register::dram_address_high);
            const u32 high = mem_read32(high_word) + 1;
            mem_write32(high_word, high);
            port_out8(port_of(gus_state::gus_port_data_high), lo8(high));
            port_out8(port_of(gus_state::gus_port_register_select), gus_register::dram_address_low);
            low = 0;
        }
        back_edge();
    }
    regs.ebx = low;
    // 5.
    regs.esp += 4;
    guest_return();
}

// 0x429a2a. EAX DRAM start address, EDX byte count (signed; nothing when not
// positive), EBX guest destination: per byte both address registers set,
// with their selects, and the DRAM byte stored. EAX, EBX, EDX changed.
// Callees: gus_write16, gus_write8.
GUEST_FUNCTION(gus_download) {
    const u32 start = regs.eax;
    const i32 count = static_cast<i32>(regs.edx);
    const u32 destination = regs.ebx;
    for (i32 i = 0; i < count; ++i) {
        set_dram_address(start + static_cast<u32>(i), gus_download_address);
        regs.eax = port_in8(port_of(gus_state::gus_port_dram));
        mem_write8(destination + static_cast<u32>(i), regs.eax);
        back_edge();
    }
    regs.ebx = destination;
    guest_return();
}

}  // namespace krnx
