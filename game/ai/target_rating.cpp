// The ratings of every creature as a target, made once when the computer
// player takes a creature over: safety from its own team, closeness to the
// shooter, crowd of other creatures and the hit value of what stands near.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/landscape/mine_record.h"
#include "game/main/game_state_region.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;

constexpr u32 crate_count = 5, crate_size = 36;

// Hit points of the mines or crates within the radius of the centre: 1 each,
// 1 more within a quarter of the squared radius.
i32 object_hits(u32 first, u32 size, u32 count, i32 x, i32 y, i32 radius) {
    i32 hit = 0;
    for (u32 i = 0; i < count; ++i) {
        back_edge();
        const u32 record = first + size * i;
        const i32 ox = read_i32(record), oy = read_i32(record + 4);
        if (ox == 0) continue;
        const i32 d = squared_distance(x, y, ox, oy);
        if (d < radius) ++hit;
        if (d < radius / 4) ++hit;
    }
    return hit;
}

}  // namespace

// ai_rate_target (0x425e51): EAX = creature n, EDX = squared radius R. EAX =
// 0 for the own team, else (safety << 24) | (closeness << 16) | (crowd << 8)
// | hit. Keeps EBX, ECX, ESI, EDI, EBP; EDX changed.
GUEST_FUNCTION(ai_rate_target) {
    const u32 n = regs.eax;
    const i32 radius = static_cast<i32>(regs.edx);
    // 1.
    if (team_of(n) == own_team()) {
        regs.eax = 0;
        guest_return();
        return;
    }
    // 2.
    i32 safety = 16, hit = 0, crowd = 0;
    const i32 x = creature_x(n), y = creature_y(n);
    // 3.
    for (u32 i = 0; i < cr::count; ++i) {
        back_edge();
        const i32 cx = creature_x(i);
        if (cx == 0 || squared_distance(x, y, cx, creature_y(i)) >= radius) continue;
        const i32 health = creature_health(i);
        const i32 points = 2 + (health < 25 ? 1 : 0) + (health < 50 ? 1 : 0);
        if (team_of(i) == own_team()) {
            safety -= points;
        } else {
            hit += points;
            ++crowd;
        }
    }
    // 4.-5.
    hit += object_hits(mine_record::first, mine_record::size, mine_record::count, x, y, radius);
    hit += object_hits(game_state_region::crate_records, crate_size, crate_count, x, y, radius);
    // 6.
    const u32 self = static_cast<u32>(controlled_creature());
    const i32 d = squared_distance(x, y, creature_x(self), creature_y(self));
    u32 closeness = d < 65536 ? 1 : 0;
    if (d < 16384) closeness = 2;
    if (d < 6400) closeness = 3;
    // 7.
    regs.eax = static_cast<u32>(safety) << 24 | closeness << 16 | static_cast<u32>(crowd) << 8 | static_cast<u32>(hit);
    guest_return();
}

// ai_rate_targets (0x426269): no arguments. ai_target_ratings[n] :=
// ai_rate_target(n, 1600) for each creature on the playfield, else 0. Keeps
// EBX, ECX, EDX, ESI; EAX changed.
GUEST_FUNCTION(ai_rate_targets) {
    push_registers({ebx, ecx, edx, esi});
    for (regs.ebx = 0; regs.ebx < cr::count; ++regs.ebx) {
        back_edge();
        regs.eax = 0;
        if (creature_x(regs.ebx) != 0) {
            regs.eax = regs.ebx;
            regs.edx = 1600;
            guest_call(ai_rate_target, ai_rate_targets_address);
        }
        mem_write32(cp::target_rating(regs.ebx), regs.eax);
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
