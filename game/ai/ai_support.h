#pragma once
// What the computer player's routines share: the controlled creature, its
// team and its tool stock, creature positions, squared pixel distances with
// the guest's wrapping arithmetic, the blocked-pixel test and the line trace
// of the simulations, the terrain-step probe of the walks and the keeping of
// a curved plan.
#include "game/ai/computer_player.h"
#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/tool_stock_table.h"
#include "host/core/guest.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/recompiled.h"

namespace krnx::ai {

namespace cp = computer_player;
namespace cr = creature_record;

// Whole pixels of a 1/512-pixel position or difference, truncated toward 0.
inline i32 pixels(i32 raw) { return raw / 512; }

inline i32 controlled_creature() { return read_i32(cp::creature); }
inline i32 own_team() { return controlled_creature() / 4; }
inline i32 team_of(u32 n) { return static_cast<i32>(n) / 4; }

// The own team's stock of a tool-stock entry (0: none left).
inline i32 own_stock(u32 tool) {
    return read_i32(tool_stock_table::first + tool_stock_table::row_size * static_cast<u32>(own_team()) + 4 * tool);
}

inline u32 creature_field(u32 n, u32 field) { return cr::first + cr::size * n + field; }
inline i32 creature_x(u32 n) { return read_i32(creature_field(n, cr::x)); }
inline i32 creature_y(u32 n) { return read_i32(creature_field(n, cr::y)); }
inline i32 creature_health(u32 n) { return read_i32(creature_field(n, cr::health)); }
// The controlled creature's record, indexed as the guest does with any value.
inline u32 controlled_field(u32 field) {
    return cr::first + cr::size * static_cast<u32>(controlled_creature()) + field;
}

// Squared distance in square pixels of two 1/512-pixel positions.
inline i32 squared_distance(i32 x1, i32 y1, i32 x2, i32 y2) {
    const i32 dx = pixels(sub_wrapping(x1, x2)), dy = pixels(sub_wrapping(y1, y2));
    return add_wrapping(mul_wrapping(dx, dx), mul_wrapping(dy, dy));
}

// Squared distance of a point in whole pixels to a 1/512-pixel position.
inline i32 squared_pixel_distance(i32 x, i32 y, i32 raw_x, i32 raw_y) {
    const i32 dx = sub_wrapping(x, pixels(raw_x)), dy = sub_wrapping(y, pixels(raw_y));
    return add_wrapping(mul_wrapping(dx, dx), mul_wrapping(dy, dy));
}

// A pixel blocks when y >= 1, 0 <= x <= 959 and its map byte is not empty
// or its occupancy word holds a creature of the test mask; every other point
// is free (rows from 400 on read what follows the map, as the guest does).
inline bool blocked(i32 x, i32 y) {
    return y >= 1 && static_cast<u32>(x) <= 959 && solid_pixel(static_cast<u32>(x), static_cast<u32>(y));
}

// The smallest squared distance from (x, y) px to the records in use (x at
// position_field, y after it) that keep(n) takes, from the bound's dword.
template <typename Keep>
i32 nearest(u32 first, u32 size, u32 count, u32 position_field, i32 x, i32 y, u32 bound, Keep keep) {
    i32 best = read_i32(bound);
    for (u32 n = 0; n < count; ++n) {
        back_edge();
        const u32 record = first + size * n;
        const i32 rx = read_i32(record + position_field);
        if (rx == 0 || !keep(n)) continue;
        const i32 d = squared_pixel_distance(x, y, rx, read_i32(record + position_field + 4));
        if (d < best) best = d;
    }
    return best;
}

template <typename Keep>
i32 nearest_creature(i32 x, i32 y, u32 bound, Keep keep) {
    return nearest(cr::first, cr::size, cr::count, cr::x, x, y, bound, keep);
}

// Four landscape bytes read as one dword, all empty.
inline bool empty_dword(u32 address) { return mem_read32(address) == 0x80808080u; }

inline void set_test_mask(u32 value) { mem_write16(occupancy_test_mask, value); }
inline u32 own_bit(u32 n) { return 1u << (n & 31); }

// probe_terrain_step from (x, y) px with step d, called from `from`; the
// far end lands in probe_end_x/probe_end_y, EAX = its answer.
inline i32 probe_step(i32 x, i32 y, i32 d, u32 from) {
    push32(static_cast<u32>(d));
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    regs.ebx = cp::probe_end_x;
    regs.ecx = cp::probe_end_y;
    guest_call(probe_terrain_step, from);
    return static_cast<i32>(regs.eax);
}

// trace_line back from the pixel (x, y) to (from_x, from_y), called from
// `from`: the pixel position in the dwords at `at` and at + 4 (trace_line
// reads and overwrites them), its last free point into the two after them.
// EAX = its answer, non-zero when the way is blocked.
inline u32 trace_back(u32 at, i32 x, i32 y, i32 from_x, i32 from_y, u32 from) {
    write_i32(at, x);
    write_i32(at + 4, y);
    push32(at + 12);
    push32(at + 8);
    regs.eax = at;
    regs.edx = at + 4;
    regs.ebx = static_cast<u32>(from_x);
    regs.ecx = static_cast<u32>(from_y);
    guest_call(trace_line, from);
    return regs.eax;
}

// A curved shot kept as the plan: its miss and rating, the start speed (the
// facing from its sign), the flight's stop parameter and its length in ticks.
inline void keep_curved_plan(i32 miss, i32 rating, i32 vx, i32 vy, i32 parameter, i32 ticks) {
    write_i32(cp::plan_miss, miss);
    write_i32(cp::plan_rating, rating);
    write_i32(cp::shot_speed_x, vx);
    write_i32(cp::shot_speed_y, vy);
    write_i32(cp::plan_parameter, parameter);
    mem_write32(cp::plan_mode, 1);
    write_i32(cp::plan_facing, vx < 0 ? -1 : 1);
    write_i32(cp::plan_ticks, ticks);
}

}  // namespace krnx::ai
