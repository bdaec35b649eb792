// The contacts' small routines: a moving creature with a horizontal speed
// sets a resting creature it touches in motion, and five setters write the
// fixed states that end a fall, a throw or action state 29, the hard
// landings with their samples.
#include "game/main/creature_record.h"
#include "game/physics/entries.h"
#include "game/main/turn_state.h"
#include "game/physics/physics_pixels.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
using physics_pixels::pixel_of;

namespace {

constexpr u32 impact_sample = 6, fall_hard_sample = 25, moving_hard_sample = 20, full_volume = 255;
// The sample call of land_fall_hard, which land_moving_hard shares.
constexpr u32 hard_landing_sample_return = 0x40ca01;

u32 field(u32 n, u32 offset) { return mem_read32(cr::at(n) + offset); }
void set_field(u32 n, u32 offset, u32 value) { mem_write32(cr::at(n) + offset, value); }

// The hard landings' sample: play_sound(EAX, pan in EDX, 255, n in ECX),
// returning into land_fall_hard's closing code.
void play_hard_landing_sample() { guest_call(play_sound, hard_landing_sample_return); }

}  // namespace

// push_touched_creature (0x40c78b): EAX = creature n. When n moves (moving
// flag) with a horizontal speed and the tool does not move the current
// creature, looks at the cells of n's pixel, 4 pixels left and right of it and
// 8 pixels above it for another creature; the lowest one found, when it rests
// (no speed, action state 0), takes n's horizontal speed, starts moving,
// faces along the push and n plays an impact sample 6-8. EAX = 1 when another
// creature was found, else 0. The own-bit mask is left at every creature but
// n once the cells were looked at. Calls creature_pan, random_range,
// play_sound. EBX, ECX, EDX, ESI, EDI, EBP kept.
GUEST_FUNCTION(push_touched_creature) {
    // 1.
    push_callee_saved();
    push32(regs.eax);
    const u32 frame = regs.esp;
    u32 result = 0;
    const u32 n = mem_read32(frame);
    // 2.
    if (mem_read32(turn_state_block::tool_motion_flag) == 0 && field(n, cr::moving) != 0 &&
        field(n, cr::speed_x) != 0) {
        // 3.-4.
        regs.ecx = (regs.ecx & ~0xffu) | (mem_read32(frame) & 0xff);
        mem_write16(occupancy_test_mask, static_cast<u16>((1u << (regs.ecx & 31)) ^ occupancy_mask::every_creature));
        // 5.
        const i32 r = pixel_of(field(n, cr::y)) >> 1, c = pixel_of(field(n, cr::x)) >> 1;
        const u32 cell =
            occupancy_mask::first + static_cast<u32>(r) * occupancy_mask::row_bytes + static_cast<u32>(c) * 2;
        // 6.
        u32 bits = mem_read16(occupancy_test_mask) &
                   (physics_pixels::occupancy_word_at(cell) | physics_pixels::occupancy_word_at(cell - 4) |
                    physics_pixels::occupancy_word_at(cell - 3840) | physics_pixels::occupancy_word_at(cell + 4));
        if (bits != 0) {
            // 7.
            u32 k = 0;
            while ((bits & 1) == 0 && k < 16) {
                ++k;
                bits >>= 1;
                back_edge();
            }
            // 8.
            result = 1;
            if (field(k, cr::speed_x) == 0 && field(k, cr::speed_y) == 0 && field(k, cr::action_state) == 0) {
                // 9.
                set_field(k, cr::speed_x, field(n, cr::speed_x));
                set_field(k, cr::speed_y, field(k, cr::speed_y));
                set_field(k, cr::moving, 1);
                set_field(k, cr::fall_counter, 0);
                set_field(k, cr::facing, static_cast<i32>(field(n, cr::speed_x)) > 0 ? 1 : static_cast<u32>(-1));
                set_field(k, cr::marker_word, field(k, cr::facing));
                regs.ecx = mem_read32(frame);
                regs.eax = regs.ecx;
                regs.edx = 2;
                guest_call(creature_pan, push_touched_creature_address);
                const u32 pan = regs.eax;
                regs.eax = 0;
                regs.ebx = full_volume;
                guest_call(random_range, push_touched_creature_address);
                regs.eax += impact_sample;
                regs.edx = pan;
                guest_call(play_sound, push_touched_creature_address);
            }
        }
    }
    // 10.
    back_edge();
    pop32();
    pop_callee_saved();
    regs.eax = result;
    guest_return();
}

