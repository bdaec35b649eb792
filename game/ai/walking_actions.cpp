// The computer player on foot: the arrow keys held a tick at a time until
// the creature reaches its column or stalls, Enter where the ground ahead
// rises, and then a wait until the creature has been at rest long enough.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/key_state_snapshot.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;
namespace ks = key_state_snapshot;

void press(u32 scancode) { mem_write8(ks::at(scancode), 1); }

bool at_rest() {
    return read_i32(controlled_field(cr::speed_x)) == 0 && read_i32(controlled_field(cr::speed_y)) == 0 &&
           read_i32(controlled_field(cr::motion_word)) == 0 && read_i32(controlled_field(cr::fall_counter)) == 0;
}

// The settle phase of both walks: 1 once the creature has been at rest on a
// call that finds the counter at 0 or below.
bool settled(u32 settle_word) {
    if (!at_rest()) {
        mem_write32(settle_word, 8);
        return false;
    }
    const i32 s = read_i32(settle_word);
    write_i32(settle_word, sub_wrapping(s, 1));
    return s <= 0;
}

}  // namespace

// ai_walk_toward (0x427c20): EAX = target column (px), EDX = direction (> 0
// right, else left). While the stall counter is above 0: the arrow key
// toward the column, the counter back to 8 on progress and down by 1
// without; 0 on arrival. Then EAX = 1 once settled (both counters back to
// 8), else 0. Keeps EBX, ECX, ESI, EDI; EDX changed.
GUEST_FUNCTION(ai_walk_toward) {
    const i32 target = static_cast<i32>(regs.eax), d = static_cast<i32>(regs.edx);
    regs.eax = 0;
    // 1.
    if (read_i32(cp::walk_stall) > 0) {
        const i32 c = pixels(read_i32(controlled_field(cr::x)));
        const i32 last = read_i32(cp::walk_last_column);
        const bool progress = d > 0 ? c > last : c < last;
        write_i32(cp::walk_stall, progress ? 8 : read_i32(cp::walk_stall) - 1);
        if (d > 0 ? c < target : c > target)
            press(d > 0 ? ks::cursor_right : ks::cursor_left);
        else
            mem_write32(cp::walk_stall, 0);
        write_i32(cp::walk_last_column, c);
    } else if (settled(cp::walk_settle)) {
        // 2.
        mem_write32(cp::walk_stall, 8);
        mem_write32(cp::walk_settle, 8);
        regs.eax = 1;
    }
    guest_return();
}

// ai_walk_over_terrain (0x4283eb): no arguments. Walks toward ai_walk_spot_x
// in the direction ai_walk_spot_dir: the stall counter back to 8 on
// progress, down by 1 without while standing on something, 0 on arrival or
// when a jump carries the creature backward; more than 32 px from the spot
// Enter where probe_terrain_step 16 columns ahead reports a rise. Then EAX =
// 1 once settled, else 0. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_walk_over_terrain) {
    push_callee_saved();
    const i32 target = read_i32(cp::walk_spot_x), d = read_i32(cp::walk_spot_dir);
    regs.eax = 0;
    if (read_i32(cp::spot_walk_stall) > 0) {
        // 1.
        const i32 c = pixels(read_i32(controlled_field(cr::x))), r = pixels(read_i32(controlled_field(cr::y)));
        if (read_i32(controlled_field(cr::fall_counter)) != 0) {
            // 1.1.
            const i32 speed_x = read_i32(controlled_field(cr::speed_x));
            if ((d > 0 && speed_x < 0) || (d <= 0 && speed_x > 0)) mem_write32(cp::spot_walk_stall, 0);
        } else {
            // 1.2.
            const i32 last = read_i32(cp::spot_walk_last_column);
            if (d > 0 ? c > last : c < last) {
                mem_write32(cp::spot_walk_stall, 8);
            } else if (add_wrapping(r, 1) > 0 && static_cast<u32>(c) < 960 &&
                       solid_pixel(static_cast<u32>(c), static_cast<u32>(r + 1))) {
                write_i32(cp::spot_walk_stall, read_i32(cp::spot_walk_stall) - 1);
            }
            // 1.3.
            i32 probe_column = 0;
            bool probing = false;
            if (d > 0) {
                if (c < target) {
                    press(ks::cursor_right);
                    probing = sub_wrapping(target, c) > 32;
                    probe_column = c + 16;
                } else {
                    mem_write32(cp::spot_walk_stall, 0);
                }
            } else if (c > target) {
                press(ks::cursor_left);
                probing = sub_wrapping(c, target) > 32;
                probe_column = c - 16;
            } else {
                mem_write32(cp::spot_walk_stall, 0);
            }
            // 1.4.
            if (probing) {
                if (probe_step(probe_column, r, d > 0 ? 1 : -1, ai_walk_over_terrain_address) <= -0x20000)
                    press(ks::enter);
            }
        }
        // 1.5.
        write_i32(cp::spot_walk_last_column, c);
        regs.eax = 0;
    } else {
        // 2.
        regs.eax = settled(cp::spot_walk_settle) ? 1 : 0;
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
