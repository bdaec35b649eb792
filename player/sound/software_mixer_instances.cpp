// The software mixer's two instances, each bound to one card's stream: the
// GUS-side one (device 4) and the Sound-Blaster-side one (device 16). A
// start resets the instance's voices, builds its volume table (in
// conventional memory taken at its first start and kept) and registers the
// instance's refill routine with the card's stream; the stop takes it off
// again. The refill routines run at interrupt time and mix the voices into
// the card's buffer. Beneath them: the tick-routine setters, the voice
// resets, a voice's step from a note period, the volume table's builder,
// the silence that reset voices play and the clearing of the mixer's
// sample table.
#include <algorithm>
#include <bit>

#include "host/core/guest_arithmetic.h"
#include "host/core/x87.h"
#include "player/sound/entries.h"
#include "player/sound/mixer_instance.h"
#include "player/sound/mixer_sample_table.h"
#include "player/sound/mixer_voice.h"
#include "player/sound/mixer_volume_table.h"
#include "player/sound/silence_buffer.h"
#include "player/sound_cards/entries.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

constexpr i32 lowest_period = 113, highest_period = 856;
constexpr i32 note_clock = 3579968;  // Hz x period
constexpr u32 highest_volume = 64, volume_step = 2;
// 0.6 in single precision as the double pushed for rt_pow.
constexpr u32 exponent_high = 0x3fe33333, exponent_low = 0x40000000;
// build_volume_table's frame, from ESP.
constexpr u32 frame_power = 0, frame_product = 4, frame_entry = 8, frame_bytes = 12;

void fpu_push(double value) {
    regs.fpu.top = (regs.fpu.top - 1) & 7;
    regs.fpu.slots[regs.fpu.top] = value;
}
double fpu_pop() {
    const double value = regs.fpu.slots[regs.fpu.top & 7];
    regs.fpu.top = (regs.fpu.top + 1) & 7;
    return value;
}
double read_single(u32 address) { return std::bit_cast<float>(mem_read32(address)); }
void write_single(u32 address, double value) { mem_write32(address, std::bit_cast<u32>(static_cast<float>(value))); }

// A start, the same on both sides: EAX = voices, EDX = rate.
// EAX = the refill routine's address as the card's setter leaves it, or 0
// without table memory. Keeps EBX.
void start_instance(u32 block, recompiled_fn& set_refill_callback, u32 refill_address, u32 caller) {
    // 1.
    push32(regs.ebx);
    regs.ebx = regs.eax;
    // 2.
    mem_write32(block + mixer_instance::voice_count, regs.eax);
    mem_write32(block + mixer_instance::rate, regs.edx);
    // 3.
    regs.eax = block;
    guest_call(reset_mixer_voices, caller);
    // 4.
    if (mem_read32(block + mixer_instance::volume_table) == 0) {
        regs.eax = mixer_volume_table::size;
        guest_call(player_sound_alloc_conventional, caller);
        mem_write32(block + mixer_instance::volume_table, regs.eax);
        if (regs.eax == 0) {
            regs.ebx = pop32();
            return;
        }
    }
    // 5.
    regs.eax = mem_read32(block + mixer_instance::volume_table);
    regs.edx = regs.ebx;
    guest_call(build_volume_table, caller);
    // 6.
    regs.eax = refill_address;
    guest_call(set_refill_callback, caller);
    // 7.
    regs.ebx = pop32();
}

// A refill: EAX = buffer, EDX = bytes; the block's voices mixed into it.
// Keeps EBX, ECX (and ESI, EDI, EBP through player_mix_voices).
void refill_instance(u32 block, u32 caller) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    // 2.
    push32(mem_read32(block + mixer_instance::volume_table));
    // 3.
    regs.ebx = regs.edx;
    regs.edx = regs.eax;
    regs.eax = block;
    regs.ecx = mem_read32(block + mixer_instance::tick_routine);
    guest_call(player_mix_voices, caller);
    // 4.
    regs.ecx = pop32();
    regs.ebx = pop32();
}

// The stop: 0 to the card's setter; EAX = 0.
void stop_instance(recompiled_fn& set_refill_callback, u32 caller) {
    regs.eax = 0;
    guest_call(set_refill_callback, caller);
}

void clear_tick(u32 block) {
    push32(regs.edx);
    regs.edx = 0;
    mem_write32(block + mixer_instance::tick_routine, regs.edx);
    regs.edx = pop32();
}

}  // namespace

// player_mixer_gus_set_tick (0x409fa0): EAX = tick routine (0 allowed),
// stored as the GUS-side instance's. Keeps every register.
GUEST_FUNCTION(player_mixer_gus_set_tick) {
    mem_write32(mixer_instance::gus + mixer_instance::tick_routine, regs.eax);
    guest_return();
}

// player_mixer_gus_clear_tick (0x409fb0): no tick routine on the GUS side.
// Keeps every register.
GUEST_FUNCTION(player_mixer_gus_clear_tick) {
    clear_tick(mixer_instance::gus);
    guest_return();
}

