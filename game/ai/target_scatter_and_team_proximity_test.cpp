// The computer player's imperfect aim: a target point moved sideways by a
// random amount that grows with the level and put back on the ground; and the
// test whether a creature of its own team stands near a point.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;

// Free for the scatter's climb: map byte empty and no counted creature.
bool free_pixel(i32 x, i32 y) { return !solid_pixel(static_cast<u32>(x), static_cast<u32>(y)); }

i32 draw(i32 lo, i32 hi, u32 from) {
    regs.eax = static_cast<u32>(lo);
    regs.edx = static_cast<u32>(hi);
    guest_call(ai_random_range, from);
    return static_cast<i32>(regs.eax);
}

}  // namespace

// ai_scatter_target (0x42631d): EAX, EDX = addresses of the target x and y
// (1/512 pixel). At levels other than 0: the column moves by
// ai_random_range(0, level x 32) to a side drawn by ai_random_range(0, 1),
// is clamped to 4..956, climbs out of the ground and drops onto the surface
// below (row 399 at most); both words are rewritten as whole pixels x 512.
// Keeps EBX, ECX, ESI, EDI, EBP; EAX and EDX changed.
GUEST_FUNCTION(ai_scatter_target) {
    const u32 x_word = regs.eax, y_word = regs.edx;
    // 1.
    const i32 level = read_i32(cp::level);
    if (level == 0) {
        guest_return();
        return;
    }
    // 2.
    i32 x = pixels(read_i32(x_word)), y = pixels(read_i32(y_word));
    // 3.
    const i32 side = draw(0, 1, ai_scatter_target_address);
    const i32 d = draw(0, mul_wrapping(level, 32), ai_scatter_target_address);
    x = side == 0 ? add_wrapping(x, d) : sub_wrapping(x, d);
    // 4.
    if (x < 4) x = 4;
    if (x > 956) x = 956;
    // 5.
    while (y > 0 && static_cast<u32>(x) < 960) {
        back_edge();
        if (free_pixel(x, y)) break;
        --y;
    }
    // 6.
    for (;;) {
        back_edge();
        const bool free = y < 1 || static_cast<u32>(x) >= 960 || free_pixel(x, y);
        if (!free || y >= 399) break;
        ++y;
    }
    // 7.
    write_i32(x_word, mul_wrapping(x, 512));
    write_i32(y_word, mul_wrapping(y, 512));
    guest_return();
}

// ai_team_near_point (0x4260c6): EAX, EDX = a point (1/512 pixel), EBX =
// squared radius. EAX = 1 when a creature of the own team (the controlled
// one included) is nearer than the radius, else 0. Keeps ECX, ESI, EDI, EBP;
// EBX and EDX changed.
GUEST_FUNCTION(ai_team_near_point) {
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx), radius = static_cast<i32>(regs.ebx);
    const i32 team = own_team();
    regs.eax = 0;
    for (u32 n = 0; n < cr::count; ++n) {
        back_edge();
        const i32 cx = creature_x(n);
        if (cx == 0 || team_of(n) != team) continue;
        if (squared_distance(x, y, cx, creature_y(n)) < radius) {
            regs.eax = 1;
            break;
        }
    }
    guest_return();
}

}  // namespace krnx
