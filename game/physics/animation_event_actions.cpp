// What an animation does at its event frame, always for the current creature:
// the launches of the two projectile kinds, the teleport to the target cursor,
// the start of the rising dig, the start and steering of the flying charge,
// the shove of a creature in front and the two steps of the cord. The flying
// charge's direction rewrites its animation row and its shape and offsets;
// the rising dig carves a hole above a rising creature every third call.
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/creature_record.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "game/physics/physics_globals.h"
#include "game/physics/physics_pixels.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
namespace at = animation_table;
namespace pg = physics_globals;
namespace rg = round_globals_block;
namespace turn = turn_state_block;
using physics_pixels::pixel_of;

namespace {

constexpr u32 no_shot = 16, settle_ticks = 50, full_volume = 255;
constexpr u32 flight_animation = 33, flight_action_state = 33, cord_second_state = 65;
constexpr u32 speed_scale = 0x8800;
constexpr i32 teleport_dx = 4, teleport_dy = 2;
constexpr u32 hide_ticks = 75, cord_in_use = 3;
constexpr i32 rising_lift = 2048, rising_speed = -1535, rising_probe_rows = 4;
constexpr u32 rising_sample = 52, flight_sample = 37, cord_sample = 46, shove_volume = 64;
constexpr i32 quiet_flight_speed = 128;
constexpr i32 shove_ahead = 2560, shove_behind = 3072, shove_above = 2048, shove_speed = 512;
constexpr u32 shove_width = 4096, shove_height = 9216;
constexpr u32 shove_sample = 3, shove_sample_choices = 2;

enum class launcher { steered, bouncing };
constexpr u32 ends_the_shots = 34, ends_the_target_choice = 2;

i32 field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set_field(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }
u32 current() { return mem_read32(turn::current_creature); }
void settle() { mem_write32(turn::camera_hold, settle_ticks); }

// The flyer's speed along the aim: aim offset x 0x8800 / 256, truncating.
i32 aim_speed(u32 aim_offset) { return static_cast<i32>(mem_read32(aim_offset) * speed_scale) / 256; }

// 16 x the first frame of the flight's row, as set_flying_charge_direction
// last wrote it.
u32 flight_start_phase() { return mem_read32(at::at(flight_animation) + at::first_frame) * 16; }

void play_current_sound(u32 sample, u32 volume) {
    const u32 c = current();
    regs.eax = c;
    guest_call(creature_pan, run_animation_event_address);
    regs.edx = regs.eax;
    regs.eax = sample;
    regs.ebx = volume;
    regs.ecx = c;
    guest_call(play_sound, run_animation_event_address);
}

void launch(launcher kind, u32 code) {
    regs.eax = code;
    guest_call(kind == launcher::steered ? launch_steered_projectile : launch_bouncing_projectile,
               run_animation_event_address);
    if (code == ends_the_target_choice) mem_write32(turn::target_choice_active, 0);
    mem_write32(turn::shot_power, no_shot);
    if (code == ends_the_shots)
        mem_write32(turn::controls_enabled, 0);
    else
        mem_write32(turn::controls_enabled, mem_read32(turn::controls_enabled) - 1);
    settle();
}

void teleport() {
    const u32 c = current();
    mem_write32(turn::shot_power, no_shot);
    mem_write32(cr::at(c) + cr::x, static_cast<u32>(read_i32(turn::target_cursor_x) / 4 + teleport_dx) * 512);
    mem_write32(cr::at(c) + cr::y, static_cast<u32>(read_i32(turn::target_cursor_y) / 4 + teleport_dy) * 512);
    set_field(c, cr::box_x, field(c, cr::x));
    set_field(c, cr::box_y, field(c, cr::y));
    guest_call(camera_to_current_creature, run_animation_event_address);
    settle();
    mem_write32(turn::teleport_arrive_ticks, hide_ticks);
}

void start_rising_dig() {
    const u32 c = current();
    mem_write32(turn::shot_power, no_shot);
    regs.eax = c;
    guest_call(dig_while_rising, run_animation_event_address);
    mem_write32(turn::rising_dig_counter, 0);
    mem_write32(turn::rising_dig_flag, 1);
    regs.eax = c;
    regs.edx = static_cast<u32>(pixel_of(mem_read32(cr::at(c) + cr::x)));
    regs.ebx = static_cast<u32>(pixel_of(mem_read32(cr::at(c) + cr::y)) - rising_probe_rows);
    guest_call(point_blocked, run_animation_event_address);
    if (regs.eax == 0) set_field(c, cr::y, static_cast<i32>(mem_read32(cr::at(c) + cr::y) - rising_lift));
    set_field(c, cr::speed_y, rising_speed);
    settle();
    mem_write32(turn::controls_enabled, 0);
    play_current_sound(rising_sample, full_volume);
}

void start_flying_charge() {
    const u32 c = current();
    mem_write32(turn::tool_motion_flag, 1);
    set_field(c, cr::action_state, flight_action_state);
    set_field(c, cr::animation_phase, 0);
    if (mem_read32(turn::tool_17_flag) == 0) {
        mem_write32(turn::tool_17_flag, 1);
        mem_write32(turn::tool_17_ticks, 0);
    }
    settle();
    mem_write32(turn::controls_enabled, 0);
    regs.eax = flight_animation;
    regs.edx = static_cast<u32>(aim_speed(turn::aim_offset_x));
    regs.ebx = 0u - static_cast<u32>(aim_speed(turn::aim_offset_y));
    regs.ecx = 0;
    guest_call(set_flying_charge_direction, run_animation_event_address);
    mem_write32(cr::at(c) + cr::animation_phase, flight_start_phase());
}

void steer_flying_charge() {
    const u32 c = current();
    if (field(c, cr::speed_x) == 0 && magnitude_wrapping(field(c, cr::speed_y)) < quiet_flight_speed)
        play_current_sound(flight_sample, full_volume);
    set_field(c, cr::speed_x, aim_speed(turn::aim_offset_x));
    mem_write32(cr::at(c) + cr::speed_y, 0u - static_cast<u32>(aim_speed(turn::aim_offset_y)));
    mem_write32(cr::at(c) + cr::animation_phase, flight_start_phase());
    settle();
}

void shove() {
    const u32 c = current();
    mem_write32(turn::shot_power, no_shot);
    mem_write32(turn::controls_enabled, 0);
    settle();
    regs.eax = field(c, cr::facing) > 0 ? mem_read32(cr::at(c) + cr::x) + shove_ahead
                                        : mem_read32(cr::at(c) + cr::x) - shove_behind;
    regs.edx = mem_read32(cr::at(c) + cr::y) - shove_above;
    regs.ebx = shove_width;
    regs.ecx = shove_height;
    guest_call(other_creature_in_box, run_animation_event_address);
    if (regs.eax == 0) return;
    const u32 m = mem_read32(turn::box_test_creature);
    set_field(m, cr::moving, 1);
    set_field(m, cr::animation_phase, 0);
    set_field(m, cr::facing, field(c, cr::facing));
    mem_write32(cr::at(m) + cr::speed_x, mem_read32(cr::at(c) + cr::facing) * shove_speed);
    set_field(m, cr::speed_y, 0);
    regs.eax = c;
    guest_call(creature_pan, run_animation_event_address);
    const u32 pan = regs.eax;
    regs.eax = 0;
    regs.edx = shove_sample_choices;
    guest_call(random_range, run_animation_event_address);
    regs.eax += shove_sample;
    regs.edx = pan;
    regs.ebx = shove_volume;
    regs.ecx = c;
    guest_call(play_sound, run_animation_event_address);
}

void cord_first_step() {
    const u32 c = current();
    set_field(c, cr::action_state, cord_second_state);
    set_field(c, cr::animation_phase, 0);
    settle();
    play_current_sound(cord_sample, full_volume);
}

void cord_second_step() {
    const u32 c = current();
    mem_write32(turn::cord_state, cord_in_use);
    set_field(c, cr::action_state, 0);
    set_field(c, cr::animation_phase, 0);
    settle();
}

// One direction of the flying charge: the row's first frame, box offsets and
// shape, and the crater and knock-box offsets.
struct flight_direction {
    i32 first_frame, box_x_right, box_x_left, box_y;
    u32 shape_offset;
    i32 crater_dx, crater_dy, knock_dx_right, knock_dx_left, knock_dy;
};
constexpr flight_direction level{894, -7, -11, 0, 32, 0, -2, 0, 0, 0};
constexpr flight_direction down_ahead{895, -1, -5, -3, 48, 0, 0, -2, -6, 10};
constexpr flight_direction up_ahead{893, -2, -6, 3, 16, 0, -7, 0, -4, -6};
constexpr flight_direction straight_down{896, 0, 0, -9, 64, -5, -2, -14, -14, 6};
constexpr flight_direction straight_up{892, 3, 3, 10, 0, -4, -2, -11, -11, -4};
constexpr i32 straight_down_box_x_facing_left = 2;

}  // namespace

