// The team totals and the team bars: each team's summed health, a displayed
// total that follows it a little every tick, and the bars drawn from it into
// the 288 x 14 bar bitmap that the status strip copies to the screen.
#include <algorithm>

#include "game/creatures_text/entries.h"
#include "game/creatures_text/team_bars.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 team_count = 4, creatures_per_team = 4;
constexpr i32 least_health_shown = 10;
constexpr i32 longest_step = 4;
constexpr i64 bar_length = 133;
constexpr u32 right_bar_column = 155;
constexpr u32 full_rows = 14, half_rows = 7;
constexpr u32 bars_still_ticks = 50;
constexpr u32 two_team_marks = 0x03, four_team_marks = 0xfc;

// The empty width E of a bar showing `displayed` of a team whose creatures
// start with `start_health`: 133 - displayed x 133 / (4 x start health),
// kept within 0..133. Without a positive full value any positive total
// shows a full bar and anything else an empty one.
i32 empty_width(i32 displayed, i32 start_health) {
    const i64 full = i64{4} * start_health;
    const i64 length = full > 0 ? i64{displayed} * bar_length / full : displayed > 0 ? bar_length : 0;
    return static_cast<i32>(std::clamp(bar_length - length, i64{0}, bar_length));
}

// One copy_bar_rect call: rows rows of width bytes, the source rows 288
// apart, the target rows line_width apart.
void copy_bar_part(u32 source, u32 target, u32 width, u32 rows, u32 line_width) {
    push32(line_width);
    regs.eax = source;
    regs.edx = target;
    regs.ebx = width;
    regs.ecx = rows;
    guest_call(copy_bar_rect, draw_team_bars_address);
}

// A left bar: the empty part at its left end, the filled part up to column 132.
void draw_left_bar(u32 empty, u32 filled, u32 bitmap, u32 line_width, u32 first_row, u32 rows, u32 empty_image,
                   u32 filled_image) {
    const u32 target = bitmap + line_width * first_row;
    const u32 image_row = team_bar_images::stride * first_row;
    copy_bar_part(team_bar_images::at(empty_image) + image_row, target, empty, rows, line_width);
    copy_bar_part(team_bar_images::at(filled_image) + image_row + empty, target + empty, filled, rows, line_width);
}

// A right bar: the filled part from column 155, the empty part at its right end.
void draw_right_bar(u32 empty, u32 filled, u32 bitmap, u32 line_width, u32 first_row, u32 rows, u32 empty_image,
                    u32 filled_image) {
    const u32 target = bitmap + line_width * first_row;
    const u32 image_row = team_bar_images::stride * first_row;
    const u32 empty_column = team_bar_images::stride - empty;
    copy_bar_part(team_bar_images::at(empty_image) + image_row + empty_column, target + empty_column, empty, rows,
                  line_width);
    copy_bar_part(team_bar_images::at(filled_image) + image_row + right_bar_column, target + right_bar_column, filled,
                  rows, line_width);
}

}  // namespace

// copy_bar_rect (0x401ea0): EAX = source (rows of 288), EDX = target,
// EBX = width in bytes, ECX = rows; the target's line width on the stack
// (removed). Three passes over the rows: the leading width AND NOT 3 bytes in
// dwords, then a word when bit 1 of the width is set, then a byte when it is
// odd. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(copy_bar_rect) {
    const u32 source = regs.eax, target = regs.edx, width = regs.ebx, rows = regs.ecx;
    const u32 line_width = mem_read32(regs.esp + 4);
    const u32 dwords = width & ~3u;
    for (u32 row = 0; row < rows; ++row) {
        for (u32 offset = 0; offset < dwords; offset += 4) {
            mem_write32(target + line_width * row + offset,
                        mem_read32(source + team_bar_images::stride * row + offset));
            back_edge();
        }
        back_edge();
    }
    if (width & 2) {
        for (u32 row = 0; row < rows; ++row) {
            mem_write16(target + line_width * row + dwords,
                        mem_read16(source + team_bar_images::stride * row + dwords));
            back_edge();
        }
    }
    if (width & 1) {
        for (u32 row = 0; row < rows; ++row) {
            mem_write8(target + line_width * row + width - 1,
                       mem_read8(source + team_bar_images::stride * row + width - 1));
            back_edge();
        }
    }
    regs.eax = source + team_bar_images::stride * rows;
    regs.edx = target + line_width * rows;
    guest_return(4);
}

