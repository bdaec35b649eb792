// The lowest layer of the GUS driver: the delay made of port reads, card
// memory read and written one byte at a time through the DRAM address
// registers 43h/44h and the DRAM port, and the writers of the DMA-control
// and sampling-control registers.
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_ports.h"

namespace zuzi {

namespace {

using namespace gus_driver_state;

constexpr u32 delay_reads = 7;
constexpr u8 dram_address_low = 0x43, dram_address_high = 0x44, dma_control = 0x41, sampling_control = 0x49;

// Registers 43h and 44h with a card address (bits 24-31 never sent).
void set_dram_address(u32 address) {
    gus::write16(dram_address_low, address);
    gus::write8(dram_address_high, static_cast<u32>(static_cast<i32>(address) >> 16));
}

// The control byte masked, the enable and interrupt bits set, the 16-bit
// bit for a channel of 4 and up; written to the register with interrupts off.
void write_control(u8 number, u8 kept_bits, u32 channel_word) {
    u8 value = static_cast<u8>((lo8(regs.eax) & kept_bits) | 0x21);
    if (static_cast<i32>(mem_read32(channel_word)) >= 4) value |= 0x04;
    set_lo8(regs.eax, value);
    gus::interrupts_off();
    gus::write8(number, value);
    gus::interrupts_restored();
}

}  // namespace

// player_gus_delay (0x40b3b0): seven reads of base + 107h. EAX = the last
// byte read; keeps the rest.
GUEST_FUNCTION(player_gus_delay) {
    for (u32 i = 0; i < delay_reads; ++i) {
        regs.eax = port_in8(gus::port_of(delay_port));
        back_edge();
    }
    guest_return();
}

// player_gus_poke (0x40b3d0): EAX = card address, DL = byte. Interrupts off
// around the address and the byte. EAX = the byte, EDX = the DRAM port;
// keeps the rest.
GUEST_FUNCTION(player_gus_poke) {
    const u32 address = regs.eax;
    const u8 byte = lo8(regs.edx);
    gus::interrupts_off();
    set_dram_address(address);
    regs.edx = mem_read32(dram_port);
    regs.eax = byte;
    port_out8(lo16(regs.edx), byte);
    gus::interrupts_restored();
    guest_return();
}

// player_gus_poke_block (0x40b410): EAX = card address, EDX = guest source,
// EBX = byte count; one player_gus_poke per byte. EBX ends at FFFFFFFFh,
// EAX and EDX changed; keeps the rest.
GUEST_FUNCTION(player_gus_poke_block) {
    u32 card = regs.eax;
    u32 source = regs.edx;
    while (regs.ebx-- != 0) {
        regs.edx = mem_read8(source);
        regs.eax = card;
        guest_call(player_gus_poke, player_gus_poke_block_address);
        ++source;
        ++card;
        back_edge();
    }
    guest_return();
}

// player_gus_peek (0x40b430): EAX = card address. EAX = the byte there;
// keeps the rest.
GUEST_FUNCTION(player_gus_peek) {
    const u32 address = regs.eax;
    gus::interrupts_off();
    set_dram_address(address);
    regs.eax = port_in8(gus::port_of(dram_port));
    gus::interrupts_restored();
    guest_return();
}

// player_gus_set_dma_control (0x40c620): AL = control byte; register 41h
// gets (AL & C2h) | 21h, | 04h on a 16-bit transfer channel. AL = that
// value; keeps the rest.
GUEST_FUNCTION(player_gus_set_dma_control) {
    write_control(dma_control, 0xC2, transfer_channel);
    guest_return();
}

// player_gus_set_sampling_control (0x40c650): the same for register 49h
// with mask 82h and the sampling channel.
GUEST_FUNCTION(player_gus_set_sampling_control) {
    write_control(sampling_control, 0x82, sampling_channel);
    guest_return();
}

}  // namespace zuzi
