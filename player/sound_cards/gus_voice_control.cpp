// The GUS driver's hardware voices: current volume read, written or ramped
// to, the playback rate, a voice started on card memory or stopped; above
// them the channel layer, a channel being a pair of voices of which a new
// note takes the idle one while the sounding one ramps down. Each sequence
// from the voice select to its last data access runs with interrupts off.
//
// The channel records hold the volume and period caches of voices 0-15
// only: voices 16 and up (more than 8 channels) keep no cache and are
// programmed at every call, so that nothing is written past the records
// into the working level table.
#include "host/core/guest_arithmetic.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_channel_record.h"
#include "player/sound_cards/gus_level_table.h"
#include "player/sound_cards/gus_ports.h"
#include "player/sound_cards/gus_ramp_base_table.h"
#include "player/sound_cards/gus_rate_table.h"
#include "player/sound_cards/gus_sample_record.h"

namespace zuzi {

namespace {

using namespace gus_driver_state;

constexpr u8 voice_control = 0x00, frequency = 0x01, loop_start_high = 0x02, loop_start_low = 0x03,
             loop_end_high = 0x04, loop_end_low = 0x05, ramp_rate = 0x06, ramp_start = 0x07, ramp_end = 0x08,
             current_volume = 0x09, current_high = 0x0A, current_low = 0x0B, volume_control = 0x0D;
constexpr u8 read_offset = 0x80;
constexpr i32 highest_level = 511, highest_volume = 4095, lowest_ramp = 64, highest_ramp = 4032;
constexpr i32 lowest_period = 113, highest_period = 856, note_clock = 3579968, highest_channel_volume = 64;
constexpr u32 channel_ramp_ms = 10;

i32 clamp(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }
i32 voices() { return static_cast<i32>(mem_read32(voice_count)); }

// The second write of a control value, after the card's delay.
void write8_twice(u8 number, u32 value, u32 caller) {
    gus::write8(number, value);
    guest_call(player_gus_delay, caller);
    port_out8(gus::port_of(data8_port), lo8(value));
}

// EAX = voice, EDX = 12-bit volume (clamped): register 09h. EAX, EDX changed.
void write_volume() {
    const i32 volume = clamp(static_cast<i32>(regs.edx), 0, highest_volume);
    gus::interrupts_off();
    gus::select_voice(regs.eax);
    gus::write16(current_volume, static_cast<u32>(volume) << 4);
    gus::interrupts_restored();
    regs.edx = static_cast<u32>(volume);
}

// Whether voice n keeps a cache in the channel records.
bool cached(u32 voice) { return voice < gus_channel_record::count; }

}  // namespace

// player_gus_read_voice_volume (0x40b290): EAX = voice. EAX = its current
// 12-bit volume (bits 15-4 of register 89h); keeps the rest.
GUEST_FUNCTION(player_gus_read_voice_volume) {
    gus::interrupts_off();
    gus::select_voice(regs.eax);
    const u16 value = gus::read16(current_volume | read_offset);
    gus::interrupts_restored();
    regs.eax = (value >> 4) & 0xFFF;
    guest_return();
}

// player_gus_set_voice_volume (0x40b2d0): EAX = voice, EDX = level (clamped
// to 0-511): the level table's volume written at once. Keeps EBX, ECX.
GUEST_FUNCTION(player_gus_set_voice_volume) {
    const i32 level = clamp(static_cast<i32>(regs.edx), 0, highest_level);
    regs.edx = mem_read32(gus_level_table::at(static_cast<u32>(level)));
    write_volume();
    guest_return();
}

// player_gus_write_voice_volume (0x40b2f0): EAX = voice, EDX = 12-bit volume
// (clamped to 0-4095). Keeps EBX, ECX.
GUEST_FUNCTION(player_gus_write_voice_volume) {
    write_volume();
    guest_return();
}

// player_gus_ramp_voice_volume (0x40b330): EAX = voice, EDX = level (clamped
// to 0-511): the running ramp stopped, then a 10 ms ramp from the current
// volume to the working level table's. Keeps EBX, ECX. Calls
// player_gus_stop_volume_ramp, player_gus_read_voice_volume,
// player_gus_start_volume_ramp.
GUEST_FUNCTION(player_gus_ramp_voice_volume) {
    push32(regs.ebx);
    push32(regs.ecx);
    const u32 voice = regs.eax;
    const i32 level = clamp(static_cast<i32>(regs.edx), 0, highest_level);
    guest_call(player_gus_stop_volume_ramp, player_gus_ramp_voice_volume_address);
    regs.eax = voice;
    guest_call(player_gus_read_voice_volume, player_gus_ramp_voice_volume_address);
    push32(0);
    regs.edx = regs.eax;
    regs.ebx = mem_read32(working_levels + 4 * static_cast<u32>(level));
    regs.ecx = channel_ramp_ms;
    regs.eax = voice;
    guest_call(player_gus_start_volume_ramp, player_gus_ramp_voice_volume_address);
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_gus_compute_ramp_rate (0x40b5f0): EAX = start volume, EDX = end
// volume, EBX = milliseconds. EAX = the ramp-rate byte (range << 6 |
// increment) for one volume step per the ramp's time; keeps ECX. A zero gap
// or a ramp shorter than its gap is the guest's divide error.
GUEST_FUNCTION(player_gus_compute_ramp_rate) {
    // 1.
    const i32 a = static_cast<i32>(regs.eax), b = static_cast<i32>(regs.edx);
    const u32 gap = static_cast<u32>(a > b ? a - b : b - a);
    // 2.
    const u32 step_us = guest_div(regs.ebx * 1000, gap);
    // 3.-4.
    u32 base = mem_read32(gus_ramp_base_table::at(mem_read32(voice_count)));
    u32 range = 0;
    while (step_us >= base && range < 3) {
        ++range;
        if (range < 3) base *= 8;
    }
    // 5.
    const u32 increment = range == 3 ? 1 : guest_div(base + base / 2, step_us);
    // 6.
    regs.eax = (range << 6) | (increment & 0x3F);
    regs.edx = gap;
    guest_return();
}

// player_gus_stop_volume_ramp (0x40b680): EAX = voice; volume control | 3,
// written twice. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_gus_stop_volume_ramp) {
    push32(regs.edx);
    gus::interrupts_off();
    gus::select_voice(regs.eax);
    const u8 control = gus::read8(volume_control | read_offset);
    write8_twice(volume_control, control | 3, player_gus_stop_volume_ramp_address);
    gus::interrupts_restored();
    regs.edx = pop32();
    guest_return();
}

// player_gus_start_volume_ramp (0x40b6d0): EAX = voice, EDX = start volume,
// EBX = end volume, ECX = milliseconds, stack: ramp mode (low byte, removed).
// Equal ends write nothing. The ramp registers get the ends in order (kept
// within 64-4032), the current volume the unclamped start, the volume
// control the mode's bits 3-6, bit 6 for a ramp downwards and the voice's
// roll-over bit. Calls player_gus_compute_ramp_rate,
// player_gus_write_voice_volume, player_gus_delay.
GUEST_FUNCTION(player_gus_start_volume_ramp) {
    const u32 voice = regs.eax;
    const i32 start = static_cast<i32>(regs.edx), end = static_cast<i32>(regs.ebx);
    const u32 mode = mem_read8(regs.esp + 4);
    // 1.
    if (start == end) {
        guest_return(4);
        return;
    }
    // 2.
    regs.eax = static_cast<u32>(start);
    regs.edx = static_cast<u32>(end);
    regs.ebx = regs.ecx;
    guest_call(player_gus_compute_ramp_rate, player_gus_start_volume_ramp_address);
    const u8 rate = lo8(regs.eax);
    // 3.
    u8 control = static_cast<u8>(mode & 0x78);
    i32 low = start, high = end;
    if (start > end) {
        low = end;
        high = start;
        control |= 0x40;
    }
    // 4.
    if (low < lowest_ramp) low = lowest_ramp;
    if (high > highest_ramp) high = highest_ramp;
    // 5.
    gus::interrupts_off();
    gus::select_voice(voice);
    gus::write8(ramp_rate, rate);
    gus::write8(ramp_start, static_cast<u32>(low) >> 4);
    gus::write8(ramp_end, static_cast<u32>(high) >> 4);
    // 6.
    regs.eax = voice;
    regs.edx = static_cast<u32>(start);
    guest_call(player_gus_write_voice_volume, player_gus_start_volume_ramp_address);
    // 7.
    if (gus::read8(volume_control | read_offset) & 0x04) control |= 0x04;
    // 8.
    write8_twice(volume_control, control, player_gus_start_volume_ramp_address);
    gus::interrupts_restored();
    guest_return(4);
}

// player_gus_set_voice_rate (0x40bb90): EAX = voice, EDX = rate in Hz; the
// frequency control is twice (rate << 9) / the output rate of the voice
// count, rounded to nearest. Keeps EBX, ECX.
GUEST_FUNCTION(player_gus_set_voice_rate) {
    const u32 output_rate = mem_read32(gus_rate_table::at(mem_read32(voice_count)));
    const u32 word = guest_div((regs.edx << 9) + output_rate / 2, output_rate);
    gus::interrupts_off();
    gus::select_voice(regs.eax);
    gus::write16(frequency, 2 * word);
    gus::interrupts_restored();
    regs.edx = 2 * word;
    guest_return();
}

// player_gus_stop_voice (0x40c010): EAX = voice; roll-over off, then the
// voice control's stop bits set and its end interrupt cleared, each written
// twice. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_gus_stop_voice) {
    push32(regs.edx);
    gus::interrupts_off();
    gus::select_voice(regs.eax);
    u8 control = gus::read8(volume_control | read_offset);
    write8_twice(volume_control, control & 0xFB, player_gus_stop_voice_address);
    control = gus::read8(voice_control | read_offset);
    write8_twice(voice_control, (control & 0xDC) | 3, player_gus_stop_voice_address);
    gus::interrupts_restored();
    regs.edx = pop32();
    guest_return();
}

