#pragma once
// The PC speaker driver's data: the tone patterns by name index, the four
// voice records, the voice count and the next voice to serve (ZUZI.EXE's
// BSS, zero when the program is loaded), and the default pattern with the
// loader's once flag (initialised data of the image).
#include "host/core/types.h"

// A tone pattern: 32-bit pitch steps (16.16 factors, or a rest) with a loop.
namespace speaker_pattern {
constexpr u32 size = 16;
constexpr u32 first_step = 0;     // u32, guest address of the first step, 0 = nothing loaded
constexpr u32 loop_start = 4;     // u32, guest address of the loop's first step
constexpr u32 end = 8;            // u32, guest address one past the last step
constexpr u32 pitch_scale = 12;   // i32, 16.16
constexpr u32 rest = 0x80000000;  // the step that keeps the gate closed
constexpr u32 unit = 0x10000;     // 1.0 in 16.16
}  // namespace speaker_pattern

// One speaker_pattern per index of sound_name_table; sound number n (1-384)
// plays the entry of index n - 1.
namespace speaker_pattern_table {
constexpr u32 first = 0x427eb8, count = 384;
constexpr u32 at(u32 index) { return first + speaker_pattern::size * index; }
constexpr u32 highest_number = 384;
}  // namespace speaker_pattern_table

// The pattern of one step that a voice plays when nothing is loaded.
namespace speaker_default_pattern {
constexpr u32 first = 0x423114;  // i32, the step
constexpr u32 end = 0x423118;
}  // namespace speaker_default_pattern

// u32: non-zero until the first load has emptied speaker_pattern_table.
constexpr u32 speaker_table_uncleared = 0x423110;

constexpr u32 speaker_voice_count = 0x427eb4;  // i32, 1-4
constexpr u32 speaker_next_voice = 0x429728;   // i32, the voice the next tick serves

namespace speaker_voice_record {
constexpr u32 first = 0x4296b8, size = 28, capacity = 4;
constexpr u32 at(u32 voice) { return first + size * voice; }
constexpr u32 frequency = 0;     // i32, Hz: 3579968 / period; 600 after a reset
constexpr u32 step = 4;          // u32, guest address of the current step
constexpr u32 loop_start = 8;    // u32, guest address of the loop's first step
constexpr u32 end = 12;          // u32, guest address one past the last step
constexpr u32 pitch_scale = 16;  // i32, 16.16
constexpr u32 volume = 20;       // i32, 0-64
constexpr u32 duty = 24;         // i32, the duty accumulator
}  // namespace speaker_voice_record
