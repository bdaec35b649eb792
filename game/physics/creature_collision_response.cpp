// The collision response of the creature physics: what the stop point of a
// traced move means for the creature: a bounce off the ceiling or a wall, a
// landing with its imprint and samples, the end of a fall, the settling of a
// thrown creature, and ground friction.
#include "game/explosions/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/physics/entries.h"
#include "game/main/turn_state.h"
#include "game/physics/physics_pixels.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
using physics_pixels::blocked_at;
using physics_pixels::ground_at;
using physics_pixels::pixel_of;
using physics_pixels::position_of;

namespace {

// The frame below the saved ESI, EDI, EBP.
constexpr u32 frame_pan = 0, frame_right = 4, frame_trace = 8, frame_left = 12, frame_contact = 16, frame_record = 20;
constexpr u32 frame_bytes = 24;

constexpr u32 impact_sample = 3, full_volume = 255;
constexpr i32 bounce_speed = 64, hard_fall_speed = 1536, hard_throw_speed = 1792, impact_speed = 512;
constexpr i32 slow_throw = 256, fall_end_speed = 896, landing_tick_limit = 4, settle_speed = 102;

u32 frame(u32 offset) { return mem_read32(regs.esp + offset); }
void set_frame(u32 offset, u32 value) { mem_write32(regs.esp + offset, value); }

i32 field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set_field(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }

// One of samples s, s + 1, s + 2 at full volume from n's position and bank.
void play_impact_sample(u32 n) {
    regs.edx = 2;
    regs.ebx = full_volume;
    regs.eax = n;
    guest_call(creature_pan, resolve_creature_contacts_address);
    set_frame(frame_pan, regs.eax);
    regs.ecx = n;
    regs.eax = 0;
    guest_call(random_range, resolve_creature_contacts_address);
    regs.eax += impact_sample;
    regs.edx = frame(frame_pan);
    guest_call(play_sound, resolve_creature_contacts_address);
}

void call_setter(recompiled_fn setter, u32 n) {
    regs.eax = n;
    guest_call(setter, resolve_creature_contacts_address);
}

}  // namespace