// run_animation_event (0x40dddb): EAX = animation number (EDX, the frame,
// and ECX, the phase, not read). The event of that animation for the current
// creature: launches through launch_steered_projectile or
// launch_bouncing_projectile (EAX = the launch code), then shot power 16, one
// shot less (none for code 34) and the target choice ended for code 2; the
// teleport (camera_to_current_creature), the rising dig (dig_while_rising,
// point_blocked, creature_pan, play_sound), the flying charge's start
// (set_flying_charge_direction) and steering (creature_pan, play_sound), the
// shove (other_creature_in_box, creature_pan, random_range, play_sound) and
// the two cord steps (creature_pan, play_sound). Any other number does
// nothing. EBX, ECX, EDX, ESI, EDI, EBP kept; EAX holds no result.
GUEST_FUNCTION(run_animation_event) {
    push_callee_saved();
    switch (regs.eax) {
        case 1:
        case 2:
        case 3: launch(launcher::steered, 0); break;
        case 5: launch(launcher::bouncing, 4); break;
        case 7:
        case 8:
        case 9:
        case 39:
        case 47: launch(launcher::steered, 1); break;
        case 22: teleport(); break;
        case 26: start_rising_dig(); break;
        case 32: start_flying_charge(); break;
        case 33: steer_flying_charge(); break;
        case 35: launch(launcher::steered, 34); break;
        case 37: launch(launcher::bouncing, 36); break;
        case 44:
        case 45:
        case 46: launch(launcher::steered, 2); break;
        case 53: shove(); break;
        case 55: launch(launcher::bouncing, 54); break;
        case 64: cord_first_step(); break;
        case 65: cord_second_step(); break;
        case 68: launch(launcher::bouncing, 67); break;
        default: break;
    }
    pop_callee_saved();
    guest_return();
}

