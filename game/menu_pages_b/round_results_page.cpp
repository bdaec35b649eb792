// Menu page 21, shown after a round with winners while the match goes on: the
// round (or scenario), the time played, one line per winning team and the
// item that goes on to the next round, or in scenario mode to the next
// scenario's page 43 or the results page 44. Also the winning teams' lines
// that page 22 draws too.
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/scenario_record.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/result_page_steps.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace tx = match_page_texts;
namespace tl = team_line_templates;

constexpr u32 centre = 160, line_step = 12, playing_teams = 4;
constexpr u32 scenario_first_row = 85, match_first_row = 72;
constexpr i32 next_scenario_page = 43, results_page = 44, last_scenario = 24;

// draw_team_name_lines' frame: the mask, the three template copies and the
// team counter.
constexpr u32 lines_frame = 84;
constexpr u32 scenario_copy = 4, match_copy = 32, round_copy = 56, counter_slot = 80;

// Item 1 of a match goes through the tail page 21's builder shares with page
// 11's; the music through the tail of page 45's opener.
constexpr u32 page_11_tail_return = 0x415f31;
constexpr u32 page_45_music_return = 0x41488c, page_45_resume_return = 0x414891;

bool scenario_mode() { return mem_read32(round_globals_block::scenario_mode_flag) != 0; }
// The player's team (playing team 0) won the scenario's round.
bool scenario_won() { return mem_read32(team_totals_record::at(0) + team_totals_record::rounds_won) != 0; }

void copy_dwords(u32 target, u32 source, u32 bytes) {
    for (u32 k = 0; k < bytes; k += 4) mem_write32(target + k, mem_read32(source + k));
}

}  // namespace

