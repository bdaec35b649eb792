// The search for a curved shot: flight times of 10 to 250 ticks against
// every creature of another team, the start speed that arrives in exactly
// that time, the shot flown tick by tick through landscape and creatures,
// and the best flight kept as the plan; with the two state actions that run
// it for the steered and the bouncing projectile and keep their plans.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/turn_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;
namespace ts = turn_state_block;
namespace code = computer_player_code;

constexpr u32 from = ai_aim_search_address;

// The search's frame on the guest stack: the aimed point, the simulated
// position and speed, the pixel position handed to trace_line and its stop
// point.
namespace frame {
constexpr u32 aim_x = 0, aim_y = 4, x = 8, y = 12, vx = 16, vy = 20, px = 24, py = 28, stop_x = 32, stop_y = 36;
constexpr u32 size = 40;
}  // namespace frame

bool timing_window(i32 n) {
    const i32 m = n % 50;
    return m <= 10 || m >= 40;
}

// Steps 6 to 12 for one flight time and one creature; the plan is taken when
// the flight is the best so far. health keeps the accepted target's health.
void try_candidate(u32 base, u32 i, i32 t, bool bouncing, i32 margin, i32& health) {
    const i32 shot_x = read_i32(cp::shot_x), shot_y = read_i32(cp::shot_y);
    const i32 accel_x = read_i32(cp::shot_accel_x), accel_y = read_i32(cp::shot_accel_y);
    // 6.
    write_i32(base + frame::aim_x, creature_x(i));
    write_i32(base + frame::aim_y, creature_y(i));
    regs.eax = base + frame::aim_x;
    regs.edx = base + frame::aim_y;
    guest_call(ai_scatter_target, from);
    i32 aim_x = read_i32(base + frame::aim_x);
    const i32 aim_y = read_i32(base + frame::aim_y);
    const i32 side = pixels(sub_wrapping(aim_x, shot_x));
    if (mul_wrapping(side, side) < 2304) aim_x = aim_x < shot_x ? add_wrapping(aim_x, 512) : sub_wrapping(aim_x, 512);
    if (aim_x < 8192) aim_x = add_wrapping(aim_x, 512);
    if (aim_x > 0x76000) aim_x = sub_wrapping(aim_x, 512);
    write_i32(base + frame::aim_x, aim_x);
    // 7.
    const i32 two_t = 2 * t;
    const i32 vx0 =
        sub_wrapping(mul_wrapping(2, sub_wrapping(aim_x, shot_x)), mul_wrapping(mul_wrapping(t, accel_x), t)) / two_t;
    const i32 vy0 =
        sub_wrapping(mul_wrapping(2, sub_wrapping(aim_y, shot_y)), mul_wrapping(mul_wrapping(t, accel_y), t)) / two_t;
    // 8.
    regs.eax = static_cast<u32>(add_wrapping(mul_wrapping(vx0, vx0), mul_wrapping(vy0, vy0)));
    guest_call(isqrt, from);
    const i32 power = static_cast<i32>(regs.eax) * 8 / 349 + 15;
    if (power < 18 || power > 141) return;
    // 9.
    write_i32(base + frame::x, shot_x);
    write_i32(base + frame::y, shot_y);
    write_i32(base + frame::vx, vx0);
    write_i32(base + frame::vy, vy0);
    u32 stop = 0;
    const u32 bit = own_bit(i);
    set_test_mask(mem_read16(occupancy_test_mask) ^ bit);
    regs.eax = base + frame::x;
    regs.edx = base + frame::y;
    regs.ebx = base + frame::vx;
    regs.ecx = base + frame::vy;
    guest_call(ai_pre_step_shot, from);
    i32 n = static_cast<i32>(regs.eax);
    i32 x = read_i32(base + frame::x), y = read_i32(base + frame::y);
    i32 vx = read_i32(base + frame::vx), vy = read_i32(base + frame::vy);
    i32 ox = x, oy = y;
    while (n < t && stop == 0) {
        back_edge();
        ox = x;
        oy = y;
        x = add_wrapping(x, vx);
        y = add_wrapping(y, vy);
        vx = add_wrapping(vx, accel_x);
        vy = add_wrapping(vy, accel_y);
        const i32 py = pixels(y);
        if (py > margin) {
            stop = trace_back(base + frame::px, pixels(x), py, pixels(ox), pixels(oy), from);
        }
        if (static_cast<u32>(x) - 2048 > 0x77000 || vy >= 0x4000) stop = 2;
        ++n;
    }
    set_test_mask(mem_read16(occupancy_test_mask) ^ bit);
    if (stop != 0) {
        x = ox;
        y = oy;
    }
    // 10.
    const i32 d2 = squared_distance(aim_x, aim_y, x, y);
    if (stop == 2) return;
    if (d2 >= 1024) {
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        regs.ebx = 4096;
        guest_call(ai_blast_favours_enemies, from);
        if (regs.eax != 1) return;
    }
    // 11.
    const i32 best = read_i32(cp::plan_miss);
    const i32 rating = read_i32(cp::target_rating(i));
    if (d2 >= best) {
        if (d2 > add_wrapping(best, 64)) return;
        if (rating <= read_i32(cp::plan_rating)) return;
    }
    // 12.
    if (bouncing && (n < 40 || !timing_window(n))) return;
    mem_write32(cp::plan_target, i);
    keep_curved_plan(d2, rating, vx0, vy0, stop != 0 ? n : t, t);
    health = creature_health(i);
}

}  // namespace