// set_flying_charge_direction (0x40dbf1): EAX = animation number, EDX =
// horizontal speed h, EBX = vertical speed v (below 0 upward). Picks the
// direction of the flight (level, up or down ahead, straight up or down; the
// box offsets ahead by the sign of h, straight down by the current creature's
// facing), writes the flight's shape (the mirrored sheet's when h < 0) and its
// crater and knock-box offsets, then the row's first and last frame and box
// offsets. With both speeds 0 nothing is written. Returns EAX = the flight
// shape address, EBX = the animation number; ECX, EDX, ESI, EDI, EBP kept. No
// calls.
GUEST_FUNCTION(set_flying_charge_direction) {
    const u32 animation = regs.eax;
    const i32 h = static_cast<i32>(regs.edx), v = static_cast<i32>(regs.ebx);
    regs.ebx = animation;
    if (h == 0 && v == 0) {
        regs.eax = mem_read32(rg::flight_shape);
        guest_return();
        return;
    }
    const flight_direction& d = h != 0 ? (v == 0  ? level
                                          : v > 0 ? down_ahead
                                                  : up_ahead)
                                       : (v > 0 ? straight_down : straight_up);
    i32 box_x = h > 0 ? d.box_x_right : d.box_x_left;
    if (h == 0 && v > 0 && field(current(), cr::facing) == -1) box_x = straight_down_box_x_facing_left;
    const u32 shape = (h < 0 ? pg::flight_shapes_left : pg::flight_shapes_right) + d.shape_offset;
    mem_write32(rg::flight_shape, shape);
    mem_write32(rg::flight_crater_dx, static_cast<u32>(d.crater_dx));
    mem_write32(rg::flight_crater_dy, static_cast<u32>(d.crater_dy));
    mem_write32(rg::flight_box_dx, static_cast<u32>(h > 0 ? d.knock_dx_right : d.knock_dx_left));
    mem_write32(rg::flight_box_dy, static_cast<u32>(d.knock_dy));
    const u32 row = at::at(animation);
    mem_write32(row + at::first_frame, static_cast<u32>(d.first_frame));
    mem_write32(row + at::last_frame, static_cast<u32>(d.first_frame + 1));
    mem_write32(row + at::box_offset_x, static_cast<u32>(box_x));
    mem_write32(row + at::box_offset_y, static_cast<u32>(d.box_y));
    regs.eax = shape;
    guest_return();
}

// dig_while_rising (0x40e6d6): EAX = creature n. While the rising-dig
// counter is 0 and n moves up, cuts the 16 x 14 rising-dig hole into the
// landscape from 4 pixels behind n's box column (12 facing other than right)
// and 15 rows above its box row (draw_crater); the counter then steps
// through 0, 1, 2. EBX, ECX, EDX, ESI, EDI, EBP kept; EAX holds no result.
GUEST_FUNCTION(dig_while_rising) {
    push_callee_saved();
    const u32 n = regs.eax;
    const bool right = field(n, cr::facing) == 1;
    const i32 column = pixel_of(mem_read32(cr::at(n) + cr::box_x)) + (right ? -4 : -12);
    const i32 row = pixel_of(mem_read32(cr::at(n) + cr::box_y)) - 15;
    if (mem_read32(turn::rising_dig_counter) == 0 && field(n, cr::speed_y) < 0) {
        regs.eax = right ? pg::rising_dig_shape_right : pg::rising_dig_shape_left;
        regs.edx = landscape_map::first;
        regs.ebx = static_cast<u32>(column);
        regs.ecx = static_cast<u32>(row);
        push32(landscape_map::width);
        push32(320);
        push32(pg::rising_dig_shape_height);
        push32(pg::rising_dig_shape_width);
        guest_call(draw_crater, dig_while_rising_address);
    }
    mem_write32(turn::rising_dig_counter, (mem_read32(turn::rising_dig_counter) + 1) % 3);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
