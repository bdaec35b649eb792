// Playfield entry: the view origin of the last game tick handed to the 1:1
// renderer at a zoom of exactly 0x10000, else to the scaled one.
#include "game/main/turn_state.h"
#include "game/renderer/entries.h"

namespace krnx {

namespace {

constexpr u32 one_to_one = 0x10000;
constexpr u32 render_playfield_return = 0x407e08, render_playfield_scaled_return = 0x407e1d;

}  // namespace

// draw_playfield (0x407de8): no arguments. Calls render_playfield or
// render_playfield_scaled. Keeps EBX and EDX itself; EAX as the renderer leaves
// it.
GUEST_FUNCTION(draw_playfield) {
    push32(regs.ebx);  // 1.
    push32(regs.edx);
    regs.edx = mem_read32(turn_state_block::zoom);  // 2.
    if (regs.edx == one_to_one) {                   // 3.
        regs.edx = mem_read32(turn_state_block::view_origin_y);
        regs.eax = mem_read32(turn_state_block::view_origin_x);
        guest_call(render_playfield, render_playfield_return);
    } else {  // 4.
        regs.eax = mem_read32(turn_state_block::view_origin_x);
        regs.ebx = mem_read32(turn_state_block::zoom);
        regs.edx = mem_read32(turn_state_block::view_origin_y);
        guest_call(render_playfield_scaled, render_playfield_scaled_return);
    }
    regs.edx = pop32();  // 5.
    regs.ebx = pop32();
    guest_return();
}

}  // namespace krnx
