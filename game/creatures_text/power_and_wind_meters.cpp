// The shot-power meter and the two-sided wind meter of the bottom panel,
// copied from the meter picture's empty and filled looks and redrawn only
// while the value they show still moves; the draw of a new wind; and the
// reset of both meters for a round.
#include <algorithm>

#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/creatures_text/meter_picture.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/screen_pages.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace meter = meter_picture;
namespace turn = turn_state_block;

constexpr i32 start_power = 16, shot_made_power = 17;
constexpr i32 power_range = 134, power_scale = 150;
constexpr i32 redraw_wind = -400;

// Columns [from, to) of one row, source and target at the same column.
void copy_columns(u32 source, u32 target, i32 from, i32 to) {
    for (i32 c = from; c < to; ++c) {
        mem_write8(target + static_cast<u32>(c), mem_read8(source + static_cast<u32>(c)));
        back_edge();
    }
}

// Rows of `width` bytes, 320 apart in both.
void copy_meter_rect(u32 source, u32 target, u32 width) {
    for (u32 r = 0; r < meter::rows; ++r) {
        copy_columns(source + meter::stride * r, target + meter::stride * r, 0, static_cast<i32>(width));
        back_edge();
    }
}

// The shown wind scaled to the 58 columns of a half: a 32-bit product and a
// signed division, as the game computes it.
i32 scaled_wind(i32 shown, i32 maximum) {
    if (maximum == 0) return 0;
    return guest_idiv(mul_wrapping(shown, meter::wind_half_width), maximum);
}

// draw_wind_half with its two stack arguments, pushed target first.
void wind_half(i32 first, i32 split, u32 before_split, u32 from_split, u32 base, u32 target) {
    push32(target);
    push32(base);
    regs.eax = static_cast<u32>(first);
    regs.edx = static_cast<u32>(split);
    regs.ebx = before_split;
    regs.ecx = from_split;
    guest_call(draw_wind_half, draw_wind_bar_address);
}

}  // namespace

// draw_power_bar (0x401dc5): EAX = meter picture, EDX = target (work buffer
// or mode-13h screen). Redraws the 149 x 6 meter at row 187, column 165 with
// the shown power while it differs from the shot power, except after the shot
// (power 17) or while the meter is switched off. Keeps every register but EAX
// and EDX.
GUEST_FUNCTION(draw_power_bar) {
    const u32 picture = regs.eax, target = regs.edx + meter::power_target;
    // 1.
    const i32 power = read_i32(turn::shot_power);
    if (power == read_i32(turn::last_drawn_power) || power == shot_made_power ||
        mem_read32(turn::controls_enabled) == 0) {
        guest_return();
        return;
    }
    // 2.
    const i32 shown = read_i32(turn::shown_power);
    write_i32(turn::last_drawn_power, shown);
    // 3.
    const i32 scaled = static_cast<i32>((static_cast<u32>(shown) - start_power) * power_scale);
    const i32 length = std::min(scaled / power_range, static_cast<i32>(meter::power_width));
    const i32 start = read_i32(turn::word_628924) - start_power;
    // 4.
    for (u32 r = 0; r < meter::rows; ++r) {
        const u32 row = meter::stride * r;
        copy_columns(picture + meter::filled + row, target + row, start, length);
        copy_columns(picture + row, target + row, length, static_cast<i32>(meter::power_width));
        back_edge();
    }
    regs.eax = static_cast<u32>(length);
    regs.edx = target;
    guest_return();
}

// randomize_wind (0x4024be): when a new wind is due, draws it from the
// computer player's stream within the wind maximum (0 with the menu open) and
// has the wind meter redrawn. Calls ai_random_range. Keeps every register but
// EAX.
GUEST_FUNCTION(randomize_wind) {
    if (mem_read32(turn::new_wind_flag) != 0) {
        push_registers({edx});
        // 1.
        if (mem_read32(game_options_block::menu_open_flag) != 0) {
            mem_write32(turn::wind, 0);
        } else {
            const i32 maximum = read_i32(turn::wind_maximum);
            regs.eax = static_cast<u32>(-static_cast<i64>(maximum));
            regs.edx = static_cast<u32>(maximum);
            guest_call(ai_random_range, randomize_wind_address);
            mem_write32(turn::wind, regs.eax);
        }
        // 2.
        write_i32(turn::last_drawn_wind, redraw_wind);
        mem_write32(turn::new_wind_flag, 0);
        pop_registers({edx});
    }
    guest_return();
}

