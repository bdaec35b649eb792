// The shot that falls onto its target from above the landscape (tool entry
// 10, tool state 38): the best-crowded enemy under open sky with no own
// creature near, the fall from 40 pixels above the top, and the sideways
// start that brings it there.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "host/core/saved_registers.h"
#include "host/core/string_ops.h"

namespace krnx {

namespace {

using namespace ai;
namespace code = computer_player_code;
namespace ts = turn_state_block;

constexpr u32 from = ai_plan_drop_shot_address;
constexpr i32 drop_start_y = -0x5000;

}  // namespace

// ai_plan_drop_shot (0x42865e): no arguments. With tool entry 10 unlocked
// and in stock, takes the enemy under open sky (column_clear_above 8 px above
// it) without an own creature within the level's radius whose two low rating
// bytes are largest, at least 0x200; its scattered point is the target. The
// shot starts at y -0x5000 with speed (±256, 1) under gravity and falls t =
// (isqrt(2 g (ty + 0x5000) + 1) - 1) / g ticks; the start lies t x 256 to the
// side (from the left when that start is at 480 px or beyond) and the click
// 48 px from it. EAX = 1 with the plan, else 0 and nothing written; a
// gravity of 0 plans nothing. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_plan_drop_shot) {
    push_callee_saved();
    regs.esp -= code::level_record_size;
    const u32 base = regs.esp;
    regs.esi = code::drop_team_radii;
    regs.edi = base;
    for (int k = 0; k < 3; ++k) movs(4, 0, 0);
    regs.eax = 0;
    const i32 team = own_team();
    const i32 gravity = read_i32(ts::gravity);
    // 1.-2.
    const bool locked = read_i32(ts::turn_counter) <
                        mul_wrapping(read_i32(settings_image::tool_10_delay), read_i32(game_options_block::team_count));
    if (!locked && own_stock(10) != 0 && gravity != 0) {
        // 3.
        i32 best = 0, chosen = -1;
        const i32 radius = read_i32(base + 4 * mem_read32(cp::level));
        for (u32 i = 0; i < cr::count; ++i) {
            back_edge();
            if (creature_x(i) == 0 || team_of(i) == team) continue;
            const i32 px = pixels(creature_x(i)), py = pixels(creature_y(i));
            regs.eax = static_cast<u32>(px);
            regs.edx = static_cast<u32>(py - 8);
            guest_call(column_clear_above, from);
            if (regs.eax != 1) continue;
            regs.eax = static_cast<u32>(mul_wrapping(px, 512));
            regs.edx = static_cast<u32>(mul_wrapping(py, 512));
            regs.ebx = static_cast<u32>(radius);
            guest_call(ai_team_near_point, from);
            if (regs.eax == 1) continue;
            const i32 r = static_cast<i32>(mem_read32(cp::target_rating(i)) & 0xffff);
            if (r > best) {
                best = r;
                chosen = static_cast<i32>(i);
            }
        }
        // 4.
        regs.eax = 0;
        if (best >= 512) {
            // 5.
            mem_write32(cp::plan_tool, 38);
            write_i32(cp::target_x, creature_x(static_cast<u32>(chosen)));
            write_i32(cp::target_y, creature_y(static_cast<u32>(chosen)));
            regs.eax = cp::target_x;
            regs.edx = cp::target_y;
            guest_call(ai_scatter_target, from);
            const i32 tx = read_i32(cp::target_x), ty = read_i32(cp::target_y);
            // 6.
            write_i32(cp::shot_accel_y, gravity);
            write_i32(cp::shot_speed_y, 1);
            write_i32(cp::shot_y, drop_start_y);
            mem_write32(cp::click_delay, 50);
            regs.eax = static_cast<u32>(
                add_wrapping(mul_wrapping(mul_wrapping(2, gravity), sub_wrapping(ty, drop_start_y)), 1));
            guest_call(isqrt, from);
            const i32 t = guest_idiv(static_cast<i32>(regs.eax) - 1, gravity);
            write_i32(cp::plan_ticks, t);
            write_i32(cp::plan_parameter, t);
            // 7.
            const i32 d = mul_wrapping(t, 256);
            mem_write32(cp::shot_accel_x, 0);
            const i32 x = add_wrapping(sub_wrapping(tx, 0x6000), d);
            i32 x0;
            if (x >= 0x3c000) {
                x0 = sub_wrapping(tx, d);
                write_i32(cp::shot_speed_x, 256);
                write_i32(cp::target_x, add_wrapping(x0, 0x6000));
            } else {
                x0 = add_wrapping(tx, d);
                write_i32(cp::shot_speed_x, -256);
                write_i32(cp::target_x, x);
            }
            write_i32(cp::shot_x, x0);
            // 8.
            write_i32(cp::target_x, pixels(read_i32(cp::target_x)));
            write_i32(cp::target_y, pixels(read_i32(cp::target_y)));
            regs.eax = 1;
        }
    }
    regs.esp += code::level_record_size;
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
