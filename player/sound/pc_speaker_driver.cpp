// The PC speaker driver: up to four voices on the one square wave of PIT
// channel 2 and the speaker gate of port 61h. A retrace-timer client serves
// one voice per tick (about 200 a second), the voices in turn: the gate
// opened at the voice's pitch for the step it stands at, or closed for a
// rest or a tick its volume leaves out (volume as the share of ticks that
// sound). Each served voice moves on by as many steps as there are voices,
// so a step lasts one tick whatever the count. Also the GUS's address
// halving for 16-bit samples, which lies beside the driver.
#include "host/core/guest_arithmetic.h"
#include "host/core/ports.h"
#include "player/sound/entries.h"
#include "player/sound/speaker_pattern.h"

namespace zuzi {

namespace {
namespace voice = speaker_voice_record;

constexpr u32 tick_rate = 200;       // Hz, the retrace timer's own
constexpr i32 note_clock = 3579968;  // Hz of period 1
constexpr i32 full_volume = 64;
constexpr u32 reset_frequency = 600;  // Hz
constexpr u16 speaker_port = 0x61, pit_mode_port = 0x43, pit_channel2_port = 0x42;
constexpr u8 channel2_square_wave = 0xB6;  // channel 2, low then high byte, mode 3, binary
constexpr u8 gate_and_data = 3, gate = 1;

// True when EAX names a voice of the driver (0 to count - 1, signed).
bool is_voice(u32 v) { return static_cast<i32>(v) >= 0 && static_cast<i32>(v) < read_i32(speaker_voice_count); }
}  // namespace

// player_gus_convert_address16 (0x40da20): EAX = GUS memory address; EAX =
// its 256 KB bank (bits 18-19) with the address inside the bank halved.
// Keeps the rest.
GUEST_FUNCTION(player_gus_convert_address16) {
    regs.eax = (regs.eax & 0xC0000) | ((regs.eax >> 1) & 0x1FFFF);
    guest_return();
}

// player_speaker_reset_voice (0x40da40): EAX = voice record; 600 Hz, the
// default pattern, volume and duty 0; the pitch scale stays. Keeps all.
GUEST_FUNCTION(player_speaker_reset_voice) {
    mem_write32(regs.eax + voice::frequency, reset_frequency);
    mem_write32(regs.eax + voice::loop_start, speaker_default_pattern::first);
    mem_write32(regs.eax + voice::step, speaker_default_pattern::first);
    mem_write32(regs.eax + voice::end, speaker_default_pattern::end);
    mem_write32(regs.eax + voice::duty, 0);
    mem_write32(regs.eax + voice::volume, 0);
    guest_return();
}

// player_speaker_play (0x40da70): EAX = voice, EDX = sound number 0-384,
// EBX = volume, ECX = period. For a voice of the driver and a number up to
// 384 (unsigned): the volume, the period, then the pattern of number n (the
// entry of name index n - 1) from its first step, or the default pattern at
// scale 1.0 for 0 and numbers without a pattern. Otherwise nothing. Keeps
// all but EAX, EDX. Calls player_speaker_set_volume,
// player_speaker_set_period.
GUEST_FUNCTION(player_speaker_play) {
    push32(regs.esi);
    push32(regs.edi);
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    if (is_voice(regs.esi) && regs.edi <= speaker_pattern_table::highest_number) {
        regs.eax = regs.esi;
        regs.edx = regs.ebx;
        guest_call(player_speaker_set_volume, player_speaker_play_address);
        regs.eax = regs.esi;
        regs.edx = regs.ecx;
        guest_call(player_speaker_set_period, player_speaker_play_address);
        const u32 record = voice::at(regs.esi);
        const u32 pattern = speaker_pattern_table::at(regs.edi - 1);
        if (regs.edi != 0 && mem_read32(pattern + speaker_pattern::first_step) != 0) {
            mem_write32(record + voice::step, mem_read32(pattern + speaker_pattern::first_step));
            mem_write32(record + voice::loop_start, mem_read32(pattern + speaker_pattern::loop_start));
            mem_write32(record + voice::end, mem_read32(pattern + speaker_pattern::end));
            mem_write32(record + voice::pitch_scale, mem_read32(pattern + speaker_pattern::pitch_scale));
        } else {
            mem_write32(record + voice::loop_start, speaker_default_pattern::first);
            mem_write32(record + voice::step, speaker_default_pattern::first);
            mem_write32(record + voice::end, speaker_default_pattern::end);
            mem_write32(record + voice::pitch_scale, speaker_pattern::unit);
        }
    }
    regs.eax = regs.esi;
    regs.edi = pop32();
    regs.esi = pop32();
    guest_return();
}

// player_speaker_set_volume (0x40db20): EAX = voice, EDX = volume, clamped
// to 0-64 and stored with the duty accumulator cleared; EDX = the clamped
// volume. Nothing for another voice. Keeps all but EAX, EDX.
GUEST_FUNCTION(player_speaker_set_volume) {
    if (is_voice(regs.eax)) {
        const i32 wanted = static_cast<i32>(regs.edx);
        regs.edx = static_cast<u32>(wanted < 0 ? 0 : wanted > full_volume ? full_volume : wanted);
        mem_write32(voice::at(regs.eax) + voice::volume, regs.edx);
        mem_write32(voice::at(regs.eax) + voice::duty, 0);
    }
    guest_return();
}

// player_speaker_set_period (0x40db60): EAX = voice, EDX = period; the
// frequency 3579968 / period (signed, truncated). Nothing for another voice
// or a period of 0. Keeps all but EAX, EDX.
GUEST_FUNCTION(player_speaker_set_period) {
    if (is_voice(regs.eax) && regs.edx != 0) {
        const i32 period = static_cast<i32>(regs.edx);
        mem_write32(voice::at(regs.eax) + voice::frequency, static_cast<u32>(note_clock / period));
        regs.edx = static_cast<u32>(note_clock % period);
    }
    guest_return();
}

// player_speaker_set_tone (0x40dba0): EAX = Hz; above 0, PIT channel 2 as a
// square wave of count 1193180 / Hz (1 at least, 0 above 65535). Keeps all
// but EAX. Calls player_pit_divisor_for_rate.
GUEST_FUNCTION(player_speaker_set_tone) {
    if (static_cast<i32>(regs.eax) > 0) {
        guest_call(player_pit_divisor_for_rate, player_speaker_set_tone_address);
        regs.eax &= 0xFFFF;
        port_out8(pit_mode_port, channel2_square_wave);
        port_out8(pit_channel2_port, lo8(regs.eax));
        port_out8(pit_channel2_port, hi8(regs.eax));
    }
    guest_return();
}

// player_speaker_on (0x40dbd0): gate and speaker data set in port 61h; EAX
// = the value written. Keeps the rest.
GUEST_FUNCTION(player_speaker_on) {
    regs.eax = port_in8(speaker_port) | gate_and_data;
    port_out8(speaker_port, lo8(regs.eax));
    guest_return();
}

// player_speaker_step_voice (0x40dbe0): EAX = voice record; one tick of the
// voice: the gate opened at step x scale x frequency, or closed for a rest
// or a tick the duty leaves out; then count steps on, wrapping into the
// loop. Keeps all but EAX. Calls player_speaker_on, player_speaker_set_tone,
// player_speaker_off.
GUEST_FUNCTION(player_speaker_step_voice) {
    push32(regs.ebx);
    regs.ebx = regs.eax;
    // 1.
    const u32 s = mem_read32(mem_read32(regs.ebx + voice::step));
    const i32 volume = read_i32(regs.ebx + voice::volume);
    const i32 duty = read_i32(regs.ebx + voice::duty);
    if (s != speaker_pattern::rest && volume + duty >= full_volume) {
        // 2.
        guest_call(player_speaker_on, player_speaker_step_voice_address);
        // The low 32 bits of the signed products, shifted right by 16 with their sign.
        const i32 f =
            mul_wrapping(read_i32(regs.ebx + voice::pitch_scale), read_i32(regs.ebx + voice::frequency)) >> 16;
        regs.eax = static_cast<u32>(mul_wrapping(static_cast<i32>(s), f) >> 16);
        guest_call(player_speaker_set_tone, player_speaker_step_voice_address);
        mem_write32(regs.ebx + voice::duty, static_cast<u32>(duty + volume - full_volume));
    } else {
        // 3.
        guest_call(player_speaker_off, player_speaker_step_voice_address);
        mem_write32(regs.ebx + voice::duty, static_cast<u32>(duty + volume));
    }
    // 4.
    u32 step = mem_read32(regs.ebx + voice::step) + 4 * mem_read32(speaker_voice_count);
    // 5.
    const u32 end = mem_read32(regs.ebx + voice::end);
    if (step >= end) {
        const u32 loop = mem_read32(regs.ebx + voice::loop_start);
        const i32 overshoot = static_cast<i32>(step - end) / 4;
        const i32 length = static_cast<i32>(end - loop) / 4;
        step = loop + 4 * static_cast<u32>(guest_irem(overshoot, length));
    }
    mem_write32(regs.ebx + voice::step, step);
    regs.ebx = pop32();
    guest_return();
}

// player_speaker_tick (0x40dc90), a retrace-timer client: the next voice
// served, the next one after it chosen; EAX = 5965, the PIT clocks of one
// tick at 200 Hz. Keeps the rest. Calls player_speaker_step_voice,
// player_pit_divisor_for_rate.
GUEST_FUNCTION(player_speaker_tick) {
    push32(regs.edx);
    const u32 next = mem_read32(speaker_next_voice);
    regs.eax = voice::at(next);
    guest_call(player_speaker_step_voice, player_speaker_tick_address);
    mem_write32(speaker_next_voice,
                static_cast<u32>(guest_irem(static_cast<i32>(next + 1), read_i32(speaker_voice_count))));
    regs.eax = tick_rate;
    guest_call(player_pit_divisor_for_rate, player_speaker_tick_address);
    regs.eax &= 0xFFFF;
    regs.edx = pop32();
    guest_return();
}

// player_speaker_init (0x40dce0): EAX = voices, taken as 1-4; the voices
// reset, the retrace timer opened and the tick added to it. EAX = 1. Keeps
// the rest. Calls player_speaker_reset_voice, retrace_timer_open,
// retrace_timer_add_client.
GUEST_FUNCTION(player_speaker_init) {
    const i32 wanted = static_cast<i32>(regs.eax);
    const i32 count = wanted < 1 ? 1 : wanted > static_cast<i32>(voice::capacity) ? voice::capacity : wanted;
    mem_write32(speaker_voice_count, static_cast<u32>(count));
    mem_write32(speaker_next_voice, 0);
    for (i32 v = 0; v < count; ++v) {
        regs.eax = voice::at(static_cast<u32>(v));
        guest_call(player_speaker_reset_voice, player_speaker_init_address);
        back_edge();
    }
    guest_call(retrace_timer_open, player_speaker_init_address);
    regs.eax = player_speaker_tick_address;
    guest_call(retrace_timer_add_client, player_speaker_init_address);
    regs.eax = 1;
    guest_return();
}

// player_speaker_shutdown (0x40dd30): the tick taken out of the retrace
// timer, the timer closed and the gate closed. Keeps all but EAX. Calls
// retrace_timer_remove_client, retrace_timer_close, player_speaker_off.
GUEST_FUNCTION(player_speaker_shutdown) {
    regs.eax = player_speaker_tick_address;
    guest_call(retrace_timer_remove_client, player_speaker_shutdown_address);
    guest_call(retrace_timer_close, player_speaker_shutdown_address);
    guest_call(player_speaker_off, player_speaker_shutdown_address);
    guest_return();
}

// player_speaker_off (0x40dd40): the gate bit of port 61h cleared, the
// speaker data bit kept; EAX = the value written. Keeps the rest.
GUEST_FUNCTION(player_speaker_off) {
    regs.eax = port_in8(speaker_port) & ~static_cast<u32>(gate) & 0xFF;
    port_out8(speaker_port, lo8(regs.eax));
    guest_return();
}

// player_speaker_reset_samples (0x40de70): every voice reset and every
// pattern entry marked unloaded. Keeps all but EAX. Calls
// player_speaker_reset_voice.
GUEST_FUNCTION(player_speaker_reset_samples) {
    const i32 count = read_i32(speaker_voice_count);
    for (i32 v = 0; v < count; ++v) {
        regs.eax = voice::at(static_cast<u32>(v));
        guest_call(player_speaker_reset_voice, player_speaker_reset_samples_address);
        back_edge();
    }
    for (u32 i = 0; i < speaker_pattern_table::count; ++i) {
        mem_write32(speaker_pattern_table::at(i) + speaker_pattern::first_step, 0);
        back_edge();
    }
    guest_return();
}

}  // namespace zuzi