// draw_team_name_lines (0x4152b5): EAX = winners mask, EDX = first row. One
// line per winning team that plays (draw_text_centred), 12 rows apart: a copy
// of the template that the first row chooses (85 the scenario line, 72 the
// match line, else the round line) with the team name's first 8 bytes over
// its first 8 characters. The copies lie in an 84-byte frame on the guest
// stack. EAX = the row below the last line; EDX changed; keeps EBX, ECX,
// ESI, EDI, EBP.
GUEST_FUNCTION(draw_team_name_lines) {
    push_registers({ebx, ecx, esi, edi, ebp});
    // 1.
    regs.esp -= lines_frame;
    const u32 frame = regs.esp;
    mem_write32(frame, regs.eax);
    regs.ebp = regs.edx;
    // 2.
    copy_dwords(frame + round_copy, tl::round_line, tl::round_line_size);
    copy_dwords(frame + match_copy, tl::match_line, tl::match_line_size);
    copy_dwords(frame + scenario_copy, tl::scenario_line, tl::scenario_line_size);
    // 3.
    regs.esi = frame + (regs.ebp == scenario_first_row ? scenario_copy
                        : regs.ebp == match_first_row  ? match_copy
                                                       : round_copy);
    // 4.
    for (mem_write32(frame + counter_slot, 0); mem_read32(frame + counter_slot) < playing_teams;
         mem_write32(frame + counter_slot, mem_read32(frame + counter_slot) + 1)) {
        const u32 team = mem_read32(frame + counter_slot);
        if ((mem_read32(frame) >> team & 1) != 0) {
            const i32 slot = read_i32(ms::slot_team_table + 4 * team);
            if (slot >= 0) {
                const u32 name = team_record::at(static_cast<u32>(slot));
                mem_write32(regs.esi, mem_read32(name));
                mem_write32(regs.esi + 4, mem_read32(name + 4));
                regs.eax = regs.ebp;
                regs.edx = regs.esi;
                guest_call(draw_text_centred, draw_team_name_lines_address);
                regs.ebp += line_step;
            }
        }
        back_edge();
    }
    // 5.
    regs.esp += lines_frame;
    regs.eax = regs.ebp;
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

// build_page_21 (0x415370): EAX = winners mask. clear_menu_page, item count
// 0; the title with the round (or scenario) number written in (int_to_text),
// the round time line on row 48 (draw_round_time_line), the winning teams
// from row 84 (85 in scenario mode; draw_team_name_lines) and item 1 on row
// 144 (add_menu_item). A lost scenario adds the running score on row 114; a
// won one scores (add_scenario_score) and shows the next scenario's code on
// row 114 (rt_sprintf, draw_text_centred_at). Keeps EBX, ECX, EDX.
GUEST_FUNCTION(build_page_21) {
    push_registers({ebx, ecx, edx});
    // 1.
    regs.ecx = regs.eax;
    guest_call(clear_menu_page, build_page_21_address);
    mem_write32(menu_items::menu_item_count, 0);
    const bool time_up = mem_read32(round_timer::time_up_flag) != 0;
    if (!scenario_mode()) {
        // 2.
        const u32 rounds = mem_read32(match_flow_words::match_round_count);
        result_page::write_two_digits(tx::round_title + tx::round_number_offset, rounds, build_page_21_address);
        result_page::write_two_digits(tx::time_up_round_title + tx::round_number_offset, rounds, build_page_21_address);
        result_page::draw_centred(24, time_up ? tx::time_up_round_title : tx::round_title, build_page_21_address);
        regs.eax = 48;
        regs.edx = 84;
        guest_call(draw_round_time_line, build_page_21_address);
        regs.eax = regs.ecx;
        guest_call(draw_team_name_lines, build_page_21_address);
        add_item(centre, 144, tx::next_round_item, page_11_tail_return);
    } else {
        // 3.
        const u32 n = mem_read32(scenario_record::scenario_number);
        result_page::write_two_digits(tx::scenario_title + tx::scenario_number_offset, n + 1, build_page_21_address);
        result_page::write_two_digits(tx::time_up_scenario_title + tx::scenario_number_offset, n,
                                      build_page_21_address);
        result_page::draw_centred(18, time_up ? tx::time_up_scenario_title : tx::scenario_title, build_page_21_address);
        regs.eax = 48;
        regs.edx = scenario_first_row;
        guest_call(draw_round_time_line, build_page_21_address);
        regs.eax = regs.ecx;
        guest_call(draw_team_name_lines, build_page_21_address);
        if (!scenario_won()) {
            // 3.5.
            add_item(centre, 144, tx::scenario_lost_item, build_page_21_address);
            regs.eax = tx::score_line + tx::score_offset;
            regs.edx = mem_read32(scenario_record::scenario_score);
            regs.ebx = tx::score_width;
            guest_call(int_to_text, build_page_21_address);
            result_page::draw_centred(114, tx::score_line, build_page_21_address);
        } else {
            // 3.6. The next scenario's code is the format itself.
            guest_call(add_scenario_score, build_page_21_address);
            add_item(centre, 144, tx::scenario_won_item, build_page_21_address);
            push32(mem_read32(scenario_record::at(n + 1) + scenario_record::code));
            push32(mem_read32(scenario_code_line::address) + scenario_code_line::code_offset);
            guest_call(rt_sprintf, build_page_21_address);
            regs.esp += 8;
            result_page::draw_centred_at(centre, 114, mem_read32(scenario_code_line::address), build_page_21_address);
        }
    }
    // 4.
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// open_page_21 (0x415572): EAX = winners mask. After the last scenario won,
// open_page_45 in its place and nothing else. Otherwise the opener shape,
// pointer (160, 150) on item 1, page 21, build_page_21, then the page's music
// (the lost scenario's entry, else the round's) with the clock held
// (freeze_game_clock, play_music, resume_game_clock). Only EAX changes.
GUEST_FUNCTION(open_page_21) {
    push_callee_saved();
    // 2.
    if (scenario_mode() && scenario_won() && read_i32(scenario_record::scenario_number) == last_scenario) {
        guest_call(open_page_45, open_page_21_address);
        pop_callee_saved();
        guest_return();
        return;
    }
    // 3.
    regs.esi = 150;
    regs.ecx = centre;
    regs.edi = 21;
    regs.ebp = page_frame::slide_span;
    mem_write32(ms::pointer_x, regs.ecx);
    mem_write32(ms::pointer_y, regs.esi);
    guest_call(build_page_21, open_page_21_address);
    regs.eax = static_cast<u32>(-static_cast<i32>(page_frame::slide_span));
    regs.edx = 1;
    mem_write32(ms::page_id, regs.edi);
    mem_write32(ms::page_slide_span, regs.ebp);
    mem_write32(ms::slide_offset, regs.eax);
    mem_write32(ms::slide_in, regs.edx);
    regs.eax = mem_read32(turn_state_block::game_tick_count);
    mem_write32(ms::page_open_tick, regs.eax);
    // 4.-7.
    result_page::play_music_held(
        scenario_mode() && !scenario_won() ? page_music::scenario_lost_entry : page_music::round_won_entry,
        open_page_21_address, page_45_music_return, page_45_resume_return);
    pop_callee_saved();
    guest_return();
}

// run_page_21 (0x415636): page 21's handler, left button, item 1: in a match
// menu result -2 after start_fade_out; after a lost scenario page 44; after a
// won one the next scenario's page 43. Keeps EBX, ECX, EDX, EDI, EBP.
GUEST_FUNCTION(run_page_21) {
    push_registers({ebx, ecx, edx, edi, ebp});
    if (mem_read32(frame_globals_block::mouse_left_button) != 0 && page_frame::pointer_on(1, run_page_21_address)) {
        if (!scenario_mode()) {
            // 1.
            mem_write32(menu_driver_words::quiet_flag, 0);
            page_frame::leave_page(menu_results::settings_game);
            guest_call(start_fade_out, run_page_21_address);
        } else if (!scenario_won()) {
            // 2.
            page_frame::leave_page(results_page);
        } else {
            // 3.
            mem_write32(ms::slide_in, 0);
            mem_write32(scenario_record::scenario_number, mem_read32(scenario_record::scenario_number) + 1);
            mem_write32(ms::page_id, next_scenario_page);
        }
    }
    pop_registers({ebx, ecx, edx, edi, ebp});
    guest_return();
}

}  // namespace krnx
