// The rope's per-tick update: the creature swung as a pendulum on the
// attached rope in integer arithmetic (gravity, the cursor keys, drag), the
// bounce off landscape, the swing sounds and hanging frames, the release on
// Space or when the anchor's ground is gone, and the end of the line when the
// creature leaves the playfield.
#include "game/landscape/occupancy_mask.h"
#include "game/main/game_options.h"
#include "game/objects/entries.h"
#include "game/objects/line_keys.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace objects {

void push_swing(bool against_wall, i32 wall_push, i32 push) {
    namespace lt = line_tool_state;
    i32 speed = read_i32(lt::swing_speed);
    const i32 dir = speed <= 0 ? -1 : 1;
    speed += magnitude_wrapping(speed) < 512 && against_wall ? dir * wall_push : dir * push;
    if (mem_read32(game_options_block::option_mode_flag) == 0) {
        const u32 a = mem_read32(lt::swing_angle) & 0x1fffff;
        if ((a > 0x100000 && a < 0x180000 && speed > 0) || (a > 0x180000 && speed < 0))
            speed = guest_idiv(mul_wrapping(speed, 232), 256);
    }
    write_i32(lt::swing_speed, speed);
}

void swing_under_gravity(u32 cosine_index) {
    namespace lt = line_tool_state;
    const i32 pull = guest_idiv(
        guest_idiv(mul_wrapping(read_i32(turn_state_block::gravity), mul_wrapping(fine_sine(cosine_index), 512)),
                   65536),
        128);
    const i32 speed = read_i32(lt::swing_speed) + pull;
    write_i32(lt::swing_speed, speed);
    mem_write32(lt::previous_swing_angle, mem_read32(lt::swing_angle));
    const i32 d = guest_idiv(read_i32(lt::line_length), 2048);
    add_to_word(lt::swing_angle, guest_idiv(mul_wrapping(speed, 25), d < 4 ? 4 : d > 50 ? 50 : d));
}

void drag_swing() {
    namespace lt = line_tool_state;
    const i32 speed = read_i32(lt::swing_speed);
    const i32 k = magnitude_wrapping(speed) / 256 > 8 ? 8 : magnitude_wrapping(speed) / 256;
    write_i32(lt::swing_speed,
              guest_idiv(mul_wrapping(speed, read_i32(lt::swing_drag_table + 4 * static_cast<u32>(k))), 65536));
}

void hand_line_motion_to(u32 record) {
    namespace lt = line_tool_state;
    namespace cr = creature_record;
    constexpr i32 release_factor = 272;
    const i32 speed_x = guest_idiv(
        mul_wrapping(static_cast<i32>(mem_read32(lt::line_end_x) - mem_read32(lt::line_prev_x)), release_factor), 256);
    write_i32(record + cr::speed_x, speed_x);
    write_i32(record + cr::speed_y,
              guest_idiv(mul_wrapping(static_cast<i32>(mem_read32(lt::line_end_y) - mem_read32(lt::line_prev_y)),
                                      release_factor),
                         256));
    write_i32(record + cr::facing, speed_x > 0 ? 1 : -1);
    write_i32(record + cr::moving, 1);
    write_i32(record + cr::box_offset_x, 0);
    write_i32(record + cr::box_offset_y, 0);
}

}  // namespace objects

