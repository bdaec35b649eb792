#pragma once
// The software mixer's two instances, 468-byte blocks of ZUZI.EXE's BSS:
// the GUS-side one (device 4) feeds the GUS stream, the Sound-Blaster-side
// one (device 16) the Sound Blaster stream. Each holds its voice count,
// output rate and tick time, 16 voice records, the address of its volume
// table and its tick routine. Zero when the program is loaded.
#include "host/core/types.h"
#include "player/sound/mixer_voice.h"

namespace mixer_instance {
constexpr u32 size = 468;
constexpr u32 gus = 0x424ef0;      // device 4
constexpr u32 sb = 0x4250c4;       // device 16
constexpr u32 voice_count = 0;     // i32, voices mixed, 0-16
constexpr u32 rate = 4;            // i32, output rate in Hz, positive
constexpr u32 time_to_tick = 8;    // i32, 1/65536 s until the tick routine is due (below 1: due)
constexpr u32 voices = 12;         // 16 mixer_voice records
constexpr u32 volume_table = 460;  // u32, guest address of the instance's mixer_volume_table, 0 until the first start
constexpr u32 tick_routine = 464;  // u32, guest code address, 0 = none
constexpr u32 voice_capacity = 16;
constexpr u32 voice(u32 instance, u32 n) { return instance + voices + mixer_voice::size * n; }
}  // namespace mixer_instance
