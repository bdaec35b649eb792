// The tool selectors: each puts one tool (or a tool action that keeps the
// current tool) into the current creature's hand through set_tool, some after
// handing over to the tool the creature's option flag asks for, writing the
// tool's settings into its name line, or waiting for the turns of their delay,
// and some open the target choice afterwards.
//
// Several selectors end by jumping back into the closing code of another one;
// that code is written once below, and each such jump counts the cycle budget
// down once where it is taken.
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ts = turn_state_block;
namespace cr = creature_record;

constexpr u32 rope_tool_state = 56, cord_tool_state = 63;
constexpr u32 no_target_point = 960;
constexpr u32 keep_current_tool = static_cast<u32>(-1);
constexpr u32 message_stays_out = static_cast<u32>(-1);
// The target cursor opens near the middle of the view, in quarter pixels from
// the camera: 160 pixels across, 84 pixels down (or 80, a little above).
constexpr u32 cursor_across = 640, cursor_down = 336, cursor_down_above_middle = 320;
constexpr u32 placement_start_shape = 4;
// Columns of the two settings in a timed tool's name line.
constexpr u32 tool_2_word_column = 25, tool_2_digit_column = 15;
constexpr u32 word_column = 28, digit_column = 18;

constexpr u32 line(u32 k) { return text_line_table::tool_line(k); }

void open_selector() { push_registers({ebx, ecx, edx}); }

void close_selector() {
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// ECX, EBX and EDX as set_tool takes them: the name line, the tool number and
// the tool state.
void load_tool(u32 name_line, u32 tool, u32 state) {
    regs.ecx = name_line;
    regs.ebx = tool;
    regs.edx = state;
}

// The whole of a plain selector: EAX the tool parameter, then set_tool.
void take_tool(u32 name_line, u32 tool, u32 state, u32 parameter, u32 from) {
    load_tool(name_line, tool, state);
    regs.eax = parameter;
    guest_call(set_tool, from);
}

// The option hand-over: EAX := current creature x 172; when the creature's
// option dword is set, the other selector runs instead and true is returned.
bool handed_over(u32 option_flag, recompiled_fn other, u32 from) {
    regs.eax = mem_read32(ts::current_creature) * cr::size;
    if (mem_read32(cr::first + regs.eax + option_flag) == 0) return false;
    guest_call(other, from);
    return true;
}

// The turn delay: EAX := the tool's delay x the number of teams (a signed
// 32-bit product); the tool may be taken once turn_counter has reached it.
bool delay_passed(u32 delay) {
    regs.eax = mem_read32(delay) * mem_read32(game_options_block::team_count);
    return static_cast<i32>(regs.eax) <= static_cast<i32>(mem_read32(ts::turn_counter));
}

// A timed tool's name line gets its switch word and its timer digit, each
// writer showing the line at once. Both keep ECX.
void write_tool_settings(u32 name_line, u32 switch_column, u32 timer_column, u32 from) {
    regs.eax = mem_read32(ts::tool_switch_setting);
    regs.edx = name_line;
    regs.ebx = name_line + switch_column;
    guest_call(show_switch_setting, from);
    regs.eax = mem_read32(ts::tool_timer_setting);
    regs.edx = name_line;
    regs.ebx = timer_column;
    regs.ecx = name_line;
    guest_call(show_timer_setting, from);
}

// The target cursor's x and the target choice, as the delayed tools and the
// placement tool open it.
void open_target_choice_across() {
    regs.eax = mem_read32(ts::camera_x) + cursor_across;
    mem_write32(ts::target_cursor_x, regs.eax);
    mem_write32(ts::target_choice_active, 1);
}

// ---- closing code shared with the selectors that jump back into it ---------

// select_tool_8's: EAX := 75, set_tool, return (select_tool_19 jumps here).
void select_tool_8_tail() {
    regs.eax = 75;
    guest_call(set_tool, select_tool_8_address);
    close_selector();
}

// select_tool_6's: EAX := 30, set_tool, return (select_tool_7 jumps here).
void select_tool_6_tail() {
    regs.eax = 30;
    guest_call(set_tool, select_tool_6_address);
    close_selector();
}

// select_tool_20's from its call of set_tool on (the rope, the cord and
// action 52 jump here) ...
void select_tool_20_call_tail() {
    guest_call(set_tool, select_tool_20_address);
    close_selector();
}

// ... and from its EAX := 50 on (select_tool_21 jumps here).
void select_tool_20_parameter_tail() {
    regs.eax = 50;
    select_tool_20_call_tail();
}

// select_tool_12's last store: aim_angle := 0 (select_tool_17 jumps here).
void select_tool_12_tail() {
    mem_write32(ts::aim_angle, 0);
    close_selector();
}

// select_tool_10's last store: target_cursor_y := EAX (select_placement_tool
// jumps here).
void select_tool_10_tail() {
    mem_write32(ts::target_cursor_y, regs.eax);
    close_selector();
}

}  // namespace

