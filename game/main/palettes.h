#pragma once
// The palettes the start-up files and the scenery sets fill, in the layout of
// game_palette (game/system/palettes.h): 256 entries of 4 bytes, byte 0 zero,
// bytes 1-3 red, green and blue at 8 bits.
#include "host/core/types.h"

namespace krnx {
constexpr u32 work_palette = 0x6250b0;    // the palette set_palette uploads and the fader fades from
constexpr u32 source_palette = 0x4ed130;  // the game's own colours, which the PCX palette reader keeps
// The work palette as it was before it was dimmed for the landscape preview.
constexpr u32 undimmed_palette = 0x464f90;
}  // namespace krnx
