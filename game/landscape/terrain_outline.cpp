// Terrain outline: a walk from column 0 to column 959 along a slowly changing
// sine curve that draws the ground's outline as single pixels of value 1,
// turning back now and then in the crest phase so that the line doubles over
// itself; and the bounds-tested pixel access it draws and looks with.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr i32 columns = landscape_map::width;
constexpr i32 off_map_row = 399;
constexpr i32 base_low = 250, base_high = 350;
constexpr i32 amplitude_low = 50, amplitude_high = 150;
constexpr i32 turn_low = 50, turn_high = 100;
constexpr i32 step_range_low = 25, step_range_high = 50;
// The sine is steep (near a zero crossing) below 40 and above 140 degrees of
// each half turn.
constexpr i32 steep_below = 40, steep_above = 140;

i32 draw(i32 low, i32 high) {
    regs.eax = static_cast<u32>(low);
    regs.edx = static_cast<u32>(high);
    guest_call(random_range, draw_terrain_outline_address);
    return static_cast<i32>(regs.eax);
}

u32 get_pixel(i32 x, i32 y) {
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    guest_call(get_map_pixel, draw_terrain_outline_address);
    return regs.eax;
}

void set_outline_pixel(i32 x, i32 y) {
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    regs.ebx = landscape_map::outline;
    guest_call(set_map_pixel, draw_terrain_outline_address);
}

u32 steep(i32 angle) {
    const i32 a = angle % 180;
    return a < steep_below || a > steep_above ? 1 : 0;
}

i32 clamp(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }

}  // namespace

// set_map_pixel (0x4186bc): EAX = x, EDX = y, BL = value; stores the value at
// pixel (x, y) when x <= 959 and y <= 399 (unsigned tests), else nothing.
// Keeps every register but EAX.
GUEST_FUNCTION(set_map_pixel) {
    if (regs.eax < landscape_map::width && regs.edx < landscape_map::height)
        mem_write8(landscape_map::at(regs.eax, regs.edx), lo8(regs.ebx));
    guest_return();
}

// get_map_pixel (0x4186e9): EAX = x, EDX = y; EAX = the byte of pixel (x, y),
// zero-extended, when x <= 959 and y <= 399 (unsigned tests), else 0. Keeps
// every register but EAX.
GUEST_FUNCTION(get_map_pixel) {
    if (regs.eax < landscape_map::width && regs.edx < landscape_map::height)
        regs.eax = mem_read8(landscape_map::at(regs.eax, regs.edx));
    else
        regs.eax = 0;
    guest_return();
}

// draw_terrain_outline (0x41871f): no arguments; on a map of 0x80 draws the
// outline with set_map_pixel, looking with get_map_pixel; every random number
// from random_range, in a fixed order. Keeps every register but EAX.
GUEST_FUNCTION(draw_terrain_outline) {
    push_registers({ebx, edx});
    // 1.
    i32 turn_range = draw(turn_low, turn_high);
    i32 angle = draw(0, 359);
    i32 base = draw(base_low, base_high);
    i32 amplitude = draw(amplitude_low, amplitude_high);
    i32 amplitude_step = draw(-1, 1);
    i32 step_range = draw(step_range_low, step_range_high);
    i32 x = 0, direction = 1;
    u32 steep_phase = steep(angle);
    // 2.
    while (x < columns) {
        // 2.1
        if (draw(0, 1) == 0) {
            angle = (angle + draw(0, 1)) % 360;
            steep_phase = steep(angle);
        }
        // 2.2 A 32-bit product, divided truncating toward zero.
        const u32 sine = mem_read32(degree_sine_table::first + 4 * static_cast<u32>(angle));
        const i32 y = base + static_cast<i32>(sine * static_cast<u32>(amplitude)) / 65536;
        if (x < 0 || y >= off_map_row) {
            // 2.3
            if (steep_phase == 1 && direction == -1) {
                direction = 1;
                turn_range = draw(turn_low, turn_high);
            }
            x += direction;
        } else if (get_pixel(x, y - 1) == landscape_map::empty && get_pixel(x, y) == landscape_map::empty &&
                   get_pixel(x, y + 1) == landscape_map::empty) {
            // 2.5 (2.4: a pass that finds one of the three pixels taken draws
            // nothing and stays in its column.)
            set_outline_pixel(x, y);
            if (steep_phase == 0) {
                if (draw(0, turn_range) == 0) {
                    set_outline_pixel(x, y + 1);
                    direction = -direction;
                    turn_range = draw(turn_low, turn_high);
                }
            } else if (direction == -1) {
                set_outline_pixel(x, y + 1);
                direction = 1;
                turn_range = draw(turn_low, turn_high);
            }
            x += direction;
        }
        // 2.6
        if (steep_phase == 1) {
            amplitude = clamp(amplitude + amplitude_step, amplitude_low, amplitude_high);
            if (draw(0, step_range) == 0) {
                step_range = draw(step_range_low, step_range_high);
                amplitude_step = draw(-1, 1);
            }
        }
        // 2.7
        base = clamp(base + draw(-1, 1), base_low, base_high);
        back_edge();
    }
    // 3.
    pop_registers({ebx, edx});
    guest_return();
}

}  // namespace krnx
