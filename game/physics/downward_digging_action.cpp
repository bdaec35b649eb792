// The tick of a creature digging itself straight down: a creature standing
// at the digger is thrown aside and hurt, the loop of the dig animation moves
// the digger only downward, and once a loop the digger cuts a hole below it,
// drops by one step of gravity where the point below is free and plays the
// dig sound on ground. The dig ends once the box lies below row 376.
#include "game/landscape/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "game/physics/physics_pixels.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
using physics_pixels::pixel_of;

namespace {

constexpr u32 knock_box_size = 0x1400, knock_speed_x = 768, dig_sample = 53, full_volume = 255;
constexpr i32 knock_ahead = 2, knock_behind = 4;
constexpr u32 loop_start_frame = 6, step_down = 0x600;
constexpr i32 ground_below = 4, probe_across = 8, probe_below = 10, last_dig_row = 376;

u32 field(u32 n, u32 offset) { return mem_read32(cr::at(n) + offset); }
void set_field(u32 n, u32 offset, u32 value) { mem_write32(cr::at(n) + offset, value); }

}  // namespace

// run_dig_down (0x40e490): EAX = digger n, EDX = animation s of the dig. Knock
// box 10 x 10 pixels 2 pixels right of n's box facing 1, else 4 left: the
// creature found starts moving from phase 0, 1 pixel up, with 768 away from
// the current creature k, and is charged k's tool parameter. The step x is
// 0; on the tick the loop starts (phase at s's first frame + 6): sample 53
// on ground 4 pixels below the box, step y 3 pixels, a hole cut with
// dig_ahead, and one gravity step where point_blocked finds the point 8
// right and 10 below the box free (else the vertical speed 0). A box row
// below 376 on entry ends the dig. Calls other_creature_in_box, add_damage,
// creature_pan, play_sound, dig_ahead, point_blocked. EBX, ECX, ESI, EDI, EBP
// kept; EAX, EDX changed.
GUEST_FUNCTION(run_dig_down) {
    push_registers({ebx, ecx, esi, edi, ebp});
    push32(regs.edx);
    const u32 frame = regs.esp;
    const u32 n = regs.eax;
    const i32 x0 = pixel_of(field(n, cr::box_x)), y0 = pixel_of(field(n, cr::box_y));
    // 1.
    regs.eax = static_cast<u32>(field(n, cr::facing) == 1 ? x0 + knock_ahead : x0 - knock_behind) * 512;
    regs.edx = static_cast<u32>(y0) * 512;
    regs.ebx = knock_box_size;
    regs.ecx = knock_box_size;
    guest_call(other_creature_in_box, run_dig_down_address);
    if (regs.eax != 0) {
        const u32 m = mem_read32(turn_state_block::box_test_creature);
        const u32 k = mem_read32(turn_state_block::current_creature);
        set_field(m, cr::moving, 1);
        set_field(m, cr::animation_phase, 0);
        set_field(m, cr::y, field(m, cr::y) - 512);
        set_field(
            m, cr::speed_x,
            static_cast<i32>(field(m, cr::x)) < static_cast<i32>(field(k, cr::x)) ? 0u - knock_speed_x : knock_speed_x);
        regs.eax = m;
        regs.edx = field(k, cr::tool_parameter);
        guest_call(add_damage, run_dig_down_address);
    }
    // 2.
    mem_write32(turn_state_block::tool_move_step_x, 0);
    // 3.
    const u32 s = mem_read32(frame);
    if (field(n, cr::animation_phase) ==
        (mem_read32(animation_table::at(s) + animation_table::first_frame) + loop_start_frame) * 16) {
        if (physics_pixels::blocked_at(x0, y0 + ground_below)) {
            regs.eax = n;
            guest_call(creature_pan, run_dig_down_address);
            regs.edx = regs.eax;
            regs.eax = dig_sample;
            regs.ebx = full_volume;
            regs.ecx = n;
            guest_call(play_sound, run_dig_down_address);
        }
        mem_write32(turn_state_block::tool_move_step_y, step_down);
        // The probe point rides through dig_ahead in EDX and EBX.
        regs.edx = static_cast<u32>(x0 + probe_across);
        regs.ebx = static_cast<u32>(y0 + probe_below);
        regs.eax = n;
        guest_call(dig_ahead, run_dig_down_address);
        regs.eax = n;
        guest_call(point_blocked, run_dig_down_address);
        if (regs.eax != 0) {
            set_field(n, cr::speed_y, 0);
        } else {
            const u32 v = field(n, cr::speed_y) + mem_read32(turn_state_block::gravity);
            set_field(n, cr::speed_y, v);
            set_field(n, cr::y, field(n, cr::y) + v);
            set_field(n, cr::box_y, field(n, cr::y));
        }
    }
    // 4.
    if (y0 > last_dig_row) mem_write32(turn_state_block::tool_move_ticks, 1);
    // 5.
    back_edge();  // the jump back to the shared exit
    pop32();
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
