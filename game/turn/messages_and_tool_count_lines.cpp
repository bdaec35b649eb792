// The message routines of the message bar (a queued message, a line shown at
// once for 200 ticks, a line out at once for 400) and the tool settings and
// counts written into the tools' name lines. Nothing is queued or shown while
// the quiet flag is set.
#include "game/creatures_text/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/turn/entries.h"
#include "game/turn/tool_line_texts.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace bar = frame_globals_block;
namespace ts = turn_state_block;

constexpr u32 shown_ticks = 200, at_once_ticks = 400, bar_out = 5120, state_out = 1;
constexpr u32 stays_out = 0xffffffffu;  // a message time of -1 is never counted down
constexpr i32 timer_step = 50;
constexpr i32 stock_unlimited = tool_stock_table::unlimited;

bool quiet() { return mem_read32(menu_driver_words::quiet_flag) != 0; }

// Tools 10, 11 and 1 are held back for their delay in rounds of turns.
bool tool_held_back(i32 tool) {
    const i32 turns = read_i32(ts::turn_counter), teams = read_i32(game_options_block::team_count);
    if (tool == 10 && turns < read_i32(settings_image::tool_10_delay) * teams) return true;
    if (tool == 11 && turns < read_i32(settings_image::tool_11_delay) * teams) return true;
    return tool == 1 && turns < read_i32(settings_image::tool_1_delay) * teams;
}

// The end of both setting routines: the setting kept, the line left out on
// the bar unless the game is quiet, and the choice noted.
void keep_setting(u32 setting, u32 value) {
    regs.edx = mem_read32(menu_driver_words::quiet_flag);
    mem_write32(setting, value);
    if (regs.edx == 0) mem_write32(bar::message_time, stays_out);
    mem_write32(ts::tool_choice_flag, 1);
}

}  // namespace

// write_tool_count (0x40a21b): EAX = a tool's name line. Writes the current
// team's count of current_tool at the tool's column: "(0)", three blanks for
// an unlimited stock, "(-)" while the tool is held back, "(+)" above nine,
// else the digit. EAX = the column's address ("(0)", blanks) or the closing
// parenthesis's. Keeps EBX, ECX, EDX, ESI, EDI.
GUEST_FUNCTION(write_tool_count) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1.
    const u32 team = mem_read32(ts::current_team), tool = mem_read32(ts::current_tool);
    const u32 pos = regs.eax + mem_read32(column_table::at(tool));
    const i32 stock = read_i32(tool_stock_table::first + 4 * (team * tool_stock_table::tool_count + tool));
    if (stock == 0) {  // 2.
        mem_write8(pos, '(');
        mem_write8(pos + 1, '0');
        mem_write8(pos + 2, ')');
        regs.eax = pos;
    } else if (stock == stock_unlimited) {  // 3.
        mem_write8(pos, ' ');
        mem_write8(pos + 1, ' ');
        mem_write8(pos + 2, ' ');
        regs.eax = pos;
    } else {  // 4.
        mem_write8(pos, '(');
        u8 shown;
        if (tool_held_back(static_cast<i32>(tool)))
            shown = '-';
        else if (stock > 9)
            shown = '+';
        else
            shown = static_cast<u8>('0' + stock);
        mem_write8(pos + 1, shown);
        mem_write8(pos + 2, ')');
        regs.eax = pos + 2;
    }
    // 5.
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// post_message (0x40a30c): EAX = text, EDX = first value (a creature index),
// EBX = second value. Queues the message unless the game is quiet; then EAX,
// EBX and EDX are as queue_message leaves them. Keeps ECX.
GUEST_FUNCTION(post_message) {
    push_registers({ecx});
    if (!quiet()) {
        regs.ecx = regs.ebx;
        regs.ebx = regs.edx;
        regs.edx = message_line_buffer::first;
        guest_call(queue_message, post_message_address);
    }
    pop_registers({ecx});
    guest_return();
}

