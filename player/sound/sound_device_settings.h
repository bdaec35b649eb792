#pragma once
// The sound system's card settings, rates and start results: dwords of
// ZUZI.EXE's initialised data, each starting with the value of the image.
// The stream fields among them are also named, by reference, in
// sound_stream_hooks (player/sound/sound_stream_hooks.h).
#include "host/core/types.h"

namespace sound_device_settings {
constexpr u32 sb_mixer_voices = 0x42311c;       // u32, voice count of the Sound-Blaster-side mixer instance
constexpr u32 sb_port = 0x423120;               // u32, letter A: the base port (EDX of player_sb_init)
constexpr u32 sb_dma_channel = 0x423124;        // u32, letter D (EBX of player_sb_init)
constexpr u32 sb_irq = 0x423128;                // u32, letter I (ECX of player_sb_init)
constexpr u32 sb_type = 0x42312c;               // u32, letter T (read by nothing here)
constexpr u32 sb_mixer_rate_index = 0x423130;   // u32, 0-4: rate of the Sound-Blaster-side mixer
constexpr u32 sb_stream_rate = 0x423134;        // u32, Hz asked of the Sound Blaster stream
constexpr u32 sb_rate_in_use = 0x423138;        // u32, Hz of the last player_sb_init, 0 when it failed
constexpr u32 gus_voices = 0x42313c;            // u32, EAX of player_gus_init (voice count, 7-16)
constexpr u32 gus_second_setting = 0x423140;    // u32, EDX of player_gus_init
constexpr u32 gus_port = 0x423144;              // u32, first GUS value: the base port
constexpr u32 gus_value_2 = 0x423148;           // u32, second GUS value
constexpr u32 gus_value_3 = 0x42314c;           // u32, third GUS value
constexpr u32 gus_irq = 0x423150;               // i32, fourth GUS value: the card's interrupt number
constexpr u32 gus_second_irq = 0x423154;        // u32, fifth GUS value: the second interrupt number
constexpr u32 gus_stream_rate = 0x423158;       // u32, Hz asked of the GUS stream
constexpr u32 gus_refill_rate = 0x42315c;       // u32, refills per second of the GUS stream, 1-200
constexpr u32 gus_rate_in_use = 0x423160;       // i32, Hz of the last player_gus_start_stream, negative when it failed
constexpr u32 gus_mixer_rate_index = 0x423164;  // u32, 0-4: rate of the GUS-side mixer
constexpr u32 gus_mixer_voices = 0x423168;      // u32, voice count of the GUS-side mixer instance
constexpr u32 speaker_voices = 0x42316c;        // u32, EAX of player_speaker_init
constexpr u32 init_once_flag = 0x423170;        // u32, non-zero until player_sound_init_once has run
}  // namespace sound_device_settings
