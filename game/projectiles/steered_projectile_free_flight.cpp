// One tick of a steered projectile's unguided flight: gravity and wind on its
// speed, and its image turned to the direction it flies.
#include "game/main/turn_state.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/guest_arithmetic.h"
#include "game/projectiles/projectile_globals.h"
#include "game/projectiles/steered_projectile_record.h"

namespace krnx {

namespace {

using namespace projectile_arithmetic;
namespace sp = steered_projectile_record;
namespace ts = turn_state_block;

constexpr i32 steepest = 4, right_frames = 8, frame_mask = 15, frame_bytes = 16;

}  // namespace

// steered_free_flight_step (0x41db38): EAX = record n (0-7). Gravity on the
// vertical speed, the wind (x 10 / 16, in 1/512 pixel, / 75) on the
// horizontal one, then the direction frame: -4..4 steps of 2 speed y / |speed
// x| around flying left (frame 0) or right (frame 8). All but EAX kept.
GUEST_FUNCTION(steered_free_flight_step) {
    const u32 record = sp::at(regs.eax);
    // 1.
    const i32 speed_y = plus(read_i32(record + sp::speed_y), read_i32(ts::gravity));
    write_i32(record + sp::speed_y, speed_y);
    // 2.
    const i32 t = times(times(read_i32(ts::wind), 10) / 16, 512) / 75;
    const i32 speed_x = plus(read_i32(record + sp::speed_x), t);
    write_i32(record + sp::speed_x, speed_x);
    // 3.-4.
    i32 d = speed_x < 0 ? negated(speed_x) : speed_x;
    if (d == 0) d = 1;
    i32 r = times(2, speed_y) / d;
    if (r < -steepest) r = -steepest;
    if (r > steepest) r = steepest;
    // 5.-6.
    const i32 f = (speed_x <= 0 ? -r : r + right_frames) & frame_mask;
    mem_write32(record + sp::sprite, projectile_sprites::steered_directions + static_cast<u32>(frame_bytes * f));
    guest_return();
}

}  // namespace krnx
