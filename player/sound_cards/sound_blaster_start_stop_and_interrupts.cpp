// The Sound Blaster stream: the start proves the card's interrupt under a
// test entry first, then plays unsigned 8-bit mono samples by DMA from the
// double buffer, auto-initialised over both halves or one single-cycle half
// at a time; every block interrupt refills the half not playing through the
// refill callback (silence without one). The stop leaves the line masked
// and the vector as the start found it.
#include "host/core/descriptors.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/interrupt_frame.h"
#include "player/screen/interrupt_entry.h"
#include "player/sound/raster_colour_flag.h"
#include "player/sound_cards/sb_card_access.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {
using namespace sb_driver_state;
using namespace sb_dma_buffer;
namespace caps = sb_capability_set;

constexpr u32 highest_irq = 7, highest_dma_channel = 3;
constexpr u32 test_rate = 10000, test_block = 1000, test_reblock = 256;
constexpr u32 wanted_interrupts = 4, test_ticks = 36;
constexpr i32 smallest_half = 128;
constexpr u32 lowest_refill_rate = 1, highest_refill_rate = 280;
constexpr u8 command_auto = 0x1C;
constexpr u32 raster_red = 63, raster_green = 63;

// set_raster_colour on DAC entry 0, when the raster-colour flag is set.
void mark_raster(u32 red, u32 green, u32 caller) {
    if (mem_read32(raster_colour_flag) == 0) return;
    regs.eax = 0;
    regs.edx = red;
    regs.ebx = green;
    regs.ecx = 0;
    guest_call(set_raster_colour, caller);
}

// player_sb_refill_half of the half `index` with the half size.
void refill(u32 index, u32 caller) {
    regs.eax = mem_read32(halves + 4 * index);
    regs.edx = mem_read32(half_size);
    guest_call(player_sb_refill_half, caller);
}

void acknowledge() { port_in8(sb_port(sb_ports::read_status)); }

void count_interrupt() { mem_write32(interrupt_count, mem_read32(interrupt_count) + 1); }

// The entries: interrupts on, every register and DS, ES, FS, GS saved, DS
// and ES loaded with the data selector, DF cleared, the handler called;
// the frame popped and the interrupt returned from.
void interrupt_entry(recompiled_fn handler, u32 entry) {
    // 1.
    sti();
    // 2.
    push_all_and_segments();
    // 3.
    load_seg(seg_ds, player_data_selector);
    load_seg(seg_es, player_data_selector);
    // 4.
    regs.df = 0;
    guest_call(handler, entry);
    // 5.
    pop_segments_and_all();
    iret();
}
}  // namespace

// 0x40fd40: EAX = rate asked for (Hz), EDX = base port, EBX = DMA channel,
// ECX = IRQ. Tests the interrupt, resets the DSP, clears the buffer, hooks
// the vector with the entry of the transfer mode, unmasks the line,
// programs the nearest rate the card allows, sizes the halves to one refill
// period, fills both and starts the DMA. EAX = the rate programmed, or 0 (an
// IRQ above 7 or a channel above 3 touch nothing). Changes EBX, ECX, EDX;
// keeps ESI, EDI, EBP.
GUEST_FUNCTION(player_sb_init) {
    // 1.
    if (regs.ecx > highest_irq || lo16(regs.ebx) > highest_dma_channel) {
        regs.eax = 0;
        guest_return();
        return;
    }
    push32(regs.esi);
    regs.esi = regs.eax;
    const auto fail = [] {
        regs.eax = 0;
        regs.esi = pop32();
        guest_return();
    };
    // 2.
    regs.eax = regs.edx;
    regs.edx = regs.ebx;
    regs.ebx = regs.ecx;
    guest_call(player_sb_test_irq, player_sb_init_address);
    if (regs.eax == 0) return fail();
    // 3.
    guest_call(player_sb_reset_dsp, player_sb_init_address);
    if (regs.eax == 0) return fail();
    // 4.
    guest_call(player_sb_prepare_buffer, player_sb_init_address);
    if (regs.eax == 0) return fail();
    // 5.
    if (mem_read16(caps::mono_switch) != 0) guest_call(player_sb_set_mono, player_sb_init_address);
    // 6.
    guest_call(player_sb_enable_speaker, player_sb_init_address);
    // 7.
    const i32 lowest = mem_read16(caps::lowest_rate), highest = mem_read16(caps::highest_rate);
    if (static_cast<i32>(regs.esi) < lowest)
        regs.esi = static_cast<u32>(lowest);
    else if (static_cast<i32>(regs.esi) > highest)
        regs.esi = static_cast<u32>(highest);
    // 8.-9.
    const bool auto_mode = mem_read16(caps::auto_initialise) != 0;
    sb_hook_vector(auto_mode ? player_sb_auto_isr_address : player_sb_single_isr_address, player_sb_init_address);
    // 10.
    sb_set_line_masked(false, player_sb_init_address);
    // 11.
    sb_end_of_interrupt();
    // 12.
    regs.eax = regs.esi;
    guest_call(player_sb_set_sample_rate, player_sb_init_address);
    mem_write16(rate_in_effect, lo16(regs.eax));
    // 13.
    mem_write32(half_index, 0);
    // 14.
    regs.ecx = mem_read16(refill_rate);
    regs.eax = mem_read16(rate_in_effect);
    regs.edx = 0;
    i32 size = static_cast<i32>((guest_div(regs.eax, regs.ecx) + 1) & ~1u);
    if (size < smallest_half) size = smallest_half;
    if (size > static_cast<i32>(mem_read32(largest_half))) size = static_cast<i32>(mem_read32(largest_half));
    mem_write32(half_size, static_cast<u32>(size));
    // 15.
    mem_write32(second_half, mem_read32(first_half) + static_cast<u32>(size));
    // 16.
    refill(0, player_sb_init_address);
    refill(1, player_sb_init_address);
    // 17.
    if (auto_mode) {
        regs.eax = mem_read32(first_half);
        regs.edx = 2 * mem_read32(half_size);
        guest_call(player_sb_start_dma_auto, player_sb_init_address);
        regs.eax = mem_read32(half_size);
        guest_call(player_sb_set_block_size, player_sb_init_address);
        sb_write(command_auto, player_sb_init_address);
    } else {
        sb_start_block(mem_read32(first_half), mem_read32(half_size), player_sb_init_address);
    }
    // 18.
    regs.eax = mem_read16(rate_in_effect);
    regs.esi = pop32();
    guest_return();
}

