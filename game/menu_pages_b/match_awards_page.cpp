// Menu page 23, the last page of a decided match: the creatures that led four
// award categories, taken from the match's creature statistics, and the
// match tallied once into the team records. Item 1 returns to page 1, item 2
// saves the settings file first.
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/settings_file_pages.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/result_page_steps.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace cs = creature_stats_record;
namespace ma = match_awards;

constexpr u32 categories = 4, largest_key_categories = 3;
constexpr u32 best_turn_category = 1;
constexpr u32 name_length = 16;
constexpr u32 first_heading_row = 24, name_row_offset = 12, category_rows = 30;
constexpr u32 name_column = 90, figure_column = 260;
constexpr u32 save_ticks = 4;
constexpr i32 first_page = 1, awards_page = 23;

// draw_match_awards' frame: the name buffer (16 characters and a zero) and
// the figure text.
constexpr u32 awards_frame = 28;
constexpr u32 name_buffer = 0, figure_text = 20;

u32 stat(u32 creature, u32 field) { return mem_read32(cs::at(creature) + field); }
void add_to(u32 address, u32 value) { mem_write32(address, mem_read32(address) + value); }

// The category whose code a step's table entry names; categories when none.
u32 category_of(u32 target, const u32 (&targets)[categories]) {
    u32 k = 0;
    while (k < categories && targets[k] != target) ++k;
    return k;
}

// A creature's match into its team record's entry: its deaths, its kills and
// one more tallied match. A team position without a team record adds nothing
// (its index would reach in front of the settings image).
void tally(u32 creature) {
    const i32 slot = read_i32(ms::slot_team_table + 4 * (creature / 4));
    if (slot < 0) return;
    const u32 entry = team_record::at(static_cast<u32>(slot)) + 4 * (creature % 4 + 1);
    add_to(entry + team_record::sum_b, stat(creature, cs::times_killed));
    add_to(entry + team_record::sum_a, stat(creature, cs::enemy_kills));
    add_to(entry + team_record::rounds, 1);
}

// The winner's name into the buffer, ended after its last character that is
// not a space (after the first when all are spaces).
void copy_name(u32 buffer, u32 creature) {
    u32 end = 1;
    for (u32 k = 0; k < name_length; ++k) {
        const u8 c = mem_read8(creature_names::at(creature) + k);
        mem_write8(buffer + k, c);
        if (c != ' ') end = k + 1;
    }
    mem_write8(buffer + end, 0);
}

}  // namespace

// draw_match_awards (0x415821): no arguments, no result. Finds the four
// categories' winners among the creatures of the match that took a turn, the
// largest key for the damage balance, the most kills in one turn and the most
// kills, the smallest for the least damage dealt, ties to the higher index;
// tallies every creature that played the match (its state not 0, whether or
// not it ended a turn) into its team record when page 23 opens
// (awards_save_countdown 0) unless the statistics option or a demonstration
// forbids it; then draws each category that has a winner in the next slot:
// the heading (draw_text_centred), the name and the figure
// (int_to_text, draw_text_centred_at). The three steps of a category run
// through the game's jump tables; an entry that names none of their codes
// runs through the entry table in place of the rest. Keeps EBX, ECX, EDX,
// ESI, EDI, EBP.
GUEST_FUNCTION(draw_match_awards) {
    push_callee_saved();
    // 1.
    regs.esp -= awards_frame;
    const u32 frame = regs.esp;
    for (u32 k = 0; k < ma::figure_template_size; ++k)
        mem_write8(frame + figure_text + k, mem_read8(ma::figure_template + k));
    i32 largest[largest_key_categories] = {0, 0, 0};
    i32 smallest = read_i32(ma::least_damage_start);
    u32 winner[categories] = {0, 0, 0, 0};
    // 2.
    const bool tallied = mem_read32(settings_image::record_off_option) == 0 &&
                         mem_read32(menu_driver_words::quiet_flag) == 0 && mem_read32(ma::save_countdown) == 0;
    const i32 creatures = static_cast<i32>(4 * mem_read32(game_options_block::team_count));
    for (i32 n = 0; n < creatures; ++n) {
        const u32 i = static_cast<u32>(n);
        if (stat(i, cs::state) != 0) {
            // 2.1. Only a creature that ended a turn can win an award.
            if (stat(i, cs::turns) != 0) {
                const u32 dealt = stat(i, cs::damage_dealt);
                const i32 keys[largest_key_categories] = {
                    static_cast<i32>((dealt - stat(i, cs::damage_taken)) * 65536 + dealt),
                    static_cast<i32>(stat(i, cs::best_turn_kills) * 65536 + dealt),
                    static_cast<i32>(stat(i, cs::enemy_kills) * 65536 + dealt),
                };
                for (u32 k = 0; k < largest_key_categories; ++k) {
                    if (keys[k] >= largest[k]) largest[k] = keys[k], winner[k] = i;
                }
                const i32 least_key = static_cast<i32>(
                    dealt * 256 | (1 - mem_read32(creature_record::at(i) + creature_record::out_of_play)));
                if (least_key <= smallest) smallest = least_key, winner[3] = i;
            }
            // 2.2. Every creature that played the match is tallied, also one
            // killed before its first turn.
            if (tallied) tally(i);
        }
        back_edge();
    }
    // 3.
    const auto unknown_target = [](u32 target) {
        regs.esp += awards_frame;
        pop_callee_saved();
        call_indirect(target);
    };
    u32 drawn = 0;
    for (u32 k = 0; k < categories; ++k) {
        // 3.1.
        const u32 name_target = mem_read32(ma::name_steps + 4 * k);
        const u32 name_of = category_of(name_target, ma::name_targets);
        if (name_of == categories) return unknown_target(name_target);
        copy_name(frame + name_buffer, winner[name_of]);
        // 3.2.
        const u32 figure_target = mem_read32(ma::figure_steps + 4 * k);
        const u32 figure_of = category_of(figure_target, ma::figure_targets);
        if (figure_of == categories) return unknown_target(figure_target);
        const bool has_winner =
            figure_of < largest_key_categories ? largest[figure_of] != 0 : smallest != read_i32(ma::least_damage_none);
        if (has_winner) {
            regs.eax = frame + figure_text + 1;
            regs.edx = stat(winner[figure_of], figure_of == best_turn_category ? cs::best_turn_kills : cs::enemy_kills);
            regs.ebx = 2;
            guest_call(int_to_text, draw_match_awards_address);
            const u32 heading_target = mem_read32(ma::heading_steps + 4 * k);
            const u32 heading_of = category_of(heading_target, ma::heading_targets);
            if (heading_of == categories) return unknown_target(heading_target);
            const u32 row = first_heading_row + category_rows * drawn;
            result_page::draw_centred(row, ma::heading_texts[heading_of], draw_match_awards_address);
            result_page::draw_centred_at(name_column, row + name_row_offset, frame + name_buffer,
                                         draw_match_awards_address);
            result_page::draw_centred_at(figure_column, row + name_row_offset, frame + figure_text,
                                         draw_match_awards_address);
            ++drawn;
        }
        back_edge();
    }
    // 4.
    regs.esp += awards_frame;
    pop_callee_saved();
    guest_return();
}

