// Craters and the debris colours: a crater shape empties the landscape map
// where its bytes are not 0x80, clipped to the 960 x 400 map and saved first
// for the instant replay; the colour sampler collects up to four colours of
// the ground below an explosion into its debris colour record.
#include "game/explosions/entries.h"
#include "game/explosions/explosion_arithmetic.h"
#include "game/explosions/particle_record.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/game_options.h"

namespace krnx {

namespace {

using namespace explosion_arithmetic;

constexpr i32 map_width = static_cast<i32>(landscape_map::width), map_height = static_cast<i32>(landscape_map::height);

// A landscape byte the sampler reads: the map's rows only, every other row
// empty (a column past 959 falls into the next row).
u32 sampled_byte(u32 address) {
    return address - landscape_map::first < landscape_map::size ? mem_read8(address) : landscape_map::empty;
}

}  // namespace

// draw_crater (0x41f526): EAX = the shape's first byte, EDX = the map, EBX =
// left, ECX = top (pixels); stack: width, height, shape row length, map row
// length, removed. Clips to the 960 x 400 map; nothing when no column is
// left; else undo_save_rect of the clipped rectangle while undo saving is on
// (also for a height of 0), then every map byte under a shape byte other than
// 0x80 becomes 0x80. EAX, EBX, ECX, EDX changed; ESI, EDI, EBP kept.
GUEST_FUNCTION(draw_crater) {
    // 1.
    i32 width = read_i32(regs.esp + 4), height = read_i32(regs.esp + 8);
    const u32 shape_pitch = mem_read32(regs.esp + 12), map_pitch = mem_read32(regs.esp + 16);
    u32 shape = regs.eax;
    const u32 map = regs.edx;
    i32 x = static_cast<i32>(regs.ebx), y = static_cast<i32>(regs.ecx);
    // 2.
    if (x > map_width || add_wrapping(x, width) < 0 || add_wrapping(y, height) < 0 || y > map_height) {
        guest_return(16);
        return;
    }
    // 3.
    if (add_wrapping(x, width) > map_width) width = map_width - x;
    // 4.
    if (x < 0) {
        width += x;
        shape -= static_cast<u32>(x);
        x = 0;
    }
    // 5.
    if (add_wrapping(y, height) > map_height) height = map_height - y;
    // 6.
    if (y < 0) {
        height += y;
        shape -= static_cast<u32>(y) * shape_pitch;
        y = 0;
    }
    // 7.
    u32 target = map + static_cast<u32>(y) * map_pitch + static_cast<u32>(x);
    // 8.
    if (width <= 0) {
        guest_return(16);
        return;
    }
    // 9.
    if (mem_read32(game_options_block::undo_saving_on) != 0) {
        push32(map_pitch);
        push32(shape_pitch);
        regs.eax = shape;
        regs.edx = target;
        regs.ebx = static_cast<u32>(width);
        regs.ecx = static_cast<u32>(height);
        guest_call(undo_save_rect, draw_crater_address);
    }
    // 10.
    for (i32 row = 0; row < height; ++row) {
        for (i32 column = 0; column < width; ++column) {
            if (mem_read8(shape + static_cast<u32>(column)) != landscape_map::empty)
                mem_write8(target + static_cast<u32>(column), landscape_map::empty);
            back_edge();
        }
        shape += shape_pitch;
        target += map_pitch;
        back_edge();
    }
    guest_return(16);
}

// sample_debris_colours (0x41f62b): EAX = column, EDX = top row (pixels), EBX =
// explosion index g, ECX = rows to scan. Record g of debris_colour_table :=
// 65, 66, 67, 68; then every second row from the top, while fewer than four
// colours are stored, a byte other than 0x80 and other than the colour stored
// last goes into the next slot. EAX = the colours stored; EBX, ECX, EDX
// changed; ESI, EDI, EBP kept.
GUEST_FUNCTION(sample_debris_colours) {
    const u32 g = regs.ebx;
    const i32 rows = static_cast<i32>(regs.ecx);
    // 1.
    for (u32 r = 0; r < debris_colour_table::slots; ++r)
        mem_write32(debris_colour_table::slot(g, r), debris_colour_table::first_default + r);
    // 2.
    u32 address = landscape_map::first + regs.edx * landscape_map::width + regs.eax;
    // 3.
    u32 count = 0, last = 0;
    // 4.
    for (i32 k = 0; k < rows && count < debris_colour_table::slots; k += 2) {
        const u32 c = sampled_byte(address);
        if (c != landscape_map::empty && c != mem_read32(debris_colour_table::slot(g, last))) {
            mem_write32(debris_colour_table::slot(g, count), c);
            last = count;
            ++count;
        }
        address += 2 * landscape_map::width;
        back_edge();
    }
    regs.eax = count;
    regs.ebx = debris_colour_table::slot(g, 0);
    regs.ecx = static_cast<u32>(rows);
    regs.edx = address;
    guest_return();
}

}  // namespace krnx