// draw_team_bars (0x401fc8): no arguments. Redraws every bar whose slot is
// marked, through the body the jump table names for the slot, then clears
// the marks. Calls copy_bar_rect twice per bar. A table entry that is none of
// the bodies runs through the entry table in place of the rest of the
// routine. Keeps every register but EAX.
GUEST_FUNCTION(draw_team_bars) {
    push_callee_saved();
    for (u32 slot = 0; slot < team_bar_slot::count; ++slot) {
        // 1.
        if ((mem_read32(round_globals_block::team_bar_redraw_mask) >> slot & 1) == 0) {
            back_edge();
            continue;
        }
        const u32 empty = mem_read32(team_bar_slot::at(slot) + team_bar_slot::empty_width);
        const u32 line_width = mem_read32(team_bar_slot::at(slot) + team_bar_slot::line_width);
        const u32 bitmap = mem_read32(team_bar_slot::at(slot) + team_bar_slot::bitmap);
        const u32 filled = static_cast<u32>(bar_length) - empty;
        // 2., 3.
        using namespace team_bar_images;
        switch (const u32 body = mem_read32(team_bar_bodies::jump_table + 4 * slot)) {
            case team_bar_bodies::two_team_left:
                draw_left_bar(empty, filled, bitmap, line_width, 0, full_rows, two_team_empty, two_team_filled);
                break;
            case team_bar_bodies::two_team_right:
                draw_right_bar(empty, filled, bitmap, line_width, 0, full_rows, two_team_empty, two_team_filled);
                break;
            case team_bar_bodies::upper_left:
                draw_left_bar(empty, filled, bitmap, line_width, 0, half_rows, four_team_empty, four_team_filled);
                break;
            case team_bar_bodies::lower_left:
                draw_left_bar(empty, filled, bitmap, line_width, half_rows, half_rows, four_team_empty,
                              four_team_filled);
                break;
            case team_bar_bodies::upper_right:
                draw_right_bar(empty, filled, bitmap, line_width, 0, half_rows, four_team_empty, four_team_filled);
                break;
            case team_bar_bodies::lower_right:
                draw_right_bar(empty, filled, bitmap, line_width, half_rows, half_rows, four_team_empty,
                               four_team_filled);
                break;
            default:
                pop_callee_saved();
                call_indirect(body);
                return;
        }
        back_edge();
    }
    mem_write32(round_globals_block::team_bar_redraw_mask, 0);  // 4.
    pop_callee_saved();
    guest_return();
}

// step_team_bar (0x4021b2): EAX = address of a team's displayed total,
// EDX = address of its health total, EBX = slot 0-5, ECX = bitmap; on the
// stack the line width, the step and the start health (removed). Moves the
// displayed total toward the health total by start health x 2 x step / 100,
// at least 1, never past it; then holds the turn for 50 ticks and marks the
// slot with the bar's empty width. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(step_team_bar) {
    const u32 line_width = mem_read32(regs.esp + 4);
    const i32 step = read_i32(regs.esp + 8);
    const i32 start_health = read_i32(regs.esp + 12);
    // 1. A start health below 50 would give no change at all and hold the
    // turn for good; a change of at least 1 always reaches the total.
    const i64 change = std::max(i64{start_health} * (i64{2} * step) / 100, i64{1});
    // 2.
    const i32 health = read_i32(regs.edx);
    i32 displayed = read_i32(regs.eax);
    if (displayed == health) {
        guest_return(12);
        return;
    }
    // 3.
    if (displayed > health)
        displayed = static_cast<i32>(std::max(i64{displayed} - change, i64{health}));
    else
        displayed = static_cast<i32>(std::min(i64{displayed} + change, i64{health}));
    mem_write32(regs.eax, static_cast<u32>(displayed));
    mem_write32(turn_state_block::camera_hold, bars_still_ticks);  // 4.
    const i32 empty = empty_width(displayed, start_health);        // 5.
    // 6.
    const u32 slot = regs.ebx;
    u32 mask = mem_read32(round_globals_block::team_bar_redraw_mask);
    mask &= slot > 1 ? four_team_marks : two_team_marks;
    mem_write32(round_globals_block::team_bar_redraw_mask, mask | 1u << (slot & 31));
    // 7.
    mem_write32(team_bar_slot::at(slot) + team_bar_slot::empty_width, static_cast<u32>(empty));
    mem_write32(team_bar_slot::at(slot) + team_bar_slot::line_width, line_width);
    mem_write32(team_bar_slot::at(slot) + team_bar_slot::bitmap, regs.ecx);
    regs.eax = static_cast<u32>(empty);
    guest_return(12);
}

