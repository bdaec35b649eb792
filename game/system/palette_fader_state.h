#pragma once
// palette_fader_state: seven dwords at guest 0x461cd0.
#include "host/core/types.h"

namespace krnx::palette_fader_state {
constexpr u32 crossfade_palette = 0x461cd0;  // u32, guest address of the palette blended in; 0 = plain fade
constexpr u32 level = 0x461cd4;              // i32, 0-255
constexpr u32 target = 0x461cd8;             // i32, the level the fade moves toward
constexpr u32 entries = 0x461cdc;            // u32, entries recomputed: 176, or 256 for full-screen fades
constexpr u32 start_tick = 0x461ce0;         // u32, game tick count at the start of the current step
constexpr u32 quit_flag = 0x461ce4;          // u32, 1 once the quit fade has started
constexpr u32 upload_flag = 0x461ce8;        // u32, 1 while faded_palette waits for upload
}  // namespace krnx::palette_fader_state
