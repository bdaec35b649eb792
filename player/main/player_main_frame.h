#pragma once
// player_main's stack frame: its locals below EBP (the option scan sets
// them), and the scan of the command line that fills them.
#include <bit>

#include "host/core/guest.h"

namespace player_main_frame {
constexpr u32 picture_x = 4;    // i32 below EBP, -1: centred
constexpr u32 picture_y = 8;    // i32 below EBP, -1: centred
constexpr u32 gamma = 12;       // f32 below EBP, the gamma table's exponent
constexpr u32 keep_mode = 16;   // u32 below EBP, non-zero: the video mode is left alone
constexpr u32 crtc_table = 20;  // u32 below EBP, non-zero: the CRTC table after the mode set
constexpr u32 scratch = 24;     // i32 below EBP, the x87 integer store of the gamma table
constexpr u32 local_bytes = 24;
constexpr i32 default_prefill = 256;
}  // namespace player_main_frame

namespace zuzi {
// The x87 register stack as the run-time library leaves results on it.
inline double& fpu_top_value() { return regs.fpu.slots[regs.fpu.top & 7]; }
inline double fpu_pop_value() {
    const double value = fpu_top_value();
    regs.fpu.top = (regs.fpu.top + 1) & 7;
    return value;
}
// A double pushed as a stack argument (the low dword at the lower address).
inline void push_double(double value) {
    const u64 bits = std::bit_cast<u64>(value);
    push32(static_cast<u32>(bits >> 32));
    push32(static_cast<u32>(bits));
}
inline double read_double(u32 address) {
    const u64 low = mem_read32(address);
    const u64 high = mem_read32(address + 4);
    return std::bit_cast<double>(low | high << 32);
}

// The scan of the command line, with EAX = argc, EDX = argv and EBP at
// player_main's frame: true with EBX at the argv slot of the file name
// (EDI the prefill count); false when player_main returns 1 (a message or
// the usage text printed).
bool scan_command_line();
}  // namespace zuzi
