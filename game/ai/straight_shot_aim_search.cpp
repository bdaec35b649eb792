// The search for a straight shot (tools 6 and 39): one line per enemy from
// the shot's start toward a point just above it, at a fixed speed, within a
// distance window and health limit of the level; the line that ends nearest
// its aimed point without an own creature near its end is the plan; and the
// state action that runs it and picks the tool.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "host/core/saved_registers.h"
#include "host/core/string_ops.h"

namespace krnx {

namespace {

using namespace ai;
namespace code = computer_player_code;

constexpr u32 from = ai_straight_aim_search_address;

// The frame: the copies of the two level records, the aimed point, its pixel
// copy for trace_line and the stop point.
namespace frame {
constexpr u32 health_limits = 0, miss_limits = 12, aim_x = 24, aim_y = 28, px = 32, py = 36, stop_x = 40, stop_y = 44;
constexpr u32 size = 48;
}  // namespace frame

// Three dword moves of a level record from the code image into the frame.
void copy_level_record(u32 source, u32 destination) {
    regs.esi = source;
    regs.edi = destination;
    for (int k = 0; k < 3; ++k) movs(4, 0, 0);
}

struct limits {
    i32 health, half_health, miss;
};

// Steps 6.1 to 6.10 for creature i.
void try_target(u32 base, u32 i, const limits& limit, bool any_range, i32 level) {
    const i32 shot_x = read_i32(cp::shot_x), shot_y = read_i32(cp::shot_y);
    // 1.
    write_i32(base + frame::aim_x, creature_x(i));
    write_i32(base + frame::aim_y, sub_wrapping(creature_y(i), 1024));
    regs.eax = base + frame::aim_x;
    regs.edx = base + frame::aim_y;
    guest_call(ai_scatter_target, from);
    const i32 x = read_i32(base + frame::aim_x), y = read_i32(base + frame::aim_y);
    // 2.
    const i32 dx = pixels(sub_wrapping(x, shot_x)), dy = pixels(sub_wrapping(y, shot_y));
    regs.eax = static_cast<u32>(add_wrapping(mul_wrapping(dx, dx), mul_wrapping(dy, dy)));
    guest_call(isqrt, from);
    const i32 dist = static_cast<i32>(regs.eax);
    // 3. An aimed point in the start pixel has no direction: skipped.
    if (!any_range && !(dist > 32 && dist < mul_wrapping(sub_wrapping(5, mul_wrapping(2, level)), 128))) return;
    if (dist == 0) return;
    // 4.
    const i32 vx = guest_idiv(mul_wrapping(dx, 12000), dist), vy = guest_idiv(mul_wrapping(dy, 12000), dist);
    // 5.
    i32 t = vx != 0 ? guest_idiv(mul_wrapping(dx, 512), vx) : guest_idiv(mul_wrapping(dy, 512), vy);
    if (t == 0) t = 50;
    // 6.
    const u32 bit = own_bit(i);
    set_test_mask(mem_read16(occupancy_test_mask) ^ bit);
    const u32 stop = trace_back(base + frame::px, pixels(x), pixels(y), pixels(shot_x), pixels(shot_y), from);
    set_test_mask(mem_read16(occupancy_test_mask) ^ bit);
    const i32 stop_x = read_i32(base + frame::stop_x), stop_y = read_i32(base + frame::stop_y);
    // 7.
    const i32 mx = sub_wrapping(pixels(x), stop_x), my = sub_wrapping(pixels(y), stop_y);
    const i32 d2 = add_wrapping(mul_wrapping(mx, mx), mul_wrapping(my, my));
    // 8.
    const i32 n = vx != 0 ? guest_idiv(sub_wrapping(mul_wrapping(stop_x, 512), shot_x), vx)
                          : guest_idiv(sub_wrapping(mul_wrapping(stop_y, 512), shot_y), vy);
    // 9.
    if (d2 >= limit.miss) return;
    const i32 health = creature_health(i);
    if (health > limit.health) return;
    regs.eax = static_cast<u32>(mul_wrapping(stop_x, 512));
    regs.edx = static_cast<u32>(mul_wrapping(stop_y, 512));
    regs.ebx = 576;
    guest_call(ai_team_near_point, from);
    if (regs.eax != 0) return;
    const i32 best = read_i32(cp::plan_miss), rating = read_i32(cp::target_rating(i));
    if (!(d2 < best || (d2 == best && rating > read_i32(cp::plan_rating)))) return;
    // 10.
    keep_curved_plan(d2, rating, vx, vy, stop != 0 ? n : t, t);
    mem_write32(cp::no_random_choice, health < limit.half_health ? 0 : 1);
}

}  // namespace

// ai_straight_aim_search (0x426c28): no arguments (the any-range flag is
// ai_any_range). Plans a straight shot of speed 12000 at the point 2 px
// above an enemy, scattered, within the level's distance window (any with
// the flag), health limit and miss limit (1000 and 0x100000 with the flag or
// without the curved tools), no own creature within 24 px of where the line
// stops; at level 2 a draw of 1 drops the plan. EAX = ai_plan_ticks. Keeps
// EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_straight_aim_search) {
    push_callee_saved();
    regs.esp -= frame::size;
    const u32 base = regs.esp;
    // 1.
    copy_level_record(code::straight_health_limits, base + frame::health_limits);
    copy_level_record(code::straight_miss_limits, base + frame::miss_limits);
    mem_write32(cp::plan_miss, mem_read32(code::straight_miss_start));
    mem_write32(cp::plan_ticks, 0);
    mem_write32(cp::plan_rating, 0);
    mem_write32(cp::plan_tool, 6);
    // 2.
    const i32 team = own_team();
    if (own_stock(4) != 0 || own_stock(5) != 0) {
        // 3.
        mem_write32(cp::shot_accel_x, 0);
        mem_write32(cp::shot_accel_y, 0);
        // 4.
        const i32 level = read_i32(cp::level);
        const bool any_range = mem_read32(cp::any_range) != 0;
        limits limit{1000, 0, 0x100000};
        if (!any_range && (own_stock(0) != 0 || own_stock(2) != 0 || own_stock(3) != 0)) {
            limit.health = read_i32(base + frame::health_limits + 4 * static_cast<u32>(level));
            limit.miss = read_i32(base + frame::miss_limits + 4 * static_cast<u32>(level));
        }
        limit.half_health = limit.health / 2;
        // 5.
        set_test_mask(0xffff ^ own_bit(static_cast<u32>(controlled_creature())));
        // 6.
        for (u32 i = 0; i < cr::count; ++i) {
            back_edge();
            if (team_of(i) == team || creature_x(i) == 0) continue;
            try_target(base, i, limit, any_range, level);
        }
        // 7.
        set_test_mask(0xffff);
        if (level == 2 && !any_range) {
            regs.eax = 0;
            regs.edx = 1;
            guest_call(ai_random_range, from);
            if (regs.eax != 0) mem_write32(cp::plan_ticks, 0);
        }
    }
    // 8.
    regs.eax = mem_read32(cp::plan_ticks);
    regs.esp += frame::size;
    pop_callee_saved();
    guest_return();
}

