#pragma once
// Programming the OPL2 in tests as a driver would: every register through the
// address latch and the data port.
#include <vector>

#include "host/core/types.h"

void opl_register(u8 reg, u8 value);
// Register offset (00h-15h) of operator 0-17.
u8 opl_operator_offset(u32 op);

// The five registers of one operator.
struct opl_operator_setting {
    u8 characteristic = 0x21;   // 20h: sustain held, multiplier 1
    u8 levels = 0x00;           // 40h: key scale level 0, total level 0
    u8 attack_decay = 0xF0;     // 60h: attack 15, decay 0
    u8 sustain_release = 0x0F;  // 80h: sustain level 0, release 15
    u8 waveform = 0;            // E0h
};
void set_opl_operator(u32 op, const opl_operator_setting& setting);

// Channel c plays its carrier alone: waveform select on, the modulator silent
// (attack 0, half sine, which gives exactly 0 there) and FM connection, so that
// the carrier sees no modulation at all.
void set_carrier_tone(u32 channel, const opl_operator_setting& carrier);

// B0h: F-number bits 8-9, block and key-on; the low F-number bits go to A0h first.
void key_channel(u32 channel, u16 f_number, u8 block, bool on);

std::vector<i32> generate_opl(u32 samples);
// Clamped to 16 bits, for a WAV file.
std::vector<i16> to_pcm(const std::vector<i32>& samples);
