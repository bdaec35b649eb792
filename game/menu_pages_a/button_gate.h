#pragma once
// The button test of the two-button page handlers: with both buttons up the
// repeat gate opens (button_repeat_tick 0) and the handler does nothing
// more; with a button held, the repeating actions run when the tick count is
// more than the limit past the last accepted click, which the tick then
// becomes.
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/guest.h"

namespace krnx {

inline bool both_buttons_up() {
    if (mem_read32(frame_globals_block::mouse_left_button) != 0 || mem_read32(frame_globals_block::mouse_right) != 0)
        return false;
    mem_write32(menu_state_block::button_repeat_tick, 0);
    return true;
}

inline bool repeat_gate_passes(i32 limit) {
    const u32 now = mem_read32(turn_state_block::game_tick_count);
    if (static_cast<i32>(now - mem_read32(menu_state_block::button_repeat_tick)) <= limit) return false;
    mem_write32(menu_state_block::button_repeat_tick, now);
    return true;
}

}  // namespace krnx