namespace {

using namespace objects;
namespace lt = line_tool_state;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr i32 wall_push = 4096, key_push = 32, length_step = 1024, shortest = 2048, longest = 76800;
constexpr i32 hold_ticks_done = 0, cooldown_ticks = 25, quiet_swing = 512;
constexpr i32 right_edge = 0x78000, bottom_edge = 0x2fc00;
constexpr u32 bottom_sample = 62, top_sample = 63, hanging_action = 57, hanging_phase = 14400;

void release(u32 from) { guest_call(release_rope, from); }

bool passes(u32 now, u32 before, u32 mark) { return (now > mark && before < mark) || (now < mark && before > mark); }

// 18.
void play_swing_sounds() {
    const u32 now = static_cast<u32>(guest_idiv(read_i32(lt::swing_angle), 512)) & 4095;
    const u32 before = static_cast<u32>(guest_idiv(read_i32(lt::previous_swing_angle), 512)) & 4095;
    if (magnitude_wrapping(read_i32(lt::swing_speed)) <= quiet_swing) return;
    regs.eax = 0;
    regs.edx = 3;
    guest_call(random_range, rope_tick_address);
    u32 sample = 0;
    if (regs.eax == 0 && read_i32(lt::swing_sound_cooldown) == 0 && now < 2048 && before < 2048 &&
        passes(now, before, 1024)) {
        write_i32(lt::swing_sound_cooldown, cooldown_ticks);
        sample = bottom_sample;
    } else if (now > 2048 && before > 2048 && passes(now, before, 3072)) {
        sample = top_sample;
    }
    if (sample != 0) play_at_x(sample, read_i32(lt::line_end_x), 255, rope_tick_address);
}

// 6.-20.: one tick on the attached rope; false when it was let go.
bool swing(u32 a, u32 ac, i32 length_before) {
    const u32 record = current_record();
    // 6.
    if (read_i32(lt::contact_lock) != 0) add_to_word(lt::contact_lock, -1);
    mem_write32(ts::turn_timer_stopped, 1);
    // 7.
    if (read_i32(lt::rope_hold) != 0) {
        add_to_word(lt::rope_hold, -1);
        if (read_i32(lt::rope_hold) == 0) guest_call(consume_current_tool, rope_tick_address);
    }
    const bool held = read_i32(lt::rope_hold) != hold_ticks_done;
    // 8.-10.
    const i32 ax = pixel_of(mem_read32(lt::line_far_x)), ay = pixel_of(mem_read32(lt::line_far_y));
    if (space_down() && !blocked_pixel(end_pixel_x(), end_pixel_y()) && !held) {
        release(rope_tick_address);
        return false;
    }
    if (!blocked_pixel(ax, ay - 1) && !blocked_pixel(ax, ay) && !blocked_pixel(ax, ay + 1) && !held) {
        release(rope_tick_address);
        return false;
    }
    // 11.
    mem_write32(lt::rope_swung, 1);
    mem_write32(lt::line_prev_x, mem_read32(lt::line_end_x));
    mem_write32(lt::line_prev_y, mem_read32(lt::line_end_y));
    // 12.
    const i32 n = guest_idiv(read_i32(lt::line_length), 512);
    write_i32(lt::line_end_x,
              read_i32(lt::line_far_x) + mul_wrapping(n, guest_idiv(mul_wrapping(fine_sine(ac), 512), 65536)));
    write_i32(lt::line_end_y,
              read_i32(lt::line_far_y) + mul_wrapping(n, guest_idiv(mul_wrapping(fine_sine(a), 512), 65536)));
    // 13.
    write_i32(record + cr::speed_x, 1);
    write_i32(record + cr::speed_y, 1);
    mem_write32(record + cr::x, mem_read32(lt::line_end_x));
    mem_write32(record + cr::box_x, mem_read32(lt::line_end_x));
    mem_write32(record + cr::y, mem_read32(lt::line_end_y));
    mem_write32(record + cr::box_y, mem_read32(lt::line_end_y));
    // 14.
    mem_write32(ts::tool_motion_flag, 1);
    mem_write16(occupancy_test_mask, 0);
    // 15.
    guest_call(test_rope_contact, rope_tick_address);
    if (regs.eax == 1) {
        mem_write32(lt::swing_angle, mem_read32(lt::previous_swing_angle));
        const i32 speed = read_i32(lt::swing_speed);
        write_i32(lt::swing_speed, side_key_down() ? -speed : -guest_idiv(speed, 2));
        write_i32(lt::line_length, length_before);
        write_i32(lt::contact_lock, 1);
        if (space_down()) release(rope_tick_address);
    }
    // 16.
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
    // 17.
    swing_under_gravity(ac);
    // 18.
    play_swing_sounds();
    // 19.
    drag_swing();
    // 20.
    i32 s = static_cast<i32>(mem_read32(lt::swing_angle) & 0x1fffff) / 131072;
    write_i32(record + cr::box_offset_x, -4);
    if (read_i32(record + cr::facing) > 0) {
        write_i32(record + cr::box_offset_x, -3);
        s = (7 - s) & 15;
    }
    write_i32(record + cr::animation_phase, static_cast<i32>(hanging_phase) + 16 * s);
    write_i32(record + cr::action_state, hanging_action);
    write_i32(record + cr::box_offset_y, 6);
    return true;
}

}  // namespace