// set_tool (0x40a431): EAX = tool parameter, EDX = tool state, EBX = tool
// number (negative keeps the current tool), ECX = name line. Drops the rope
// and the cord unless the state is theirs, clears the tool words of the turn,
// gives the current creature the state and parameter, makes the tool current
// and writes its count into its line, then shows the line (or queues it while
// tool_message_queued or the quiet flag is set). Calls write_tool_count, then
// show_message or post_message. ESI, EDI, EBP and ECX kept; EBX and EDX kept
// when the line is shown, changed when it is queued; EAX changed.
GUEST_FUNCTION(set_tool) {
    push_registers({esi, edi, ebp});
    regs.esi = regs.eax;  // 1.
    // 2.
    if (regs.edx != cord_tool_state) mem_write32(ts::cord_state, 0);
    if (regs.edx != rope_tool_state) mem_write32(ts::rope_state, 0);
    // 3.
    mem_write32(ts::tool_reset_pending, 0);
    mem_write32(ts::space_action_mode, 0);
    mem_write32(ts::target_choice_active, 0);
    mem_write32(ts::placement_tool_active, 0);
    mem_write32(ts::camera_follow_mode, 0);
    mem_write32(ts::tool_motion_flag, 0);
    mem_write32(ts::target_cursor_kind, 0);
    // 4.
    mem_write32(ts::target_point_x, no_target_point);
    mem_write32(ts::acted_this_tick, 1);
    mem_write32(ts::controls_enabled, 1);
    // 5.
    const u32 record = cr::at(mem_read32(ts::current_creature));
    mem_write32(record + cr::tool_parameter, regs.esi);
    mem_write32(record + cr::tool_state, regs.edx);
    mem_write32(record + cr::update_request, 1);
    // 6.
    if (static_cast<i32>(regs.ebx) >= 0) {
        mem_write32(ts::current_tool, regs.ebx);
        mem_write32(ts::current_tool_line, regs.ecx);
        regs.eax = regs.ecx;
        guest_call(write_tool_count, set_tool_address);
    }
    // 7.
    regs.eax = regs.ecx;
    if (mem_read32(ts::tool_message_queued) == 0 && mem_read32(menu_driver_words::quiet_flag) == 0) {
        guest_call(show_message, set_tool_address);
        mem_write32(frame_globals_block::message_time, message_stays_out);
    } else {
        regs.edx = 0;
        regs.ebx = static_cast<u32>(-1);
        guest_call(post_message, set_tool_address);
    }
    pop_registers({esi, edi, ebp});  // 8.
    guest_return();
}

// Every selector: no arguments, no result; EBX, ECX and EDX kept (and ESI by
// select_tool_1, EDI by select_tool_11); EAX changed. Calls set_tool, unless
// it hands over to another selector or its tool is refused.

// select_tool_0 (0x40a51b): tool 0, state 0, parameter 50, line 0.
GUEST_FUNCTION(select_tool_0) {
    open_selector();
    take_tool(line(0), 0, 0, 50, select_tool_0_address);
    close_selector();
}

// select_tool_2 (0x40a52e): the settings into line 1, then tool 2, state 4,
// parameter 50. Calls show_switch_setting and show_timer_setting first.
GUEST_FUNCTION(select_tool_2) {
    open_selector();
    write_tool_settings(line(1), tool_2_word_column, tool_2_digit_column, select_tool_2_address);
    take_tool(line(1), 2, 4, 50, select_tool_2_address);
    close_selector();
}

// select_tool_4 (0x40a56f): tool 4, state 6, parameter 25, line 2.
GUEST_FUNCTION(select_tool_4) {
    open_selector();
    take_tool(line(2), 4, 6, 25, select_tool_4_address);
    close_selector();
}

// select_tool_8 (0x40a588): tool 8, state 11, parameter 75, line 3.
GUEST_FUNCTION(select_tool_8) {
    open_selector();
    load_tool(line(3), 8, 11);
    select_tool_8_tail();
}

// select_tool_19 (0x40a5a8): tool 19, state 62, parameter 75, line 24,
// through select_tool_8's closing code.
GUEST_FUNCTION(select_tool_19) {
    open_selector();
    load_tool(line(24), 19, 62);
    back_edge();
    select_tool_8_tail();
}

