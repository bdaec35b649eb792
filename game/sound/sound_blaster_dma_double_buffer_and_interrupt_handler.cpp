// Sound Blaster DMA double buffer and interrupt handler. The DSP plays one
// block of unsigned 8-bit samples from one half buffer while the other half
// holds the next block, mixed when the previous block ended. Each interrupt
// points the 8237 (single mode, no auto-initialise) at the half mixed last,
// acknowledges the DSP, restarts a single-cycle DSP, switches halves and
// mixes the other one, unless a mix is still running.
#include "game/sound/entries.h"
#include "game/sound/sb_dsp_io.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "game/system/handler_frame.h"
#include "host/core/interrupts.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {
constexpr u8 command_rate_sb16 = 0x41, command_time_constant = 0x40;
constexpr u8 command_sb16_8_bit_auto = 0xC6, sb16_mode_stereo_unsigned = 0x20;
constexpr u8 command_block_size = 0x48, command_auto = 0x1C, command_high_speed_auto = 0x90;
constexpr u8 command_single = 0x14, command_high_speed_single = 0x91;
constexpr i32 high_speed_rate = 23000;
constexpr u32 silence = 0x80808080;
constexpr u8 end_of_interrupt = 0x20;
constexpr u16 master_command_port = 0x20;

void out_word(u32 port_word, u32 value) { port_out8(sb_port(port_word), static_cast<u8>(value)); }

// Bytes 8-bit samples of one block: 2 x block_frames on a stereo card.
u32 block_samples() {
    const u32 frames = mem_read32(sound_driver_state::block_frames);
    return sb_stereo_card() ? 2 * frames : frames;
}

// Steps 2-7 of the handler, which the restart repeats: the channel at the
// current half with the block's count, then the DSP acknowledged.
void program_dma_block() {
    out_word(sb_state::sb_dma_mask_port, mem_read32(sb_state::sb_dma_mask_value));
    out_word(sb_state::sb_dma_flipflop_port, 0);
    const u32 half = mem_read32(sound_driver_state::dma_current_half);
    out_word(sb_state::sb_dma_address_port, half);
    out_word(sb_state::sb_dma_address_port, half >> 8);
    const u32 shift = sb_stereo_card() ? 1 : 0;
    const u32 count = (mem_read32(sound_driver_state::block_frames) << shift) - 1;
    out_word(sb_state::sb_dma_count_port, count);
    out_word(sb_state::sb_dma_count_port, count >> 8);
    out_word(sb_state::sb_dma_mask_port, mem_read32(sb_state::sb_dma_unmask_value));
    port_in8(sb_port(sb_state::sb_port_read_status));
}

// One block mixer: each sounding voice into 16-bit words from the current
// half (the first stored, the others added), the sums' high bytes packed in
// place as unsigned samples; silence when no voice sounds. The loop words
// live in guest memory at `statics`.
void mix_block(u32 samples, recompiled_fn mix_voice, u32 statics, u32 caller) {
    push_registers({ebx, ecx, edx, esi, ebp});
    const u32 half = mem_read32(sound_driver_state::dma_current_half);
    // 1.
    mem_write32(statics + sb_mix_statics::count, samples);
    mem_write32(statics + sb_mix_statics::mixed, 0);
    // 2.
    for (mem_write32(statics + sb_mix_statics::voice, 0);
         mem_read32(statics + sb_mix_statics::voice) < voice_table::count;
         mem_write32(statics + sb_mix_statics::voice, mem_read32(statics + sb_mix_statics::voice) + 1)) {
        const u32 v = mem_read32(statics + sb_mix_statics::voice);
        if (mem_read32(voice_table::at(voice_table::position, v)) != 0) {
            regs.eax = v;
            regs.ebx = half;
            regs.ecx = half + 2 * mem_read32(statics + sb_mix_statics::count);
            regs.edx = mem_read32(statics + sb_mix_statics::mixed) != 0 ? 1 : 0;
            guest_call(mix_voice, caller);
            mem_write32(statics + sb_mix_statics::mixed, 1);
        }
        back_edge();
    }
    const i32 count = static_cast<i32>(mem_read32(statics + sb_mix_statics::count));
    if (mem_read32(statics + sb_mix_statics::mixed) != 0) {
        // 3. Byte j is read at 2j + 1 before any write can reach it.
        for (mem_write32(statics + sb_mix_statics::byte_index, 0);
             static_cast<i32>(mem_read32(statics + sb_mix_statics::byte_index)) < count;
             mem_write32(statics + sb_mix_statics::byte_index, mem_read32(statics + sb_mix_statics::byte_index) + 1)) {
            const u32 j = mem_read32(statics + sb_mix_statics::byte_index);
            mem_write8(half + j, mem_read8(half + 2 * j + 1) ^ 0x80);
            back_edge();
        }
    } else {
        // 4. Whole dwords: the count rounded up to a multiple of 4.
        for (mem_write32(statics + sb_mix_statics::byte_index, 0);
             static_cast<i32>(mem_read32(statics + sb_mix_statics::byte_index)) < count;
             mem_write32(statics + sb_mix_statics::byte_index, mem_read32(statics + sb_mix_statics::byte_index) + 4)) {
            mem_write32(half + mem_read32(statics + sb_mix_statics::byte_index), silence);
            back_edge();
        }
    }
    pop_registers({ebx, ecx, edx, esi, ebp});
}
}  // namespace

