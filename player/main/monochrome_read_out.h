#pragma once
// The monochrome debug read-out: the text screen its writers use (in the VGA
// window), the attribute of its characters, the status line buffer and the
// texts of ZUZI.EXE it shows.
#include "host/core/types.h"

namespace monochrome_read_out {
constexpr u32 screen = 0xb0000;  // 80 x 25 cells of character and attribute
constexpr u32 columns = 80, rows = 25, row_bytes = 160, cell_bytes = 2;
constexpr u32 screen_bytes = rows * row_bytes;  // 4000
constexpr u32 attribute = 0x4223a4;             // u8, initialised data
constexpr u32 status_buffer = 0x424720;         // 256 bytes: one formatted line
constexpr u32 lag_format = 0x4207c0;            // row 2: the lag, then the timer divisor
constexpr u32 offset_format = 0x4207cf;         // row 3: the frame offset
constexpr u32 time_format = 0x4207d8;           // row 24: minutes, seconds, hundredths, frame number
}  // namespace monochrome_read_out
