// The checks of a planned shot: whether the other teams weigh more than the
// own team round the point where it ends, whether a target stands clear of
// the own team, and the fuse made less exact on the higher levels.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;

// Levels 1 and 2: a draw of 0..step changes the fuse (down above 150, else
// up), which is then raised to the next multiple of step.
void perturb_fuse(i32 step) {
    regs.eax = 0;
    regs.edx = static_cast<u32>(step);
    guest_call(ai_random_range, ai_adjust_fuse_address);
    const i32 r = static_cast<i32>(regs.eax);
    i32 fuse = read_i32(cp::plan_parameter);
    fuse = fuse > 150 ? sub_wrapping(fuse, r) : add_wrapping(fuse, r);
    const i32 rem = fuse % step;
    if (rem != 0) fuse = add_wrapping(sub_wrapping(fuse, rem), step);
    write_i32(cp::plan_parameter, fuse);
}

}  // namespace

// ai_blast_favours_enemies (0x4261b5): EAX, EDX = a point (1/512 pixel), EBX
// = squared radius. Each creature inside the radius weighs radius - d2 for
// its side; EAX = 1 when the own team's weight is not above the others'.
// Keeps ECX, ESI, EDI, EBP; EBX and EDX changed.
GUEST_FUNCTION(ai_blast_favours_enemies) {
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx), radius = static_cast<i32>(regs.ebx);
    const i32 team = own_team();
    i32 own = 0, other = 0;
    for (u32 c = 0; c < cr::count; ++c) {
        back_edge();
        const i32 cx = creature_x(c);
        if (cx == 0) continue;
        const i32 d2 = squared_distance(x, y, cx, creature_y(c));
        if (d2 >= radius) continue;
        if (team_of(c) == team)
            own = add_wrapping(own, sub_wrapping(radius, d2));
        else
            other = add_wrapping(other, sub_wrapping(radius, d2));
    }
    regs.eax = own <= other ? 1 : 0;
    guest_return();
}

// ai_target_clear_of_team (0x425d8e): EAX = target creature, EDX = squared
// radius. EAX = 0 for a target of the own team or one with a creature of the
// own team (the controlled one included) inside the radius, else 1. Keeps
// EBX, ECX, ESI, EDI, EBP; EDX changed.
GUEST_FUNCTION(ai_target_clear_of_team) {
    const u32 target = regs.eax;
    const i32 radius = static_cast<i32>(regs.edx);
    const i32 team = own_team();
    // 1.
    regs.eax = 0;
    if (team_of(target) != team) {
        // 2.-3.
        regs.eax = 1;
        const i32 tx = creature_x(target), ty = creature_y(target);
        for (u32 c = 0; c < cr::count; ++c) {
            back_edge();
            const i32 cx = creature_x(c);
            if (cx == 0 || team_of(c) != team) continue;
            if (squared_distance(tx, ty, cx, creature_y(c)) < radius) {
                regs.eax = 0;
                break;
            }
        }
    }
    guest_return();
}

// ai_adjust_fuse (0x4264ac): no arguments. For a bouncing-shot plan (tool 4
// or 36, ai_plan_ticks not 0) at level 1 the fuse moves by a draw of 0..25
// and is raised to a multiple of 25; at level 2 by 0..50 to a multiple of
// 50; level 0 keeps the exact flight ticks. Keeps EBX, ECX, EDX, ESI.
GUEST_FUNCTION(ai_adjust_fuse) {
    push_registers({edx});
    const i32 level = read_i32(cp::level), tool = read_i32(cp::plan_tool);
    if (level != 0 && (tool == 4 || tool == 36) && read_i32(cp::plan_ticks) != 0) {
        if (level == 1) perturb_fuse(25);
        if (level == 2) perturb_fuse(50);
    }
    pop_registers({edx});
    guest_return();
}

}  // namespace krnx