// select_tool_9 (0x40a5bc): select_tool_19 for a creature with option flag
// +0x98, else tool 9, state 51, parameter 75, line 18.
GUEST_FUNCTION(select_tool_9) {
    open_selector();
    if (!handed_over(cr::option_slot_9, select_tool_19, select_tool_9_address))
        take_tool(line(18), 9, 51, 75, select_tool_9_address);
    close_selector();
}

// select_tool_12 (0x40a5f4): tool 12, state 16, parameter 15, line 4; the aim
// angle 0 afterwards.
GUEST_FUNCTION(select_tool_12) {
    open_selector();
    take_tool(line(4), 12, 16, 15, select_tool_12_address);
    select_tool_12_tail();
}

// select_tool_13 (0x40a61c): tool 13, state 20, parameter 15, line 5.
GUEST_FUNCTION(select_tool_13) {
    open_selector();
    take_tool(line(5), 13, 20, 15, select_tool_13_address);
    close_selector();
}

// select_tool_11 (0x40a638), the teleport: once its delay has passed, tool
// 11, state 22, parameter 0, line 6; then no departure or arrival pending and
// the target choice open with the teleport's cursor. Too early: nothing.
GUEST_FUNCTION(select_tool_11) {
    push_registers({ebx, ecx, edx, edi});
    if (delay_passed(settings_image::tool_11_delay)) {
        take_tool(line(6), 11, 22, 0, select_tool_11_address);
        mem_write32(ts::teleport_depart_ticks, 0);
        mem_write32(ts::teleport_arrive_ticks, 0);
        open_target_choice_across();
        mem_write32(ts::target_cursor_kind, 1);
        mem_write32(ts::target_cursor_y, mem_read32(ts::camera_y) + cursor_down_above_middle);
    }
    pop_registers({ebx, ecx, edx, edi});
    guest_return();
}

// select_tool_6 (0x40a6a8): tool 6, state 25, parameter 30, line 7.
GUEST_FUNCTION(select_tool_6) {
    open_selector();
    load_tool(line(7), 6, 25);
    select_tool_6_tail();
}

// select_tool_17 (0x40a6c8): tool 17, state 31, parameter 50, line 8; tool
// 17's flight words cleared, then the aim angle through select_tool_12's
// closing code.
GUEST_FUNCTION(select_tool_17) {
    open_selector();
    take_tool(line(8), 17, 31, 50, select_tool_17_address);
    mem_write32(ts::tool_17_flag, 0);
    mem_write32(ts::tool_17_ticks, 0);
    back_edge();
    select_tool_12_tail();
}

// select_tool_7 (0x40a6f7): tool 7, state 34, parameter 30, line 9, through
// select_tool_6's closing code.
GUEST_FUNCTION(select_tool_7) {
    open_selector();
    load_tool(line(9), 7, 34);
    back_edge();
    select_tool_6_tail();
}

// select_tool_3 (0x40a70b): select_tool_20 for a creature with option flag
// +0x94, else the settings into line 10 and tool 3, state 36, parameter 30.
GUEST_FUNCTION(select_tool_3) {
    open_selector();
    if (!handed_over(cr::option_slot_3, select_tool_20, select_tool_3_address)) {
        write_tool_settings(line(10), word_column, digit_column, select_tool_3_address);
        take_tool(line(10), 3, 36, 30, select_tool_3_address);
    }
    close_selector();
}

// select_tool_20 (0x40a768): the settings into line 11, then tool 20, state
// 54, parameter 50.
GUEST_FUNCTION(select_tool_20) {
    open_selector();
    write_tool_settings(line(11), word_column, digit_column, select_tool_20_address);
    load_tool(line(11), 20, 54);
    select_tool_20_parameter_tail();
}

// select_tool_21 (0x40a7b0): the settings into line 12, then tool 21, state
// 67, parameter 50 through select_tool_20's closing code.
GUEST_FUNCTION(select_tool_21) {
    open_selector();
    write_tool_settings(line(12), word_column, digit_column, select_tool_21_address);
    load_tool(line(12), 21, 67);
    back_edge();
    select_tool_20_parameter_tail();
}

// select_tool_10 (0x40a7ec), the strike: once its delay has passed, tool 10,
// state 38, parameter 30, line 13, and the target choice open. Too early:
// nothing.
GUEST_FUNCTION(select_tool_10) {
    open_selector();
    if (!delay_passed(settings_image::tool_10_delay)) {
        close_selector();
        return;
    }
    take_tool(line(13), 10, 38, 30, select_tool_10_address);
    open_target_choice_across();
    regs.eax = mem_read32(ts::camera_y) + cursor_down_above_middle;
    select_tool_10_tail();
}

