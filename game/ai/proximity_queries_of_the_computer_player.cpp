// The nearest mine and the nearest creature of the own team to a point, and
// the first creature of either side within a radius of it with its health.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/landscape/mine_record.h"

namespace krnx {

namespace {

using namespace ai;
namespace code = computer_player_code;

// The health of the first creature of the side inside the radius (EAX, EDX
// = x, y px, EBX = squared radius), else 0.
u32 health_near(bool own_side) {
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx), radius = static_cast<i32>(regs.ebx);
    const i32 team = own_team();
    for (u32 i = 0; i < cr::count; ++i) {
        back_edge();
        if ((team_of(i) == team) != own_side || creature_x(i) == 0) continue;
        if (squared_pixel_distance(x, y, creature_x(i), creature_y(i)) < radius)
            return static_cast<u32>(creature_health(i));
    }
    return 0;
}

}  // namespace

// ai_mine_distance (0x425572): EAX, EDX = x, y (px). EAX = the smallest
// squared distance to a mine in use, or the bound at 0x42557c. Keeps EBX,
// ECX, ESI, EDI, EBP; EDX changed.
GUEST_FUNCTION(ai_mine_distance) {
    regs.eax = static_cast<u32>(nearest(mine_record::first, mine_record::size, mine_record::count, mine_record::x,
                                        static_cast<i32>(regs.eax), static_cast<i32>(regs.edx),
                                        code::mine_distance_bound, [](u32) { return true; }));
    guest_return();
}

// ai_team_distance (0x42575a): EAX, EDX = x, y (px). EAX = the smallest
// squared distance to a creature of the own team (the controlled one too),
// or the bound at 0x42577a. Keeps EBX, ECX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_team_distance) {
    const i32 team = own_team();
    regs.eax =
        static_cast<u32>(nearest_creature(static_cast<i32>(regs.eax), static_cast<i32>(regs.edx),
                                          code::team_distance_bound, [team](u32 n) { return team_of(n) == team; }));
    guest_return();
}

// ai_enemy_health_near (0x4257f1): EAX, EDX = x, y (px), EBX = squared
// radius. EAX = the health of the first creature of another team inside the
// radius, else 0. Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_enemy_health_near) {
    regs.eax = health_near(false);
    guest_return();
}

// ai_team_health_near (0x425887): the same for the own team.
GUEST_FUNCTION(ai_team_health_near) {
    regs.eax = health_near(true);
    guest_return();
}

}  // namespace krnx
