/*
 * Turns tone settings and notes into OPL2 register writes, which all go through opl_register, then
 * collects the chip's output; a test sets the tone, keys the channel and generates, in that order.
 */
#include "tests/host/devices/opl2_voices.h"

#include <algorithm>

#include "host/devices/opl2.h"

void opl_register(u8 reg, u8 value) {
    opl_address(reg);
    opl_write(opl_latched_address(), value);
}

// Offsets skip two after every six operators: 5 gives 05h, 6 gives 08h, 17 gives 15h.
u8 opl_operator_offset(u32 op) { return static_cast<u8>(op + 2 * (op / 6)); }

void set_opl_operator(u32 op, const opl_operator_setting& setting) {
    const u8 offset = opl_operator_offset(op);
    opl_register(static_cast<u8>(0x20 + offset), setting.characteristic);
    opl_register(static_cast<u8>(0x40 + offset), setting.levels);
    opl_register(static_cast<u8>(0x60 + offset), setting.attack_decay);
    opl_register(static_cast<u8>(0x80 + offset), setting.sustain_release);
    opl_register(static_cast<u8>(0xE0 + offset), setting.waveform);
}

void set_carrier_tone(u32 channel, const opl_operator_setting& carrier) {
    // Indexed by channel 0-8; the carrier is three operators on, so channel 3 pairs 6 with 9.
    static constexpr u8 modulators[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
    opl_register(0x01, 0x20);
    opl_operator_setting silent;
    silent.attack_decay = 0x00;
    silent.waveform = 1;
    set_opl_operator(modulators[channel], silent);
    set_opl_operator(modulators[channel] + 3u, carrier);
    opl_register(static_cast<u8>(0xC0 + channel), 0x00);
}

void key_channel(u32 channel, u16 f_number, u8 block, bool on) {
    opl_register(static_cast<u8>(0xA0 + channel), static_cast<u8>(f_number));
    // A block above 7 would spill into the key-on bit. F-number 244h, block 4, on: A0h gets 44h,
    // B0h 32h.
    opl_register(static_cast<u8>(0xB0 + channel),
                 static_cast<u8>((on ? 0x20 : 0) | (block << 2) | ((f_number >> 8) & 3)));
}

std::vector<i32> generate_opl(u32 samples) {
    std::vector<i32> out(samples);
    // Each call advances the chip, so successive buffers continue the same sound.
    for (i32& s : out) s = opl_generate();
    return out;
}

std::vector<i16> to_pcm(const std::vector<i32>& samples) {
    std::vector<i16> pcm(samples.size());
    // Clamping precedes the cast, which would wrap 40000 to -25536.
    for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = static_cast<i16>(std::clamp(samples[i], -32768, 32767));
    return pcm;
}