// 0x40fb90: the DSP reset and its speaker off, the DMA halted and masked,
// the line masked, the vector the start saved put back, a specific end of
// interrupt. Changes EAX; keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_sb_shutdown) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    guest_call(player_sb_reset_dsp, player_sb_shutdown_address);        // 1.
    guest_call(player_sb_disable_speaker, player_sb_shutdown_address);  // 2.
    guest_call(player_sb_stop_dma, player_sb_shutdown_address);         // 3.
    sb_set_line_masked(true, player_sb_shutdown_address);               // 4.
    sb_restore_vector(player_sb_shutdown_address);                      // 5.
    sb_end_of_interrupt();                                              // 6.
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x410100: EAX = base port, EDX = DMA channel, EBX = IRQ, stored in the
// driver's words. Resets the DSP and prepares the buffer (else 0 with
// nothing installed), hooks the line with the test entry, unmasks it and
// plays 1000 bytes at 10000 Hz; the entry restarts 256 bytes at every
// interrupt. Waits for four interrupts, at most 36 BIOS ticks, then resets
// the DSP, stops the DMA and puts the vector and the whole mask word back.
// EAX = 1 when four came, else 0. Changes EBX, EDX; keeps ECX, ESI, EDI.
GUEST_FUNCTION(player_sb_test_irq) {
    push32(regs.ecx);
    push32(regs.esi);
    // 1.
    mem_write16(base_port, lo16(regs.eax));
    mem_write16(dma_channel, lo16(regs.edx));
    mem_write16(irq, lo16(regs.ebx));
    // 2.-3.
    guest_call(player_sb_reset_dsp, player_sb_test_irq_address);
    if (regs.eax != 0) guest_call(player_sb_prepare_buffer, player_sb_test_irq_address);
    if (regs.eax != 0) {
        // 4.
        sb_hook_vector(player_sb_test_isr_address, player_sb_test_irq_address);
        // 5.
        guest_call(player_get_pic_masks, player_sb_test_irq_address);
        regs.esi = regs.eax;
        regs.eax = (regs.eax & ~(1u << (mem_read8(irq) & 31))) & 0xFFFF;
        guest_call(player_set_pic_masks, player_sb_test_irq_address);
        // 6.
        sb_end_of_interrupt();
        // 7.
        mem_write32(interrupt_count, 0);
        // 8.-10.
        guest_call(player_sb_disable_speaker, player_sb_test_irq_address);
        regs.eax = test_rate;
        guest_call(player_sb_set_sample_rate, player_sb_test_irq_address);
        sb_start_block(mem_read32(first_half), test_block, player_sb_test_irq_address);
        // 11.
        for (regs.ecx = 0; static_cast<i32>(mem_read32(interrupt_count)) < static_cast<i32>(wanted_interrupts);) {
            guest_call(player_wait_tick, player_sb_test_irq_address);
            if (++regs.ecx == test_ticks) break;
            back_edge();
        }
        // 12.
        guest_call(player_sb_reset_dsp, player_sb_test_irq_address);
        guest_call(player_sb_stop_dma, player_sb_test_irq_address);
        // 13.
        sb_restore_vector(player_sb_test_irq_address);
        regs.eax = regs.esi;
        guest_call(player_set_pic_masks, player_sb_test_irq_address);
        sb_end_of_interrupt();
        // 14.
        regs.eax = static_cast<i32>(mem_read32(interrupt_count)) >= static_cast<i32>(wanted_interrupts) ? 1 : 0;
    }
    regs.esi = pop32();
    regs.ecx = pop32();
    guest_return();
}

