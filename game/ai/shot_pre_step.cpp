// A planned shot stepped forward under the plan's accelerations until it is
// 2 pixels from its start point.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"

namespace krnx {

// ai_pre_step_shot (0x4262ab): EAX, EDX, EBX, ECX = addresses of x, y, vx,
// vy. Steps (position first, then speed) at least once until the shot is 2
// px or more from (ai_shot_x, ai_shot_y); EAX = the steps. The count is kept
// in a stack dword. Keeps EBX, ECX, ESI, EDI, EBP; EDX changed.
GUEST_FUNCTION(ai_pre_step_shot) {
    using namespace ai;
    const u32 x_word = regs.eax, y_word = regs.edx, vx_word = regs.ebx, vy_word = regs.ecx;
    regs.esp -= 4;
    const u32 count = regs.esp;
    // 1.
    mem_write32(count, 0);
    const i32 start_x = read_i32(cp::shot_x), start_y = read_i32(cp::shot_y);
    const i32 accel_x = read_i32(cp::shot_accel_x), accel_y = read_i32(cp::shot_accel_y);
    for (;;) {
        back_edge();
        // 2.
        write_i32(x_word, add_wrapping(read_i32(x_word), read_i32(vx_word)));
        write_i32(y_word, add_wrapping(read_i32(y_word), read_i32(vy_word)));
        write_i32(vx_word, add_wrapping(read_i32(vx_word), accel_x));
        write_i32(vy_word, add_wrapping(read_i32(vy_word), accel_y));
        const i32 dx = pixels(sub_wrapping(read_i32(x_word), start_x));
        const i32 dy = pixels(sub_wrapping(read_i32(y_word), start_y));
        mem_write32(count, mem_read32(count) + 1);
        // 3.
        regs.edx = static_cast<u32>(add_wrapping(mul_wrapping(dx, dx), mul_wrapping(dy, dy)));
        if (static_cast<i32>(regs.edx) >= 4) break;
    }
    // 4.
    regs.eax = mem_read32(count);
    regs.esp += 4;
    guest_return();
}

}  // namespace krnx
