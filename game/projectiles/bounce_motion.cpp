// The rebound shared by the objects that bounce off the landscape and the
// creatures: twelve probes around the contact point decide which speed
// components point into an obstacle; those are reversed and damped, a sliding
// object loses speed to friction, and a slow one stops.
#include "game/landscape/occupancy_mask.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"

namespace krnx {

namespace {

using namespace projectile_calls;

constexpr i32 side_rebound = -60, ceiling_rebound = -30, floor_rebound = -60, percent = 100;
constexpr i32 free_rebound_x = -60, free_rebound_y = -40;
constexpr i32 damping_divisor = 3, friction = 230, friction_scale = 256;
constexpr i32 slowest_floor_rebound = -384, slowest_slide = 102;

// A probe blocks when its pixel is on the map (column 0..959, row 1 and
// below, rows from 400 down free) and solid for the test mask as the caller
// leaves it.
bool blocks(i32 column, i32 row) { return blocked_pixel(column, row); }

// The first of the three side probes of row y - 3 (at x + d, x + 2d, x + 3d)
// that blocks.
bool side_blocked(i32 x, i32 y, i32 d) {
    for (i32 k = 1; k <= 3; ++k) {
        if (blocks(x + d * k, y - 3)) return true;
        back_edge();
    }
    return false;
}

}  // namespace

// bounce_move (0x41c038): EAX = contact x, EDX = contact y (pixels), EBX and
// ECX = guest addresses of the horizontal and vertical speed (i32); one stack
// dword, the damping argument (non-zero: vertical and diagonal rebounds to a
// third), removed. Rewrites both speeds. EAX to EDX changed; ESI, EDI, EBP
// kept. Calls nothing.
GUEST_FUNCTION(bounce_move) {
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    const u32 speed_x_word = regs.ebx, speed_y_word = regs.ecx;
    const bool damped = mem_read32(regs.esp + 4) != 0;
    i32 vx = read_i32(speed_x_word), vy = read_i32(speed_y_word);
    bool hit = false;
    // 1. Vertical rebound.
    bool vertical = false;
    if (y - 4 > 0 && blocks(x, y - 4) && vy < 0) {
        vy = scaled(vy, ceiling_rebound, percent);
        vertical = true;
    } else if (y + 1 > 0 && blocks(x, y + 1) && vy > 0) {
        vy = scaled(vy, floor_rebound, percent);
        if (vy > slowest_floor_rebound && vy < 0) vy = 0;
        vertical = true;
    }
    if (vertical) {
        if (damped) vy /= damping_divisor;
        hit = true;
    }
    // 2. Side rebound: a blocked probe on the side the object moves to.
    if (y - 3 > 0) {
        bool rebound = false;
        if (side_blocked(x, y, -1) && vx < 0) {
            rebound = true;
        } else if (side_blocked(x, y, 1) && vx > 0) {
            rebound = true;
        }
        if (rebound) {
            vx = scaled(vx, side_rebound, percent);
            hit = true;
        }
    }
    // 3. Diagonal rebound: the first corner probe that blocks in the
    // direction of motion.
    if (!hit) {
        const bool corner = (blocks(x - 3, y + 1) && vx < 0 && vy > 0) || (blocks(x + 3, y + 1) && vx > 0 && vy > 0) ||
                            (blocks(x - 3, y - 4) && vx < 0 && vy < 0) || (blocks(x + 3, y - 4) && vx > 0 && vy < 0);
        if (corner) {
            vx = scaled(vx, side_rebound, percent);
            vy = scaled(vy, side_rebound, percent);
            if (damped) {
                vx /= damping_divisor;
                vy /= damping_divisor;
            }
            hit = true;
        }
    }
    // 4. Nothing in the way that the motion points at.
    if (!hit) {
        vx = scaled(vx, free_rebound_x, percent);
        vy = scaled(vy, free_rebound_y, percent);
    }
    // 5. Sliding friction; 6. stop threshold.
    if (vy == 0) vx = scaled(vx, friction, friction_scale);
    if (vx > -slowest_slide && vx < slowest_slide) vx = 0;
    // 7.
    write_i32(speed_x_word, vx);
    write_i32(speed_y_word, vy);
    guest_return(4);
}

}  // namespace krnx
