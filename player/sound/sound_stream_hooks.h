#pragma once
// What a card stream is set up with around player_sound_init: how often it
// is refilled, which guest routine refills it, the rate asked for and the
// rate it runs at. The rates and the GUS refill rate are fields of
// sound_device_settings; the callbacks and the Sound Blaster refill rate are
// kept by the card drivers.
#include "host/core/types.h"
#include "player/sound/sound_device_settings.h"

namespace sound_stream_hooks {
constexpr u32 gus_refill_rate = sound_device_settings::gus_refill_rate;  // u32, 1-200 per second
constexpr u32 sb_refill_rate = 0x423188;                                 // u16, 1-280 per second
constexpr u32 gus_stream_rate = sound_device_settings::gus_stream_rate;  // u32, Hz asked
constexpr u32 sb_stream_rate = sound_device_settings::sb_stream_rate;    // u32, Hz asked
constexpr u32 gus_rate_in_use = sound_device_settings::gus_rate_in_use;  // i32, negative: the start failed
constexpr u32 sb_rate_in_use = sound_device_settings::sb_rate_in_use;    // u32, 0: the start failed
constexpr u32 gus_refill_callback = 0x427eac;                            // u32, guest code address, 0 = none (silence)
constexpr u32 sb_refill_callback = 0x42cf80;                             // u32, guest code address, 0 = none (silence)
constexpr u32 gus_stream_active = 0x427ea8;                              // u32, 1 once the GUS stream runs
}  // namespace sound_stream_hooks
