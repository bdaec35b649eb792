// The status strip at the top of the play screen: the team bars with the
// team names around them, the round clock between the bars and the rounds
// won at the sides. It scrolls with a fifth of the view and slides away
// while the menu is open or a round waits to start.
#include "game/creatures_text/entries.h"
#include "game/creatures_text/labels.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/round_setup_data.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "game/menu_pages_b/entries.h"
#include "game/renderer/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 longest_gap = 50;  // ticks; a longer gap moves nothing
constexpr i32 hidden_offset = 40;
constexpr i32 shown_top = 16, view_scroll_share = 5;
constexpr i32 clock_below_top = 2;
constexpr i32 names_above = 6, names_below = 15, name_rows = 6;
constexpr i32 left_name_x = 18, right_name_end = 304;
constexpr i32 bar_rows = 14;
constexpr u32 left_half_width = 134, right_half_first = 154, right_half_width = 134;
constexpr u32 left_half_x = 16, right_half_x = 170;

// One bitmap row's half into a work-buffer row: 4 bytes at a time, the last
// two as a word.
void copy_half_row(u32 source, u32 target, u32 width) {
    u32 offset = 0;
    for (; offset + 4 <= width; offset += 4) {
        mem_write32(target + offset, mem_read32(source + offset));
        back_edge();
    }
    if (offset < width) mem_write16(target + offset, mem_read16(source + offset));
}

}  // namespace

// draw_team_name_labels (0x40162c): EAX = the strip's top row y. Draws the
// four team names from the team name strip through draw_sprite_clipped,
// teams 0 and 2 from x 18, teams 1 and 3 ending at x 303, teams 0 and 1 on
// rows y - 6 to y - 1, teams 2 and 3 on rows y + 15 to y + 20. Keeps every
// register but EAX.
GUEST_FUNCTION(draw_team_name_labels) {
    push_registers({ebx, ecx, edx});
    const i32 y = static_cast<i32>(regs.eax);
    for (u32 team = 0; team < 4; ++team) {
        const i32 width = read_i32(team_names::widths + 4 * team);
        push32(work_buffer::width);
        push32(team_label_strip::stride);
        push32(name_rows);
        push32(static_cast<u32>(width));
        regs.eax = team_label_strip::at(team);
        regs.edx = work_buffer::first;
        regs.ebx = static_cast<u32>(team % 2 == 0 ? left_name_x : right_name_end - width);
        regs.ecx = static_cast<u32>(team < 2 ? y - names_above : y + names_below);
        guest_call(draw_sprite_clipped, draw_team_name_labels_address);
        back_edge();
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// draw_status_strip (0x4026f3): no arguments. Slides the strip by the ticks
// since its last draw, then draws the round clock, the rounds won and the
// team names around its top row y and copies the two halves of the bar
// bitmap to rows y to y + 13, columns 16-149 and 170-303. Keeps every
// register but EAX.
GUEST_FUNCTION(draw_status_strip) {
    push_registers({ebx, ecx, edx});
    // 1.
    const u32 tick = mem_read32(turn_state_block::game_tick_count);
    u32 elapsed = tick - mem_read32(game_options_block::status_strip_tick);
    if (elapsed > longest_gap) elapsed = 0;
    mem_write32(game_options_block::status_strip_tick, tick);
    // 2.
    i32 offset = read_i32(game_options_block::status_strip_offset);
    if (mem_read32(game_options_block::menu_open_flag) != 0 || mem_read32(game_options_block::preview_countdown) != 0) {
        offset += static_cast<i32>(elapsed);
        if (offset > hidden_offset) offset = hidden_offset;
    } else {
        offset -= static_cast<i32>(elapsed);
        if (offset < 0) offset = 0;
    }
    mem_write32(game_options_block::status_strip_offset, static_cast<u32>(offset));
    // 3.
    const i32 y = shown_top - (read_i32(turn_state_block::view_origin_y) / view_scroll_share + offset);
    // 4. Each keeps EDX, which holds y.
    regs.edx = static_cast<u32>(y);
    regs.eax = static_cast<u32>(y + clock_below_top);
    guest_call(draw_round_clock, draw_status_strip_address);
    regs.eax = static_cast<u32>(y);
    guest_call(draw_round_wins, draw_status_strip_address);
    regs.eax = static_cast<u32>(y);
    guest_call(draw_team_name_labels, draw_status_strip_address);
    // 5. Bitmap columns 134-153 stay out: the round clock shows there.
    for (i32 row = y < 0 ? -y : 0; row < bar_rows; ++row) {
        const u32 source = round_setup_data::team_bar_image + round_setup_data::team_bar_width * static_cast<u32>(row);
        const u32 target = work_buffer::first + work_buffer::width * static_cast<u32>(y + row);
        copy_half_row(source, target + left_half_x, left_half_width);
        copy_half_row(source + right_half_first, target + right_half_x, right_half_width);
        back_edge();
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
