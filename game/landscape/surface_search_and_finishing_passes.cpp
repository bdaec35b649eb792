// Surface search and finishing passes: the bottom rows of a finished
// landscape emptied, its surface heights rebuilt from the map, columns
// searched for ground from the top or upward from row 366, and spots refused
// that are too high, too low or too close to a creature.
#include "game/ai/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/surface_heights.h"
#include "game/landscape/surface_search.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"

namespace krnx {

namespace {

constexpr i32 columns = landscape_map::width, rows = landscape_map::height;
constexpr u32 bottom_rows_first = landscape_map::width * 384;
// find_ground_row looks at rows 16..333.
constexpr i32 search_top = 16, row_search_end = 334;
// find_ground_spot: columns 32..928 whose surface lies within 32..334; the
// upward search starts at row 366 and moves 3 rows a step.
constexpr i32 column_offset = 32, column_span = 896;
constexpr i32 surface_top = 32, surface_bottom = 334;
constexpr i32 upward_start = 366, upward_stride = 3;
constexpr i32 no_row = 400;
// Draws of a column before the search gives up with row 400 (which
// spot_unusable refuses). The computer player's stream has a 16-bit seed, so
// within one period of 65536 draws it has given every value it ever will: a
// usable column is found whenever an unlimited search would find it, and a
// stream that never reaches one (the placement's retries then report the
// landscape as unusable) does not hang the game.
constexpr u32 column_draw_limit = 65536;
// spot_unusable: rows 17..373 are usable; a creature closer than 24 pixels
// in both axes makes the spot unusable.
constexpr i32 highest_spot = 17, lowest_spot = 373, creature_distance = 24;

i32 surface(i32 x) { return static_cast<i32>(mem_read32(surface_heights::at(static_cast<u32>(x)))); }

bool usable_column(i32 x) {
    const i32 s = surface(x);
    return surface_top <= s && s <= surface_bottom;
}

// Some column of 32..928 can be accepted.
bool any_usable_column() {
    for (i32 x = column_offset; x <= column_offset + column_span; ++x) {
        if (usable_column(x)) return true;
        back_edge();
    }
    return false;
}

i32 pixels(u32 position) { return static_cast<i32>(position) / 512; }
i32 distance(i32 a, i32 b) { return a > b ? a - b : b - a; }

// Steps 3 and 4 of find_ground_spot in column x.
i32 ground_row(i32 x, u32 mode) {
    i32 y;
    if (mode == 0) {
        // 3.
        y = search_top;
        while (y < rows && ground_pixel_empty(x, y)) {
            ++y;
            back_edge();
        }
        return y;
    }
    // 4.a
    y = upward_start;
    bool empty;
    if (ground_pixel_empty(x, y)) {
        // 4.b
        do {
            empty = ground_pixel_empty(x, y - 2);
            y -= upward_stride;
            back_edge();
        } while (empty && y > search_top);
    }
    // 4.c
    do {
        empty = ground_pixel_empty(x, y - 2);
        y -= upward_stride;
        back_edge();
    } while (!empty && y > search_top);
    // 4.d
    y += upward_stride;
    if (!ground_pixel_empty(x, y - 8)) {
        y = 1;
        do {
            empty = ground_pixel_empty(x, y + 2);
            y += upward_stride;
            back_edge();
        } while (empty && y < rows);
    }
    return y;
}

}  // namespace

bool ground_pixel_empty(i32 x, i32 y) {
    if (y <= 0 || static_cast<u32>(x) >= landscape_map::width) return true;
    const u32 px = static_cast<u32>(x), py = static_cast<u32>(y);
    if (mem_read8(landscape_map::at(px, py)) != landscape_map::empty) return false;
    return (mem_read16(occupancy_mask::word_at(px, py)) & mem_read16(occupancy_test_mask)) == 0;
}

// find_ground_spot (0x418cbe): EAX = address of the x dword, EDX = address of
// the y dword, EBX = mode (0: the top surface; else upward from row 366).
// occupancy_test_mask := 0 (left so). The column is drawn with
// ai_random_range(0, 896) + 32 until its surface lies within 32..334; a
// landscape without such a column, or 65536 draws (the stream's period)
// without one, gives row 400.
// x is stored first, then the row. Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(find_ground_spot) {
    const u32 x_address = regs.eax, y_address = regs.edx, mode = regs.ebx;
    // 1.
    mem_write16(occupancy_test_mask, 0);
    // 2.
    i32 x = column_offset;
    bool found = false;
    if (any_usable_column()) {
        for (u32 draws = 0; draws < column_draw_limit && !found; ++draws) {
            regs.eax = 0;
            regs.edx = column_span;
            guest_call(ai_random_range, find_ground_spot_address);
            x = static_cast<i32>(regs.eax) + column_offset;
            found = usable_column(x);
            back_edge();
        }
    }
    // 3.-4.
    const i32 y = found ? ground_row(x, mode) : no_row;
    // 5.
    mem_write32(x_address, static_cast<u32>(x));
    mem_write32(y_address, static_cast<u32>(y));
    regs.eax = x_address;
    regs.edx = y_address;
    guest_return();
}

