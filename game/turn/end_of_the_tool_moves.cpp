// The turn's side of the two tool moves that carry the current creature for
// a short while: a fresh press of Space asks the move to stop, and in the
// tick in which the move's count reaches 1 the move ends: the creature takes
// the action after its move or stands still, the controls end, the camera
// holds, and a creature still moving up or down is set a few pixels up.
#include "game/main/creature_record.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr u32 standing_move_state = 20, after_move_actions = 41;
constexpr u32 no_shot = 16, end_camera_hold = 50;
constexpr i32 standing_rise = 512, falling_rise = 1536, forward_shift = 10;

}  // namespace

// end_tool_move (0x40b8a1): no arguments. While a tool move runs, Space down
// with no charge held sets tool_move_stop_request; at tool_move_ticks 1 the
// move ends (tool state 20: action cleared; otherwise the move's action + 41
// from its animation row), shot_power 16, the steps and controls cleared,
// camera_hold 50, and by the last vertical step the creature set 1 px up and
// 2 px forward (tool state 20) or 3 px up after a downward move. EAX changed;
// EBX, EDX, ESI, EDI, EBP kept; ECX untouched.
GUEST_FUNCTION(end_tool_move) {
    push_registers({ebx, edx, esi, edi, ebp});
    // 1.
    if (mem_read32(ts::tool_move_ticks) != 0) {
        // 2.
        if (mem_read8(key_state_snapshot::at(key_state_snapshot::space)) != 0 && mem_read32(ts::shot_charging) == 0)
            mem_write32(ts::tool_move_stop_request, 1);
        // 3.
        if (mem_read32(ts::tool_move_ticks) == 1) {
            // 4.
            const u32 c = cr::at(mem_read32(ts::current_creature));
            mem_write32(c + cr::update_request, 1);
            // 5.
            if (mem_read32(c + cr::tool_state) == standing_move_state) {
                mem_write32(c + cr::action_state, 0);
                mem_write32(c + cr::animation_phase, 0);
                mem_write32(c + cr::box_offset_x, 0);
                mem_write32(c + cr::box_offset_y, 0);
            } else {
                // 6.
                const u32 s = mem_read32(c + cr::action_state) + after_move_actions;
                mem_write32(c + cr::action_state, s);
                const u32 row = animation_table::at(s);
                mem_write32(c + cr::animation_phase, mem_read32(row + animation_table::first_frame) << 4);
                mem_write32(c + cr::box_offset_x, mem_read32(row + animation_table::box_offset_x));
                mem_write32(c + cr::box_offset_y, mem_read32(row + animation_table::box_offset_y));
            }
            // 7.
            const i32 v = read_i32(ts::tool_move_step_y);
            // 8.
            mem_write32(ts::shot_power, no_shot);
            mem_write32(ts::tool_move_ticks, 0);
            mem_write32(ts::tool_move_step_x, 0);
            mem_write32(ts::controls_enabled, 0);
            mem_write32(ts::camera_hold, end_camera_hold);
            // 9.-11.
            if (v != 0) {
                if (mem_read32(c + cr::tool_state) == standing_move_state) {
                    mem_write32(c + cr::y, static_cast<u32>(read_i32(c + cr::y) - standing_rise));
                    mem_write32(c + cr::x, mem_read32(c + cr::x) + (mem_read32(c + cr::facing) << forward_shift));
                } else if (v > 0) {
                    mem_write32(c + cr::y, static_cast<u32>(read_i32(c + cr::y) - falling_rise));
                }
            }
        }
    }
    pop_registers({ebx, edx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
