#pragma once
// saved_video_state: what player_save_video_mode reads from the BIOS at the
// start and player_restore_video_mode sets again at the exit; three dwords of
// ZUZI.EXE's zero-initialised data, each a result byte zero-extended.
#include "host/core/types.h"

namespace saved_video_state {
constexpr u32 mode = 0x424da4;              // u32, AL of int 10h AH=0Fh
constexpr u32 character_height = 0x424da8;  // u32, CL of int 10h AX=1130h
constexpr u32 rows_minus_one = 0x424dac;    // u32, DL of int 10h AX=1130h
}  // namespace saved_video_state
