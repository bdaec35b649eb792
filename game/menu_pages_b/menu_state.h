#pragma once
// menu_state_block: the menu's initialised words from guest 0x461cc4; the
// fields the sound banks read.
#include "host/core/types.h"

namespace menu_state_block {
constexpr u32 page_id = 0x461d1d;          // i32, the open menu page; 10 = match set-up
constexpr u32 slot_team_table = 0x461d3c;  // 4 x i32, team record of playing slot 0-3; negative = empty
constexpr u32 sound_bank_team = 0x461dc0;  // i32, the team record whose bank a GUS loads
}  // namespace menu_state_block
