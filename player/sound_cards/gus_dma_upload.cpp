// Uploads from conventional memory into the GUS card memory by DMA: the PC
// side on the 8237 through the sound system's channel record (a transfer
// crossing a 64 KB page left in two parts, the second for the interrupt
// service to start), the card's DMA start address and control register, a
// split at a 256 KB bank of card memory, and the wait for the end, which
// only the card's interrupt service brings (the wait has no bound).
#include "player/sound/dma_channel_record.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_dma_mode_cases.h"
#include "player/sound_cards/gus_ports.h"

namespace zuzi {

namespace {

using namespace gus_driver_state;
namespace dma_record = dma_channel_record;

constexpr u8 dma_start_address = 0x42;
constexpr u32 channel_busy = 6, auto_split = 7, started = 1;
constexpr u32 bank_shift = 18;

}  // namespace

// player_gus_start_pc_dma (0x40c730): EAX = physical address, EDX = mode
// 1-4, EBX = length in bytes, ECX = channel 0-7. EAX = 1 started, 6 the
// channel is busy, 7 an auto-initialising transfer (mode 3) would need a
// split. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(player_gus_start_pc_dma) {
    const u32 address_in = regs.eax, mode = regs.edx, channel = regs.ecx;
    u32 length = regs.ebx;
    // 1.
    const u32 record = dma_record::at(channel);
    auto port = [record](u32 field) { return lo16(mem_read32(record + field)); };
    // 2.
    u8 flags = mem_read8(record + dma_record::state_flags);
    if (flags & 0x02) {
        regs.eax = channel_busy;
        guest_return();
        return;
    }
    // 3.
    flags |= 0x12;
    mem_write8(record + dma_record::state_flags, flags);
    // 4.
    const u32 first_page = address_in >> 16;
    u32 address = address_in;
    u32 last = address_in + length - 1;
    const u32 last_page = last >> 16;
    // 5.
    const bool words = static_cast<i32>(channel) >= 4;
    if (words) {
        address >>= 1;
        last >>= 1;
        length = static_cast<u32>(static_cast<i32>(length) >> 1);
    }
    // 6.
    const u32 offset = address & 0xFFFF;
    u32 last_offset = last & 0xFFFF;
    // 7.
    if (first_page == last_page) {
        flags &= ~0x04;
    } else {
        flags |= 0x04;
        mem_write32(record + dma_record::next_page, last_page);
        if (words) {
            mem_write32(record + dma_record::next_address, last_page & 1 ? 0x8000 : 0);
            last_offset &= 0x7FFF;
        } else {
            mem_write32(record + dma_record::next_address, 0);
        }
        mem_write32(record + dma_record::next_count, last_offset);
        length = length - last_offset - 1;
    }
    mem_write8(record + dma_record::state_flags, flags);
    // 8.
    if (mode == 3 && (flags & 0x04)) {
        regs.eax = auto_split;
        guest_return();
        return;
    }
    // 9.
    mem_write32(record + dma_record::page, first_page);
    mem_write32(record + dma_record::address, offset);
    mem_write32(record + dma_record::done_length, 0);
    mem_write32(record + dma_record::part_length, length);
    const u32 count = length - 1;
    // 10.
    if (mode >= gus_dma_mode_cases::first_mode && mode <= gus_dma_mode_cases::last_mode) {
        const u32 target = mem_read32(gus_dma_mode_cases::jump_table + 4 * mode);
        switch (target) {
            case gus_dma_mode_cases::mode_b:
                mem_write8(record + dma_record::mode, mem_read8(record + dma_record::alt_mode));
                break;
            case gus_dma_mode_cases::mode_a:
                mem_write8(record + dma_record::mode, mem_read8(record + dma_record::base_mode));
                break;
            case gus_dma_mode_cases::mode_b_auto:
                mem_write8(record + dma_record::mode,
                           mem_read8(record + dma_record::alt_mode) | dma_record::auto_initialise);
                break;
            case gus_dma_mode_cases::mode_a_auto:
                mem_write8(record + dma_record::mode,
                           mem_read8(record + dma_record::base_mode) | dma_record::auto_initialise);
                break;
            default: call_indirect(target); return;  // a jump: that code returns to our caller
        }
    }
    // 11.
    port_out8(port(dma_record::mask_port), lo8(mem_read32(record + dma_record::mask_value)));
    port_out8(port(dma_record::mode_port), mem_read8(record + dma_record::mode));
    port_out8(port(dma_record::flip_flop_port), 0);
    port_out8(port(dma_record::address_port), lo8(offset));
    port_out8(port(dma_record::address_port), hi8(offset));
    port_out8(port(dma_record::page_port), lo8(first_page));
    port_out8(port(dma_record::flip_flop_port), 0);
    port_out8(port(dma_record::count_port), lo8(count));
    port_out8(port(dma_record::count_port), hi8(count));
    port_out8(port(dma_record::mask_port), lo8(mem_read32(record + dma_record::unmask_value)));
    // 12.
    regs.eax = started;
    regs.edx = record;
    regs.ebx = count;
    guest_return();
}

