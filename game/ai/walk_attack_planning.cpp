// The walk attack: a simulated walk in one direction to an enemy within
// reach of a close-range tool, then back the other way, far enough to leave
// the blast; the attack and retreat columns are left for the walking states.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/turn_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;

constexpr u32 from = ai_plan_walk_attack_address;

// The walk's own pixel test: no row or column limits but those it states.
bool attack_blocked(i32 x, i32 y) { return solid_pixel(static_cast<u32>(x), static_cast<u32>(y)); }
bool free_for_fall(i32 x, i32 y) { return y <= 0 || static_cast<u32>(x) >= 960 || !attack_blocked(x, y); }

}  // namespace

// ai_plan_walk_attack (0x4278bf): EAX = direction (-1 or +1). With a
// close-range tool in stock, simulates a walk for three quarters of the turn
// (falls and climbs of up to 32 rows, 8 rows of headroom, probe_terrain_step
// ahead) until an enemy stands within 8 px: the attack column is there,
// moved back by a draw of 0..8 x level; the walk turns and the retreat
// column is where it ends. EAX = 1 when the retreat exceeds 64 - 16 x level
// px and a tool suits the victim, else 0. Keeps EBX, ECX, EDX, ESI, EDI,
// EBP.
GUEST_FUNCTION(ai_plan_walk_attack) {
    push_callee_saved();
    i32 d = static_cast<i32>(regs.eax);
    // 1.
    guest_call(ai_has_close_tool, from);
    if (regs.eax == 0) {
        pop_callee_saved();
        guest_return();
        return;
    }
    // 2.
    i32 x = pixels(read_i32(controlled_field(cr::x))), y = pixels(read_i32(controlled_field(cr::y)));
    i32 budget = mul_wrapping(read_i32(turn_state_block::turn_length), 3) / 4;
    write_i32(cp::victim_health, -1);
    write_i32(cp::walk_last_column, x);
    write_i32(cp::attack_column, x);
    set_test_mask(own_bit(static_cast<u32>(controlled_creature())) ^ 0xffff);
    mem_write32(cp::walk_stall, 8);
    mem_write32(cp::walk_settle, 8);
    int phase = 1;
    const i32 level = read_i32(cp::level);
    for (;;) {
        back_edge();
        // 3.
        if (phase == 0 || static_cast<u32>(x - 1) > 958 || y >= 378) break;
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y - 8);
        guest_call(ai_mine_distance, from);
        if (static_cast<i32>(regs.eax) <= 1024 || budget <= 0) break;
        // 4.
        if (phase == 1) {
            regs.eax = static_cast<u32>(x);
            regs.edx = static_cast<u32>(y);
            regs.ebx = 64;
            guest_call(ai_enemy_health_near, from);
            const u32 health = regs.eax;
            if (health != 0) {
                write_i32(cp::attack_column, x);
                mem_write32(cp::victim_health, health);
                d = -d;
                regs.eax = 0;
                regs.edx = static_cast<u32>(mul_wrapping(8, level));
                guest_call(ai_random_range, from);
                write_i32(cp::attack_column,
                          add_wrapping(read_i32(cp::attack_column), mul_wrapping(static_cast<i32>(regs.eax), d)));
                phase = 2;
            }
        }
        // 5.
        x = add_wrapping(x, d);
        const i32 before_fall = y;
        // 6.
        while (y < 400 && free_for_fall(x, y)) {
            back_edge();
            ++y;
        }
        if (y - before_fall > 32) phase = 0;
        // 7.
        const i32 after_fall = y;
        if (y > 0) {
            while (static_cast<u32>(x) < 960 && y > 0 && attack_blocked(x, y)) {
                back_edge();
                --y;
            }
        }
        if (after_fall - y > 32) phase = 0;
        // 8.
        if (y - 8 > 0 && static_cast<u32>(x) < 960 && attack_blocked(x, y - 8)) phase = 0;
        // 9.
        const i32 r = probe_step(x, y, d, from);
        if (r < -0x1ffff || r > 0x20000) phase = 0;
        // 10.
        --budget;
    }
    // 11.
    set_test_mask(0xffff);
    regs.eax = 0;
    if (read_i32(cp::victim_health) >= 0) {
        // 12.
        write_i32(cp::retreat_column, x);
        const i32 retreat = sub_wrapping(read_i32(cp::attack_column), x);
        const i32 distance = retreat < 0 ? sub_wrapping(0, retreat) : retreat;
        if (distance > sub_wrapping(64, mul_wrapping(16, level))) {
            guest_call(ai_close_tool_suits, from);
            regs.eax = regs.eax != 0 ? 1 : 0;
        }
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