// player_mixer_gus_refill (0x40a040): the GUS stream's refill routine, EAX
// = buffer, EDX = bytes. Keeps EBX, ECX, ESI, EDI, EBP. Calls
// player_mix_voices.
GUEST_FUNCTION(player_mixer_gus_refill) {
    refill_instance(mixer_instance::gus, player_mixer_gus_refill_address);
    guest_return();
}

// player_mixer_gus_init (0x40a060): EAX = voices (1-16), EDX = rate in Hz.
// EAX = player_mixer_gus_refill's address, registered with the GUS stream,
// or 0 when no table memory could be had. Keeps EBX, ECX, ESI, EDI, EBP.
// Calls reset_mixer_voices, player_sound_alloc_conventional (first start
// only), build_volume_table, player_gus_set_refill_callback.
GUEST_FUNCTION(player_mixer_gus_init) {
    start_instance(mixer_instance::gus, player_gus_set_refill_callback, player_mixer_gus_refill_address,
                   player_mixer_gus_init_address);
    guest_return();
}

// player_mixer_gus_shutdown (0x40a0b0): the GUS stream without a refill
// routine; EAX = 0. Calls player_gus_set_refill_callback.
GUEST_FUNCTION(player_mixer_gus_shutdown) {
    stop_instance(player_gus_set_refill_callback, player_mixer_gus_shutdown_address);
    guest_return();
}

// player_mixer_sb_set_tick (0x40a0c0): as player_mixer_gus_set_tick for the
// Sound-Blaster-side instance.
GUEST_FUNCTION(player_mixer_sb_set_tick) {
    mem_write32(mixer_instance::sb + mixer_instance::tick_routine, regs.eax);
    guest_return();
}

// player_mixer_sb_clear_tick (0x40a0d0).
GUEST_FUNCTION(player_mixer_sb_clear_tick) {
    clear_tick(mixer_instance::sb);
    guest_return();
}

// player_mixer_sb_set_period (0x40a0e0): EAX = voice, EDX = period, for the
// Sound-Blaster-side instance. Keeps EBX, ECX, ESI, EDI, EBP; EAX and EDX as
// set_voice_period leaves them.
GUEST_FUNCTION(player_mixer_sb_set_period) {
    push32(regs.ebx);
    regs.ebx = regs.edx;
    regs.edx = regs.eax;
    regs.eax = mixer_instance::sb;
    guest_call(set_voice_period, player_mixer_sb_set_period_address);
    regs.ebx = pop32();
    guest_return();
}

// player_mixer_sb_refill (0x40a160): as player_mixer_gus_refill.
GUEST_FUNCTION(player_mixer_sb_refill) {
    refill_instance(mixer_instance::sb, player_mixer_sb_refill_address);
    guest_return();
}

// player_mixer_sb_init (0x40a180): as player_mixer_gus_init, registering
// player_mixer_sb_refill through player_sb_set_refill_callback.
GUEST_FUNCTION(player_mixer_sb_init) {
    start_instance(mixer_instance::sb, player_sb_set_refill_callback, player_mixer_sb_refill_address,
                   player_mixer_sb_init_address);
    guest_return();
}

// player_mixer_sb_shutdown (0x40a1d0): as player_mixer_gus_shutdown.
GUEST_FUNCTION(player_mixer_sb_shutdown) {
    stop_instance(player_sb_set_refill_callback, player_mixer_sb_shutdown_address);
    guest_return();
}

// reset_mixer_voice (0x40a5a0): EAX = mixer_instance, EDX = voice index.
// A voice that exists (0 <= EDX < voice_count) becomes silent: volume,
// segment, position and step 0, both segments on the first byte of
// silence_buffer; bytes 2 and 3 of its record stay. Keeps EBX, ECX, ESI,
// EDI, EBP; for a voice that exists EAX = its record, EDX = the end of its
// segments.
GUEST_FUNCTION(reset_mixer_voice) {
    const i32 index = static_cast<i32>(regs.edx);
    if (index < 0 || index >= static_cast<i32>(mem_read32(regs.eax + mixer_instance::voice_count))) {
        guest_return();
        return;
    }
    regs.eax = mixer_instance::voice(regs.eax, regs.edx);
    mem_write8(regs.eax + mixer_voice::volume, 0);
    mem_write8(regs.eax + mixer_voice::segment, 0);
    mem_write32(regs.eax + mixer_voice::position, 0);
    mem_write32(regs.eax + mixer_voice::step, 0);
    regs.edx = silence_buffer::first + 1;
    for (u32 segment = 0; segment < 2; ++segment) {
        mem_write32(regs.eax + mixer_voice::segment_start + 4 * segment, silence_buffer::first);
        mem_write32(regs.eax + mixer_voice::segment_end + 4 * segment, regs.edx);
    }
    guest_return();
}