// ai_aim_search (0x4265b1): EAX = tool code (0 steered shot, 4 bouncing
// shot; 4 becomes 36 without stock of entry 2). Tries T = 10..250 (for the
// bouncing tools only 40 and up near a multiple of 50) against every enemy,
// aimed at its scattered position; the start speed arriving in T ticks must
// take a power of 18..141; the flight, pre-stepped and flown with trace_line,
// is rated by its miss (ties within 64 square pixels by rating); a flight
// ending 32 px or more away needs ai_blast_favours_enemies. A good bouncing
// plan may take tool 36; ai_adjust_fuse last. EAX = ai_plan_ticks. Keeps
// EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_aim_search) {
    push_callee_saved();
    const u32 tool = regs.eax;
    // 1.
    mem_write32(cp::plan_tool, tool);
    mem_write32(cp::plan_miss, mem_read32(code::aim_search_miss_start));
    mem_write32(cp::plan_ticks, 0);
    mem_write32(cp::plan_rating, 0);
    // 2.
    const i32 team = own_team();
    if (tool == 4 && own_stock(2) == 0) mem_write32(cp::plan_tool, 36);
    if ((read_i32(cp::plan_tool) == 36 && own_stock(3) == 0) || (tool == 0 && own_stock(0) == 0)) {
        regs.eax = 0;
        pop_callee_saved();
        guest_return();
        return;
    }
    // 3.
    const bool bouncing = tool != 0;
    const i32 margin = bouncing ? 8 : 16;
    write_i32(cp::shot_accel_x, bouncing ? 0 : mul_wrapping(read_i32(ts::wind) * 10 / 16, 512) / 75);
    mem_write32(cp::shot_accel_y, mem_read32(ts::gravity));
    // 4.
    regs.esp -= frame::size;
    const u32 base = regs.esp;
    set_test_mask(0xffff ^ own_bit(static_cast<u32>(controlled_creature())));
    i32 health = 0;
    // 5.
    for (i32 t = 10; t <= 250; t += 10) {
        back_edge();
        if (bouncing && (t < 40 || (t % 50 >= 11 && t % 50 <= 39))) continue;
        for (u32 i = 0; i < cr::count; ++i) {
            back_edge();
            if (team_of(i) == team || creature_x(i) == 0) continue;
            try_candidate(base, i, t, bouncing, margin, health);
        }
    }
    // 13.
    set_test_mask(0xffff);
    const i32 miss = read_i32(cp::plan_miss);
    if ((miss >= 256 && miss <= 4095) || (miss < 256 && health >= 51)) {
        if (own_stock(3) != 0 && read_i32(cp::plan_tool) == 4) {
            regs.eax = mem_read32(cp::plan_target);
            regs.edx = 0x4000;
            guest_call(ai_target_clear_of_team, from);
            if (regs.eax == 1) mem_write32(cp::plan_tool, 36);
        }
    }
    guest_call(ai_adjust_fuse, from);
    regs.eax = mem_read32(cp::plan_ticks);
    regs.esp += frame::size;
    pop_callee_saved();
    guest_return();
}

// ai_search_steered_shot (0x427155): no arguments. ai_aim_search(0) and the
// result and plan copied into ai_steered_plan. Keeps EDX.
GUEST_FUNCTION(ai_search_steered_shot) {
    push_registers({edx});
    mem_write32(cp::plan_tool, 0);
    regs.eax = regs.edx = 0;
    guest_call(ai_aim_search, ai_search_steered_shot_address);
    mem_write32(steered_plan::result, regs.eax);
    const std::pair<u32, u32> copies[] = {
        {steered_plan::rating, cp::plan_rating},       {steered_plan::speed_y, cp::shot_speed_y},
        {steered_plan::speed_x, cp::shot_speed_x},     {steered_plan::accel_y, cp::shot_accel_y},
        {steered_plan::accel_x, cp::shot_accel_x},     {steered_plan::facing, cp::plan_facing},
        {steered_plan::parameter, cp::plan_parameter}, {steered_plan::miss, cp::plan_miss}};
    for (const auto& [slot, field] : copies) {
        regs.eax = mem_read32(field);
        mem_write32(slot, regs.eax);
    }
    pop_registers({edx});
    guest_return();
}

// ai_search_bouncing_shot (0x4271bc): no arguments. ai_aim_search(4) and the
// result and plan copied into ai_bouncing_plan, last the facing and the flag
// of tool 36 (left in EAX). Keeps EBX, EDX.
GUEST_FUNCTION(ai_search_bouncing_shot) {
    push_registers({ebx, edx});
    mem_write32(cp::plan_tool, 4);
    regs.eax = regs.edx = 4;
    guest_call(ai_aim_search, ai_search_bouncing_shot_address);
    mem_write32(bouncing_plan::result, regs.eax);
    const std::pair<u32, u32> copies[] = {
        {bouncing_plan::accel_x, cp::shot_accel_x},     {bouncing_plan::accel_y, cp::shot_accel_y},
        {bouncing_plan::speed_x, cp::shot_speed_x},     {bouncing_plan::speed_y, cp::shot_speed_y},
        {bouncing_plan::rating, cp::plan_rating},       {bouncing_plan::mode, cp::plan_mode},
        {bouncing_plan::parameter, cp::plan_parameter}, {bouncing_plan::miss, cp::plan_miss},
        {bouncing_plan::facing, cp::plan_facing}};
    for (const auto& [slot, field] : copies) mem_write32(slot, mem_read32(field));
    regs.eax = read_i32(cp::plan_tool) == 36 ? 1 : 0;
    mem_write32(bouncing_plan::tool_36, regs.eax);
    pop_registers({ebx, edx});
    guest_return();
}

}  // namespace krnx