// build_page_23 (0x415c57): no arguments. clear_menu_page, item count 0, the
// title on row 0 (draw_text_centred), draw_match_awards, and while no save
// counts down items 1 (back, column 266) and 2 (save, column 114) on row 144
// (add_menu_item). Keeps EBX and EDX.
GUEST_FUNCTION(build_page_23) {
    push_registers({ebx, edx});
    guest_call(clear_menu_page, build_page_23_address);
    regs.eax = 0;
    mem_write32(menu_items::menu_item_count, regs.eax);
    result_page::draw_centred(0, match_page_texts::awards_title, build_page_23_address);
    guest_call(draw_match_awards, build_page_23_address);
    if (mem_read32(ma::save_countdown) == 0) {
        add_item(266, 144, menu_texts::back, build_page_23_address);
        add_item(114, 144, match_page_texts::save_item, build_page_23_address);
    }
    pop_registers({ebx, edx});
    guest_return();
}

// open_page_23 (0x415cb4): no arguments; from open_page. Pointer (120, 150)
// on item 2, no save counting, build_page_23 (whose awards tally the match),
// page 23 and the slide words, then the awards music with the clock held
// (freeze_game_clock, play_music, resume_game_clock). Keeps EBX, ECX, EDX,
// EDI, EBP; EAX changed.
GUEST_FUNCTION(open_page_23) {
    push_registers({ebx, ecx, edx, edi, ebp});
    // 1., 2.
    regs.ecx = 0;
    regs.ebx = 150;
    regs.edx = 120;
    regs.edi = awards_page;
    regs.ebp = page_frame::slide_span;
    mem_write32(ms::pointer_x, regs.edx);
    mem_write32(ms::pointer_y, regs.ebx);
    mem_write32(ma::save_countdown, regs.ecx);
    // 3.
    guest_call(build_page_23, open_page_23_address);
    // 4.
    mem_write32(ms::page_id, regs.edi);
    mem_write32(ms::page_slide_span, regs.ebp);
    mem_write32(ms::slide_offset, static_cast<u32>(-static_cast<i32>(page_frame::slide_span)));
    mem_write32(ms::slide_in, 1);
    mem_write32(ms::page_open_tick, mem_read32(turn_state_block::game_tick_count));
    // 5.
    result_page::play_music_held(page_music::awards_entry, open_page_23_address, open_page_23_address,
                                 open_page_23_address);
    pop_registers({ebx, ecx, edx, edi, ebp});
    guest_return();
}

// run_page_23 (0x415d4e): page 23's handler. While the save counts down it
// ignores the mouse: the page is redrawn without items and with the saving
// message (build_page_23, draw_text_centred), and at 0 the settings file is
// written (save_settings) and page 1 follows. Otherwise, left button: item
// 1 (only while the leave lock is 0) leads to page 1, item 2 starts the
// four-call countdown. Keeps EBX, EDX, ESI, EDI.
GUEST_FUNCTION(run_page_23) {
    push_registers({ebx, edx, esi, edi});
    if (mem_read32(ma::save_countdown) != 0) {
        // 2.
        mem_write32(ma::save_countdown, mem_read32(ma::save_countdown) - 1);
        if (mem_read32(ma::save_countdown) == 0) {
            guest_call(save_settings, run_page_23_address);
            page_frame::leave_page(first_page);
        } else {
            guest_call(build_page_23, run_page_23_address);
            result_page::draw_centred(144, settings_file_pages::save_message, run_page_23_address);
        }
    } else if (mem_read32(frame_globals_block::mouse_left_button) != 0) {
        // 3., 4.
        if (mem_read32(ma::leave_lock) == 0 && page_frame::pointer_on(1, run_page_23_address))
            page_frame::leave_page(first_page);
        if (page_frame::pointer_on(2, run_page_23_address)) mem_write32(ma::save_countdown, save_ticks);
    }
    pop_registers({ebx, edx, esi, edi});
    guest_return();
}

}  // namespace krnx
