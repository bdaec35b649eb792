// The GUS stream: one voice loops over a block of card memory with two
// halves; at the end of each half the voice's wavetable interrupt runs the
// refill, which points the voice's loop at the half now playing, has the
// producer fill the transfer buffer and starts its upload into the half
// just finished (the card turns the unsigned samples signed), without
// waiting. Also the release of every channel and sample with the card
// memory.
#include "host/core/guest_arithmetic.h"
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_data.h"
#include "player/sound_cards/gus_ports.h"
#include "player/sound_cards/gus_sample_record.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

using namespace gus_driver_state;

constexpr u32 buffer_alignment = 256, lead_in = 31, block_extra = 32;
constexpr u32 stream_mode = 0x21;  // end-of-loop interrupt and roll-over
constexpr u32 invert_top_bit = 0x80;
constexpr u8 silence = 0x80;
constexpr i32 no_buffer = -4;
constexpr u8 voice_control = 0x00, loop_start_high = 0x02, loop_start_low = 0x03, loop_end_high = 0x04,
             loop_end_low = 0x05, volume_control = 0x0D, read_offset = 0x80, position_high = 0x8A, position_low = 0x8B;

u32 position_of(u32 voice) {
    regs.eax = voice;
    guest_call(player_gus_read_voice_position, player_gus_refill_stream_address);
    return regs.eax;
}

}  // namespace

