// The time played as a line of the results pages: minutes and seconds of the
// round (pages 20 and 21), or of the match with the rounds started (page 22),
// written into the number fields of the game's text and drawn centred.
#include <algorithm>

#include "game/main/round_globals.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/result_page_steps.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/time_lines.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 centre = 160;
constexpr i32 seconds_per_minute = 60;
constexpr i32 most_match_seconds = 99 * seconds_per_minute + 59;  // the most two-digit minutes show

// Whole seconds of a count of ticks.
i32 whole_seconds(i32 ticks) { return ticks / round_timer::ticks_per_second; }

// The minutes and seconds of a count of seconds into the two fields.
void write_time(i32 seconds, u32 minutes_field, u32 seconds_field, u32 caller) {
    result_page::write_two_digits(minutes_field, static_cast<u32>(seconds / seconds_per_minute), caller);
    result_page::write_two_digits(seconds_field, static_cast<u32>(seconds % seconds_per_minute), caller);
}

}  // namespace

// draw_round_time_line (0x414bba): EAX = row of menu_buffer. The round's
// played time into round_time_line (scenario_time_line in scenario mode),
// drawn centred on column 160; int_to_text, draw_text_centred_at. Keeps EBX,
// ECX, EDX, ESI, EDI; EAX changed.
GUEST_FUNCTION(draw_round_time_line) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1.
    regs.ecx = regs.eax;
    // 2., 3.
    const i32 seconds = whole_seconds(static_cast<i32>(mem_read32(round_timer::round_ticks_played)));
    const bool scenario = mem_read32(round_globals_block::scenario_mode_flag) != 0;
    const u32 line = scenario ? scenario_time_line::first : round_time_line::first;
    // 4., 5.
    write_time(seconds, scenario ? scenario_time_line::minutes : round_time_line::minutes,
               scenario ? scenario_time_line::seconds : round_time_line::seconds, draw_round_time_line_address);
    // 6.
    result_page::draw_centred_at(centre, regs.ecx, line, draw_round_time_line_address);
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// draw_match_time_line (0x414cac): EAX = row. The match's played time (99:59
// for a match of 99 minutes 59 seconds or longer) and the rounds started
// (with "S" for more than one) into match_time_line, drawn centred on column
// 160; int_to_text, draw_text_centred_at. Keeps EBX, ECX, EDX, ESI, EDI; EAX
// changed.
GUEST_FUNCTION(draw_match_time_line) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1.
    regs.ecx = regs.eax;
    // 2., 3.
    const i32 seconds = whole_seconds(static_cast<i32>(mem_read32(round_timer::match_ticks_played)));
    write_time(std::min(seconds, most_match_seconds), match_time_line::minutes, match_time_line::seconds,
               draw_match_time_line_address);
    // 4.
    const i32 rounds = static_cast<i32>(mem_read32(match_flow_words::match_round_count));
    result_page::write_two_digits(match_time_line::rounds, static_cast<u32>(rounds), draw_match_time_line_address);
    // 5.
    mem_write8(match_time_line::plural, rounds > 1 ? 'S' : ' ');
    // 6.
    result_page::draw_centred_at(centre, regs.ecx, match_time_line::first, draw_match_time_line_address);
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

}  // namespace krnx
