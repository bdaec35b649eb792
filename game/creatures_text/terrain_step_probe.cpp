// The terrain step probe: follows the ground surface over four horizontal
// steps from a start point, climbing out of solid pixels and falling onto
// the ground, and tells how far the surface rose or fell on the way.
#include "game/creatures_text/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/turn_state.h"
#include "host/core/guest_arithmetic.h"

namespace krnx {

namespace {

constexpr u32 steps = 4;
constexpr u8 empty_pixel = 0x80;
constexpr u32 head_room = 4;
constexpr i32 no_head_room = -0x20001;

// Whether x lies in the map's columns; a negative x is outside.
bool inside_columns(i32 x) { return static_cast<u32>(x) < landscape_map::width; }

// A pixel is solid when the landscape holds ground there or a creature that
// the occupancy test mask counts stands there.
bool solid(i32 x, i32 y) {
    const u32 px = static_cast<u32>(x), py = static_cast<u32>(y);
    if (mem_read8(landscape_map::first + landscape_map::width * py + px) != empty_pixel) return true;
    const u16 cell = mem_read16(occupancy_mask::word_at(px, py));
    return (cell & mem_read16(occupancy_test_mask)) != 0;
}

// The fall's test: rows above row 1 and columns outside the map are free.
bool free_for_fall(i32 x, i32 y) { return y < 1 || !inside_columns(x) || !solid(x, y); }

}  // namespace

// probe_terrain_step (0x4016ed): EAX = start x, EDX = start y (pixels),
// EBX = address of the end x dword, ECX = address of the end y dword; the
// step dx on the stack (removed). Returns EAX = (end y - start y) x 16384,
// or -0x20001 when the pixel four rows above the end is solid. Reads the
// occupancy test mask as the caller set it. EBX, ECX, EDX changed; keeps
// ESI, EDI, EBP.
GUEST_FUNCTION(probe_terrain_step) {
    const i32 dx = static_cast<i32>(mem_read32(regs.esp + 4));
    const i32 start_y = static_cast<i32>(regs.edx);
    i32 x = static_cast<i32>(regs.eax), y = start_y;  // 1.
    for (u32 step = 0; step < steps; ++step) {        // 2.
        x = add_wrapping(x, dx);
        if (y >= 1 && inside_columns(x) && solid(x, y)) {
            while (y > 0 && solid(x, y)) {  // climb; row 0 is never tested
                --y;
                back_edge();
            }
        } else {
            while (y < static_cast<i32>(landscape_map::height) && free_for_fall(x, y)) {  // fall
                ++y;
                back_edge();
            }
            --y;
        }
        back_edge();
    }
    mem_write32(regs.ebx, static_cast<u32>(x));  // 3.
    mem_write32(regs.ecx, static_cast<u32>(y));
    regs.edx = static_cast<u32>(y);
    // 4.
    const i32 above = y - static_cast<i32>(head_room);
    if (above >= 1 && inside_columns(x) && solid(x, above)) {
        regs.eax = static_cast<u32>(no_head_room);
    } else {
        // 5.
        regs.eax = static_cast<u32>(shl_wrapping(sub_wrapping(y, start_y), 16) / 4);
    }
    guest_return(4);
}

}  // namespace krnx