// player_gus_start_stream (0x40d930): EAX = voice, EDX = rate in Hz, EBX =
// refills per second (1 or more). The transfer buffer taken once, a block of
// two chunks of rate / refills (rounded up to 32, at most the buffer) and 32
// bytes taken in card memory and cleared, the voice tuned and started over
// the first half with the refill on its wavetable interrupt. EAX = the rate,
// -4 without a buffer, or the allocator's negative result. Keeps ECX, ESI,
// EDI, EBP. Calls player_sound_alloc_dma_buffer, player_gus_stop_voice,
// player_gus_alloc_memory, player_gus_poke, player_gus_set_voice_rate,
// player_gus_set_pan_spread, player_gus_start_voice.
GUEST_FUNCTION(player_gus_start_stream) {
    // 1.
    push32(regs.ecx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    const u32 refills = regs.ebx;
    auto finish = [](u32 result) {
        regs.eax = result;
        regs.ebp = pop32();
        regs.edi = pop32();
        regs.esi = pop32();
        regs.ecx = pop32();
        guest_return();
    };
    // 2.
    if (mem_read32(stream_buffer) == 0) {
        regs.eax = mem_read32(gus_driver_data::stream_buffer_size);
        regs.edx = buffer_alignment;
        guest_call(player_sound_alloc_dma_buffer, player_gus_start_stream_address);
        mem_write32(stream_buffer, regs.eax);
        if (regs.eax == 0) return finish(static_cast<u32>(no_buffer));
    }
    // 3.
    const i32 q = guest_idiv(static_cast<i32>(regs.edi), static_cast<i32>(refills));
    i32 chunk = (q + 31) & ~31;
    const i32 largest = static_cast<i32>(mem_read32(gus_driver_data::stream_buffer_size));
    if (chunk > largest) chunk = largest;
    const u32 c = static_cast<u32>(chunk);
    // 4.
    regs.eax = regs.esi;
    guest_call(player_gus_stop_voice, player_gus_start_stream_address);
    // 5.
    regs.eax = 2 * c + block_extra;
    guest_call(player_gus_alloc_memory, player_gus_start_stream_address);
    if (static_cast<i32>(regs.eax) < 0) return finish(regs.eax);
    const u32 base = regs.eax;
    // 6.
    mem_write32(stream_base, base);
    mem_write32(stream_chunk, c);
    mem_write32(stream_half, 1);
    mem_write32(stream_refill_callback, 0);
    mem_write32(gus_driver_data::stream_voice, regs.esi);
    // 7.
    for (u32 i = 0; i < 2 * c + block_extra; ++i) {
        regs.eax = base + i;
        regs.edx = 0;
        guest_call(player_gus_poke, player_gus_start_stream_address);
        back_edge();
    }
    // 8.
    regs.eax = regs.esi;
    regs.edx = regs.edi;
    guest_call(player_gus_set_voice_rate, player_gus_start_stream_address);
    // 9.
    mem_write32(wavetable_hook, player_gus_refill_stream_address);
    // 10.
    regs.eax = 0;
    guest_call(player_gus_set_pan_spread, player_gus_start_stream_address);
    // 11.
    push32(stream_mode);
    regs.eax = regs.esi;
    regs.edx = base;
    regs.ebx = base + lead_in;
    regs.ecx = base + c + lead_in;
    guest_call(player_gus_start_voice, player_gus_start_stream_address);
    // 12.
    finish(regs.edi);
}

// player_gus_refill_stream (0x40d620): EAX = the voice of a wavetable
// interrupt; the stream's voice only. With the hook off meanwhile: the half
// the voice plays found from its position, its loop pointed at that half's
// end (roll-over on into the second half, or a loop back to the block's
// start), the buffer filled by the refill callback (or with silence), the
// loop-start byte set after a second-half fill, and the upload of the
// buffer into the half just finished started without a wait. EAX changed;
// keeps the rest. Calls player_gus_read_voice_position, player_gus_delay,
// the refill callback or rt_memset, player_gus_poke, player_gus_upload.
GUEST_FUNCTION(player_gus_refill_stream) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.ebx = regs.eax;
    if (regs.ebx == mem_read32(gus_driver_data::stream_voice)) {
        const u32 voice = regs.ebx;
        // 2.
        mem_write32(wavetable_hook, 0);
        // 3.
        u32 position = position_of(voice);
        for (u32 again = position_of(voice); again != position; again = position_of(voice)) {
            position = again;
            back_edge();
        }
        // 4.
        const u32 base = mem_read32(stream_base), chunk = mem_read32(stream_chunk);
        const u32 half = static_cast<i32>(position) >= static_cast<i32>(base + chunk) ? 1 : 0;
        mem_write32(stream_half, half);
        // 5.
        const u32 loop_start = base + lead_in;
        // 6.-7.
        const u32 loop_end = half == 0 ? base + chunk + lead_in : base + 2 * chunk + lead_in;
        gus::interrupts_off();
        gus::select_voice(voice);
        u8 control = gus::read8(volume_control | read_offset);
        control = half == 0 ? control | 0x04 : control & 0xFB;
        gus::write8(volume_control, control);
        guest_call(player_gus_delay, player_gus_refill_stream_address);
        port_out8(gus::port_of(data8_port), control);
        gus::write16(loop_start_high, gus::address_high(loop_start));
        gus::write16(loop_start_low, gus::address_low(loop_start));
        gus::write16(loop_end_high, gus::address_high(loop_end));
        gus::write16(loop_end_low, gus::address_low(loop_end));
        gus::select_voice(voice);
        gus::write8(voice_control, half == 0 ? 0x20 : 0x28);
        gus::interrupts_restored();
        const u32 buffer = mem_read32(stream_buffer);
        if (const u32 callback = mem_read32(stream_refill_callback)) {
            regs.eax = buffer;
            regs.edx = chunk;
            guest_call_indirect(callback, player_gus_refill_stream_address);
        } else {
            regs.eax = buffer;
            regs.edx = silence;
            regs.ebx = chunk;
            guest_call(rt_memset, player_gus_refill_stream_address);
        }
        if (half == 0) {
            regs.eax = loop_start;
            regs.edx = mem_read8(buffer + chunk - 1) ^ 0x80u;
            guest_call(player_gus_poke, player_gus_refill_stream_address);
        }
        push32(0);
        regs.eax = buffer;
        regs.edx = invert_top_bit;
        regs.ebx = half == 0 ? base + block_extra + chunk : base + block_extra;
        regs.ecx = chunk;
        guest_call(player_gus_upload, player_gus_refill_stream_address);
        // 8.
        mem_write8(stream_half, mem_read8(stream_half) ^ 1);
        // 9.
        mem_write32(wavetable_hook, player_gus_refill_stream_address);
    }
    // 10.
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_gus_read_voice_position (0x40d580): EAX = voice. EAX = its current
// position as a 20-bit card byte address (a 16-bit voice's word address
// turned back into bytes); keeps the rest.
GUEST_FUNCTION(player_gus_read_voice_position) {
    gus::interrupts_off();
    gus::select_voice(regs.eax);
    const u32 high = gus::read16(position_high);
    const u32 low = gus::read16(position_low);
    const u8 control = gus::read8(voice_control | read_offset);
    gus::interrupts_restored();
    u32 address = ((high << 7) | ((low >> 9) & 0x7F)) & 0xFFFFF;
    if (control & 0x04) address = (address & 0xC0000) | ((address << 1) & 0x3FFFF);
    regs.eax = address;
    guest_return();
}

// player_gus_set_refill_callback (0x40d920): EAX = the stream's refill
// callback, 0 for silence. Keeps everything.
GUEST_FUNCTION(player_gus_set_refill_callback) {
    mem_write32(stream_refill_callback, regs.eax);
    guest_return();
}

// player_gus_reset_samples (0x40d4a0): every channel released, every sample
// record freed, the card-memory allocator reset. EAX = the card memory size;
// keeps the rest. Calls player_gus_play_channel, player_gus_reset_memory.
GUEST_FUNCTION(player_gus_reset_samples) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    // 2.
    for (i32 c = 0; c < static_cast<i32>(mem_read32(voice_count)) / 2; ++c) {
        push32(0);
        regs.eax = static_cast<u32>(c);
        regs.edx = 0;
        regs.ebx = 0;
        regs.ecx = 0;
        guest_call(player_gus_play_channel, player_gus_reset_samples_address);
        back_edge();
    }
    // 3.
    for (u32 n = 0; n < gus_sample_record::count; ++n) {
        mem_write32(gus_sample_record::at(n) + gus_sample_record::start, 0xFFFFFFFFu);
        back_edge();
    }
    // 4.
    guest_call(player_gus_reset_memory, player_gus_reset_samples_address);
    // 5.
    regs.edi = pop32();
    regs.esi = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

}  // namespace zuzi