// reset_mixer_voices (0x40a600): EAX = mixer_instance. time_to_tick 0 and
// every voice below voice_count reset (the count read again after each).
// Keeps EBX, ECX, EDX, ESI, EDI, EBP. Calls reset_mixer_voice.
GUEST_FUNCTION(reset_mixer_voices) {
    push32(regs.ebx);
    push32(regs.edx);
    regs.ebx = regs.eax;
    mem_write32(regs.ebx + mixer_instance::time_to_tick, 0);
    for (regs.edx = 0;
         static_cast<i32>(regs.edx) < static_cast<i32>(mem_read32(regs.ebx + mixer_instance::voice_count));
         ++regs.edx) {
        const u32 index = regs.edx;
        regs.eax = regs.ebx;
        guest_call(reset_mixer_voice, reset_mixer_voices_address);
        regs.edx = index;
        back_edge();
    }
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// set_voice_period (0x40a630): EAX = mixer_instance, EDX = voice index, EBX
// = note period (held at 113-856). The voice's step becomes ((3579968 /
// period) << 15) / rate. For a voice that exists EAX = 7 x index, EDX = the
// step, EBX = the rate; otherwise nothing changes. Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(set_voice_period) {
    // 1.
    const u32 instance = regs.eax;
    const i32 index = static_cast<i32>(regs.edx);
    if (index < 0 || index >= static_cast<i32>(mem_read32(instance + mixer_instance::voice_count))) {
        guest_return();
        return;
    }
    // 2.
    const i32 period = std::clamp(static_cast<i32>(regs.ebx), lowest_period, highest_period);
    // 3.
    const i32 q = guest_idiv(note_clock, period);
    // 4.
    regs.ebx = mem_read32(instance + mixer_instance::rate);
    regs.edx = static_cast<u32>(guest_idiv(shl_wrapping(q, mixer_voice::fraction_bits), static_cast<i32>(regs.ebx)));
    regs.eax = 7 * static_cast<u32>(index);
    mem_write32(mixer_instance::voice(instance, static_cast<u32>(index)) + mixer_voice::step, regs.edx);
    guest_return();
}

// build_volume_table (0x40a880): EAX = 8448 bytes, EDX = voice count n. Row
// i / 2 for i = 0, 2, ..., 64: with p = pow(i x level_factor, 0.6) as a
// single, column j = the low byte of trunc(((single)(s x p) + addend) / n),
// s = j as a signed byte (0x80000000 where that is no 32-bit integer).
// Keeps EBX, ECX, ESI, EDI, EBP and the x87 stack. Calls rt_pow,
// rt_fpu_truncate.
GUEST_FUNCTION(build_volume_table) {
    const u32 table = regs.eax;
    const double voices = static_cast<i32>(regs.edx);
    regs.esp -= frame_bytes;
    const u32 frame = regs.esp;
    // 1.
    for (u32 i = 0;; i += volume_step) {
        // 1.1.
        push32(exponent_high);
        push32(exponent_low);
        const double base = static_cast<double>(i) * read_single(mixer_volume_table::level_factor);
        const u64 base_bits = std::bit_cast<u64>(base);
        push32(static_cast<u32>(base_bits >> 32));
        push32(static_cast<u32>(base_bits));
        guest_call(rt_pow, build_volume_table_address);
        write_single(frame + frame_power, fpu_pop());
        // 1.2.
        regs.eax = mixer_volume_table::row(table, i);
        // 1.3.
        for (u32 j = 0; j < mixer_volume_table::row_size; ++j) {
            const double s = static_cast<i8>(j);
            write_single(frame + frame_product, s * read_single(frame + frame_power));
            fpu_push((read_single(frame + frame_product) + read_single(mixer_volume_table::addend)) / voices);
            guest_call(rt_fpu_truncate, build_volume_table_address);
            fpu_store_int(frame + frame_entry, 4, fpu_pop());
            mem_write8(regs.eax, mem_read8(frame + frame_entry));
            ++regs.eax;
            back_edge();
        }
        back_edge();
        if (i + volume_step > highest_volume) break;
    }
    regs.esp += frame_bytes;
    guest_return();
}

// fill_silence_buffer (0x40a950): 0x80 into the 1024 bytes of
// silence_buffer. EAX = 1024; keeps the rest.
GUEST_FUNCTION(fill_silence_buffer) {
    for (regs.eax = 0; regs.eax < silence_buffer::size; ++regs.eax) {
        mem_write8(silence_buffer::first + regs.eax, silence_buffer::silence);
        back_edge();
    }
    guest_return();
}

// clear_mixer_samples (0x40ad20): 0 into the 384 dwords of
// mixer_sample_table, in ascending order. EAX = 1536; keeps the rest.
GUEST_FUNCTION(clear_mixer_samples) {
    constexpr u32 bytes = mixer_sample_table::count * mixer_sample_table::entry_size;
    for (regs.eax = 0; regs.eax < bytes; regs.eax += mixer_sample_table::entry_size) {
        mem_write32(mixer_sample_table::first + regs.eax, 0);
        back_edge();
    }
    guest_return();
}

}  // namespace zuzi