// select_tool_5 (0x40a849): select_tool_18 for a creature with option flag
// +0x90, else tool 5, state 39, parameter 5, line 14, and the steered
// projectile's dword 0x6289c8 cleared.
GUEST_FUNCTION(select_tool_5) {
    open_selector();
    if (!handed_over(cr::option_slot_5, select_tool_18, select_tool_5_address)) {
        take_tool(line(14), 5, 39, 5, select_tool_5_address);
        mem_write32(ts::word_6289c8, 0);
    }
    close_selector();
}

// select_tool_18 (0x40a88a): tool 18, state 47, parameter 5, line 17, and the
// dword 0x6289c8 cleared.
GUEST_FUNCTION(select_tool_18) {
    open_selector();
    take_tool(line(17), 18, 47, 5, select_tool_18_address);
    mem_write32(ts::word_6289c8, 0);
    close_selector();
}

// select_tool_1 (0x40a8b2): once its delay has passed, tool 1, state 43,
// parameter 50, line 16, no target point yet and the target choice open at
// the middle of the view. Too early: nothing.
GUEST_FUNCTION(select_tool_1) {
    push_registers({ebx, ecx, edx, esi});
    if (delay_passed(settings_image::tool_1_delay)) {
        take_tool(line(16), 1, 43, 50, select_tool_1_address);
        regs.eax = mem_read32(ts::camera_x) + cursor_across;
        mem_write32(ts::target_cursor_x, regs.eax);
        mem_write32(ts::target_point_x, 0);
        mem_write32(ts::target_choice_active, 1);
        mem_write32(ts::target_cursor_y, mem_read32(ts::camera_y) + cursor_down);
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// select_cord_tool (0x40a919): the cord armed, then tool 15, state 63 (which
// set_tool leaves armed), parameter 0, line 19, through select_tool_20's
// closing code.
GUEST_FUNCTION(select_cord_tool) {
    open_selector();
    mem_write32(ts::cord_state, 1);
    load_tool(line(19), 15, cord_tool_state);
    regs.eax = 0;
    back_edge();
    select_tool_20_call_tail();
}

// select_rope_tool (0x40a93d): the rope armed, then tool 14, state 56,
// parameter 0, line 20, through select_tool_20's closing code.
GUEST_FUNCTION(select_rope_tool) {
    open_selector();
    mem_write32(ts::rope_state, 1);
    load_tool(line(20), 14, rope_tool_state);
    regs.eax = 0;
    back_edge();
    select_tool_20_call_tail();
}

// select_placement_tool (0x40a961): shape 4, the creature facing left unless
// it faces already, tool 16, state 20, parameter 0, line 15; then the target
// choice open at the middle of the view with the placement tool active and
// the tool to go back to 0 at the hand-over, the cursor's y through
// select_tool_10's closing code. Calls face_left_if_unset, set_tool.
GUEST_FUNCTION(select_placement_tool) {
    open_selector();
    // 1.
    regs.edx = placement_start_shape;
    regs.ecx = line(15);
    regs.ebx = 16;
    mem_write32(ts::placement_shape, regs.edx);
    guest_call(face_left_if_unset, select_placement_tool_address);  // 2.
    // 3.
    regs.edx = 20;
    regs.eax = 0;
    guest_call(set_tool, select_placement_tool_address);
    // 4.
    mem_write32(ts::target_choice_active, 1);
    mem_write32(ts::target_cursor_x, mem_read32(ts::camera_x) + cursor_across);
    mem_write32(ts::placement_tool_active, 1);
    mem_write32(ts::tool_reset_pending, 1);
    regs.eax = mem_read32(ts::camera_y) + cursor_down;
    back_edge();
    select_tool_10_tail();  // 5.
}

// select_action_52 (0x40a9bf): state 52, parameter 0, line 21, the current
// tool kept, through select_tool_20's closing code.
GUEST_FUNCTION(select_action_52) {
    open_selector();
    load_tool(line(21), keep_current_tool, 52);
    regs.eax = 0;
    back_edge();
    select_tool_20_call_tail();
}

// select_action_61 (0x40a9d8): state 61, parameter 0, line 22, the current
// tool kept; Space then ends the turn.
GUEST_FUNCTION(select_action_61) {
    open_selector();
    take_tool(line(22), keep_current_tool, 61, 0, select_action_61_address);
    mem_write32(ts::space_action_mode, 1);
    close_selector();
}

// select_action_61_mode_2 (0x40a9ff): state 61, parameter 0, line 23, the
// current tool kept; Space then takes the team out of play.
GUEST_FUNCTION(select_action_61_mode_2) {
    open_selector();
    take_tool(line(23), keep_current_tool, 61, 0, select_action_61_mode_2_address);
    mem_write32(ts::space_action_mode, 2);
    close_selector();
}

}  // namespace krnx
