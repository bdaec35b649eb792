// The debris particles: one-pixel pieces of the blown-away ground that fly
// under gravity, rebound at a third of their speed off the landscape and the
// creatures, are freed off the map or at their sixth rebound, and are drawn
// straight into the work buffer over the landscape.
#include "game/explosions/entries.h"
#include "game/explosions/explosion_arithmetic.h"
#include "game/explosions/particle_fill.h"
#include "game/explosions/particle_record.h"
#include "game/landscape/occupancy_mask.h"
#include "game/renderer/work_buffer.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace pr = particle_record;
namespace ts = turn_state_block;
using namespace explosion_arithmetic;

constexpr i32 moving_hold = 50;
constexpr particle_throw explosion_throw{-1024, 1024, -1536, -512};

}  // namespace

// spawn_particles (0x41f9ca): EAX = x, EDX = y (1/512 pixel), EBX = group g,
// ECX = count (at most 128). Group flag g := 1; records 128 g onward, count
// of them, start at the point with random_range speeds x -1024..1024 and y
// -1536..-512 and a random colour slot of debris colour record g. EAX, EBX,
// ECX, EDX changed; ESI, EDI, EBP kept.
GUEST_FUNCTION(spawn_particles) {
    const u32 x = regs.eax, y = regs.edx, g = regs.ebx, count = regs.ecx;
    // 1.
    mem_write32(particle_group_flags::at(g), 1);
    // 2.
    for (u32 i = 0; i < count; ++i) {
        fill_particle(pr::group_size * g + i, x, y, explosion_throw, 1, g, spawn_particles_address);
        back_edge();
    }
    guest_return();
}

// update_particles (0x41fa63): EAX = the group's first record (128 g). Each
// live record off columns 1..959 or rows 1..399 is freed; the others move,
// fall, and rebound at a third of their speed where the new pixel on the map
// is blocked, the sixth rebound freeing them. camera_hold := EAX := 50 when a
// particle moved, else camera_hold as it was. Every other register kept.
GUEST_FUNCTION(update_particles) {
    const u32 first = regs.eax;
    i32 result = read_i32(ts::camera_hold);
    const i32 gravity = read_i32(ts::gravity);
    for (u32 i = first; i < first + pr::group_size; ++i) {
        back_edge();
        const u32 record = pr::at(i);
        // 1.
        const i32 x = read_i32(record + pr::x);
        if (x == 0) continue;
        // 2.
        const i32 column = pixel_of(x), row = pixel_of(read_i32(record + pr::y));
        if (column < 1 || column > 959 || row < 1 || row > 399) {
            mem_write32(record + pr::x, 0);
            continue;
        }
        // 3.
        const i32 speed_x = read_i32(record + pr::speed_x), speed_y = read_i32(record + pr::speed_y);
        const i32 new_x = add_wrapping(x, speed_x), new_y = add_wrapping(read_i32(record + pr::y), speed_y);
        write_i32(record + pr::x, new_x);
        write_i32(record + pr::y, new_y);
        write_i32(record + pr::speed_y, add_wrapping(speed_y, gravity));
        result = moving_hold;
        // 4. 5.
        if (!blocked_pixel(pixel_of(new_x), pixel_of(new_y))) continue;
        // 6.
        write_i32(record + pr::speed_y, sub_wrapping(0, read_i32(record + pr::speed_y) / 3));
        write_i32(record + pr::speed_x, sub_wrapping(0, speed_x / 3));
        const u8 bounces = static_cast<u8>(mem_read8(record + pr::bounces) + 1);
        mem_write8(record + pr::bounces, bounces);
        if (bounces == pr::last_bounce) mem_write32(record + pr::x, 0);
    }
    // 7.
    write_i32(ts::camera_hold, result);
    regs.eax = static_cast<u32>(result);
    guest_return();
}

// draw_particles (0x41e692): every live record of the groups in use becomes
// its colour in the work buffer at its view position (by the view origin and
// the zoom), columns 1..319 and rows 1..167 only. EAX changed; every other
// register kept.
GUEST_FUNCTION(draw_particles) {
    const i32 zoom = read_i32(ts::zoom);
    const i32 origin_x = read_i32(ts::view_origin_x), origin_y = read_i32(ts::view_origin_y);
    for (u32 g = 0; g < particle_group_flags::count; ++g) {
        back_edge();
        if (mem_read32(particle_group_flags::at(g)) == 0) continue;
        for (u32 i = pr::group_size * g; i < pr::group_size * (g + 1); ++i) {
            back_edge();
            const u32 record = pr::at(i);
            const i32 x = read_i32(record + pr::x);
            if (x == 0) continue;
            // 1.
            const i32 sx = guest_idiv(mul_wrapping(sub_wrapping(pixel_of(x), origin_x), 65536), zoom);
            const i32 sy =
                guest_idiv(mul_wrapping(sub_wrapping(pixel_of(read_i32(record + pr::y)), origin_y), 65536), zoom);
            // 2.
            if (sx < 1 || sx > 319 || sy < 1 || sy > 167) continue;
            mem_write8(work_buffer::at(static_cast<u32>(sx), static_cast<u32>(sy)), mem_read8(record + pr::colour));
        }
    }
    regs.eax = 0;
    guest_return();
}

}  // namespace krnx
