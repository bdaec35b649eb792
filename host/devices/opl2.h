#pragma once
// The OPL2 (YM3812) FM synthesiser at 388h (and 220h/228h on the Sound Blaster):
// registers, status and timers, operators, envelopes, rhythm mode. Samples
// come at the chip's own rate, one at a time or a block at a time. Game
// thread only.
//
// 9 two-operator channels, 18 operators numbered in the chip's slot order
// (register offset 00h-05h, 08h-0Dh, 10h-15h). All sound is computed on a
// logarithmic scale from two 256-entry tables, log-sine and exponent, built
// once with floating point; everything after that is integer arithmetic.
// Register writes also work out what stays fixed until the next write (phase
// increments, attenuation bases, envelope rates, the waveform played), so that
// generation only steps phases and envelopes and looks up waveform points.
// The timers are not ticked: the status compares the host clock with the time
// a timer was started.
#include "host/core/types.h"

// The chip's native sample rate in Hz.
constexpr u32 opl_sample_rate = 49716;

constexpr u32 opl_operator_count = 18;
constexpr u32 opl_channel_count = 9;

// Envelope states.
constexpr i32 opl_attack = 0, opl_decay = 1, opl_sustain = 2, opl_release = 3;
// Envelope levels: 0 loudest to 511 silent.
constexpr i32 opl_silent_level = 511;

struct opl_operator {
    u8 tremolo;          // 20h-35h bit 7
    u8 vibrato;          // bit 6
    u8 sustain_type;     // bit 5: 1 holds at the sustain level
    u8 key_scale_rate;   // bit 4
    u8 multiplier;       // bits 0-3
    u8 key_scale_level;  // 40h-55h bits 6-7
    u8 total_level;      // bits 0-5, 0.75 dB each
    u8 attack_rate;      // 60h-75h bits 4-7
    u8 decay_rate;       // bits 0-3
    u8 sustain_level;    // 80h-95h bits 4-7
    u8 release_rate;     // bits 0-3
    u8 waveform;         // E0h-F5h bits 0-1
    u32 phase;           // bits 10 and up are the waveform index
    i32 envelope_level;  // 0-511
    i32 envelope_state;  // opl_attack ... opl_release
    i32 last_output;     // feedback memory of a modulator
    i32 output_before;
    u32 rate_accumulator;  // 16.16 fixed point envelope steps
};

struct opl_channel {
    u16 f_number;  // 10 bits
    u8 block;      // 0-7
    u8 key_on;
    u8 feedback;    // 0-7
    u8 connection;  // 0 FM, 1 additive
};

struct opl_state {
    opl_operator operators[opl_operator_count];
    opl_channel channels[opl_channel_count];
    u8 address_latch;
    u8 waveform_select;  // 01h bit 5: waveforms 1-3 allowed
    u8 note_select;      // 08h bit 6
    u8 tremolo_depth;    // BDh bit 7
    u8 vibrato_depth;    // BDh bit 6
    u8 rhythm;           // BDh bits 0-5: bit 5 percussion mode, bits 4-0 the drums
    u8 timer1_value;     // 02h, 80 us steps
    u8 timer2_value;     // 03h, 320 us steps
    u8 timer_control;    // 04h
    u8 status;
    u64 timer1_start;  // clock_us() plus the access counter when started
    u64 timer2_start;
    u64 access_counter;  // 1 us more on the timer clock per status read and address write
    u32 sample_counter;
    u32 noise;  // 23-bit noise register, never 0
};

// The register fields change only through opl_write and opl_reset, which also
// keep the values the synthesiser derives from them; phases, envelopes and
// the feedback memory are live state.
extern opl_state opl;

// Built by the first opl_reset: log-sine[i] is -log2(sin((i + 0.5) pi / 512))
// in 1/256 octave, exponent[i] is (2^((255 - i) / 256) - 1) x 1024.
extern i16 opl_log_sine[256];
extern i16 opl_exponent[256];

// Port 220h, 228h or 388h write: latches the register address.
void opl_address(u8 value);
// Writes a register. A write to port 221h, 229h or 389h is
// opl_write(opl_latched_address(), value).
void opl_write(u8 reg, u8 value);
u8 opl_latched_address();
// Port 220h, 228h or 388h read.
u8 opl_status();
// The next sample at 49716 Hz (not clamped: nine loud channels exceed 16 bits).
i32 opl_generate();
// The next n samples into out, the same as n calls of opl_generate but much
// cheaper per sample: a mixer chunk's worth at a time is the fast way.
void opl_generate_block(i32* out, u32 n);
// Builds the tables if needed; clears the operators, channels and globals.
// Every operator is left silent (level 511) in the release state.
void opl_reset();
// True once the tables have been built (by the first opl_reset).
bool opl_tables_built();
