// The cord's per-tick update once it has started: its keys, the fall to its
// length limit, the stretch and bounce, the pendulum swing under gravity,
// the stop at landscape, the creature at the cord's end in its hanging pose,
// and the end of the cord on Space, on landscape during the fall or off the
// playfield.
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/replay_words.h"
#include "game/objects/entries.h"
#include "game/objects/line_keys.h"
#include "game/physics/animation_table.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace objects;
namespace lt = line_tool_state;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr i32 wall_push = 2048, key_push = 16, length_step = 512, length_play = 2560;
constexpr i32 bounce_step = 0x7000, widest_divisor = 2048, right_edge = 0x78000, bottom_edge = 0x2fc00;
constexpr u32 hanging_action = 66, hanging_phase = 0x3740, pose_animation = 66;

// A point in 1/512 pixel lies on landscape (the creatures left out). Row 0
// and above, the columns beside the map and the rows below it are free.
bool in_landscape(u32 x, u32 y) {
    const i32 px = pixel_of(x), py = pixel_of(y);
    return pixel_on_map(px, py) &&
           mem_read8(landscape_map::at(static_cast<u32>(px), static_cast<u32>(py))) != landscape_map::empty;
}
bool end_in_landscape() { return in_landscape(mem_read32(lt::line_end_x), mem_read32(lt::line_end_y)); }

void release(u32 from) { guest_call(release_cord, from); }

// 9.-15.: the cord's stretch, the swing and the creature at its end; false
// when the cord was let go.
bool hang(u32 a, u32 c, i32 saved_length) {
    const u32 record = current_record();
    // 9.
    const i32 base = guest_idiv(read_i32(lt::line_length), 4) == 0 ? 512 : guest_idiv(read_i32(lt::line_length), 4);
    const i32 s = fine_sine(static_cast<u32>(guest_idiv(read_i32(lt::cord_bounce_phase), 512)));
    const i32 stretch =
        guest_idiv(mul_wrapping(guest_idiv(mul_wrapping(base, s), 65536), 256), read_i32(lt::cord_bounce_divisor));
    write_i32(lt::cord_bounce_phase, (read_i32(lt::cord_bounce_phase) + bounce_step) & 0x1fffff);
    if (read_i32(lt::cord_bounce_divisor) < widest_divisor) add_to_word(lt::cord_bounce_divisor, 2);
    // 10.-12.
    mem_write32(lt::line_prev_x, mem_read32(lt::line_end_x));
    mem_write32(lt::line_prev_y, mem_read32(lt::line_end_y));
    const i32 length = guest_idiv(read_i32(lt::line_length) + stretch, 512);
    write_i32(lt::line_end_x,
              read_i32(lt::line_far_x) + mul_wrapping(guest_idiv(mul_wrapping(fine_sine(c), 512), 65536), length));
    write_i32(lt::line_end_y,
              read_i32(lt::line_far_y) + mul_wrapping(guest_idiv(mul_wrapping(fine_sine(a), 512), 65536), length));
    // 13.
    mem_write16(occupancy_test_mask, 0);
    // 14.
    if (end_in_landscape()) {
        mem_write32(lt::swing_angle, mem_read32(lt::previous_swing_angle));
        const i32 speed = read_i32(lt::swing_speed);
        write_i32(lt::swing_speed, side_key_down() ? -speed : -guest_idiv(speed, 2));
        write_i32(lt::line_length, saved_length);
        mem_write32(lt::line_end_x, mem_read32(lt::line_prev_x));
        mem_write32(lt::line_end_y, mem_read32(lt::line_prev_y));
        if (space_down()) {
            release(cord_tick_address);
            return false;
        }
    }
    // 15.
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
    mem_write32(record + cr::x, mem_read32(lt::line_end_x));
    mem_write32(record + cr::box_x, mem_read32(lt::line_end_x));
    mem_write32(record + cr::y, mem_read32(lt::line_end_y));
    mem_write32(record + cr::box_y, mem_read32(lt::line_end_y));
    mem_write32(ts::tool_motion_flag, 1);
    swing_under_gravity(c);
    drag_swing();
    if (read_i32(lt::cord_state) == 3) guest_call(set_cord_pose, cord_tick_address);
    return true;
}

}  // namespace

