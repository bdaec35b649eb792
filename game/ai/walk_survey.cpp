// Where the controlled creature should walk to: a simulated walk in one
// direction over the landscape, one column a tick, falling, climbing and
// jumping as the game moves a creature, with every spot it stands on rated
// and the best kept; and its trace pass, which plots the simulated paths
// into the playfield view.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;
namespace ts = turn_state_block;

constexpr u32 from = ai_plan_walk_spot_address;

i32 probe(i32 x, i32 y, i32 d) { return probe_step(x, y, d, from); }

u32 query(recompiled_fn routine, i32 x, i32 y, u32 ebx = 0) {
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    regs.ebx = ebx;
    guest_call(routine, from);
    return regs.eax;
}

// The rating of a spot the simulated creature stands on (step 2.1).
void rate_spot(i32 x, i32 y, i32 d, u32 mask) {
    if (static_cast<i32>(query(ai_crate_distance, x, y)) < 64) mem_write32(cp::walk_spot_score, 0);
    i32 score = static_cast<i32>(query(ai_spot_clearance, x, y, mask));
    if (query(column_clear_above, x, y - 8) != 0) score = add_wrapping(score, 0x10000000);
    if (static_cast<i32>(query(ai_free_rows_above, x, y - 8, static_cast<u32>(score))) > 32)
        score = add_wrapping(score, 0x1000000);
    if (score > read_i32(cp::walk_spot_score)) {
        write_i32(cp::walk_spot_x, x);
        write_i32(cp::walk_spot_y, y);
        write_i32(cp::walk_spot_score, score);
        write_i32(cp::walk_spot_dir, d);
    }
}

bool on_map_column(i32 x) { return static_cast<u32>(x) <= 959; }

}  // namespace

// ai_plan_walk_spot (0x427d29): EAX = direction (-1 or +1). Simulates the
// creature walking that way for three quarters of the turn (1024 ticks in the
// trace pass): falls and climbs of up to 32 rows, headroom of 8 rows, jumps
// (486 x d, -1023) where the ground 16 columns ahead rises; each spot stood
// on is rated (open sky 0x10000000, more than 32 free rows 0x1000000, then
// the clearance) and the best kept in ai_walk_spot_x/y/score/dir. The
// leftward rating call starts a survey. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_plan_walk_spot) {
    push_callee_saved();
    const i32 d = static_cast<i32>(regs.eax);
    const bool trace = mem_read32(cp::walk_trace) != 0;
    // 1.
    i32 raw_x = read_i32(controlled_field(cr::x)), raw_y = read_i32(controlled_field(cr::y));
    // 2.
    if (!trace && d < 0) {
        write_i32(cp::spot_walk_last_column, pixels(raw_x));
        write_i32(cp::walk_spot_x, pixels(raw_x));
        mem_write32(cp::walk_spot_score, 0);
        mem_write32(cp::spot_walk_stall, 8);
        mem_write32(cp::spot_walk_settle, 8);
    }
    // 3.-4.
    i32 budget = mul_wrapping(read_i32(ts::turn_length), 3) / 4;
    if (trace) {
        raw_x = read_i32(cp::walk_start_x);
        raw_y = read_i32(cp::walk_start_y);
        budget = 1024;
    } else {
        write_i32(cp::walk_start_x, raw_x);
        write_i32(cp::walk_start_y, raw_y);
    }
    // 5.
    i32 x = pixels(raw_x), y = pixels(raw_y);
    i32 x_fraction = sub_wrapping(raw_x, mul_wrapping(x, 512)), y_fraction = sub_wrapping(raw_y, mul_wrapping(y, 512));
    // 6.
    const u32 mask = own_bit(static_cast<u32>(controlled_creature())) ^ 0xffff;
    set_test_mask(mask);
    // 7.
    bool airborne = false, keep_going = true;
    i32 speed_x = 0, speed_y = 0;
    const i32 gravity = read_i32(ts::gravity);
    for (;;) {
        back_edge();
        // 1.
        if (!keep_going || x < 1 || x > 959 || y >= 378) break;
        if (static_cast<i32>(query(ai_mine_distance, x, y - 8)) <= 1024 || budget <= 0) break;
        if (!airborne) {
            // 2.1.
            if (!trace) rate_spot(x, y, d, mask);
            // 2.2.
            x = add_wrapping(x, d);
            const i32 y0 = y;
            // 2.3.
            while (!blocked(x, y) && y < 400) {
                back_edge();
                ++y;
            }
            if (y - y0 > 32) keep_going = false;
            // 2.4.
            const i32 y1 = y;
            if (y > 0) {
                while (on_map_column(x) && blocked(x, y)) {
                    back_edge();
                    --y;
                    if (y < 1) break;
                }
            }
            if (y1 - y > 32) keep_going = false;
            // 2.5.
            if (y >= 9 && blocked(x, y - 8)) keep_going = false;
            // 2.6.
            if (keep_going && probe(x + 16 * d, y, d) <= -0x20000) {
                raw_x = add_wrapping(x_fraction, mul_wrapping(x, 512));
                raw_y = add_wrapping(y_fraction, mul_wrapping(y, 512));
                speed_x = 486 * d;
                speed_y = -1023;
                airborne = true;
            }
        } else {
            // 3.1.
            raw_y = add_wrapping(raw_y, speed_y);
            speed_y = add_wrapping(speed_y, gravity);
            raw_x = add_wrapping(raw_x, speed_x);
            x = pixels(raw_x);
            y = pixels(raw_y);
            // 3.2.
            if (blocked(x, y + 1)) {
                x_fraction = sub_wrapping(raw_x, mul_wrapping(x, 512));
                y_fraction = sub_wrapping(raw_y, mul_wrapping(y, 512));
                airborne = false;
            }
            // 3.3.
            if (speed_y > 1536 || (y >= 17 && blocked(x, y - 16)) || blocked(x, y)) keep_going = false;
        }
        // 4.
        if (!airborne) {
            const i32 r = probe(x, y, d);
            if (r < -0x1ffff || r > 0x100000) keep_going = false;
        }
        // 5.
        --budget;
        // 6.
        if (trace) {
            const i32 sx = sub_wrapping(x, read_i32(ts::camera_x) / 4),
                      sy = sub_wrapping(y, read_i32(ts::camera_y) / 4);
            const i32 spot = read_i32(cp::walk_spot_x);
            const u32 colour = (d < 0 && x <= spot) || (d > 0 && x >= spot) ? 254 : 255;
            if (sx >= 0 && sx < static_cast<i32>(work_buffer::width) && sy >= 0 &&
                sy < static_cast<i32>(work_buffer::view_rows))
                mem_write8(work_buffer::at(static_cast<u32>(sx), static_cast<u32>(sy)), colour);
        }
    }
    // Finish.
    set_test_mask(0xffff);
    pop_callee_saved();
    guest_return();
}

// ai_trace_walk_paths (0x4283c2): no arguments. The trace pass of the survey
// in both directions from the last survey's start. Keeps EBX, EDX.
GUEST_FUNCTION(ai_trace_walk_paths) {
    mem_write32(cp::walk_trace, 1);
    regs.eax = static_cast<u32>(-1);
    guest_call(ai_plan_walk_spot, ai_trace_walk_paths_address);
    regs.eax = 1;
    guest_call(ai_plan_walk_spot, ai_trace_walk_paths_address);
    mem_write32(cp::walk_trace, 0);
    guest_return();
}

}  // namespace krnx