// show_message (0x40a326): EAX = text. Unless the game is quiet, draws it
// into the bar's line; the bar slides in and stays out 200 ticks. Keeps EBX,
// EDX; EAX as draw_text_line leaves it.
GUEST_FUNCTION(show_message) {
    push_registers({ebx, edx});
    if (!quiet()) {
        regs.edx = message_line_buffer::first;
        regs.ebx = shown_ticks;
        guest_call(draw_text_line, show_message_address);
        mem_write32(bar::message_time, shown_ticks);
    }
    pop_registers({ebx, edx});
    guest_return();
}

// show_message_at_once (0x40a349): EAX = text. Unless the game is quiet (the
// preview prompt shows all the same), draws it into the bar's line with the
// bar fully out for 400 ticks. Keeps EBX, ECX, EDX, ESI; EAX as
// draw_text_line leaves it.
GUEST_FUNCTION(show_message_at_once) {
    push_registers({ebx, ecx, edx, esi});
    if (!quiet() || regs.eax == text_line_table::preview_prompt) {
        regs.edx = message_line_buffer::first;
        regs.ebx = bar_out;
        regs.ecx = at_once_ticks;
        regs.esi = state_out;
        guest_call(draw_text_line, show_message_at_once_address);
        mem_write32(bar::message_bar_position, bar_out);
        mem_write32(bar::message_time, at_once_ticks);
        mem_write32(bar::message_bar_state, state_out);
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// show_timer_setting (0x40a38d): EAX = timer in game ticks, EDX = a tool's
// name line, EBX = column. Writes the digit value / 50 at the column, shows
// the line at once (kept out unless quiet) and keeps the value as
// tool_timer_setting. EBX = line + column, EDX = the quiet flag; keeps ECX,
// ESI, EDI.
GUEST_FUNCTION(show_timer_setting) {
    push_registers({ecx, esi, edi});
    // 1.
    regs.ecx = regs.eax;
    regs.esi = regs.edx;
    regs.edi = static_cast<u32>(timer_step);
    // 2.
    const i32 value = static_cast<i32>(regs.ecx);
    regs.eax = static_cast<u32>(value / timer_step) + '0';
    regs.edx = static_cast<u32>(value % timer_step);
    regs.ebx += regs.esi;
    mem_write8(regs.ebx, static_cast<u8>(regs.eax));
    // 3.
    regs.eax = regs.esi;
    guest_call(show_message_at_once, show_timer_setting_address);
    // 4.
    keep_setting(ts::tool_timer_setting, regs.ecx);
    // 5.
    pop_registers({ecx, esi, edi});
    guest_return();
}

// show_switch_setting (0x40a3d5): EAX = switch value, EDX = a tool's name
// line, EBX = where the word goes in it. Copies the 12 characters of the
// value's word (no terminator), shows the line at once (kept out unless
// quiet) and keeps the value as tool_switch_setting. EDX = the quiet flag,
// BL = the last character copied; keeps ECX, ESI.
GUEST_FUNCTION(show_switch_setting) {
    push_registers({ecx, esi});
    // 1.
    regs.esi = regs.edx;
    regs.edx = regs.ebx;
    regs.ecx = regs.eax;
    regs.eax = 0;
    // 2.
    const u32 source = regs.ecx != 0 ? switch_words::on : switch_words::off;
    do {
        regs.ebx = (regs.ebx & 0xffffff00u) | mem_read8(source + regs.eax);
        mem_write8(regs.edx, static_cast<u8>(regs.ebx));
        ++regs.edx;
        ++regs.eax;
        back_edge();
    } while (regs.eax != switch_words::length);
    // 3.
    regs.eax = regs.esi;
    guest_call(show_message_at_once, show_switch_setting_address);
    // 4.
    keep_setting(ts::tool_switch_setting, regs.ecx);
    // 5.
    pop_registers({ecx, esi});
    guest_return();
}

}  // namespace krnx
