#pragma once
// The game's palettes: 256 entries of 4 bytes, byte 0 zero, bytes 1-3 red,
// green and blue at 8 bits.
#include "host/core/types.h"

namespace work_palette {
constexpr u32 first = 0x6250b0, size = 1024, entry_size = 4;
}  // namespace work_palette

// The palette the PCX palette reader works with.
namespace source_palette {
constexpr u32 first = 0x4ed130, size = 1024;
}  // namespace source_palette

// The work palette as it was before it was dimmed for the landscape preview.
namespace undimmed_palette {
constexpr u32 first = 0x464f90, size = 1024;
}  // namespace undimmed_palette
