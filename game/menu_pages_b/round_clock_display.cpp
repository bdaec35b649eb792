// The round clock in the middle of the status strip: two characters of the
// menu font, the whole minutes left while more than 59 seconds remain, then
// the seconds, blinking; "KO" when the clock option is off or the round has
// no time limit.
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/result_page_steps.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/renderer/work_buffer.h"
#include "game/video_primitives/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 text_bytes = 4, template_bytes = 3;
constexpr i32 most_seconds = 5940, seconds_per_minute = 60;
constexpr u32 digits = 2;
constexpr i32 lowest_row = -9, glyph_rows = 10;
constexpr i32 shown_ticks = 24;  // of each second's 50, the blinking seconds show on remainders 0 to 24
constexpr u32 first_column = 150, column_step = 10;
constexpr u32 glyphs = 64;
constexpr u32 font_line = menu_font::glyph_row_bytes / menu_font::glyph_size;  // 320 bytes a line of the sheet

}  // namespace

// draw_round_clock (0x4176dd): EAX = work-buffer row of the clock's top line
// (signed). round_timer_seconds; the value into a 4-byte text on the guest
// stack (int_to_text, a leading "0"); rows above -9 drawn at columns 150 and
// 160 (glyph_index, copy_rect_zero_key), cut at the top of the buffer; the
// seconds hidden on ticks 25-49 of each second. Keeps EBX, ECX, EDX, ESI,
// EDI, EBP; EAX changed.
GUEST_FUNCTION(draw_round_clock) {
    push_callee_saved();
    const i32 row = static_cast<i32>(regs.eax);
    regs.esp -= text_bytes;
    const u32 text = regs.esp;
    // 1.
    for (u32 i = 0; i < template_bytes; ++i) mem_write8(text + i, mem_read8(match_flow_code::clock_text_template + i));
    // 2.
    guest_call(round_timer_seconds, draw_round_clock_address);
    i32 seconds = static_cast<i32>(regs.eax);
    bool blink = false;
    // 3.
    if (mem_read32(settings_image::round_clock_option) != 0 &&
        static_cast<i32>(mem_read32(settings_image::round_time_option)) != round_timer::no_limit_minutes) {
        if (seconds < 0) seconds = 0;
        if (seconds > most_seconds) seconds = most_seconds;
        i32 value = seconds;
        if (seconds > seconds_per_minute - 1)
            value = seconds / seconds_per_minute;
        else
            blink = true;
        result_page::write_two_digits(text, static_cast<u32>(value), draw_round_clock_address);
    }
    // 4., 5.
    const bool hidden =
        blink && static_cast<i32>(mem_read32(round_timer::address)) % round_timer::ticks_per_second > shown_ticks;
    if (row >= lowest_row && !hidden) {
        // 6.
        for (u32 i = 0; i < digits; ++i) {
            regs.eax = mem_read8(text + i);
            guest_call(glyph_index, draw_round_clock_address);
            const u32 g = regs.eax;
            if (g < glyphs) {
                u32 source = menu_font::glyph(0, g);
                u32 target = work_buffer::first + first_column + column_step * i;
                i32 rows = glyph_rows;
                if (row >= 0) {
                    target += work_buffer::width * static_cast<u32>(row);
                } else {
                    source += font_line * static_cast<u32>(-row);
                    rows += row;
                }
                regs.eax = source;
                regs.edx = target;
                regs.ebx = static_cast<u32>(rows);
                regs.ecx = 0;
                guest_call(copy_rect_zero_key, draw_round_clock_address);
            }
            back_edge();
        }
    }
    regs.esp += text_bytes;
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
