#pragma once
// turn_event_block: initialised dwords of turn control from guest 0x462208 to
// 0x462258, outside game_state_region: the instant replay neither saves nor
// restores them.
#include "host/core/types.h"

namespace turn_event_block {
constexpr u32 first = 0x462208, size = 0x50;
constexpr u32 after_use_flag = 0x462208;  // u32, set in each tick of the after-use countdown and by tool 8;
                                          // the cross-hair is drawn only while it is 0
constexpr u32 crate_sound_countdown =
    0x46220c;                               // u32, game ticks to the sound after a crate blew up, cleared at every turn
constexpr u32 rope_retry_delay = 0x462224;  // i32, the rope cannot be shot while it is not 0
constexpr u32 small_fragment_flag = 0x462228;   // u32, set by the fragment row: kind-0 fragments explode small;
                                                // cleared at every turn
constexpr u32 creature_event_flags = 0x46222c;  // 3 x u32, the last three creature event flags
constexpr u32 camera_focus_hold = 0x462250;     // i32, game ticks before the automatic camera may act; 25 when
                                                // the creature acts in the after-use time
constexpr u32 current_only_flag = 0x462254;     // u32, the box test of a creature counts only the current one
constexpr u32 effect_variant_word = 0x462258;   // u32, copied into each secondary effect, low bit flipped after each
}  // namespace turn_event_block
