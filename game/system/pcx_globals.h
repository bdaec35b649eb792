#pragma once
// The PCX decoder's header fields and globals (guest initialised data, u32 each).
#include "host/core/types.h"

namespace krnx {
// Offsets in a PCX file image, little-endian.
namespace pcx_header {
constexpr u32 manufacturer = 0;     // u8, 10
constexpr u32 version = 1;          // u8, 5
constexpr u32 ymax = 10;            // u16, rows - 1
constexpr u32 bytes_per_line = 66;  // u16, columns of each row
constexpr u32 size = 128;           // the pixel data follows
}  // namespace pcx_header
constexpr u32 pcx_manufacturer = 10, pcx_version = 5;
// The palette: a marker byte 12 and 768 bytes of red, green, blue at the file's end.
constexpr u32 pcx_palette_marker = 12, pcx_palette_bytes = 768;

constexpr u32 pcx_full_palette_flag = 0x45f686;  // u32, 0 keeps the game's fixed colours
constexpr u32 pcx_bytes_per_line = 0x45f68a;     // u32, of the last picture given to a decoder
constexpr u32 pcx_ymax = 0x45f68e;               // u32, of the last picture given to a decoder
}  // namespace krnx
