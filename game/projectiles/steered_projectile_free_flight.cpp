// One tick of a steered projectile's unguided flight: gravity and wind on its
// speed, and its image turned to the direction it flies.
#include "game/main/turn_state.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"
#include "game/projectiles/projectile_globals.h"
#include "game/projectiles/steered_projectile_record.h"

namespace krnx {

namespace {

using namespace projectile_calls;
namespace sp = steered_projectile_record;
namespace ts = turn_state_block;

}  // namespace

// steered_free_flight_step (0x41db38): EAX = record n (0-7). Gravity on the
// vertical speed, the wind (x 10 / 16, in 1/512 pixel, / 75) on the
// horizontal one, then the direction frame: -4..4 steps of 2 speed y / |speed
// x| around flying left (frame 0) or right (frame 8). All but EAX kept.
GUEST_FUNCTION(steered_free_flight_step) {
    const u32 record = sp::at(regs.eax);
    // 1.
    const i32 speed_y = add_wrapping(read_i32(record + sp::speed_y), read_i32(ts::gravity));
    write_i32(record + sp::speed_y, speed_y);
    // 2.
    const i32 t = mul_wrapping(mul_wrapping(read_i32(ts::wind), 10) / 16, 512) / 75;
    const i32 speed_x = add_wrapping(read_i32(record + sp::speed_x), t);
    write_i32(record + sp::speed_x, speed_x);
    // 3.-6.
    mem_write32(record + sp::sprite, projectile_calls::steered_direction_sprite(speed_x, speed_y));
    guest_return();
}

}  // namespace krnx