// end_creature_fall (0x40c928): EAX = creature n. Jump flag, animation phase,
// action state, fall counter and horizontal speed 0, update request 1. EAX =
// 172 n; ECX, EDX kept.
GUEST_FUNCTION(end_creature_fall) {
    push_registers({ecx, edx});
    const u32 n = regs.eax;
    regs.eax = n * cr::size;
    set_field(n, cr::jump_flag, 0);
    set_field(n, cr::animation_phase, 0);
    set_field(n, cr::update_request, 1);
    set_field(n, cr::action_state, 0);
    set_field(n, cr::fall_counter, 0);
    set_field(n, cr::speed_x, 0);
    pop_registers({ecx, edx});
    guest_return();
}

// set_action_state_30 (0x40c95e): EAX = creature n. Action state 30,
// animation phase and horizontal speed 0; the vertical speed is the caller's.
// EAX = 172 n; EBX, EDX kept.
GUEST_FUNCTION(set_action_state_30) {
    push_registers({ebx, edx});
    const u32 n = regs.eax;
    regs.eax = n * cr::size;
    set_field(n, cr::action_state, 30);
    set_field(n, cr::animation_phase, 0);
    set_field(n, cr::speed_x, 0);
    pop_registers({ebx, edx});
    guest_return();
}

// settle_moving_creature (0x40c982): EAX = creature n. No longer moving:
// moving flag, speeds and terrain step 0, action state 12 from phase 0. EAX
// = 172 n; EDX, EDI kept.
GUEST_FUNCTION(settle_moving_creature) {
    push_registers({edx, edi});
    const u32 n = regs.eax;
    regs.eax = n * cr::size;
    set_field(n, cr::moving, 0);
    set_field(n, cr::speed_x, 0);
    set_field(n, cr::speed_y, 0);
    set_field(n, cr::terrain_step, 0);
    set_field(n, cr::action_state, 12);
    set_field(n, cr::animation_phase, 0);
    pop_registers({edx, edi});
    guest_return();
}

// land_fall_hard (0x40c9b8): EAX = creature n. A fall ends hard: speeds and
// fall counter 0, action state 14 from phase 0, sample 25 at n's position in
// n's bank at full volume. Calls creature_pan, play_sound. EAX as play_sound
// leaves it; EBX, ECX, EDX, EDI kept.
GUEST_FUNCTION(land_fall_hard) {
    push_registers({ebx, ecx, edx, edi});
    const u32 n = regs.eax;
    regs.ecx = n;
    regs.eax = n * cr::size;
    set_field(n, cr::speed_x, 0);
    set_field(n, cr::speed_y, 0);
    set_field(n, cr::fall_counter, 0);
    set_field(n, cr::action_state, 14);
    set_field(n, cr::animation_phase, 0);
    regs.eax = n;
    regs.ebx = full_volume;
    guest_call(creature_pan, land_fall_hard_address);
    regs.edx = regs.eax;
    regs.eax = fall_hard_sample;
    play_hard_landing_sample();
    pop_registers({ebx, ecx, edx, edi});
    guest_return();
}

// land_moving_hard (0x40ca06): EAX = creature n. A throw ends hard: speeds
// and moving flag 0, action state 13 from phase 0, sample 20 as
// land_fall_hard plays its own, through its closing code. EAX as play_sound
// leaves it; EBX, ECX, EDX, EDI kept.
GUEST_FUNCTION(land_moving_hard) {
    push_registers({ebx, ecx, edx, edi});
    const u32 n = regs.eax;
    regs.ecx = n;
    regs.eax = n * cr::size;
    set_field(n, cr::speed_x, 0);
    set_field(n, cr::speed_y, 0);
    set_field(n, cr::moving, 0);
    set_field(n, cr::action_state, 13);
    set_field(n, cr::animation_phase, 0);
    regs.eax = n;
    regs.ebx = full_volume;
    guest_call(creature_pan, land_moving_hard_address);
    regs.edx = regs.eax;
    regs.eax = moving_hard_sample;
    back_edge();  // the jump back into land_fall_hard's sample call
    play_hard_landing_sample();
    pop_registers({ebx, ecx, edx, edi});
    guest_return();
}

}  // namespace krnx
