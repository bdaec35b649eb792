// Scenery objects: one walk from the left edge to the right that, at every
// twelfth column and by chance, stands an object of the scenery sheet on
// ground that is level, not too low and solid under it, mirrored or not.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/landscape/scenery_paste.h"
#include "game/landscape/surface_heights.h"
#include "game/system/entries.h"
#include "host/core/guest_arithmetic.h"

namespace krnx {

namespace {

constexpr i32 columns = landscape_map::width;
constexpr i32 candidate_spacing = 12;
// Limits of the ground under an object and of its top row.
constexpr i32 lowest_start = 400, highest_start = 32;
constexpr i32 too_low = 334, too_uneven = 32, top_limit = 32;
// The object's bottom row lies 3 rows into the ground under its lowest column;
// the ground is tested 2 rows below that column's surface.
constexpr i32 sink = 4, solid_row = 2;

i32 draw(i32 low, i32 high) {
    regs.eax = static_cast<u32>(low);
    regs.edx = static_cast<u32>(high);
    guest_call(random_range, scatter_scenery_objects_address);
    return static_cast<i32>(regs.eax);
}

i32 surface(i32 x) { return static_cast<i32>(mem_read32(surface_heights::at(static_cast<u32>(x)))); }

// Step 5: the row of the object's top, or -1 when it is refused.
i32 object_top(i32 x, i32 w, i32 h) {
    // 5.1
    if (add_wrapping(x, w) >= columns) return -1;
    // 5.2
    i32 lo = lowest_start, hi = highest_start;
    for (i32 i = 0; i < w; ++i) {
        const i32 s = surface(x + i);
        if (s < lo) lo = s;
        if (s > hi) hi = s;
        back_edge();
    }
    if (hi >= too_low) return -1;
    // 5.3
    if (hi - lo >= too_uneven) return -1;
    // 5.4
    const i32 y = sub_wrapping(hi + sink, h);
    if (y <= top_limit) return -1;
    // 5.5
    for (i32 i = 0; i < w; ++i) {
        if (mem_read8(landscape_map::at(static_cast<u32>(x + i), static_cast<u32>(hi + solid_row))) ==
            landscape_map::empty)
            return -1;
        back_edge();
    }
    return y;
}

}  // namespace

// scatter_scenery_objects (0x418258): EAX = step (columns skipped after an
// attempt), EDX = chance (an attempt with probability 1 / (chance + 1)), EBX =
// range (alternatives minus one), ECX = first object record. Calls
// random_range (the chance, the object, the mirroring) and fill_shape. Keeps
// ESI, EDI, EBP; EAX, EBX, ECX, EDX changed.
GUEST_FUNCTION(scatter_scenery_objects) {
    const i32 step = static_cast<i32>(regs.eax), chance = static_cast<i32>(regs.edx);
    const i32 range = static_cast<i32>(regs.ebx);
    const u32 first = regs.ecx;
    i32 x = 0;
    while (x < columns) {
        // 1.-3.
        if (x % candidate_spacing != 0 || draw(0, chance) != 0 || surface(x) <= 0) {
            ++x;
            back_edge();
            continue;
        }
        // 4.
        const u32 record = scenery_object_table::at(first + static_cast<u32>(draw(0, range)));
        const i32 w = static_cast<i32>(mem_read32(record + scenery_object_table::width));
        const i32 h = static_cast<i32>(mem_read32(record + scenery_object_table::height));
        // 5.-6.
        const i32 y = object_top(x, w, h);
        if (y >= 0) {
            const u32 mirror = static_cast<u32>(draw(0, 1));
            paste_scenery_piece(mem_read32(record + scenery_object_table::sheet_x),
                                mem_read32(record + scenery_object_table::sheet_y), static_cast<u32>(w),
                                static_cast<u32>(h), x, y, mirror, scatter_scenery_objects_address);
        }
        // 7.
        x += step + 1;
        back_edge();
    }
    guest_return();
}

}  // namespace krnx