// apply_cord_keys (0x424b2e): no arguments. With no creature counted: Left
// or Right pushes the swing its own way (a kick off landscape while it is
// slow), damped while it climbs above the anchor unless the option mode is
// on; Up and Down change the length by a pixel within 5 pixels of the limit.
// Keeps every register but EAX.
GUEST_FUNCTION(apply_cord_keys) {
    // 1.-2.
    mem_write16(occupancy_test_mask, 0);
    if (side_key_down()) push_swing(end_in_landscape(), wall_push, key_push);
    // 3.-4.
    if (key_down(cursor_up) && read_i32(lt::line_length) > read_i32(lt::cord_limit) - length_play)
        add_to_word(lt::line_length, -length_step);
    if (key_down(cursor_down) && read_i32(lt::line_length) < read_i32(lt::cord_limit) + length_play)
        add_to_word(lt::line_length, length_step);
    guest_return();
}

// set_cord_pose (0x424e5c): no arguments. The current creature's hanging
// frame by the cord's angle (eight frames below the anchor, mirrored when it
// faces left), with the hanging animation's box offset. Keeps every register
// but EAX.
GUEST_FUNCTION(set_cord_pose) {
    const u32 record = current_record();
    // 1.-2.
    const u32 a = mem_read32(lt::swing_angle) & 0x1fffff;
    i32 f = a > 0x180000 ? 0 : static_cast<i32>(a >> 17);
    if (f >= 7) f = 7;
    if (read_i32(record + cr::facing) < 0) f = 7 - f;
    // 3.-5.
    mem_write32(record + cr::action_state, hanging_action);
    write_i32(record + cr::animation_phase, static_cast<i32>(hanging_phase) + 16 * f);
    write_i32(animation_table::at(pose_animation) + animation_table::box_offset_x, f >= 4 ? -12 : 0);
    write_i32(record + cr::box_offset_y, 10);
    guest_return();
}

// cord_tick (0x424f12): no arguments. With the cord started: its keys
// (not during a replay's playback), the fall to the limit (ended on
// landscape, the creature put back a tick), the release on Space in free
// air, the stretch, the swing, the contact with landscape, the creature at
// the cord's end and its pose; the line ended off the playfield. Calls
// apply_cord_keys, release_cord, set_cord_pose, release_line_off_playfield.
// Keeps every register but EAX.
GUEST_FUNCTION(cord_tick) {
    push_callee_saved();
    // 1.
    if (read_i32(lt::cord_state) >= 2) {
        // 2.-4.
        const i32 saved_length = read_i32(lt::line_length);
        if (mem_read32(replay_words::playing) == 0) guest_call(apply_cord_keys, cord_tick_address);
        mem_write16(occupancy_test_mask, 0);
        bool ended = false;
        // 5.
        if (read_i32(lt::cord_fall_done) == 0 && read_i32(lt::line_length) < read_i32(lt::cord_limit)) {
            if (end_in_landscape()) {
                release(cord_tick_address);
                const u32 record = current_record();
                write_i32(record + cr::speed_x, 0);
                write_i32(record + cr::speed_y, 0);
                mem_write32(record + cr::x, mem_read32(lt::line_prev_x));
                mem_write32(record + cr::y, mem_read32(lt::line_prev_y));
                ended = true;
            } else {
                add_to_word(lt::line_length, read_i32(lt::cord_fall_speed));
                add_to_word(lt::cord_fall_speed, read_i32(ts::gravity));
                if (read_i32(lt::line_length) >= read_i32(lt::cord_limit)) {
                    mem_write32(lt::line_length, mem_read32(lt::cord_limit));
                    write_i32(lt::cord_fall_done, 1);
                }
            }
        }
        if (!ended) {
            // 6.-8.
            const u32 a = static_cast<u32>(guest_idiv(read_i32(lt::swing_angle), 512)) & 0xfff, c = (a + 1024) & 0xfff;
            mem_write32(ts::turn_timer_stopped, 1);
            if (space_down() && !end_in_landscape())
                release(cord_tick_address);
            else
                hang(a, c, saved_length);
            // 16.
            const u32 record = current_record();
            if (mem_read32(record + cr::x) > static_cast<u32>(right_edge) || read_i32(record + cr::y) > bottom_edge)
                guest_call(release_line_off_playfield, cord_tick_address);
        }
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
