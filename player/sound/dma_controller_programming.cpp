// Transfers on the PC's 8237 DMA channels, programmed through the channel's
// record in dma_channel_table (also called player_dma_channel_record): a
// single-cycle or an auto-initialising start, and the unmask. The channel
// number is not checked; the drivers pass the one they were set up with.
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "player/sound/dma_channel_record.h"
#include "player/sound/entries.h"

namespace zuzi {

namespace {

using namespace dma_channel_record;

// The port a record's port field names (its low 16 bits).
u16 port_of(u32 record, u32 field) { return lo16(mem_read32(record + field)); }

// The start of a transfer with the given mode bits or-ed into the record's
// base mode: EAX = channel, EDX = linear address, EBX = length in bytes.
// EAX = unmask value, EBX = record, EDX = mask port; keeps ECX.
void start_transfer(u32 mode_bits) {
    // 1.
    push32(regs.ecx);
    regs.ecx = regs.ebx - 1;
    // 2.
    regs.ebx = at(regs.eax);
    const u32 record = regs.ebx;
    // 3.
    push32(pushf_value());
    cli();
    // 4.
    mem_write8(record + mode, mem_read8(record + base_mode) | mode_bits);
    // 5.
    mem_write32(record + address, regs.edx);
    mem_write32(record + page, static_cast<u32>(static_cast<i32>(regs.edx) >> 16));
    // 6.
    const u32 linear = regs.edx;
    regs.eax = mem_read32(record + mask_value);
    port_out8(port_of(record, mask_port), lo8(regs.eax));
    port_out8(port_of(record, mode_port), mem_read8(record + mode));
    port_out8(port_of(record, flip_flop_port), 0);
    port_out8(port_of(record, address_port), lo8(linear));
    port_out8(port_of(record, address_port), hi8(linear));
    port_out8(port_of(record, page_port), mem_read8(record + page));
    port_out8(port_of(record, flip_flop_port), 0);
    port_out8(port_of(record, count_port), lo8(regs.ecx));
    port_out8(port_of(record, count_port), hi8(regs.ecx));
    regs.eax = mem_read32(record + unmask_value);
    regs.edx = mem_read32(record + mask_port);
    port_out8(lo16(regs.edx), lo8(regs.eax));
    // 7.
    popf_value(pop32());
    regs.ecx = pop32();
}

}  // namespace

// player_dma_start (0x409e20): EAX = channel 0-7, EDX = linear address, EBX
// = length in bytes (1-65536, 0 meaning 65536). Masks the channel, programs
// a single-cycle transfer from memory with interrupts off and unmasks it;
// the interrupt flag comes back as it was. EAX = unmask value, EBX = the
// record, EDX = mask port; keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(player_dma_start) {
    start_transfer(0);
    guest_return();
}

// player_dma_start_auto (0x409ea0): the same for an auto-initialising
// transfer.
GUEST_FUNCTION(player_dma_start_auto) {
    start_transfer(auto_initialise);
    guest_return();
}

// player_dma_unmask (0x409f80): EAX = channel 0-7; the channel unmasked.
// EAX = unmask value; keeps the rest.
GUEST_FUNCTION(player_dma_unmask) {
    const u32 record = at(regs.eax);
    regs.eax = mem_read32(record + unmask_value);
    port_out8(port_of(record, mask_port), lo8(regs.eax));
    guest_return();
}

}  // namespace zuzi
