#pragma once
// The game's palettes: 256 entries of 4 bytes, byte 0 not sent to the DAC and
// bytes 1-3 red, green and blue with 8 bits each (the DAC gets them >> 2).
// The fader's two palettes are here; work_palette, source_palette and
// undimmed_palette are in game/main/palettes.h.
#include "host/core/types.h"

namespace krnx {
namespace game_palette {
constexpr u32 entry_size = 4, entry_count = 256, size = entry_size * entry_count;
constexpr u32 red = 1, green = 2, blue = 3;
}  // namespace game_palette
constexpr u32 fade_saved_palette = 0x633f7c;  // the copy the blocking fades scale
constexpr u32 faded_palette = 0x6475bc;       // the fader's output, uploaded to the DAC
}  // namespace krnx