// player_gus_start_voice (0x40c0d0): EAX = voice, EDX = begin, EBX = loop
// start, ECX = loop end (card byte addresses), stack: voice mode (low byte,
// removed). Reversed loop ends are swapped and play backwards; 16-bit data
// (mode bit 2) is addressed by words within its bank. Calls
// player_gus_delay.
GUEST_FUNCTION(player_gus_start_voice) {
    const u32 voice = regs.eax;
    u32 begin = regs.edx, loop_start = regs.ebx, loop_end = regs.ecx;
    u8 mode = mem_read8(regs.esp + 4);
    // 1.
    if (static_cast<i32>(loop_start) > static_cast<i32>(loop_end)) {
        std::swap(loop_start, loop_end);
        mode |= 0x40;
    }
    // 2.
    if (mode & 0x04) {
        begin = gus::word_address(begin);
        loop_start = gus::word_address(loop_start);
        loop_end = gus::word_address(loop_end);
    }
    // 3.
    gus::interrupts_off();
    gus::select_voice(voice);
    const u8 control = gus::read8(volume_control | read_offset);
    write8_twice(volume_control, mode & 0x01 ? control | 0x04 : control & 0xFB, player_gus_start_voice_address);
    // 4.
    gus::write16(current_low, gus::address_low(begin));
    gus::write16(current_high, gus::address_high(begin));
    gus::write16(loop_start_high, gus::address_high(loop_start));
    gus::write16(loop_start_low, gus::address_low(loop_start));
    gus::write16(loop_end_high, gus::address_high(loop_end));
    gus::write16(loop_end_low, gus::address_low(loop_end));
    gus::interrupts_restored();
    // 5.
    gus::interrupts_off();
    gus::select_voice(voice);
    gus::write8(voice_control, mode & 0xFC);
    gus::interrupts_restored();
    guest_return(4);
}

