// The creatures' pass of a game tick: the delayed death cry, the slope frames
// of the walking current creature, the dying creatures watched, and for every
// creature in play that is not at rest its counters, the start of its dying or
// of a fall, one animation step, the current creature's two pose overrides, the
// position step, and the frame's sprite addresses and occupancy. The standing
// pose of a tool state follows the aim.
#include "game/creatures_text/message_queue.h"
#include "game/landscape/entries.h"
#include "game/main/creature_record.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
namespace turn = turn_state_block;

namespace {

constexpr i32 settle_ticks = 50, death_hold_ticks = 128, death_cry_ticks = 48;
constexpr u32 dying_state = 10, idle_state = 15;
constexpr u32 death_cry_sample = 47, other_death_cry_sample = 1, full_volume = 255, message_ticks = 50;
constexpr i32 damage_number_fall = 368, fall_start_speed = 768, fall_start_counter = 64;
constexpr i32 downhill_step = 0x4000, downhill_offset = 5, uphill_offset = 10;
constexpr u32 kept_pose_tool_state = 6, space_pose_tool_a = 4, space_pose_tool_b = 36;
constexpr i32 space_pose_frame = 500, space_pose_box_y = -3;
constexpr u32 position_step_edi = 20;

i32 field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set_field(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }

// 1. The death cry of the creature that started dying 48 ticks ago.
void sound_death_cry() {
    const u32 creature = mem_read32(turn::death_cry_creature);
    const u32 countdown = mem_read32(turn::death_cry_countdown);
    if (countdown == 0) return;
    mem_write32(turn::death_cry_countdown, countdown - 1);
    if (countdown - 1 != 0) return;
    regs.ecx = creature;
    guest_call(reset_creature_events, creature_update_address);
    regs.eax = 0;
    regs.edx = 1;
    guest_call(random_range, creature_update_address);
    const u32 sample = regs.eax != 0 ? death_cry_sample : other_death_cry_sample;
    regs.eax = creature;
    guest_call(creature_pan, creature_update_address);
    regs.edx = regs.eax;
    regs.eax = sample;
    regs.ebx = full_volume;
    regs.ecx = creature;
    guest_call(play_sound, creature_update_address);
}

// 2. The slope frames of the current creature while it walks.
void set_slope_frame_offset() {
    const u32 k = mem_read32(turn::current_creature);
    if (field(k, cr::walking) == 0) {
        mem_write32(turn::slope_frame_offset, 0);
        return;
    }
    if (field(k, cr::terrain_step) > downhill_step) mem_write32(turn::slope_frame_offset, downhill_offset);
    if (field(k, cr::terrain_step) < -downhill_step) mem_write32(turn::slope_frame_offset, uphill_offset);
}

// 4.2: a creature with none of these set is at rest and not visited.
bool at_rest(u32 n) {
    for (u32 offset : {cr::speed_x, cr::action_state, cr::fall_counter, cr::moving, cr::walking, cr::speed_y,
                       cr::update_request, cr::animation_phase, cr::damage_countdown})
        if (field(n, offset) != 0) return false;
    return true;
}

// 4.4: the damage number rises while the creature rests.
void count_damage_number(u32 n) {
    if (field(n, cr::damage_countdown) == 0 || field(n, cr::motion_word) != 0 || field(n, cr::speed_x) != 0 ||
        field(n, cr::moving) != 0 || read_i32(turn::teleport_arrive_ticks) != 0)
        return;
    const u32 state = mem_read32(cr::at(n) + cr::action_state);
    if (state != 0 && state != idle_state) return;
    mem_write32(turn::camera_hold, settle_ticks);
    const i32 left = static_cast<i32>(mem_read32(cr::at(n) + cr::damage_countdown) - damage_number_fall);
    set_field(n, cr::damage_countdown, left);
    if (left <= 0) {
        set_field(n, cr::damage_countdown, 0);
        set_field(n, cr::damage_mark, 0);
    }
}

// 4.5: a creature without health, at rest and with its number shown, dies.
void start_dying(u32 n) {
    if (field(n, cr::health) != 0 || field(n, cr::action_state) != 0 || field(n, cr::speed_x) != 0 ||
        field(n, cr::damage_countdown) != 0 || read_i32(turn::death_hold) != 0)
        return;
    set_field(n, cr::animation_phase, 0);
    set_field(n, cr::action_state, dying_state);
    mem_write32(turn::death_hold, death_hold_ticks);
    regs.eax = message_templates::suffix_line;
    regs.edx = n;
    regs.ebx = message_ticks;
    guest_call(post_message, creature_update_address);
    mem_write32(turn::death_cry_creature, n);
    mem_write32(turn::death_cry_countdown, death_cry_ticks);
}

// 4.7 and 4.8: the frame of one animation step; the overrides of the current
// creature follow every step but the fall and tumble.
i32 animate(u32 n) {
    if (field(n, cr::fall_counter) != 0 || field(n, cr::moving) != 0) {
        regs.eax = n;
        guest_call(step_fall_and_tumble, creature_update_address);
        return static_cast<i32>(regs.eax);
    }
    u32 s = mem_read32(cr::at(n) + cr::action_state);
    if (s == 0 && field(n, cr::walking) == 0) {
        set_field(n, cr::animation_phase, 0);
        set_field(n, cr::box_x, field(n, cr::x));
        set_field(n, cr::box_y, field(n, cr::y));
    }
    if (field(n, cr::speed_x) == 0 && field(n, cr::motion_word) == 0 && s == 0) {
        regs.eax = n;
        guest_call(choose_pose_animation, creature_update_address);
        s = regs.eax;
    }
    regs.eax = n;
    if (s != 0) {
        regs.edx = s;
        guest_call(action_dispatch, creature_update_address);
    } else {
        regs.edx = 0;
        guest_call(animate_standing_creature, creature_update_address);
    }
    i32 frame = static_cast<i32>(regs.eax);
    if (n != mem_read32(turn::current_creature)) return frame;
    // 4.8.1
    if (mem_read32(turn::current_creature_hurt) != 0 && field(n, cr::action_state) == 0 &&
        field(n, cr::tool_state) != static_cast<i32>(kept_pose_tool_state)) {
        set_field(n, cr::box_offset_x, 0);
        set_field(n, cr::box_offset_y, 0);
        frame = 0;
    }
    // 4.8.2
    const u32 tool = mem_read32(cr::at(n) + cr::tool_state);
    if (mem_read8(key_state_snapshot::at(key_state_snapshot::space)) != 0 && read_i32(turn::turn_countdown) != 0 &&
        read_i32(turn::controls_enabled) != 0 && field(n, cr::action_state) == 0 &&
        (tool == space_pose_tool_a || tool == space_pose_tool_b)) {
        set_field(n, cr::box_offset_x, 0);
        set_field(n, cr::box_offset_y, space_pose_box_y);
        frame = space_pose_frame;
    }
    return frame;
}

void update_creature(u32 n) {
    // 4.1, 4.2
    if (field(n, cr::x) == 0 || at_rest(n)) return;
    // 4.3
    if (field(n, cr::update_request) != 0)
        mem_write32(cr::at(n) + cr::update_request, mem_read32(cr::at(n) + cr::update_request) - 1);
    count_damage_number(n);
    start_dying(n);
    // 4.6
    if (field(n, cr::fall_counter) == 0 && field(n, cr::speed_y) > fall_start_speed && field(n, cr::moving) == 0 &&
        field(n, cr::action_state) == 0)
        set_field(n, cr::fall_counter, fall_start_counter);
    const i32 frame = animate(n);
    // 4.9
    regs.eax = n;
    regs.ebx = static_cast<u32>(frame);
    regs.edi = position_step_edi;
    guest_call(update_creature_position, creature_update_address);
    // 4.10
    const u32 offset = static_cast<u32>(creature_frames::frame_offset(frame));
    set_field(n, cr::sprite_set,
              static_cast<i32>(offset + (field(n, cr::facing) > 0 ? sprite_files::sprite_sheet
                                                                  : sprite_files::sprite_sheet_mirror)));
    // 4.11
    regs.eax = n;
    regs.ebx = offset + sprite_files::sprite_sheet;
    guest_call(update_creature_occupancy, creature_update_address);
    mem_write32(cr::at(n) + cr::second_sprite_set, regs.ebx);
}

}  // namespace

