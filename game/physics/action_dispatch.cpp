// One tick of a creature's animation: the settle countdown held, the tool
// routines of the digs, the rising dig and the flying charge, the sounds of
// three actions at their frames, the phase advanced through its row with the
// row's box offsets, the end of the row handed to finish_animation, and the
// animation event while a shot is pending.
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
namespace at = animation_table;
namespace turn = turn_state_block;

namespace {

constexpr u32 settle_ticks = 50, no_shot = 16, full_volume = 255;
constexpr u32 forward_dig_tool = 16, downward_dig_tool = 20, flying_charge_tool = 31;
constexpr u32 landing_state = 13, rising_dig_state = 25, idle_state = 15;
constexpr u32 landing_sound_frame = 28, rising_dig_sound_frame = 6, idle_sound_frame = 5;
constexpr u32 landing_sample = 10, rising_dig_sample = 52, idle_sample = 34;
constexpr u32 idle_sample_a = 48, idle_sample_b = 28;
constexpr i32 long_turn_left = 500, short_turn_left = 150;
constexpr u32 end_slack = 4;

i32 field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
i32 row_field(u32 animation, u32 offset) { return static_cast<i32>(mem_read32(at::at(animation) + offset)); }
// Frame x 16 of a row's frame field, plus frames_in, wrapping as the guest's
// arithmetic does.
i32 row_phase(u32 animation, u32 offset, u32 frames_in = 0) {
    return static_cast<i32>((mem_read32(at::at(animation) + offset) + frames_in) * 16u);
}

void play_creature_sound(u32 n, u32 sample) {
    regs.eax = n;
    regs.ebx = full_volume;
    guest_call(creature_pan, action_dispatch_address);
    regs.edx = regs.eax;
    regs.eax = sample;
    regs.ebx = full_volume;
    regs.ecx = n;
    guest_call(play_sound, action_dispatch_address);
}

// The phase stands exactly on a frame of the row, counted from its first.
bool at_frame(u32 n, u32 s, u32 frames_in) {
    return field(n, cr::animation_phase) == row_phase(s, at::first_frame, frames_in);
}

// 6.
void play_action_sounds(u32 n, u32 s) {
    if (mem_read32(cr::at(n) + cr::action_state) == landing_state && at_frame(n, s, landing_sound_frame))
        play_creature_sound(n, landing_sample);
    if (mem_read32(cr::at(n) + cr::action_state) == rising_dig_state && at_frame(n, s, rising_dig_sound_frame))
        play_creature_sound(n, rising_dig_sample);
    if (mem_read32(cr::at(n) + cr::action_state) == idle_state && at_frame(n, s, idle_sound_frame)) {
        const i32 left = static_cast<i32>(mem_read32(turn::turn_countdown));
        if (left > long_turn_left) {
            regs.eax = 0;
            regs.edx = 1;
            guest_call(random_range, action_dispatch_address);
            play_creature_sound(n, regs.eax != 0 ? idle_sample_a : idle_sample_b);
        } else if (left > short_turn_left) {
            play_creature_sound(n, idle_sample);
        }
    }
}

}  // namespace

// action_dispatch (0x40ef72): EAX = creature n, EDX = animation number s (not
// 0). Holds the settle countdown (for the current creature only during an
// action); runs run_dig_forward and run_dig_down (EAX = n, EDX = s) while the
// dig steps, dig_while_rising (EAX = n) while the rising dig runs and the
// current creature rises or falls, run_flying_charge (EAX = n) in flight;
// plays the sounds of actions 13, 25 and 15 (random_range, creature_pan,
// play_sound); advances the phase by the step of row s (of the tool state's row
// without an action) and copies that row's box offsets; keeps the phase in row
// s's range, calling finish_animation (EAX = n) for the animation e to go on
// with once the range is used up; from row e's event frame on, while a shot
// is pending, calls run_animation_event with EAX = e, EDX = the frame, ECX =
// the phase. Returns the frame of the phase before the event in EAX and EDX.
// EBX, ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(action_dispatch) {
    push_registers({ebx, ecx, esi, edi, ebp});
    const u32 n = regs.eax, s = regs.edx;
    regs.esi = n;
    regs.edi = s;
    const u32 k = mem_read32(turn::current_creature);
    const u32 record = cr::at(n);
    // 1.
    if (n != k || field(k, cr::action_state) != 0) mem_write32(turn::camera_hold, settle_ticks);
    // 2.
    if (mem_read32(record + cr::tool_state) == forward_dig_tool && mem_read32(turn::tool_move_ticks) != 0 &&
        field(n, cr::animation_phase) != 0) {
        regs.eax = n;
        regs.edx = s;
        guest_call(run_dig_forward, action_dispatch_address);
    }
    // 3.
    if (mem_read32(record + cr::tool_state) == downward_dig_tool && mem_read32(turn::tool_move_ticks) != 0) {
        regs.eax = n;
        regs.edx = s;
        guest_call(run_dig_down, action_dispatch_address);
    }
    // 4.
    if (mem_read32(turn::rising_dig_flag) != 0 && field(mem_read32(turn::current_creature), cr::speed_y) != 0) {
        regs.eax = n;
        guest_call(dig_while_rising, action_dispatch_address);
    }
    // 5.
    if (mem_read32(record + cr::tool_state) == flying_charge_tool && mem_read32(turn::tool_motion_flag) != 0) {
        regs.eax = n;
        guest_call(run_flying_charge, action_dispatch_address);
    }
    play_action_sounds(n, s);
    // 7.
    const u32 motion = mem_read32(record + cr::action_state) != 0 ? s : mem_read32(record + cr::tool_state);
    mem_write32(record + cr::animation_phase,
                mem_read32(record + cr::animation_phase) + mem_read32(at::at(motion) + at::step));
    mem_write32(record + cr::box_offset_x, mem_read32(at::at(motion) + at::box_offset_x));
    mem_write32(record + cr::box_offset_y, mem_read32(at::at(motion) + at::box_offset_y));
    // 8.
    bool used_up;
    if (row_field(s, at::step) > 0) {
        if (field(n, cr::animation_phase) < row_phase(s, at::first_frame))
            mem_write32(record + cr::animation_phase, static_cast<u32>(row_phase(s, at::first_frame)));
        used_up = field(n, cr::animation_phase) >= row_phase(s, at::last_frame);
    } else {
        if (field(n, cr::animation_phase) < row_phase(s, at::last_frame))
            mem_write32(record + cr::animation_phase, static_cast<u32>(row_phase(s, at::first_frame)));
        used_up =
            static_cast<i32>(mem_read32(record + cr::animation_phase) - end_slack) <= row_phase(s, at::last_frame);
    }
    u32 e = s;
    if (used_up) {
        regs.eax = n;
        guest_call(finish_animation, action_dispatch_address);
        e = regs.eax;
    }
    // 9.
    const u32 phase = mem_read32(record + cr::animation_phase);
    const i32 frame = creature_frames::frame_of_phase(static_cast<i32>(phase));
    if (static_cast<i32>(phase) >= row_phase(e, at::event_frame) && mem_read32(turn::shot_power) != no_shot) {
        regs.eax = e;
        regs.edx = static_cast<u32>(frame);
        regs.ecx = phase;
        regs.esi = n;
        regs.edi = e;
        guest_call(run_animation_event, action_dispatch_address);
    }
    // 10.
    regs.eax = static_cast<u32>(frame);
    regs.edx = regs.eax;
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