// 0x40f518, the single-cycle mode's vector target.
GUEST_FUNCTION(player_sb_single_isr) { interrupt_entry(player_sb_handle_single_block, player_sb_single_isr_address); }

// 0x40f536, the auto-initialised mode's vector target.
GUEST_FUNCTION(player_sb_auto_isr) { interrupt_entry(player_sb_handle_auto_block, player_sb_auto_isr_address); }

// 0x40f554, the interrupt test's vector target.
GUEST_FUNCTION(player_sb_test_isr) { interrupt_entry(player_sb_handle_test_irq, player_sb_test_isr_address); }

// 0x40ff90: the DSP acknowledged, the other half started at once, the half
// that finished refilled, the index flipped to the half playing, the
// interrupt counted and ended; DAC entry 0 red meanwhile when the
// raster-colour flag is set. Changes EAX; keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_sb_handle_single_block) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    acknowledge();  // 1.
    // 2.
    const u32 index = mem_read32(half_index);
    sb_start_block(mem_read32(halves + 4 * (index ^ 1)), mem_read32(half_size), player_sb_handle_single_block_address);
    mark_raster(raster_red, 0, player_sb_handle_single_block_address);      // 3.
    refill(mem_read32(half_index), player_sb_handle_single_block_address);  // 4.
    mem_write32(half_index, mem_read32(half_index) ^ 1);                    // 5.
    count_interrupt();                                                      // 6.
    mark_raster(0, 0, player_sb_handle_single_block_address);               // 7.
    sb_end_of_interrupt();                                                  // 8.
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x410050: the DSP acknowledged; the half the DMA is not reading refilled
// (the second while the position lies below it) and kept as the index; the
// interrupt counted and ended; DAC entry 0 red meanwhile when the
// raster-colour flag is set. Changes EAX; keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_sb_handle_auto_block) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    acknowledge();                                                    // 1.
    mark_raster(raster_red, 0, player_sb_handle_auto_block_address);  // 2.
    // 3.
    guest_call(player_sb_get_dma_address, player_sb_handle_auto_block_address);
    mem_write32(half_index, static_cast<i32>(regs.eax) < static_cast<i32>(mem_read32(second_half)) ? 1 : 0);
    refill(mem_read32(half_index), player_sb_handle_auto_block_address);  // 4.
    count_interrupt();                                                    // 5.
    mark_raster(0, 0, player_sb_handle_auto_block_address);               // 6.
    sb_end_of_interrupt();                                                // 7.
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x410280: the DSP acknowledged, 256 bytes restarted from the first half,
// the interrupt counted and ended; DAC entry 0 green meanwhile when the
// raster-colour flag is set. Changes EAX; keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_sb_handle_test_irq) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    mark_raster(0, raster_green, player_sb_handle_test_irq_address);
    acknowledge();
    sb_start_block(mem_read32(first_half), test_reblock, player_sb_handle_test_irq_address);
    count_interrupt();
    sb_end_of_interrupt();
    mark_raster(0, 0, player_sb_handle_test_irq_address);
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x40fd20: EAX = address of a half, EDX = byte count. The refill callback
// called through the entry table with them, or rt_memset with 80h when none
// is set. EAX, ECX, EDX as the callee leaves them; keeps EBX.
GUEST_FUNCTION(player_sb_refill_half) {
    push32(regs.ebx);
    const u32 callback = mem_read32(refill_callback);
    if (callback != 0) {
        guest_call_indirect(callback, player_sb_refill_half_address);
    } else {
        regs.ebx = regs.edx;
        regs.edx = silence;
        guest_call(rt_memset, player_sb_refill_half_address);
    }
    regs.ebx = pop32();
    guest_return();
}

// 0x40fd10: EAX = the refill callback, 0 for silence. Every register kept.
GUEST_FUNCTION(player_sb_set_refill_callback) {
    mem_write32(refill_callback, regs.eax);
    guest_return();
}

// 0x40fcf0: EAX = refills per second, clamped to 1-280 (signed) and kept as
// the refill-rate word; EAX = the clamped value. Keeps the rest.
GUEST_FUNCTION(player_sb_set_refill_rate) {
    const i32 wanted = static_cast<i32>(regs.eax);
    if (wanted < static_cast<i32>(lowest_refill_rate))
        regs.eax = lowest_refill_rate;
    else if (wanted > static_cast<i32>(highest_refill_rate))
        regs.eax = highest_refill_rate;
    mem_write16(refill_rate, lo16(regs.eax));
    guest_return();
}

}  // namespace zuzi
