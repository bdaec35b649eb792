// The choice between the steered and the bouncing plan, and the plan's start
// speed turned into the shot power and aim that the key driver steers to.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "host/core/saved_registers.h"
#include "game/renderer/sine_table.h"

namespace krnx {

namespace {

using namespace ai;

void copy(u32 field, u32 slot) { mem_write32(field, mem_read32(slot)); }

}  // namespace

// ai_pick_shot_plan (0x427437): no arguments. The plan with the smaller miss,
// or by rating (a draw on equal ratings) when the misses are equal or both
// within 8 px, is copied into the plan fields (tool 0, or 4 or 36 with the
// bouncing plan's mode). EAX = ai_plan_ticks. Keeps every other register.
GUEST_FUNCTION(ai_pick_shot_plan) {
    push_registers({ebx, ecx, edx, esi, edi, ebp});
    // 1.
    mem_write32(cp::plan_ticks, 0);
    const i32 a = read_i32(steered_plan::miss), b = read_i32(bouncing_plan::miss);
    // 2.
    bool steered;
    if (a == b || (a <= 64 && b <= 64)) {
        const i32 steered_rating = read_i32(steered_plan::rating), bouncing_rating = read_i32(bouncing_plan::rating);
        if (steered_rating != bouncing_rating) {
            steered = steered_rating > bouncing_rating;
        } else {
            regs.eax = 0;
            regs.edx = 1;
            guest_call(ai_random_range, ai_pick_shot_plan_address);
            steered = regs.eax != 0;
        }
    } else {
        steered = a < b;
    }
    // 3.
    if (steered) {
        copy(cp::shot_speed_x, steered_plan::speed_x);
        copy(cp::shot_speed_y, steered_plan::speed_y);
        copy(cp::shot_accel_x, steered_plan::accel_x);
        copy(cp::shot_accel_y, steered_plan::accel_y);
        copy(cp::plan_parameter, steered_plan::parameter);
        copy(cp::plan_facing, steered_plan::facing);
        copy(cp::plan_ticks, steered_plan::result);
        write_i32(cp::plan_miss, a);
        mem_write32(cp::plan_tool, 0);
    } else {
        mem_write32(cp::plan_tool, mem_read32(bouncing_plan::tool_36) != 0 ? 36 : 4);
        copy(cp::shot_speed_x, bouncing_plan::speed_x);
        copy(cp::shot_speed_y, bouncing_plan::speed_y);
        copy(cp::shot_accel_x, bouncing_plan::accel_x);
        copy(cp::shot_accel_y, bouncing_plan::accel_y);
        copy(cp::plan_parameter, bouncing_plan::parameter);
        copy(cp::plan_mode, bouncing_plan::mode);
        copy(cp::plan_facing, bouncing_plan::facing);
        copy(cp::plan_ticks, bouncing_plan::result);
        write_i32(cp::plan_miss, b);
    }
    // 4.
    regs.eax = mem_read32(cp::plan_ticks);
    pop_registers({ebx, ecx, edx, esi, edi, ebp});
    guest_return();
}

// ai_plan_power_and_aim (0x42738c): no arguments. With a plan: s :=
// isqrt(vx^2 + vy^2), ai_plan_power := s x 8 / 349 + 15, ai_plan_aim :=
// arcsine_table[(-vy << 11) / s] x 64 / 1024 (64 or -64 for a vertical
// speed). EAX changed; keeps EBX, ECX, EDX, ESI.
GUEST_FUNCTION(ai_plan_power_and_aim) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    if (read_i32(cp::plan_ticks) > 0) {
        // 2.
        const i32 vx = read_i32(cp::shot_speed_x), vy = read_i32(cp::shot_speed_y);
        regs.eax = static_cast<u32>(add_wrapping(mul_wrapping(vx, vx), mul_wrapping(vy, vy)));
        guest_call(isqrt, ai_plan_power_and_aim_address);
        const i32 s = static_cast<i32>(regs.eax);
        // 3.
        write_i32(cp::plan_power, s * 8 / 349 + 15);
        // 4.
        if (vx != 0) {
            const i32 r = guest_idiv(shl_wrapping(neg_wrapping(vy), 11), s);
            const i32 e = read_i32(arcsine_table::at(r));
            write_i32(cp::plan_aim, shl_wrapping(e, 6) / 1024);
        } else {
            write_i32(cp::plan_aim, vy <= 0 ? 64 : -64);
        }
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