// 0x42a500. With interrupts off: the DSP's rate (SB16: 41h with the rate,
// high byte first; others: 40h with the time constant), then the 8237 mode
// and the page of dma_current_half. Keeps ECX and EDX.
GUEST_FUNCTION(sb_set_rate_and_dma_page) {
    if (mem_read32(sb_state::sb_16) != 0) {
        // 1.
        const u32 rate = mem_read32(sound_driver_state::output_rate);
        sb_dsp_write(command_rate_sb16);
        sb_dsp_write(static_cast<u8>(rate >> 8));
        sb_dsp_write(static_cast<u8>(rate));
    } else {
        // 2.
        sb_dsp_write(command_time_constant);
        sb_dsp_write(mem_read8(sound_driver_state::sb_time_constant));
    }
    // 3.
    regs.eax = mem_read32(sb_state::sb_dma_mode);
    out_word(sb_state::sb_dma_mode_port, regs.eax);
    // 4.
    regs.eax = mem_read32(sound_driver_state::dma_current_half) >> 16;
    out_word(sb_state::sb_dma_page_port, regs.eax);
    guest_return();
}

// 0x42a594. With interrupts off: one block of block_samples() - 1 (low byte
// first) started with the card's output command: SB16 C6h 20h; an
// auto-initialising DSP 48h and then 1Ch, or 90h from 23000 Hz on; others
// 14h, or 48h and 91h from 23000 Hz on. Keeps EBX, ECX, EDX, ESI.
GUEST_FUNCTION(sb_start_dsp_block) {
    const u32 length = block_samples() - 1;
    const u8 lo = static_cast<u8>(length), hi = static_cast<u8>(length >> 8);
    const bool high_speed = static_cast<i32>(mem_read32(sound_driver_state::output_rate)) >= high_speed_rate;
    if (mem_read32(sb_state::sb_16) != 0) {
        sb_dsp_write(command_sb16_8_bit_auto);
        sb_dsp_write(sb16_mode_stereo_unsigned);
        sb_dsp_write(lo);
        sb_dsp_write(hi);
    } else if (mem_read32(sb_state::sb_auto_init) != 0 || high_speed) {
        sb_dsp_write(command_block_size);
        sb_dsp_write(lo);
        sb_dsp_write(hi);
        const bool auto_init = mem_read32(sb_state::sb_auto_init) != 0;
        sb_dsp_write(auto_init ? (high_speed ? command_high_speed_auto : command_auto) : command_high_speed_single);
    } else {
        sb_dsp_write(command_single);
        sb_dsp_write(lo);
        sb_dsp_write(hi);
    }
    regs.eax = length;
    guest_return();
}

// 0x42a728. 2 x block_frames samples, left and right interleaved, into
// dma_current_half. Keeps EBX, ECX, EDX, ESI, EBP. Callee: mix_voice_stereo
// for each sounding voice.
GUEST_FUNCTION(sb_mix_stereo_block) {
    mix_block(2 * mem_read32(sound_driver_state::block_frames), mix_voice_stereo, sb_mix_statics::stereo,
              sb_mix_stereo_block_address);
    guest_return();
}

// 0x42a813. block_frames samples into dma_current_half. Keeps EBX, ECX,
// EDX, ESI, EBP. Callee: mix_voice_mono for each sounding voice.
GUEST_FUNCTION(sb_mix_mono_block) {
    mix_block(mem_read32(sound_driver_state::block_frames), mix_voice_mono, sb_mix_statics::mono,
              sb_mix_mono_block_address);
    guest_return();
}

// 0x42a900, the card's interrupt vector. Re-arms the channel on the half
// mixed last, acknowledges the DSP, restarts a single-cycle one, switches to
// the other half and mixes it when no mix is in progress, and ends the
// interrupt at the master and, for IRQs 8-15, the slave. Every register and
// DS, ES, FS, GS come back. Callees: rt_load_data_segment,
// sb_start_dsp_block, sb_mix_stereo_block or sb_mix_mono_block.
GUEST_FUNCTION(sb_isr) {
    // 1.
    handler_prologue(sb_isr_address);
    // 2.-7.
    program_dma_block();
    // 8.
    if (mem_read32(sb_state::sb_auto_init) == 0) guest_call(sb_start_dsp_block, sb_isr_address);
    // 9.
    const u8 index = mem_read8(sound_driver_state::dma_half_index) ^ 1;
    mem_write8(sound_driver_state::dma_half_index, index);
    mem_write32(sound_driver_state::dma_current_half, mem_read32(sound_driver_state::dma_halves + 4 * index));
    // 10.
    if (mem_read32(sb_state::sb_mix_busy) == 0) {
        mem_write32(sb_state::sb_mix_busy, 1);
        if (sb_stereo_card())
            guest_call(sb_mix_stereo_block, sb_isr_address);
        else if (mem_read32(sb_state::sb_mono) != 0)
            guest_call(sb_mix_mono_block, sb_isr_address);
        mem_write32(sb_state::sb_mix_busy, 0);
    }
    // 11.
    port_out8(master_command_port, end_of_interrupt);
    if (mem_read32(sb_state::sb_pic_command_port) != master_command_port)
        port_out8(sb_port(sb_state::sb_pic_command_port), end_of_interrupt);
    // 12.
    handler_epilogue();
}

}  // namespace krnx
