// The target click: the planned tool selected, the target cursor held on the
// planned point with the mouse kept still, and the left button pressed once
// the countdown has run out.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

// ai_click_target (0x428d93): no arguments. ai_drive_tool(ai_plan_tool, 50,
// 1); once held, the target cursor := the planned point x 4 and the mouse
// := its previous position; while ai_click_delay is not 0 it counts down
// with the button released, then the left button is pressed and EAX = 1.
// Else EAX = 0. Keeps EBX, ECX, EDX, ESI.
GUEST_FUNCTION(ai_click_target) {
    using namespace ai;
    namespace fg = frame_globals_block;
    push_registers({ebx, ecx, edx, esi});
    // 1.
    regs.eax = mem_read32(cp::plan_tool);
    regs.edx = 50;
    regs.ebx = 1;
    guest_call(ai_drive_tool, ai_click_target_address);
    if (regs.eax != 0) {
        // 2.
        mem_write32(turn_state_block::target_cursor_x, mem_read32(cp::target_x) << 2);
        mem_write32(turn_state_block::target_cursor_y, mem_read32(cp::target_y) << 2);
        // 3.
        mem_write32(fg::mouse_x, mem_read32(fg::mouse_prev_x));
        mem_write32(fg::mouse_y, mem_read32(fg::mouse_prev_y));
        // 4.-5.
        const u32 delay = mem_read32(cp::click_delay);
        if (delay != 0) {
            mem_write32(cp::click_delay, delay - 1);
            mem_write32(fg::mouse_left_button, 0);
            regs.eax = 0;
        } else {
            mem_write32(fg::mouse_left_button, 1);
            regs.eax = 1;
        }
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