// apply_rope_keys (0x422ba8): no arguments. With no creature counted: Left
// or Right pumps the swing its own way (a kick off a wall while it is slow),
// damped while it climbs above the anchor unless the option mode is on and
// not in the tick after a contact; Up and Down shorten and lengthen the rope
// by 2 pixels within 4..150. Keeps every register but EAX.
GUEST_FUNCTION(apply_rope_keys) {
    // 1.
    mem_write16(occupancy_test_mask, 0);
    // 2.
    if (side_key_down() && read_i32(lt::contact_lock) == 0)
        push_swing(blocked_pixel(end_pixel_x(), end_pixel_y()), wall_push, key_push);
    // 3.-4.
    if (key_down(cursor_up)) {
        const i32 length = read_i32(lt::line_length) - length_step;
        write_i32(lt::line_length, length < shortest ? shortest : length);
    }
    if (key_down(cursor_down)) {
        const i32 length = read_i32(lt::line_length) + length_step;
        write_i32(lt::line_length, length > longest ? longest : length);
    }
    guest_return();
}

// release_line_off_playfield (0x422db2): no arguments. Ends rope and cord
// together and takes the current creature out of play, its turn's action
// over. Calls creature_leaves_playfield. Keeps every register but EAX.
GUEST_FUNCTION(release_line_off_playfield) {
    // 1.-2.
    regs.eax = current_creature();
    for (u32 i = 0; i < lt::cleared_point_words; ++i) mem_write32(lt::cleared_points + 4 * i, 0);
    mem_write32(ts::tool_motion_flag, 0);
    mem_write32(ts::turn_timer_stopped, 0);
    mem_write32(lt::rope_swung, 0);
    mem_write32(lt::rope_state, 0);
    mem_write32(lt::cord_state, 0);
    // 3.-4.
    guest_call(creature_leaves_playfield, release_line_off_playfield_address);
    mem_write32(ts::controls_enabled, 0);
    guest_return();
}

// test_rope_contact (0x422e09): no arguments. EAX = 1 when the line end's
// pixel, the pixel 4 above it or the pixels 3 left and 4 right of that one
// is blocked (under the occupancy test mask), else 0. Keeps every other
// register.
GUEST_FUNCTION(test_rope_contact) {
    const i32 x = end_pixel_x(), y = end_pixel_y();
    regs.eax =
        blocked_pixel(x, y) || blocked_pixel(x, y - 4) || blocked_pixel(x - 3, y - 4) || blocked_pixel(x + 4, y - 4)
            ? 1
            : 0;
    guest_return();
}

// rope_tick (0x423007): no arguments. Counts the retry lock down; with the
// rope armed or attached: the keys once the hold is over; on the attached
// rope the swing; for either state the line let go when the creature is off
// the playfield. Calls apply_rope_keys, consume_current_tool, release_rope,
// test_rope_contact, random_range, x_pan, play_sound,
// release_line_off_playfield. Keeps every register but EAX.
GUEST_FUNCTION(rope_tick) {
    push_callee_saved();
    // 1.
    if (read_i32(lt::rope_retry_lock) != 0) add_to_word(lt::rope_retry_lock, -1);
    // 2.
    if (read_i32(lt::rope_state) != 0) {
        // 3.-4.
        const i32 length_before = read_i32(lt::line_length);
        if (read_i32(lt::rope_hold) == 0) guest_call(apply_rope_keys, rope_tick_address);
        const u32 a = static_cast<u32>(guest_idiv(read_i32(lt::swing_angle), 512)) & 4095, ac = (a + 1024) & 4095;
        // 5.-20.
        if (read_i32(lt::rope_state) == 2) swing(a, ac, length_before);
        // 21.
        const u32 record = current_record();
        const i32 x = read_i32(record + cr::x), y = read_i32(record + cr::y);
        if (x < 0 || x > right_edge || y > bottom_edge) guest_call(release_line_off_playfield, rope_tick_address);
        // 22.
        if (read_i32(lt::swing_sound_cooldown) != 0) add_to_word(lt::swing_sound_cooldown, -1);
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
