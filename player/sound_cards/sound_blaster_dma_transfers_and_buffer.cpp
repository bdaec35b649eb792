// The Sound Blaster's DMA side: single-cycle and auto-initialised 8-bit
// output on the card's channel, the channel's position and its stop, and
// the double buffer: allocated once in conventional memory with both halves
// in one 64 KB page, cleared to silence at every preparation.
#include "host/core/interrupts.h"
#include "player/sound/dma_channel_record.h"
#include "player/sound_cards/sb_card_access.h"

namespace zuzi {

namespace {
using namespace sb_dma_buffer;
namespace record = dma_channel_record;

constexpr u8 command_single_cycle = 0x14, command_halt = 0xD0;
constexpr u32 candidate_starts = 3;  // the third ends on the block's last byte

u32 channel_record() { return record::at(mem_read16(sb_driver_state::dma_channel)); }

// player_sb_get_page of the address in EAX.
u32 page_of(u32 address) {
    regs.eax = address;
    guest_call(player_sb_get_page, player_sb_alloc_buffer_address);
    return regs.eax;
}
}  // namespace

// 0x40faf0: EAX = linear address, EDX = length (1-65536). The channel
// programmed for one single-cycle block, then DSP 14h with length - 1 (low,
// high) with interrupts off; the flag comes back as it was. The DSP
// interrupts once at the block's end. Changes EAX, EDX; keeps EBX, ECX, ESI.
GUEST_FUNCTION(player_sb_start_dma) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.esi);
    regs.ecx = regs.edx;
    // 1.
    regs.ebx = regs.edx;
    regs.edx = regs.eax;
    regs.eax = mem_read16(sb_driver_state::dma_channel);
    guest_call(player_dma_start, player_sb_start_dma_address);
    // 2.
    push32(pushf_value());
    cli();
    // 3.
    regs.esi = regs.ecx - 1;
    sb_write(command_single_cycle, player_sb_start_dma_address);
    sb_write(lo8(regs.esi), player_sb_start_dma_address);
    sb_write(hi8(regs.esi), player_sb_start_dma_address);
    // 4.
    popf_value(pop32());
    regs.esi = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x40fb40: EAX = linear address, EDX = length. The channel programmed for
// an auto-initialised transfer over the length; no DSP command. Changes EAX,
// EDX; keeps EBX, ECX.
GUEST_FUNCTION(player_sb_start_dma_auto) {
    push32(regs.ebx);
    push32(regs.ecx);
    regs.ebx = regs.edx;
    regs.edx = regs.eax;
    regs.eax = mem_read16(sb_driver_state::dma_channel);
    guest_call(player_dma_start_auto, player_sb_start_dma_auto_address);
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x40fb60: EAX = the channel's current linear address: the address
// register (low, high) and the page register, read with interrupts off
// after the flip-flop is cleared. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_sb_get_dma_address) {
    regs.eax = mem_read16(sb_driver_state::dma_channel);
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    regs.ebx = record::at(regs.eax);
    // 2.
    push32(pushf_value());
    cli();
    // 3.
    port_out8(lo16(mem_read32(regs.ebx + record::flip_flop_port)), 0);
    // 4.
    const u16 address_port = lo16(mem_read32(regs.ebx + record::address_port));
    regs.ecx = port_in8(address_port);
    regs.ecx |= u32{port_in8(address_port)} << 8;
    regs.ecx |= u32{port_in8(lo16(mem_read32(regs.ebx + record::page_port)))} << 16;
    // 5.
    popf_value(pop32());
    regs.eax = regs.ecx;
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x40fb70: DSP D0h (halt), then the channel masked. Interrupts as they
// were. Changes EAX; keeps EDX.
GUEST_FUNCTION(player_sb_stop_dma) {
    sb_write(command_halt, player_sb_stop_dma_address);
    push32(regs.edx);
    const u32 channel = channel_record();
    regs.edx = mem_read32(channel + record::mask_port);
    regs.eax = mem_read32(channel + record::mask_value);
    port_out8(lo16(regs.edx), lo8(regs.eax));
    regs.edx = pop32();
    guest_return();
}

// 0x40fc30: both halves of the half size set to 80h, byte i of the first
// half before byte i of the second. EAX = the half size, or 0 (nothing
// written) when it is not above 0. Keeps EDX.
GUEST_FUNCTION(player_sb_clear_buffer) {
    push32(regs.edx);
    const i32 size = static_cast<i32>(mem_read32(half_size));
    regs.eax = 0;
    if (size > 0) {
        const u32 first = mem_read32(first_half), second = mem_read32(second_half);
        for (u32 i = 0; i < static_cast<u32>(size); ++i) {
            mem_write8(first + i, silence);
            mem_write8(second + i, silence);
            back_edge();
        }
        regs.eax = static_cast<u32>(size);
    }
    regs.edx = pop32();
    guest_return();
}

// 0x40fc60: a block of four halves of H, the larger of the half size and
// the largest half size, from conventional memory; the buffer placed at the
// first of the starts block, block + H, block + 2H whose two halves of H lie
// in one 64 KB page, the halves at that start and the start plus the half
// size. EAX = 1; 0 when no memory was had or no start fits inside the block
// (the buffer fields stay as they were). Keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_sb_alloc_buffer) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    // 1. Sized for every half the start may compute, not just the present one.
    const i32 present = static_cast<i32>(mem_read32(half_size));
    const i32 largest = static_cast<i32>(mem_read32(sb_driver_state::largest_half));
    regs.ecx = static_cast<u32>(present > largest ? present : largest);
    regs.eax = regs.ecx << 2;
    guest_call(player_sound_alloc_conventional, player_sb_alloc_buffer_address);
    if (regs.eax != 0) {
        // 2. The search stays inside the block.
        regs.edx = regs.eax;
        bool placed = false;
        for (u32 start = 0; start < candidate_starts && !placed; ++start, regs.edx += regs.ecx) {
            regs.ebx = page_of(regs.edx);
            placed = page_of(regs.edx + 2 * regs.ecx - 1) == regs.ebx;
            if (placed) {
                mem_write32(first_half, regs.edx);
                mem_write32(second_half, regs.edx + mem_read32(half_size));
            }
            back_edge();
        }
        regs.eax = placed ? 1 : 0;
    }
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x40fcc0: the buffer allocated when the index is -1 (then 0), and cleared.
// EAX = 1, or 0 when the allocation failed (the index stays -1). Keeps EBX.
GUEST_FUNCTION(player_sb_prepare_buffer) {
    push32(regs.ebx);
    // 1.
    bool ready = true;
    if (mem_read32(half_index) == not_allocated) {
        guest_call(player_sb_alloc_buffer, player_sb_prepare_buffer_address);
        ready = regs.eax != 0;
        if (ready) mem_write32(half_index, 0);
    }
    // 2.
    if (ready) {
        guest_call(player_sb_clear_buffer, player_sb_prepare_buffer_address);
        regs.eax = 1;
    }
    regs.ebx = pop32();
    guest_return();
}

// 0x40fc20 and 0x410c20: EAX = linear address; EAX = its 64 KB page, the
// address shifted right arithmetically by 16. Keeps the rest.
GUEST_FUNCTION(player_sb_get_page) {
    regs.eax = static_cast<u32>(static_cast<i32>(regs.eax) >> 16);
    guest_return();
}

}  // namespace zuzi