// resolve_creature_contacts (0x40ca4c): EAX = creature n, EDX = the trace
// result (1 blocked), EBX, ECX = the stop point x, y in pixels (y 9 or more).
// Lets n push a resting creature it touches, then bounces it off a ceiling
// 8 rows above or a wall 4 rows above (3 columns left, 4 right), lands it
// when the trace was blocked (a hard landing, the imprint of a thrown
// creature, action state 29 to 30), ends a fall at rest, settles a slow
// thrown creature on the ground and applies ground friction while the
// vertical speed is 0. Calls push_touched_creature, creature_pan,
// random_range, play_sound, land_fall_hard, draw_crater, land_moving_hard,
// set_action_state_30, end_creature_fall, settle_moving_creature. The own-bit
// mask is 0 on return; ESI, EDI, EBP kept; EAX, EBX, ECX, EDX changed.
GUEST_FUNCTION(resolve_creature_contacts) {
    push_registers({esi, edi, ebp});
    regs.esp -= frame_bytes;
    regs.esi = regs.eax;
    regs.edi = regs.ebx;
    regs.ebp = regs.ecx;
    const u32 n = regs.esi;
    const i32 x = static_cast<i32>(regs.edi), y = static_cast<i32>(regs.ebp);
    set_frame(frame_trace, regs.edx);
    set_frame(frame_right, regs.edi + 4);
    set_frame(frame_left, regs.edi - 3);
    // Rows beside the stop row, wrapping as the guest's arithmetic does.
    const auto row_at = [y](i32 d) { return add_wrapping(y, d); };
    // A.
    regs.edx = 0;
    guest_call(push_touched_creature, resolve_creature_contacts_address);
    set_frame(frame_contact, regs.edx);
    mem_write16(occupancy_test_mask, 0);
    // B.
    if (ground_at(x, row_at(-8)) && field(n, cr::speed_y) < 0) {
        if (mem_read32(turn_state_block::tool_6_flag) == 0)
            set_field(n, cr::speed_y, neg_wrapping(field(n, cr::speed_y)));
        if (field(n, cr::speed_y) > bounce_speed) play_impact_sample(n);
    }
    // C.-D.
    bool bounce = blocked_at(static_cast<i32>(frame(frame_left)), row_at(-4)) && field(n, cr::speed_x) < 0;
    if (!bounce) bounce = blocked_at(static_cast<i32>(frame(frame_right)), row_at(-4)) && field(n, cr::speed_x) > 0;
    if (bounce) {
        // E.
        set_frame(frame_contact, 1);
        set_field(n, cr::speed_x, mul_wrapping(field(n, cr::speed_x), -60) / 100);
        set_field(n, cr::x, position_of(x) | (field(n, cr::x) & 0x1ff));
        if (field(n, cr::moving) != 0) {
            set_field(n, cr::facing, neg_wrapping(field(n, cr::facing)));
            set_field(n, cr::marker_word, field(n, cr::facing));
        }
    }
    // F.
    if (frame(frame_trace) != 0) {
        set_frame(frame_contact, 1);
        if (field(n, cr::fall_counter) != 0 && field(n, cr::speed_y) > hard_fall_speed) call_setter(land_fall_hard, n);
        if (field(n, cr::moving) != 0) {
            // a.
            const u32 box = static_cast<u32>(pixel_of(static_cast<u32>(field(n, cr::box_x))));
            const u32 box_row = static_cast<u32>(pixel_of(static_cast<u32>(field(n, cr::box_y))));
            const u32 offset_x = static_cast<u32>(field(n, cr::box_offset_x));
            const u32 offset_y = static_cast<u32>(field(n, cr::box_offset_y));
            regs.eax = static_cast<u32>(field(n, cr::sprite_set));
            regs.edx = landscape_map::first;
            regs.ebx = field(n, cr::facing) > 0 ? box - 13 - offset_x : box - 3 + offset_x;
            regs.ecx = box_row - 12 + offset_y;
            set_frame(frame_record, n * cr::size);
            push32(landscape_map::width);
            push32(320);
            push32(16);
            push32(16);
            guest_call(draw_crater, resolve_creature_contacts_address);
            // b.
            if (magnitude_wrapping(field(n, cr::speed_x)) < slow_throw && field(n, cr::speed_y) > hard_throw_speed) {
                call_setter(land_moving_hard, n);
            } else {
                // c.
                if (field(n, cr::speed_y) > impact_speed) play_impact_sample(n);
                // d.
                if (mem_read32(game_options_block::slippery_ground_flag) != 0) set_field(n, cr::slippery, 1);
            }
        }
        // 4.
        if (field(n, cr::action_state) == 29) call_setter(set_action_state_30, n);
        // 5.
        set_field(n, cr::speed_y, 0);
        set_field(n, cr::y, position_of(y) | (field(n, cr::y) & 0x1ff));
    }
    // G.
    if (field(n, cr::fall_counter) != 0) {
        if (field(n, cr::speed_x) == 0 || field(n, cr::speed_y) == 0)
            mem_write32(turn_state_block::jump_tick_counter, mem_read32(turn_state_block::jump_tick_counter) + 1);
        if ((magnitude_wrapping(field(n, cr::speed_x)) < fall_end_speed && field(n, cr::speed_y) == 0) ||
            static_cast<i32>(mem_read32(turn_state_block::jump_tick_counter)) > landing_tick_limit)
            call_setter(end_creature_fall, n);
    }
    // H.
    if (field(n, cr::moving) != 0) {
        bool on_ground = blocked_at(x, y);
        if (!on_ground) {
            regs.ebp = static_cast<u32>(row_at(1));
            on_ground = blocked_at(x, row_at(1));
        }
        if ((on_ground || frame(frame_contact) != 0) && magnitude_wrapping(field(n, cr::speed_x)) < settle_speed &&
            magnitude_wrapping(field(n, cr::speed_y)) < settle_speed)
            call_setter(settle_moving_creature, n);
    }
    // I.
    if (field(n, cr::speed_y) == 0)
        set_field(
            n, cr::speed_x,
            mul_wrapping(field(n, cr::speed_x), static_cast<i32>(mem_read32(turn_state_block::speed_damping))) / 256);
    regs.esp += frame_bytes;
    pop_registers({esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