// ai_search_straight_shot (0x427248): EAX = any-range flag. Runs the search;
// with a plan, tool 39 when only it is in stock, or by a draw when both are
// and the target is weakened; always tool 6 with the flag. EAX = the search's
// result. Keeps every other register.
GUEST_FUNCTION(ai_search_straight_shot) {
    push_registers({ebx, ecx, edx, esi, edi, ebp});
    // 1.
    mem_write32(cp::any_range, regs.eax);
    mem_write32(cp::plan_tool, 6);
    // 2.
    guest_call(ai_straight_aim_search, ai_search_straight_shot_address);
    mem_write32(straight_plan::result, regs.eax);
    // 3.
    if (regs.eax != 0) {
        u32 choice = own_stock(4) == 0 ? 1 : 0;
        if (own_stock(4) != 0 && own_stock(5) != 0) {
            if (mem_read32(cp::no_random_choice) != 0) {
                choice = 0;
            } else {
                regs.eax = 0;
                regs.edx = 1;
                guest_call(ai_random_range, ai_search_straight_shot_address);
                choice = regs.eax;
            }
        }
        mem_write32(straight_plan::choice, choice);
        mem_write32(cp::plan_tool, choice != 0 ? 39 : 6);
        if (mem_read32(cp::any_range) != 0) mem_write32(cp::plan_tool, 6);
    }
    // 4.
    regs.eax = mem_read32(straight_plan::result);
    pop_registers({ebx, ecx, edx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