// draw_wind_half (0x40250a): EAX = first column, EDX = split column, EBX and
// ECX = source offsets for the columns before and from the split; stack: base
// added to both offsets, then the target; both removed. Six rows, columns
// first..split-1 from the first source, split..57 from the second. Keeps ESI,
// EDI, EBP.
GUEST_FUNCTION(draw_wind_half) {
    const i32 first = static_cast<i32>(regs.eax), split = static_cast<i32>(regs.edx);
    const u32 base = mem_read32(regs.esp + 4), target = mem_read32(regs.esp + 8);
    const u32 before = base + regs.ebx, from = base + regs.ecx;
    for (u32 r = 0; r < meter::rows; ++r) {
        const u32 row = meter::stride * r;
        copy_columns(before + row, target + row, first, split);
        copy_columns(from + row, target + row, split, static_cast<i32>(meter::wind_half_width));
        back_edge();
    }
    regs.eax = target;
    regs.ebx = before;
    regs.ecx = from;
    guest_return(8);
}

// draw_wind_bar (0x4025a1): EAX = wind meter source (the picture's left
// half), EDX = target. While the wind differs from the wind last drawn,
// redraws both halves with the shown wind: the filled part grows from the
// middle to the right for a positive wind and to the left for a negative one.
// Calls draw_wind_half twice. Keeps every register but EAX and EDX.
GUEST_FUNCTION(draw_wind_bar) {
    const u32 source = regs.eax, target = regs.edx;
    // 1.
    if (read_i32(turn::wind) == read_i32(turn::last_drawn_wind)) {
        guest_return();
        return;
    }
    push_registers({ebx, ecx});
    // 2.
    const i32 shown = read_i32(turn::shown_wind);
    write_i32(turn::last_drawn_wind, shown);
    const i32 v = scaled_wind(shown, read_i32(turn::wind_maximum));
    const i32 first = read_i32(turn::word_62891c);
    constexpr i64 half = meter::wind_half_width;
    const u32 empty_right = meter::right_half, filled_right = meter::filled + meter::right_half;
    const u32 empty_left = 0, filled_left = meter::filled;
    if (v > 0) {
        // 3.
        const i32 length = static_cast<i32>(std::min<i64>(v, half));
        wind_half(first, length, filled_right, empty_right, source, target + meter::right_wind_target);
        wind_half(first, static_cast<i32>(half), empty_left, filled_left, source, target + meter::left_wind_target);
    } else {
        // 4.
        const i32 length = static_cast<i32>(std::min<i64>(-static_cast<i64>(v), half));
        wind_half(first, static_cast<i32>(half) - length, empty_left, filled_left, source,
                  target + meter::left_wind_target);
        wind_half(first, 0, filled_right, empty_right, source, target + meter::right_wind_target);
    }
    pop_registers({ebx, ecx});
    guest_return();
}

// copy_power_meter_rect (0x402872): EAX = source, EDX = target; 6 rows of 149
// bytes, rows 320 apart. Keeps every register but EAX and EDX.
GUEST_FUNCTION(copy_power_meter_rect) {
    copy_meter_rect(regs.eax, regs.edx, meter::power_width);
    guest_return();
}

// copy_wind_half_rect (0x4028c0): EAX = source, EDX = target; 6 rows of 58
// bytes, rows 320 apart. Keeps every register but EAX and EDX.
GUEST_FUNCTION(copy_wind_half_rect) {
    copy_meter_rect(regs.eax, regs.edx, meter::wind_half_width);
    guest_return();
}

// reset_power_and_wind (0x402904): both meters drawn empty (the wind halves
// both from the picture's columns 0-57) into the work buffer, or onto the
// screen in mode 13h, and the power and wind values reset. Calls
// copy_power_meter_rect and copy_wind_half_rect twice. Keeps every register
// but EAX.
GUEST_FUNCTION(reset_power_and_wind) {
    push_registers({edx});
    // 1.
    const u32 target =
        mem_read32(frame_globals_block::display_flag) != 0 ? work_buffer::first : screen_pages::linear_screen;
    regs.eax = meter::first;
    regs.edx = target + meter::power_target;
    guest_call(copy_power_meter_rect, reset_power_and_wind_address);
    regs.eax = meter::first;
    regs.edx = target + meter::left_wind_target;
    guest_call(copy_wind_half_rect, reset_power_and_wind_address);
    regs.eax = meter::first;
    regs.edx = target + meter::right_wind_target;
    guest_call(copy_wind_half_rect, reset_power_and_wind_address);
    // 2.
    write_i32(turn::shot_power, start_power);
    write_i32(turn::shown_power, start_power);
    write_i32(turn::word_628924, start_power);
    mem_write32(turn::new_wind_flag, 0);
    mem_write32(turn::wind, 0);
    mem_write32(turn::shown_wind, 0);
    mem_write32(turn::word_62891c, 0);
    mem_write32(turn::last_drawn_wind, 0);
    mem_write32(meter_words::word_455307, 2);
    mem_write32(meter_words::word_45530b, 1);
    regs.eax = 0;
    pop_registers({edx});
    guest_return();
}

}  // namespace krnx