// player_gus_set_voice_period (0x40c270): EAX = voice (0 to voice count - 1,
// else nothing), EDX = Amiga period (clamped to 113-856): the rate
// 3579968 / period when the period differs from the voice's cache. Keeps
// EBX, ECX. Calls player_gus_set_voice_rate.
GUEST_FUNCTION(player_gus_set_voice_period) {
    const u32 voice = regs.eax;
    if (static_cast<i32>(voice) >= 0 && static_cast<i32>(voice) < voices()) {
        const i32 period = clamp(static_cast<i32>(regs.edx), lowest_period, highest_period);
        const u32 record = gus_channel_record::at(voice) + gus_channel_record::period;
        if (!cached(voice) || static_cast<i32>(mem_read32(record)) != period) {
            regs.eax = voice;
            regs.edx = static_cast<u32>(note_clock / period);
            guest_call(player_gus_set_voice_rate, player_gus_set_voice_period_address);
            if (cached(voice)) mem_write32(record, static_cast<u32>(period));
        }
    }
    guest_return();
}

// player_gus_set_voice_volume64 (0x40c2e0): EAX = voice (0 to voice count -
// 1, else nothing), EDX = volume 0-64 (clamped): a ramp to level volume x
// 511 / 64 when it differs from the voice's cache. Keeps EBX, ECX. Calls
// player_gus_ramp_voice_volume.
GUEST_FUNCTION(player_gus_set_voice_volume64) {
    const u32 voice = regs.eax;
    if (static_cast<i32>(voice) >= 0 && static_cast<i32>(voice) < voices()) {
        const i32 volume = clamp(static_cast<i32>(regs.edx), 0, highest_channel_volume);
        const u32 record = gus_channel_record::at(voice) + gus_channel_record::volume;
        if (!cached(voice) || static_cast<i32>(mem_read32(record)) != volume) {
            regs.eax = voice;
            regs.edx = static_cast<u32>(volume * highest_level / highest_channel_volume);
            guest_call(player_gus_ramp_voice_volume, player_gus_set_voice_volume64_address);
            if (cached(voice)) mem_write32(record, static_cast<u32>(volume));
        }
    }
    guest_return();
}

