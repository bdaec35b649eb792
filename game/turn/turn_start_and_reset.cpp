// The turn state at its start: the per-turn words back to their starting
// values at round set-up and at every turn change, the camera and the turn
// marker on the creature whose turn begins, and the two tool settings of that
// creature written into the timed tools' name lines without showing them.
#include "game/landscape/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/objects/entries.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ts = turn_state_block;
namespace cr = creature_record;
namespace te = turn_event_block;

constexpr u32 start_delay = 50, start_shape = 4, resting_power = 16;
constexpr u32 tool_key_count = 11;
// The view's middle in quarter pixels (160 and 112 pixels), and the right-most
// camera target x that keeps the 320-pixel view on the 960-pixel playfield.
constexpr i32 centre_x = 640, centre_y = 448, last_target_x = 2560;
constexpr u32 marker_above = 0x4000;  // 32 pixels

// Signed division truncated toward zero, as the guest's idiv does it.
i32 pixels_of(u32 position) { return static_cast<i32>(position) / 512; }

// One timed tool's name line: where its switch word goes and the column of
// its timer digit.
struct setting_line {
    u32 line, word, digit_column;
};
constexpr setting_line setting_lines[] = {
    {text_line_table::tool_line(1), text_line_table::tool_line(1) + 25, 15},    // tool 2
    {text_line_table::tool_line(10), text_line_table::tool_line(10) + 28, 18},  // tool 3
    {text_line_table::tool_line(11), text_line_table::tool_line(11) + 28, 18},  // tool 20
};

}  // namespace

// reset_turn_state (0x40870d): no arguments, no result. The per-turn words to
// their starting values, the tool panel hidden and the tool name lines built
// again (the current tool kept across them), the rope and cord and the
// creature event flags cleared, the instant replay off. Calls reset_tool_panel,
// refresh_tool_names, reset_line_tools, reset_creature_events, replay_reset
// (EBX = 0). EBX, ECX, EDX, EDI, EBP kept; ESI untouched; EAX as replay_reset
// leaves it.
GUEST_FUNCTION(reset_turn_state) {
    push_registers({ebx, ecx, edx, edi, ebp});  // 1.
    regs.edx = mem_read32(ts::current_tool);
    // 2.
    mem_write32(ts::after_use_countdown, 0);
    mem_write32(ts::tool_choice_flag, 0);
    mem_write32(te::after_use_flag, 0);
    mem_write32(ts::aim_locked, 0);
    mem_write32(te::small_fragment_flag, 0);
    mem_write32(ts::fall_damage_taken, 0);
    // 3.
    guest_call(reset_tool_panel, reset_turn_state_address);
    guest_call(refresh_tool_names, reset_turn_state_address);
    mem_write32(ts::current_tool, regs.edx);  // 4.
    // 5.
    mem_write32(ts::teleport_depart_ticks, 0);
    mem_write32(ts::teleport_arrive_ticks, 0);
    mem_write32(te::word_46220c, 0);
    mem_write32(te::camera_focus_hold, 0);
    mem_write32(ts::line_release_flag, 0);
    guest_call(reset_line_tools, reset_turn_state_address);
    mem_write32(ts::playfield_exit_flag, 0);
    mem_write32(ts::death_cry_countdown, 0);
    mem_write32(ts::sink_counter, 0);
    mem_write32(ts::rising_dig_flag, 0);
    mem_write32(ts::damage_phase, 0);
    mem_write32(ts::strike_launched, 0);
    mem_write32(ts::current_creature_hurt, 0);
    mem_write32(ts::turn_start_delay, start_delay);
    mem_write32(ts::repeat_shot_count, 0);
    mem_write32(ts::stock_check_waived, 0);
    mem_write32(ts::target_point_x, 0);
    mem_write32(ts::target_point_y, 0);
    mem_write32(ts::time_up_posted, 0);
    mem_write32(ts::tool_use_done, 0);
    mem_write32(ts::last_tool_key, 0);
    // Eleven stores one after the other, no loop in the game.
    for (u32 i = 0; i < tool_key_count; ++i) mem_write32(ts::tool_key_toggles + 4 * i, 0);
    mem_write32(ts::word_6289c8, 0);
    mem_write32(ts::placement_tool_active, 0);
    mem_write32(ts::placement_shape, start_shape);
    mem_write32(ts::target_choice_active, 0);
    mem_write32(ts::camera_follow_mode, 0);
    mem_write32(ts::turn_timer_stopped, 0);
    mem_write32(ts::tool_locked, 0);
    mem_write32(ts::shot_charging, 0);
    mem_write32(ts::shot_power, resting_power);
    mem_write32(ts::controls_enabled, 1);
    mem_write32(ts::new_wind_flag, 1);
    // 6.
    guest_call(reset_creature_events, reset_turn_state_address);
    mem_write32(ts::space_action_mode, 0);
    regs.ebx = 0;
    guest_call(replay_reset, reset_turn_state_address);
    pop_registers({ebx, ecx, edx, edi, ebp});  // 7.
    guest_return();
}

