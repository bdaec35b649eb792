#pragma once
// The first test of the two-button page handlers: with both buttons up the
// repeat gate opens (button_repeat_tick 0) and the handler does nothing
// more. The handlers with repeating actions take the whole test with its
// gate from option_page::read_press.
#include "game/main/frame_globals.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/guest.h"

namespace krnx {

inline bool both_buttons_up() {
    if (mem_read32(frame_globals_block::mouse_left_button) != 0 || mem_read32(frame_globals_block::mouse_right) != 0)
        return false;
    mem_write32(menu_state_block::button_repeat_tick, 0);
    return true;
}

}  // namespace krnx
