#pragma once
// The Gravis UltraSound driver's guest words: the five port words in the
// BSS (zero at load) that gus_detect fills from the base port and nothing
// changes afterwards, the sample base that play_sound sets, the driver's
// words of the initialised data, and the name of the environment variable
// that gives the base port.
#include "host/core/types.h"

namespace gus_state {
// u32 port numbers, from the base port P.
constexpr u32 gus_port_data_low = 0x66bc28;         // P + 0x104: 16-bit register data
constexpr u32 gus_port_data_high = 0x66bc2c;        // P + 0x105: 8-bit register data
constexpr u32 gus_port_dram = 0x66bc30;             // P + 0x107: DRAM byte at the DRAM address
constexpr u32 gus_port_register_select = 0x66bc34;  // P + 0x103
constexpr u32 gus_port_voice_select = 0x66bc38;     // P + 0x102

// u32 guest address of the sample buffer uploaded to DRAM from address 0;
// a sample's DRAM address is its guest address minus this (the sound API's
// current_bank).
constexpr u32 gus_sample_base = 0x66bc3c;

// Initialised data.
constexpr u32 gus_upper_port_base = 0x46270c;    // i32, P + 0x100
constexpr u32 gus_dram_kb = 0x462710;            // i32, 0 = no usable card, else 512 (gus_memory_kb)
constexpr u32 gus_dram_next = 0x462714;          // i32, DRAM address counter of gus_init
constexpr u32 gus_output_rate = 0x462764;        // i32 Hz, divisor of the frequency control; only read
constexpr u32 gus_voice_count = 0x462768;        // i32, card voices reset and activated; only read
constexpr u32 gus_voice_enable_mask = 0x46276c;  // u32, bit v set: pair v is started; only read

// Zero-terminated text, at most eight characters: the variable's name.
constexpr u32 gus_environment_name = 0x4519ac;
}  // namespace gus_state

// The ports below the upper block, from gus_upper_port_base (P + 0x100).
namespace gus_control_ports {
constexpr u32 mix_control_offset = 0x100;     // P + 0: subtracted from the upper base
constexpr u32 irq_dma_control_offset = 0xF5;  // P + 0x0B
}  // namespace gus_control_ports

// The synthesiser's registers the driver writes: voice registers act on the
// voice last selected, global ones ignore it.
namespace gus_register {
constexpr u8 voice_control = 0x00;      // 8: 2 stop, 0 play once, 8 play and loop
constexpr u8 frequency_control = 0x01;  // 16
constexpr u8 loop_start_high = 0x02;    // 16: address bits 7-22
constexpr u8 loop_start_low = 0x03;     // 16: address bits 0-6 in bits 9-15
constexpr u8 end_high = 0x04;           // 16
constexpr u8 end_low = 0x05;            // 16
constexpr u8 ramp_rate = 0x06;          // 8
constexpr u8 ramp_start = 0x07;         // 8
constexpr u8 ramp_end = 0x08;           // 8
constexpr u8 current_volume = 0x09;     // 16: exponent bits 12-15, mantissa bits 4-11
constexpr u8 current_high = 0x0A;       // 16
constexpr u8 current_low = 0x0B;        // 16
constexpr u8 pan_position = 0x0C;       // 8: 0-15
constexpr u8 ramp_control = 0x0D;       // 8: 2 ramp stopped
constexpr u8 active_voices = 0x0E;      // 8, global: (voices - 1) | 0xC0
constexpr u8 dram_address_low = 0x43;   // 16, global: bits 0-15
constexpr u8 dram_address_high = 0x44;  // 8, global: bits 16-23
constexpr u8 reset = 0x4C;              // 8, global: 0 held, 1 running, 3 running with output
}  // namespace gus_register
