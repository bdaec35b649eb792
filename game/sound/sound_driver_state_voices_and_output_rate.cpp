// The eight logical voices and the Sound Blaster's output rate: the voice
// setters keep each voice's step, stereo split and, on a Gravis UltraSound,
// the card's pair in line with its frequency, volume and position;
// start_voice silences a voice before it changes it and makes it audible with
// its last store; the rate words follow the time constant the DSP can play,
// and every rate change restarts the DMA output with a freshly mixed block.
#include "game/sound/entries.h"
#include "host/core/guest_arithmetic.h"
#include "game/sound/gus_state.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
constexpr u32 lowest_rate = 4000, highest_rate = 40000;
constexpr u32 microseconds = 1000000;
constexpr u32 blocks_per_second = 70;
constexpr u32 dsp_poll_limit = 65535;
constexpr u8 dsp_halt_dma = 0xD0;
constexpr u32 halt_repeats = 4;

bool output_is_stereo() { return mem_read32(sb_state::sb_pro) != 0 || mem_read32(sb_state::sb_16) != 0; }

// The volume or pan value x from EDX: the stored one when EDX is negative
// (below 0 counting as 0), then at most 255. Stored in its own array; the
// stereo split recomputed from volume and pan; on a GUS the pair's volumes.
void set_voice_level(u32 array, u32 caller) {
    const u32 voice = regs.eax;
    i32 value = static_cast<i32>(regs.edx);
    if (value < 0) {
        value = static_cast<i32>(mem_read32(voice_table::at(array, voice)));
        if (value < 0) value = 0;
    }
    if (value > 255) value = 255;
    mem_write32(voice_table::at(array, voice), static_cast<u32>(value));
    // 1. and 2.
    const i32 volume = static_cast<i32>(mem_read32(voice_table::at(voice_table::volume, voice)));
    const i32 pan = static_cast<i32>(mem_read32(voice_table::at(voice_table::pan, voice)));
    const i32 side_a = mul_wrapping(volume, pan) >> 8;
    mem_write32(voice_table::at(voice_table::volume_a, voice), static_cast<u32>(side_a));
    mem_write32(voice_table::at(voice_table::volume_b, voice), static_cast<u32>(volume - side_a));
    // 3.
    if (mem_read32(gus_state::gus_dram_kb) != 0) {
        push_registers({ebx});
        regs.eax = voice;
        regs.edx = static_cast<u32>(side_a);
        regs.ebx = static_cast<u32>(volume - side_a);
        guest_call(gus_set_volumes, caller);
        pop_registers({ebx});
    }
}

// One DSP byte: up to 65535 reads of the write port for bit 7 clear, then the
// write whether or not the DSP became ready. EAX, ECX and EDX changed.
void dsp_write(u8 value) {
    regs.edx = mem_read32(sb_state::sb_port_write);
    for (regs.ecx = dsp_poll_limit; regs.ecx != 0; --regs.ecx) {
        set_lo8(regs.eax, port_in8(lo16(regs.edx)));
        if ((lo8(regs.eax) & 0x80) == 0) break;
        back_edge();
    }
    port_out8(lo16(regs.edx), value);
}

void port_write(u32 port_word, u32 value) {
    port_out8(static_cast<u16>(mem_read32(port_word)), static_cast<u8>(value));
}
}  // namespace

// 0x42ac38. EAX voice v, EDX frequency in Hz, negative to keep the stored
// one. voice_step = (frequency << 16) / mixing_rate, unsigned; a GUS pair
// gets the frequency too. Keeps EBX, ECX, ESI, EDI, EBP. Callee:
// gus_set_frequency.
GUEST_FUNCTION(set_voice_frequency) {
    const u32 voice = regs.eax;
    // 1.
    u32 frequency = regs.edx;
    if (static_cast<i32>(frequency) >= 0)
        mem_write32(voice_table::at(voice_table::frequency, voice), frequency);
    else
        frequency = mem_read32(voice_table::at(voice_table::frequency, voice));
    // 2.
    mem_write32(voice_table::at(voice_table::step, voice),
                guest_div(frequency << 16, mem_read32(sound_driver_state::mixing_rate)));
    // 3.
    if (mem_read32(gus_state::gus_dram_kb) != 0) {
        regs.eax = voice;
        regs.edx = frequency;
        guest_call(gus_set_frequency, set_voice_frequency_address);
    }
    guest_return();
}

// 0x42ac88. EAX voice, EDX volume 0-255 (above: 255; negative: the stored
// one). Recomputes volume_a and volume_b. Keeps EBX, ECX, ESI, EDI, EBP.
// Callee: gus_set_volumes.
GUEST_FUNCTION(set_voice_volume) {
    set_voice_level(voice_table::volume, set_voice_volume_address);
    guest_return();
}

// 0x42aceb. EAX voice, EDX stereo position 0-255 (255 the first word of a
// frame alone), as set_voice_volume. Callee: gus_set_volumes.
GUEST_FUNCTION(set_voice_pan) {
    set_voice_level(voice_table::pan, set_voice_pan_address);
    guest_return();
}