// begin_turn (0x40862a): no arguments, no result. The camera target on the
// current creature (160 pixels from the view's left, 112 from its top, x kept
// in 0..2560 and y not below 0), the creature's previous facing cleared, the
// turn marker started 32 pixels above it, and during a hand-over the turn
// countdown reloaded with the turn length. EBX, ECX, EDX, ESI, EDI, EBP kept;
// EAX = the marker height, or the turn length when it was reloaded.
GUEST_FUNCTION(begin_turn) {
    push_callee_saved();  // 1.
    // 2.
    regs.esi = mem_read32(ts::current_creature) * cr::size;
    const u32 record = cr::first + regs.esi;
    // 3.-4.
    i32 target_x = pixels_of(mem_read32(record + cr::x)) * 4 - centre_x;
    mem_write32(ts::camera_target_x, static_cast<u32>(target_x));
    i32 target_y = pixels_of(mem_read32(record + cr::y)) * 4 - centre_y;
    mem_write32(ts::camera_target_y, static_cast<u32>(target_y));
    // 5.
    if (static_cast<i32>(mem_read32(ts::camera_target_x)) < 0) mem_write32(ts::camera_target_x, 0);
    if (static_cast<i32>(mem_read32(ts::camera_target_y)) < 0) mem_write32(ts::camera_target_y, 0);
    if (static_cast<i32>(mem_read32(ts::camera_target_x)) > last_target_x)
        mem_write32(ts::camera_target_x, last_target_x);
    mem_write32(record + cr::marker_word, 0);  // 6.
    // 7.
    regs.edx = mem_read32(ts::handover_step);
    regs.eax = mem_read32(record + cr::y) - marker_above;
    mem_write32(ts::turn_marker_speed, 1);
    mem_write32(ts::turn_marker_flag, 1);
    mem_write32(ts::turn_marker_height, regs.eax);
    // 8.
    if (regs.edx != 0) {
        regs.eax = mem_read32(ts::turn_length);
        mem_write32(ts::turn_countdown, regs.eax);
    }
    back_edge();  // 9.
    pop_callee_saved();
    guest_return();
}

// refresh_tool_setting_lines (0x408b57): no arguments, no result. The current
// switch and timer settings written into the name lines of tools 2, 3 and 20
// with the quiet flag held set (the lines change, nothing is shown), the flag
// then put back as it was. Calls show_switch_setting and show_timer_setting
// for each line. EBX, ECX, EDX kept; EAX as show_timer_setting leaves it.
GUEST_FUNCTION(refresh_tool_setting_lines) {
    push_registers({ebx, ecx, edx});  // 1.
    regs.ecx = mem_read32(menu_driver_words::quiet_flag);
    mem_write32(menu_driver_words::quiet_flag, 1);
    for (const setting_line& s : setting_lines) {  // 2.
        regs.eax = mem_read32(ts::tool_switch_setting);
        regs.edx = s.line;
        regs.ebx = s.word;
        guest_call(show_switch_setting, refresh_tool_setting_lines_address);
        regs.eax = mem_read32(ts::tool_timer_setting);
        regs.edx = s.line;
        regs.ebx = s.digit_column;
        guest_call(show_timer_setting, refresh_tool_setting_lines_address);
    }
    mem_write32(menu_driver_words::quiet_flag, regs.ecx);  // 3.
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