// player_gus_play_channel (0x40c3d0): EAX = channel, EDX = sample number
// (1-384, 0 = none), EBX = start offset, ECX = volume 0-64, stack: period
// (removed). The channel's idle voice is stopped, tuned, set to the volume
// and started on the sample (the offset capped at its length); the sounding
// voice ramps down; the pair's toggle flips. A free or absent sample only
// releases the channel; a channel outside 0 to voice count / 2 - 1 or a
// number above 384 does nothing. Calls player_gus_stop_voice,
// player_gus_set_voice_period, player_gus_set_voice_volume64,
// player_gus_start_voice.
GUEST_FUNCTION(player_gus_play_channel) {
    const u32 channel = regs.eax, number = regs.edx, offset = regs.ebx, volume = regs.ecx;
    const u32 period = mem_read32(regs.esp + 4);
    if (static_cast<i32>(channel) < 0 || static_cast<i32>(channel) >= voices() / 2 ||
        number > gus_sample_record::count) {
        guest_return(4);
        return;
    }
    // 1.
    const u32 toggle_field = gus_channel_record::at(channel) + gus_channel_record::toggle;
    const u32 toggle = mem_read32(toggle_field);
    const u32 current = 2 * channel + toggle;
    const u32 other = 2 * channel + (toggle ^ 1);
    // 2.
    const u32 record = gus_sample_record::at(number - 1);
    if (number >= 1 && static_cast<i32>(mem_read32(record + gus_sample_record::start)) >= 0) {
        regs.eax = other;
        guest_call(player_gus_stop_voice, player_gus_play_channel_address);
        regs.eax = other;
        regs.edx = period;
        guest_call(player_gus_set_voice_period, player_gus_play_channel_address);
        regs.eax = other;
        regs.edx = volume;
        guest_call(player_gus_set_voice_volume64, player_gus_play_channel_address);
        const i32 start = static_cast<i32>(mem_read32(record + gus_sample_record::start));
        const i32 length = static_cast<i32>(mem_read32(record + gus_sample_record::end)) - start;
        const i32 capped = static_cast<i32>(offset) > length ? length : static_cast<i32>(offset);
        push32(mem_read8(record + gus_sample_record::mode));
        regs.eax = other;
        regs.edx = static_cast<u32>(start + capped);
        regs.ebx = mem_read32(record + gus_sample_record::loop_start);
        regs.ecx = mem_read32(record + gus_sample_record::end);
        guest_call(player_gus_start_voice, player_gus_play_channel_address);
    }
    // 3.
    regs.eax = current;
    regs.edx = 0;
    guest_call(player_gus_set_voice_volume64, player_gus_play_channel_address);
    // 4.
    mem_write8(toggle_field, mem_read8(toggle_field) ^ 1);
    guest_return(4);
}

}  // namespace zuzi
