// A mark in the playfield view where a landscape pixel shows at zoom 1.
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/renderer/work_buffer.h"
#include "host/core/saved_registers.h"

namespace krnx {

// plot_view_pixel (0x40eae5): EAX = landscape column, EDX = landscape row.
// Writes colour 1 into the work buffer at the view position of that pixel
// when it lies inside the view, its first column and row left out. Keeps EBX
// and ECX; EAX and EDX changed. Reached only through the entry table.
GUEST_FUNCTION(plot_view_pixel) {
    push_registers({ebx, ecx});
    const i32 vx = static_cast<i32>(regs.eax) - static_cast<i32>(mem_read32(turn_state_block::camera_x)) / 4;  // 1.
    const i32 vy = static_cast<i32>(regs.edx) - static_cast<i32>(mem_read32(turn_state_block::camera_y)) / 4;
    regs.eax = static_cast<u32>(vx);
    regs.edx = static_cast<u32>(vy);
    if (static_cast<u32>(vx) - 1 <= work_buffer::width - 2 && static_cast<u32>(vy) - 1 <= work_buffer::view_rows - 2)
        mem_write8(work_buffer::first + static_cast<u32>(vy) * work_buffer::width + static_cast<u32>(vx), 1);  // 2.
    pop_registers({ebx, ecx});
    guest_return();
}

}  // namespace krnx