// creature_update (0x40fd16): no arguments. The death cry when its countdown
// runs out (reset_creature_events, random_range, creature_pan, play_sound),
// the slope frame offset, track_dying_creatures, then creatures 0 to 15 (ESI
// the index, ECX the record offset): post_message when one starts dying, a
// frame from step_fall_and_tumble, action_dispatch (after
// choose_pose_animation) or animate_standing_creature, update_creature_position
// with EBX = the frame and EDI = 20, update_creature_occupancy with EBX = the
// frame's unmirrored address. EBX, ECX, EDX, ESI, EDI, EBP kept; EAX undefined.
GUEST_FUNCTION(creature_update) {
    push_callee_saved();
    sound_death_cry();
    set_slope_frame_offset();
    guest_call(track_dying_creatures, creature_update_address);
    for (u32 n = 0; n < cr::count; ++n) {
        regs.esi = n;
        regs.ecx = cr::size * n;
        update_creature(n);
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

// track_dying_creatures (0x40f765): no arguments. Counts the death hold down
// (holding the settle countdown meanwhile); the first creature in play in the
// dying state holds it at 128 (reset_creature_events with ECX = 50), and
// until one is found every creature in play without health is asked to be
// visited once more. EBX, ECX, EDX, ESI kept; EAX undefined.
GUEST_FUNCTION(track_dying_creatures) {
    push_registers({ebx, ecx, edx, esi});
    const u32 hold = mem_read32(turn::death_hold);
    if (hold != 0) {
        mem_write32(turn::camera_hold, settle_ticks);
        mem_write32(turn::death_hold, hold - 1);
    }
    for (u32 n = 0; n < cr::count; ++n) {
        regs.edx = n;
        if (field(n, cr::x) != 0) {
            if (mem_read32(cr::at(n) + cr::action_state) == dying_state) {
                regs.ecx = settle_ticks;
                guest_call(reset_creature_events, track_dying_creatures_address);
                mem_write32(turn::camera_hold, regs.ecx);
                mem_write32(turn::death_hold, death_hold_ticks);
                break;
            }
            if (field(n, cr::health) == 0) set_field(n, cr::update_request, 1);
        }
        back_edge();
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// choose_pose_animation (0x40da8d): EAX = creature n. The standing pose of
// n's tool state by the aim (base + 3 above 16, + 2 below -16, else + 1; tool
// state 16 keeps + 1 unless its dig steps sideways), stored in the pose field
// and returned in EAX; 0 for a tool state without poses. Every other register
// kept. No calls.
GUEST_FUNCTION(choose_pose_animation) {
    const u32 n = regs.eax;
    const u32 tool = mem_read32(cr::at(n) + cr::tool_state);
    const i32 aim = read_i32(turn::aim_angle);
    const u32 v = aim > 16 ? 3 : aim < -16 ? 2 : 1;
    u32 pose = 0;
    switch (tool) {
        case 0:
        case 6:
        case 39:
        case 43:
        case 47: pose = tool + v; break;
        case 16: pose = mem_read32(turn::tool_move_step_x) != 0 ? tool + v : tool + 1; break;
        default: break;
    }
    if (pose != 0) mem_write32(cr::at(n) + cr::action_word, pose);
    regs.eax = pose;
    guest_return();
}

}  // namespace krnx