// sum_team_health (0x402282): no arguments. Each team's health total is the
// summed health of its creatures present; a total that is not 0 is at least
// 10. Keeps every register but EAX.
GUEST_FUNCTION(sum_team_health) {
    for (u32 team = 0; team < team_count; ++team) {  // 1.
        mem_write32(team_totals_record::at(team) + team_totals_record::health, 0);
        back_edge();
    }
    for (u32 creature = 0; creature < creature_record::count; ++creature) {  // 2.
        const u32 record = creature_record::at(creature);
        if (mem_read32(record + creature_record::x) != 0) {
            const u32 total = team_totals_record::at(creature / creatures_per_team) + team_totals_record::health;
            mem_write32(total, mem_read32(total) + mem_read32(record + creature_record::health));
        }
        back_edge();
    }
    for (u32 team = 0; team < team_count; ++team) {  // 3.
        const u32 total = team_totals_record::at(team) + team_totals_record::health;
        regs.eax = mem_read32(total);
        if (regs.eax != 0 && static_cast<i32>(regs.eax) < least_health_shown) mem_write32(total, least_health_shown);
        back_edge();
    }
    guest_return();
}

// update_team_bars (0x4023b8): EAX = bar bitmap, EDX = its line width. Steps
// the bars of the layout of the number of teams by the ticks since the last
// call, 1 to 4: step_team_bar for teams 0 and 1 in slots 0 and 1 with two
// teams; for teams 0, 1, 2 and 3 in slots 2, 4, 3 and 5 with three or four.
// Keeps EBX, ECX, ESI, EDI, EBP.
GUEST_FUNCTION(update_team_bars) {
    push_registers({ebx, ecx, esi, edi, ebp});
    const u32 bitmap = regs.eax, line_width = regs.edx;
    // 1., 2. A tick count that went back (a replay rewind) steps by 1 as a
    // second call in the same tick does.
    const u32 tick = mem_read32(turn_state_block::game_tick_count);
    const i32 step =
        std::clamp(static_cast<i32>(tick - mem_read32(round_globals_block::last_team_bar_tick)), 1, longest_step);
    mem_write32(round_globals_block::last_team_bar_tick, tick);
    auto step_bar = [&](u32 team, u32 slot) {  // 5.
        push32(mem_read32(game_options_block::start_health + 4 * team));
        push32(static_cast<u32>(step));
        push32(line_width);
        regs.eax = team_totals_record::at(team) + team_totals_record::displayed;
        regs.edx = team_totals_record::at(team) + team_totals_record::health;
        regs.ebx = slot;
        regs.ecx = bitmap;
        guest_call(step_team_bar, update_team_bars_address);
    };
    const i32 teams = read_i32(game_options_block::team_count);
    if (teams == 2) {  // 3.
        step_bar(0, 0);
        step_bar(1, 1);
    }
    if (teams >= 3) {  // 4.
        step_bar(0, 2);
        step_bar(1, 4);
        step_bar(2, 3);
        step_bar(3, 5);
    }
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