// player_gus_wait_dma (0x40cf40): until the interrupt service clears the
// upload's busy bit; no bound. Keeps everything.
GUEST_FUNCTION(player_gus_wait_dma) {
    while (mem_read32(dma_state) & upload_running) back_edge();
    guest_return();
}

// player_gus_start_dma (0x40cf70): EAX = PC buffer, EDX = length, EBX = card
// address, CL = control byte (bit 1 card to PC, bit 0 auto-initialise),
// stack: wait flag (removed). The PC side started, then the card's start
// address (by words on a 16-bit channel) and its DMA control; with the wait
// flag, the end awaited. EAX = 1 or the PC side's refusal. Keeps ESI, EDI,
// EBP. Calls player_gus_start_pc_dma, player_gus_set_dma_control,
// player_gus_wait_dma.
GUEST_FUNCTION(player_gus_start_dma) {
    const u32 buffer = regs.eax, length = regs.edx, wait = mem_read32(regs.esp + 4);
    u32 card = regs.ebx;
    u8 control = lo8(regs.ecx);
    // 1.
    const u32 channel = mem_read32(transfer_channel);
    const u32 record = dma_record::at(channel);
    // 2.
    static constexpr u32 modes[4] = {2, 4, 1, 3};  // by bits 1 and 0
    const u32 mode = modes[control & 3];
    control &= ~0x01;
    // 3.
    regs.eax = buffer;
    regs.edx = mode;
    regs.ebx = length;
    regs.ecx = channel;
    guest_call(player_gus_start_pc_dma, player_gus_start_dma_address);
    if (regs.eax != started) {
        guest_return(4);
        return;
    }
    // 4.
    if (static_cast<i32>(channel) >= 4) card = gus::word_address(card);
    // 5.
    gus::interrupts_off();
    gus::write16(dma_start_address, card >> 4);
    gus::interrupts_restored();
    // 6.
    mem_write32(dma_state, mem_read32(dma_state) | upload_running);
    // 7.
    mem_write8(record + dma_record::gus_dma_control, control);
    // 8.
    regs.eax = control;
    guest_call(player_gus_set_dma_control, player_gus_start_dma_address);
    // 9.
    if (wait != 0) guest_call(player_gus_wait_dma, player_gus_start_dma_address);
    // 10.
    regs.eax = started;
    guest_return(4);
}

// player_gus_transfer_dma (0x40d070): as player_gus_start_dma; a transfer
// that crosses a 256 KB bank of card memory goes in two, the second (from
// the start of the last bank) only after the first has ended, whatever the
// wait flag. Keeps ESI, EDI, EBP. Calls player_gus_start_dma,
// player_gus_wait_dma.
GUEST_FUNCTION(player_gus_transfer_dma) {
    const u32 buffer = regs.eax, length = regs.edx, card = regs.ebx, control = regs.ecx;
    const u32 wait = mem_read32(regs.esp + 4);
    // 1.
    const u32 last = card + length - 1;
    if (card >> bank_shift == last >> bank_shift) {
        push32(wait);
        guest_call(player_gus_start_dma, player_gus_transfer_dma_address);
        guest_return(4);
        return;
    }
    // 2.
    const u32 boundary = (last >> bank_shift) << bank_shift;
    const u32 first_length = boundary - card;
    // 3.
    push32(wait);
    regs.eax = buffer;
    regs.edx = first_length;
    regs.ebx = card;
    regs.ecx = control;
    guest_call(player_gus_start_dma, player_gus_transfer_dma_address);
    if (regs.eax != started) {
        guest_return(4);
        return;
    }
    // 4.
    if (wait == 0) guest_call(player_gus_wait_dma, player_gus_transfer_dma_address);
    // 5.
    push32(wait);
    regs.eax = buffer + first_length;
    regs.edx = length - first_length;
    regs.ebx = boundary;
    regs.ecx = control;
    guest_call(player_gus_start_dma, player_gus_transfer_dma_address);
    guest_return(4);
}

// player_gus_upload (0x40d110): EAX = PC buffer, EDX = control byte, EBX =
// card address, ECX = length, stack: wait flag (removed). The direction
// forced to PC to card, then player_gus_transfer_dma. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(player_gus_upload) {
    const u32 control = regs.edx & ~0x02u, length = regs.ecx;
    push32(mem_read32(regs.esp + 4));
    regs.edx = length;
    regs.ecx = control;
    guest_call(player_gus_transfer_dma, player_gus_upload_address);
    guest_return(4);
}

}  // namespace zuzi
