// The cord of the current creature: the drop below an armed, resting
// creature measured every tick, the start that fixes the anchor where the
// creature stood and uses one cord up, and the release that lets the
// creature fly with its last motion and arms the cord again.
#include "game/landscape/occupancy_mask.h"
#include "game/objects/entries.h"
#include "game/objects/line_keys.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace objects;
namespace lt = line_tool_state;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr i32 lowest_counted_row = 366, shortest_drop = 40, longest_drop = 150, limit_margin = 24;
constexpr i32 anchor_drop = 1024, start_length = 1024, start_divisor = 256, draw_shift_per_facing = 3;
constexpr i32 right_down = 0x40000, left_down = 0xc0000, turn_time_cost = 250;
constexpr u32 start_action = 64, cord_power = 17, no_shot = 16;

}  // namespace

// check_cord_drop (0x424a2f): no arguments. For a current creature at rest
// with no queued move, counts the free rows from its pixel down (under the
// occupancy test mask as it stands, above row 366) and starts the cord over
// a drop of more than 40. Calls start_cord. Keeps every register but EAX.
GUEST_FUNCTION(check_cord_drop) {
    const u32 record = current_record();
    // 1.
    if (mem_read32(record + cr::fall_counter) == 0 && mem_read32(record + cr::moving) == 0) {
        // 2.-4.
        const i32 x = pixel_of(mem_read32(record + cr::x));
        i32 y = pixel_of(mem_read32(record + cr::y));
        i32 count = 0;
        while (y < lowest_counted_row && !blocked_pixel(x, y)) {
            ++count;
            ++y;
            back_edge();
        }
        // 5.
        if (count > shortest_drop) {
            regs.eax = static_cast<u32>(count);
            guest_call(start_cord, check_cord_drop_address);
        }
    }
    guest_return();
}

// start_cord (0x4248c4): EAX = the drop in pixels. The anchor a pixel below
// the creature's point, the line's points on it, the swing 45 degrees down
// on the side the creature faces, the fall's limit (drop up to 150, less 24
// pixels), the creature's start action, the turn's input locked and 250
// ticks of its time taken, and one cord used. Calls consume_current_tool.
// Keeps every register but EAX.
GUEST_FUNCTION(start_cord) {
    push_callee_saved();
    const u32 record = current_record();
    const i32 facing = read_i32(record + cr::facing);
    // 1.-2.
    mem_write32(lt::line_far_x, mem_read32(record + cr::x));
    write_i32(lt::cord_draw_shift, mul_wrapping(draw_shift_per_facing, facing));
    write_i32(lt::line_far_y, read_i32(record + cr::y) + anchor_drop);
    for (u32 p : {lt::line_end_x, lt::line_prev_x, lt::rope_anchor_x}) mem_write32(p, mem_read32(lt::line_far_x));
    for (u32 p : {lt::line_end_y, lt::line_prev_y, lt::rope_anchor_y}) mem_write32(p, mem_read32(lt::line_far_y));
    // 3.
    write_i32(lt::swing_speed, 0);
    write_i32(lt::swing_angle, facing < 1 ? left_down : right_down);
    // 4.
    const i32 drop = static_cast<i32>(regs.eax) < longest_drop ? static_cast<i32>(regs.eax) : longest_drop;
    write_i32(lt::line_length, start_length);
    write_i32(lt::cord_limit, mul_wrapping(drop - limit_margin, 512));
    // 5.
    mem_write32(record + cr::action_state, start_action);
    write_i32(lt::cord_bounce_divisor, start_divisor);
    write_i32(lt::cord_fall_speed, 0);
    write_i32(lt::cord_fall_done, 0);
    mem_write32(record + cr::animation_phase, 0);
    // 6.
    mem_write32(ts::shot_power, cord_power);
    mem_write32(ts::input_blocked, 1);
    mem_write32(ts::turn_start_delay, 0);
    mem_write32(ts::turn_timer_stopped, 1);
    mem_write32(ts::tool_motion_flag, 1);
    // 7.
    const i32 left = read_i32(ts::turn_countdown) - turn_time_cost;
    write_i32(ts::turn_countdown, left < 0 ? 0 : left);
    // 8.-9.
    write_i32(lt::cord_state, 2);
    guest_call(consume_current_tool, start_cord_address);
    pop_callee_saved();
    guest_return();
}

// release_cord (0x424d25): no arguments. The current creature flies off with
// 17/16 of the cord end's last step, handed to the physics with the landing
// grace; the line cleared (its previous end kept), the turn's input free
// again and the cord armed anew. Calls select_cord_tool. Keeps every
// register but EAX.
GUEST_FUNCTION(release_cord) {
    push_callee_saved();
    // 1.-4.
    write_i32(lt::cord_state, 0);
    hand_line_motion_to(current_record());
    // 5.
    for (u32 i = 0; i < lt::cleared_point_words; ++i) mem_write32(lt::cleared_points + 4 * i, 0);
    // 6.
    mem_write32(ts::input_blocked, 0);
    mem_write32(ts::turn_start_delay, 0);
    mem_write32(ts::shot_power, no_shot);
    mem_write32(ts::line_release_flag, 1);
    mem_write32(ts::tool_motion_flag, 0);
    mem_write32(ts::turn_timer_stopped, 0);
    // 7.
    guest_call(select_cord_tool, release_cord_address);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