// spot_unusable (0x418fcb): EAX = x, EDX = y in 1/512 pixel. EAX = 1 when the
// spot lies above row 17 or below row 373, or any of the 16 creature records
// (whatever its state) is less than 24 pixels from it in both axes; else 0.
// EDX changed; keeps EBX, ECX, ESI, EDI, EBP.
GUEST_FUNCTION(spot_unusable) {
    // 1.
    const i32 px = pixels(regs.eax), py = pixels(regs.edx);
    // 2.
    u32 unusable = 0;
    for (u32 k = 0; k < creature_record::count && unusable == 0; ++k) {
        const u32 record = creature_record::at(k);
        if (distance(pixels(mem_read32(record + creature_record::x)), px) < creature_distance &&
            distance(pixels(mem_read32(record + creature_record::y)), py) < creature_distance)
            unusable = 1;
        back_edge();
    }
    if (py < highest_spot || py > lowest_spot) unusable = 1;
    // 3.
    regs.eax = unusable;
    regs.edx = static_cast<u32>(py);
    guest_return();
}

// find_ground_row (0x419062): EAX = x. EAX = the first row of 16..333 whose
// pixel is not empty (under the current occupancy test mask), or -1. Keeps
// every register but EAX.
GUEST_FUNCTION(find_ground_row) {
    const i32 x = static_cast<i32>(regs.eax);
    // 1.-2.
    i32 y = search_top;
    while (ground_pixel_empty(x, y)) {
        if (++y == row_search_end) {
            y = -1;
            break;
        }
        back_edge();
    }
    // 3.
    regs.eax = static_cast<u32>(y);
    guest_return();
}

// clear_bottom_rows (0x419401): rows 384..399 of landscape_map := 0x80, from
// the first byte to the last. EAX = 384000 afterwards; every other register
// kept.
GUEST_FUNCTION(clear_bottom_rows) {
    for (regs.eax = bottom_rows_first; regs.eax < landscape_map::size; ++regs.eax) {
        mem_write8(landscape_map::first + regs.eax, landscape_map::empty);
        back_edge();
    }
    guest_return();
}

// compute_surface_heights (0x419419): entry x of surface_heights := the first
// row of column x that is not 0x80, or 0 when there is none. Keeps every
// register but EAX.
GUEST_FUNCTION(compute_surface_heights) {
    for (i32 x = 0; x < columns; ++x) {
        const u32 entry = surface_heights::at(static_cast<u32>(x));
        mem_write32(entry, 0);
        for (u32 y = 0; y < landscape_map::height; ++y) {
            if (mem_read8(landscape_map::at(static_cast<u32>(x), y)) != landscape_map::empty) {
                mem_write32(entry, y);
                break;
            }
            back_edge();
        }
        back_edge();
    }
    guest_return();
}

}  // namespace krnx
