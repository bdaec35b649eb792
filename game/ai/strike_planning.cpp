// The strike from above (tool entry 1, tool state 43), tried when both
// curved shots miss badly: open sky over the controlled creature and over
// the best-rated enemy, whose scattered point is clicked.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;

constexpr u32 from = ai_plan_strike_address;

bool clear_above(i32 x, i32 y) {
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    guest_call(column_clear_above, from);
    return regs.eax != 0;
}

}  // namespace

// ai_plan_strike (0x428bee): no arguments. With tool entry 1 unlocked and in
// stock and open sky 5 px above the controlled creature, takes the enemy with
// open sky 16 px above it whose rating is largest (ties to the later one);
// its scattered point becomes the click point in whole pixels, tool state
// 43, ai_click_delay 50; EAX = 1. Else EAX = 0 and nothing written. Keeps
// EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_plan_strike) {
    push_callee_saved();
    regs.eax = 0;
    const i32 team = own_team();
    // 1.-3.
    const bool locked = read_i32(turn_state_block::turn_counter) <
                        mul_wrapping(read_i32(settings_image::tool_1_delay), read_i32(game_options_block::team_count));
    if (!locked && own_stock(1) != 0 &&
        clear_above(pixels(read_i32(controlled_field(cr::x))), pixels(read_i32(controlled_field(cr::y))) - 5)) {
        // 4.
        i32 best = 0, chosen = -1;
        for (u32 i = 0; i < cr::count; ++i) {
            back_edge();
            if (creature_x(i) == 0 || team_of(i) == team) continue;
            if (!clear_above(pixels(creature_x(i)), pixels(creature_y(i)) - 16)) continue;
            const i32 r = read_i32(cp::target_rating(i));
            if (r >= best) {
                best = r;
                chosen = static_cast<i32>(i);
            }
        }
        // 5.-7.
        regs.eax = 0;
        if (chosen >= 0) {
            mem_write32(cp::plan_tool, 43);
            write_i32(cp::target_x, creature_x(static_cast<u32>(chosen)));
            write_i32(cp::target_y, creature_y(static_cast<u32>(chosen)));
            regs.eax = cp::target_x;
            regs.edx = cp::target_y;
            guest_call(ai_scatter_target, from);
            write_i32(cp::target_x, pixels(read_i32(cp::target_x)));
            write_i32(cp::target_y, pixels(read_i32(cp::target_y)));
            mem_write32(cp::click_delay, 50);
            regs.eax = 1;
        }
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
