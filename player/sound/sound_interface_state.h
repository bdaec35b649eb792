#pragma once
// The sound-system interface's own words: the running devices, the device
// whose timer drives the sound system's timer routine, the slot table of
// the one-time set-up, the sample arena of the loaders and the state kept
// for the timer routine. Zero when the program is loaded.
#include "host/core/types.h"

// The device word: one bit per output device.
namespace sound_device {
constexpr u32 speaker = 1;       // PC speaker
constexpr u32 gus_voices = 2;    // the GUS card's own voices
constexpr u32 gus_mixer = 4;     // software mixer feeding the GUS stream
constexpr u32 sb_mixer = 16;     // software mixer feeding the Sound Blaster stream
constexpr u32 gus_stream = 256;  // 8-bit mono through GUS voice 0
constexpr u32 sb_stream = 512;   // 8-bit mono through the DSP and DMA
constexpr u32 gus_devices = gus_voices | gus_mixer | gus_stream;
constexpr u32 sb_devices = sb_mixer | sb_stream;
}  // namespace sound_device

constexpr u32 sound_active_mask = 0x429730;   // u32, device word of the running devices
constexpr u32 sound_timer_device = 0x429734;  // u32, 0, 2, 4 or 16: the device timing the timer routine
// u16: a card's environment parse is skipped while this has a bit of the
// card's devices (written by no code of the program).
constexpr u32 environment_parse_word = 0x42972c;

// The routine the chosen device's timer calls (no recompiled function).
constexpr u32 sound_timer_routine = 0x4118f0;

// 64 records of 8 bytes filled once by player_sound_init_once.
namespace sound_slot_table {
constexpr u32 first = 0x42cd54, size = 8, count = 64;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 first_word = 0x0;   // u32, 0 after the set-up
constexpr u32 second_word = 0x4;  // u32, -1 after the set-up
}  // namespace sound_slot_table

// The sample memory the loaders take their blocks from.
namespace sound_arena {
constexpr u32 base = 0x429738;    // u32, guest address, 0 = no arena
constexpr u32 cursor = 0x42973c;  // u32, guest address of the next block
constexpr u32 size = 0x429740;    // u32, bytes
}  // namespace sound_arena

// Kept by the interface for the timer routine.
namespace sound_timer_state {
constexpr u32 byte_42cf84 = 0x42cf84;   // u8, cleared by the wait and the reset
constexpr u32 wait_request = 0x43010c;  // u32, 1 while the wait runs; the timer routine clears it
constexpr u32 data_pointer = 0x423718;  // u32, guest address inside data_buffer
constexpr u32 data_buffer = 0x42cf88, data_buffer_size = 12480;
constexpr u32 word_430048 = 0x430048;  // u32, 0 after the reset
}  // namespace sound_timer_state
