#pragma once
// One debris particle started at a point: its two speeds and its colour slot
// drawn from random_range in this order, the x speed turned by the throwing
// direction, the colour from the group's debris colour record.
#include "game/explosions/explosion_arithmetic.h"
#include "game/explosions/particle_record.h"

namespace krnx {

struct particle_throw {
    i32 speed_x_low, speed_x_high, speed_y_low, speed_y_high;
};

inline void fill_particle(u32 index, u32 x, u32 y, const particle_throw& thrown, i32 direction, u32 colours,
                          u32 return_address) {
    using explosion_arithmetic::draw_random;
    namespace pr = particle_record;
    const u32 record = pr::at(index);
    mem_write32(record + pr::x, x);
    mem_write32(record + pr::y, y);
    const i32 speed_x = draw_random(thrown.speed_x_low, thrown.speed_x_high, return_address);
    write_i32(record + pr::speed_x, mul_wrapping(speed_x, direction));
    write_i32(record + pr::speed_y, draw_random(thrown.speed_y_low, thrown.speed_y_high, return_address));
    const u32 slot = static_cast<u32>(draw_random(0, 3, return_address));
    mem_write8(record + pr::colour, static_cast<u8>(mem_read32(debris_colour_table::slot(colours, slot))));
    mem_write8(record + pr::bounces, 0);
}

}  // namespace krnx