// 0x42ad53. EAX voice, EDX sample start, EBX sample end, ECX frequency;
// stack, removed on return: the loop start (on top; 0 = play once), the
// volume, the stereo position. EBX comes back unchanged; keeps ESI, EDI,
// EBP. Callees: gus_start_voice, set_voice_pan, set_voice_volume,
// set_voice_frequency.
GUEST_FUNCTION(start_voice) {
    const u32 voice = regs.eax, start = regs.edx, end = regs.ebx, frequency = regs.ecx;
    const u32 loop = mem_read32(regs.esp + 4);
    const u32 volume = mem_read32(regs.esp + 8);
    const u32 pan = mem_read32(regs.esp + 12);
    // 1. Silent from here on.
    mem_write32(voice_table::at(voice_table::end, voice), end);
    mem_write32(voice_table::at(voice_table::loop, voice), loop);
    mem_write32(voice_table::at(voice_table::position, voice), 0);
    mem_write32(voice_table::at(voice_table::fraction, voice), 0);
    // 2.
    if (mem_read32(gus_state::gus_dram_kb) != 0) {
        push32(0);
        push32(0);
        push32(end);
        push32(loop != 0 ? loop : end);
        regs.eax = voice;
        regs.edx = start;
        regs.ebx = end;
        regs.ecx = 0;
        guest_call(gus_start_voice, start_voice_address);
    }
    // 3.
    regs.eax = voice;
    regs.edx = pan;
    guest_call(set_voice_pan, start_voice_address);
    regs.eax = voice;
    regs.edx = volume;
    guest_call(set_voice_volume, start_voice_address);
    regs.eax = voice;
    regs.edx = frequency;
    guest_call(set_voice_frequency, start_voice_address);
    // 4. Audible.
    mem_write32(voice_table::at(voice_table::position, voice), start);
    regs.ebx = end;
    guest_return(12);
}

// 0x42adca. Mixes one block into dma_current_half, halts the DSP, programs
// the rate, the DMA page, address and count of the block and starts it, all
// with interrupts off. Keeps every register but EAX, and the interrupt flag.
// Callees: sb_mix_stereo_block or sb_mix_mono_block,
// sb_set_rate_and_dma_page, sb_start_dsp_block.
GUEST_FUNCTION(sb_restart_output) {
    // 1.
    push_registers({ecx, edx});
    push32(pushf_value());
    cli();
    // 2.
    const bool stereo = output_is_stereo();
    if (stereo)
        guest_call(sb_mix_stereo_block, sb_restart_output_address);
    else if (mem_read32(sb_state::sb_mono) != 0)
        guest_call(sb_mix_mono_block, sb_restart_output_address);
    // 3.
    for (u32 i = 0; i < halt_repeats; ++i) {
        dsp_write(dsp_halt_dma);
        port_write(sb_state::sb_dma_mask_port, mem_read32(sb_state::sb_dma_mask_value));
        back_edge();
    }
    // 4.
    guest_call(sb_set_rate_and_dma_page, sb_restart_output_address);
    // 5. and 6.
    port_write(sb_state::sb_dma_flipflop_port, 0);
    const u32 half = mem_read32(sound_driver_state::dma_current_half);
    port_write(sb_state::sb_dma_address_port, half);
    port_write(sb_state::sb_dma_address_port, half >> 8);
    // 7.
    const u32 count = (mem_read32(sound_driver_state::block_frames) << (stereo ? 1 : 0)) - 1;
    port_write(sb_state::sb_dma_count_port, count);
    port_write(sb_state::sb_dma_count_port, count >> 8);
    // 8. and 9.
    port_write(sb_state::sb_dma_mask_port, mem_read32(sb_state::sb_dma_unmask_value));
    set_lo8(regs.eax, port_in8(static_cast<u16>(mem_read32(sb_state::sb_port_read_status))));
    // 10.
    guest_call(sb_start_dsp_block, sb_restart_output_address);
    // 11.
    popf_value(pop32());
    pop_registers({ecx, edx});
    guest_return();
}

// 0x42aed0. EAX requested rate in Hz, unsigned, clamped to 4000-40000. Sets
// the time constant, the rate the DSP really plays, the block length (70
// blocks a second) and the mixing rate (half the output on a DSP 3.x,
// whose blocks are halved too); every voice's step and split follow; then
// the output restarts. Keeps every register but EAX. Callees:
// set_voice_frequency, set_voice_volume, sb_restart_output.
GUEST_FUNCTION(sound_set_rate) {
    push_registers({ebx, ecx, edx, esi, edi, ebp});
    // 1.
    u32 rate = regs.eax;
    if (rate < lowest_rate) rate = lowest_rate;
    if (rate > highest_rate) rate = highest_rate;
    // 2.
    const u32 divisor = microseconds / rate;
    mem_write32(sound_driver_state::sb_time_constant, 256 - divisor);
    // 3.
    const u32 output = microseconds / divisor;
    mem_write32(sound_driver_state::output_rate, output);
    // 4.
    u32 frames = output / blocks_per_second;
    // 5.
    u32 mixing = output;
    if (mem_read32(sb_state::sb_pro) != 0) {
        mixing = output / 2;
        frames >>= 1;
    }
    mem_write32(sound_driver_state::block_frames, frames);
    mem_write32(sound_driver_state::mixing_rate, mixing);
    // 6.
    for (u32 voice = 0; voice < voice_table::count; ++voice) {
        regs.eax = voice;
        regs.edx = mem_read32(voice_table::at(voice_table::frequency, voice));
        guest_call(set_voice_frequency, sound_set_rate_address);
        regs.eax = voice;
        regs.edx = mem_read32(voice_table::at(voice_table::volume, voice));
        guest_call(set_voice_volume, sound_set_rate_address);
        back_edge();
    }
    // 7.
    guest_call(sb_restart_output, sound_set_rate_address);
    pop_registers({ebx, ecx, edx, esi, edi, ebp});
    guest_return();
}

// 0x42af91. EAX requested rate: goes on into sound_set_rate while a Sound
// Blaster is in use, else returns at once with nothing changed.
GUEST_FUNCTION(set_sb_rate) {
    if (mem_read32(sb_state::sb_in_use) != 0) {
        sound_set_rate();  // returns to this routine's caller
        return;
    }
    guest_return();
}

}  // namespace krnx
