// The sound system's own PC services, shared by its timer, mixer, loaders
// and PC speaker and by the card drivers: protected-mode vectors through
// DOS, a real-mode vector and conventional memory through DPMI, DMA buffers
// that stay within one 64 KB page, the two interrupt-controller masks, rates
// and divisors of the interval timer, PIT channel 0, the wait for the next
// BIOS tick and the raster colour. Each routine has a register contract of
// its own; every register it does not name comes back unchanged. The
// interrupt calls build their register block (and segment block) on the
// stack and pass it as input and output.
#include "host/core/interrupts.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/ports.h"
#include "host/devices/bios.h"
#include "player/sound/conventional_memory.h"
#include "player/sound/entries.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"
#include "runtime/rt_segment_block.h"

namespace zuzi {

namespace {
constexpr u32 dpmi_block_bytes = rt_register_block::size;                             // 28
constexpr u32 vector_block_bytes = rt_register_block::size + rt_segment_block::size;  // 40
constexpr u32 dos_interrupt = 0x21;
constexpr u32 dpmi_interrupt = 0x31;
constexpr u32 pit_input_clock = 0x1234DC;  // 1193180 counts per second
constexpr u16 pic_master_mask_port = 0x21, pic_slave_mask_port = 0xA1;
constexpr u16 pit_mode_port = 0x43, pit_channel0_port = 0x40;
constexpr u8 pit_channel0_rate_generator = 0x34;  // channel 0, low then high byte, mode 2, binary
constexpr u16 dac_write_index_port = 0x3C8, dac_data_port = 0x3C9;
}  // namespace

// 0x410a70: EAX = vector 0-255, EDX = address of a u32 for the handler
// offset, EBX = address of a u16 for its selector. DOS 35h: the selector to
// [EBX], the offset to [EDX] and EAX. The carry is not looked at. Changes
// EAX, EBX, EDX. Calls rt_call_interrupt_seg.
GUEST_FUNCTION(player_sound_get_vector) {
    // 1.
    push32(regs.ecx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esi = regs.edx;
    regs.edi = regs.ebx;
    regs.esp -= vector_block_bytes;
    // 2.
    regs.ebx = regs.esp;
    regs.ecx = regs.esp + rt_register_block::size;
    mem_write32(regs.ebx + rt_register_block::eax, regs.eax + 0x3500);
    mem_write16(regs.ecx + rt_segment_block::es, 0);
    mem_write16(regs.ecx + rt_segment_block::ds, 0);
    // 3.
    regs.edx = regs.esp;
    regs.eax = dos_interrupt;
    guest_call(rt_call_interrupt_seg, player_sound_get_vector_address);
    // 4.
    regs.eax = mem_read16(regs.esp + rt_register_block::size + rt_segment_block::es);
    mem_write16(regs.edi, lo16(regs.eax));
    regs.eax = mem_read32(regs.esp + rt_register_block::ebx);
    mem_write32(regs.esi, regs.eax);
    regs.edx = regs.esi;
    regs.ebx = regs.edi;
    regs.esp += vector_block_bytes;
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    regs.ecx = pop32();
    guest_return();
}

// 0x410ac0: EAX = vector 0-255, EDX = handler offset, BX = handler
// selector. DOS 25h; EAX = the service's EAX, nothing tested. Changes EAX,
// EBX, EDX. Calls rt_call_interrupt_seg.
GUEST_FUNCTION(player_sound_set_vector) {
    // 1.
    push32(regs.ecx);
    push32(regs.ebp);
    regs.esp -= vector_block_bytes;
    // 2.
    regs.ecx = regs.esp + rt_register_block::size;
    mem_write32(regs.esp + rt_register_block::eax, regs.eax + 0x2500);
    mem_write32(regs.esp + rt_register_block::edx, regs.edx);
    mem_write16(regs.ecx + rt_segment_block::ds, lo16(regs.ebx));
    mem_write16(regs.ecx + rt_segment_block::es, 0);
    // 3.
    regs.ebx = regs.esp;
    regs.edx = regs.esp;
    regs.eax = dos_interrupt;
    guest_call(rt_call_interrupt_seg, player_sound_set_vector_address);
    regs.esp += vector_block_bytes;
    regs.ebp = pop32();
    regs.ecx = pop32();
    guest_return();
}

// 0x410b00: AL = vector, EDX = address of a u16 for the real-mode offset,
// EBX = address of a u16 for the segment. DPMI 0200h (only the low byte of
// the block's ebx is set): the segment to [EBX], the offset to [EDX]; EAX =
// the returned edx. The carry is not looked at. Changes EAX, EBX, EDX.
// Calls rt_call_interrupt.
GUEST_FUNCTION(player_sound_get_real_vector) {
    // 1.
    push32(regs.ecx);
    push32(regs.esi);
    push32(regs.ebp);
    regs.esi = regs.edx;
    regs.ecx = regs.ebx;
    regs.esp -= dpmi_block_bytes;
    // 2.
    mem_write32(regs.esp + rt_register_block::eax, 0x0200);
    mem_write8(regs.esp + rt_register_block::ebx, lo8(regs.eax));
    // 3.
    regs.ebx = regs.esp;
    regs.edx = regs.esp;
    regs.eax = dpmi_interrupt;
    guest_call(rt_call_interrupt, player_sound_get_real_vector_address);
    // 4.
    regs.eax = mem_read32(regs.esp + rt_register_block::ecx);
    mem_write16(regs.ecx, lo16(regs.eax));
    regs.eax = mem_read32(regs.esp + rt_register_block::edx);
    mem_write16(regs.esi, lo16(regs.eax));
    regs.ebx = regs.ecx;
    regs.edx = regs.esi;
    regs.esp += dpmi_block_bytes;
    regs.ebp = pop32();
    regs.esi = pop32();
    regs.ecx = pop32();
    guest_return();
}

// 0x410bd0: EAX = size in bytes (at most 0xFFFF0). DPMI 0100h for (size +
// 15) >> 4 paragraphs; EAX = the block's segment x 16, its linear address,
// or 0 when DPMI set the carry. The selector is dropped: the block is never
// freed. Changes EAX. Calls rt_call_interrupt.
GUEST_FUNCTION(player_sound_alloc_conventional) { alloc_conventional_block(player_sound_alloc_conventional_address); }

// 0x410c30: EAX = size in bytes, EDX = alignment (a power of two). Takes
// two buffers' worth of conventional memory and gives the first aligned
// buffer when it stays within one 64 KB page, else the second, which begins
// past that page's end. EAX = EDX = the buffer, or EAX = 0 with EDX still
// the alignment. Sizes above 32768 bytes are not guaranteed to stay within
// a page. Changes EAX, EDX. Calls player_sound_alloc_conventional.
GUEST_FUNCTION(player_sound_alloc_dma_buffer) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    // 2.
    regs.ecx = regs.edx - 1;
    regs.ebx = (regs.eax + regs.ecx) & (0 - regs.edx);
    // 3.
    regs.eax = 2 * regs.ebx + regs.ecx;
    guest_call(player_sound_alloc_conventional, player_sound_alloc_dma_buffer_address);
    if (regs.eax != 0) {
        // 4.
        regs.eax = (regs.eax + regs.ecx) & (0 - regs.edx);
        // 5.
        const i32 first_page = static_cast<i32>(regs.eax) >> 16;
        const i32 last_page = static_cast<i32>(regs.eax + regs.ebx - 1) >> 16;
        if (first_page != last_page) regs.eax += regs.ebx;
        // 6.
        regs.edx = regs.eax;
    }
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x410ca0: AH = slave mask, AL = master mask; port A1h first, then port
// 21h. Interrupts stay as the caller has them. EAX = the master mask.
// Changes EAX.
GUEST_FUNCTION(player_set_pic_masks) {
    port_out8(pic_slave_mask_port, hi8(regs.eax));
    port_out8(pic_master_mask_port, lo8(regs.eax));
    regs.eax = lo8(regs.eax);
    guest_return();
}

// 0x410cc0: EAX = rate in Hz; EAX = 1193180 / rate truncated, 1 for rates
// above the clock and 0 (the PIT's 65536) for rates below 19. A rate of 0
// is a divide error. Changes EAX.
GUEST_FUNCTION(player_pit_divisor_for_rate) {
    push32(regs.ebx);
    push32(regs.edx);
    regs.ebx = regs.eax;
    regs.eax = pit_input_clock;
    regs.edx = 0;
    // 1.-2.
    regs.edx = guest_rem(regs.eax, regs.ebx);
    regs.eax = guest_div(regs.eax, regs.ebx);
    regs.edx = pop32();
    regs.ebx = pop32();
    // 3.-4.
    if (regs.eax == 0)
        regs.eax = 1;
    else if (regs.eax > 0xFFFF)
        regs.eax = 0;
    guest_return();
}

// 0x410cf0: AX = divisor, 0 for 65536; EAX = 1193180 / divisor truncated.
// Changes EAX.
GUEST_FUNCTION(player_pit_rate_for_divisor) {
    push32(regs.edx);
    push32(regs.ebx);
    regs.ebx = lo16(regs.eax);
    if (regs.ebx == 0) regs.ebx = 0x10000;
    regs.edx = pit_input_clock % regs.ebx;
    regs.eax = pit_input_clock / regs.ebx;
    regs.ebx = pop32();
    regs.edx = pop32();
    guest_return();
}

// 0x410d20: AX = divisor. Mode 34h, then its low and high byte, to PIT
// channel 0 with interrupts off; the interrupt flag comes back as it was.
// EAX = the divisor's high byte. Changes EAX.
GUEST_FUNCTION(player_program_pit0) {
    // 1.
    push32(pushf_value());
    cli();
    // 2.
    const u16 divisor = lo16(regs.eax);
    port_out8(pit_mode_port, pit_channel0_rate_generator);
    port_out8(pit_channel0_port, lo8(divisor));
    port_out8(pit_channel0_port, hi8(divisor));
    regs.eax = hi8(divisor);
    // 3.
    popf_value(pop32());
    guest_return();
}

// 0x410d50: EAX = rate in Hz (not 0). PIT channel 0 programmed with the
// nearest divisor at or below the rate's; EAX = the rate that divisor
// really gives. Changes EAX. Calls player_pit_divisor_for_rate,
// player_program_pit0, player_pit_rate_for_divisor.
GUEST_FUNCTION(player_set_timer_rate) {
    push32(regs.ebx);
    guest_call(player_pit_divisor_for_rate, player_set_timer_rate_address);
    regs.ebx = regs.eax;
    guest_call(player_program_pit0, player_set_timer_rate_address);
    regs.eax = regs.ebx;
    guest_call(player_pit_rate_for_divisor, player_set_timer_rate_address);
    regs.ebx = pop32();
    guest_return();
}

// 0x410db0: returns once the BIOS tick count has changed, up to one tick of
// about 55 ms; interrupts are not touched. EAX = the count's address.
// Changes EAX.
GUEST_FUNCTION(player_wait_tick) {
    push32(regs.edx);
    regs.eax = bda_tick_count;
    regs.edx = mem_read32(regs.eax);
    while (mem_read32(regs.eax) == regs.edx) back_edge();
    regs.edx = pop32();
    guest_return();
}

// 0x40a570, 0x40ad70 and 0x40f580 (three copies of one routine): AL = DAC
// entry, DL = red, BL = green, CL = blue, 0-63 each. The entry written
// without touching the interrupt flag. EDX = 3C9h, AL = blue. Changes EAX,
// EDX.
GUEST_FUNCTION(set_raster_colour) {
    push32(regs.ebp);
    regs.ebp = regs.esp;
    regs.esp -= 4;
    mem_write8(regs.ebp - 4, lo8(regs.edx));
    regs.edx = dac_write_index_port;
    port_out8(lo16(regs.edx), lo8(regs.eax));
    regs.edx = dac_data_port;
    set_lo8(regs.eax, mem_read8(regs.ebp - 4));
    port_out8(lo16(regs.edx), lo8(regs.eax));
    set_lo8(regs.eax, lo8(regs.ebx));
    port_out8(lo16(regs.edx), lo8(regs.eax));
    set_lo8(regs.eax, lo8(regs.ecx));
    port_out8(lo16(regs.edx), lo8(regs.eax));
    regs.esp = regs.ebp;
    regs.ebp = pop32();
    guest_return();
}

}  // namespace zuzi
