// Menu page 5, the game options: ten option words of the settings image, each
// an item whose label carries the value, stepped up with the left button and
// down with the right one; a button to the tally reset page 8, and the way
// back to page 4 and on to page 41.
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/option_labels.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/option_page_frame.h"
#include "game/menu_pages_b/page_frame.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace si = settings_image;

constexpr u32 option_count = 11, button_index = 8;
constexpr u32 back_item = 12, next_item = 13;
// Item 13 is registered through the tail the page builders share.
constexpr u32 shared_tail_return = 0x412b09;

// The word of each case, by case number (none for the button to page 8).
constexpr u32 case_words[option_count] = {
    si::wins_option,
    si::round_time_option,
    si::turn_time_option,
    si::random_placement_option,
    si::mine_count_option,
    si::replay_option,
    si::round_clock_option,
    si::extra_time_option,
    0,
    si::big_explosion_option,
    si::game_option_a44,
};

// The stepped options: the step of one click and the range they wrap in.
struct stepped {
    i32 step, lowest, highest;
};
constexpr stepped wins = {1, 1, 9}, round_time = {5, 5, 35}, turn_time = {10, 10, 70}, mines = {1, 0, 8};
constexpr i32 no_round_time = 35, no_turn_time = 70, ticks_per_second = 50;

u32 label_entry(u32 index) { return option_labels::page_5 + 4 * index; }

// The word stepped by s clicks' worth and wrapped round its range.
i32 step_word(u32 word, const stepped& kind, i32 s) {
    return step_wrapped(word, kind.step * s, kind.lowest, kind.highest);
}

// The number right-aligned in characters 27-29 of the index's label.
void write_number(u32 index, u32 value) {
    regs.eax = mem_read32(label_entry(index)) + option_labels::short_value_field;
    regs.edx = value;
    regs.ebx = 3;
    guest_call(int_to_text, draw_game_option_values_address);
}

void write_text(u32 index, u32 offset, const char* text) {
    option_page::write_label_text(label_entry(index), offset, text);
}
void write_on_off(u32 index, bool on) { write_text(index, option_labels::short_value_field, on ? " ON" : "OFF"); }
// "OFF" for an option that is off, else its number.
void write_number_or_off(u32 index, i32 value, bool off) {
    if (off)
        write_on_off(index, false);
    else
        write_number(index, static_cast<u32>(value));
}

}  // namespace

// draw_game_option_values (0x413755): EAX = option index of page 5. The
// option's value into its label: the count of won rounds as a number, round
// and turn time as a number or "OFF" at 35 / 70 and above, "RANDOM" or
// " TEAMS" for the placement, mines as a number or "OFF" at 0, the switches
// " ON" or "OFF". Index 8 (the button) and indexes above 10 write nothing.
// The case comes from the game's switch table; an entry that names none runs
// through the entry table in place of the rest. Calls int_to_text. EBX, ECX,
// EDX, EBP kept; EAX changed.
GUEST_FUNCTION(draw_game_option_values) {
    // 1.
    const u32 index = regs.eax;
    if (index >= option_count) {
        guest_return();
        return;
    }
    push_registers({ebx, ecx, edx, ebp});
    // 2.
    const option_page::switch_target target =
        option_page::switch_case(game_option_value_cases::table, index, game_option_value_cases::cases);
    const i32 value =
        target.number >= 0 && target.number != static_cast<int>(button_index) ? read_i32(case_words[target.number]) : 0;
    switch (target.number) {
        case 0: write_number(index, static_cast<u32>(value)); break;
        case 1: write_number_or_off(index, value, value >= no_round_time); break;
        case 2: write_number_or_off(index, value, value >= no_turn_time); break;
        case 3: write_text(index, option_labels::value_field, value != 0 ? "RANDOM" : " TEAMS"); break;
        case 4: write_number_or_off(index, value, value == 0); break;
        case 5:
        case 6:
        case 7:
        case 9:
        case 10: write_on_off(index, value != 0); break;
        case 8: break;
        default:
            pop_registers({ebx, ecx, edx, ebp});
            call_indirect(target.address);
            return;
    }
    pop_registers({ebx, ecx, edx, ebp});
    guest_return();
}

// build_page_5 (0x4138e2): the title centred on row 0, the eleven option items
// centred on column 160 with their values written first (rows 15 to 99 for
// indexes 0-7, 111 and 123 for 9 and 10, 140 for the button to page 8), then
// the back item at (215, 157) and the item to page 41 at (105, 157). Calls
// clear_menu_page, draw_text_centred_at, draw_game_option_values,
// add_menu_item. EBX, ECX, EDX, ESI, EDI kept; EAX changed.
GUEST_FUNCTION(build_page_5) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1., 2., 3.
    guest_call(clear_menu_page, build_page_5_address);
    regs.eax = 160, regs.edx = 0, regs.ebx = game_options_page_texts::title;
    guest_call(draw_text_centred_at, build_page_5_address);
    mem_write32(menu_items::menu_item_count, 0);
    // 4.
    for (u32 index = 0; index < option_count; ++index) {
        back_edge();
        regs.eax = index;
        guest_call(draw_game_option_values, build_page_5_address);
        const u32 row = index < button_index ? 15 + 12 * index : index == button_index ? 140 : 111 + 12 * (index - 9);
        add_item(160, row, mem_read32(label_entry(index)), build_page_5_address);
    }
    add_item(215, 157, menu_texts::back, build_page_5_address);       // 5.
    add_item(105, 157, menu_texts::editor_next, shared_tail_return);  // 6. "next", also page 3's
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// open_page_5 (0x413974): the usual opener, pointer (105, 161) on item 13,
// page 5, build_page_5. EAX = game_tick_count; every other register kept.
GUEST_FUNCTION(open_page_5) {
    page_frame::open_shaped_page(105, 161, 5, build_page_5, open_page_5_address);
    guest_return();
}

// run_page_5 (0x4139dd): page 5's handler, either button. The option under
// the pointer steps by +1 (left) or -1 (right) click, at once and every 36
// ticks while held, and is redrawn: the count of won rounds 1-9, round time
// 5-35 in fives, turn time 10-70 in tens (the turn length follows at 50
// ticks a second), mines 0-8, each wrapping round; the switches flip; item 9
// leaves for page 8. Items 12 and 13 leave for pages 4 and 41 at once. The
// action comes from the game's switch table; an entry that names none runs
// through the entry table in place of the rest. Calls menu_hit_test,
// draw_game_option_values, redraw_item. All registers but EAX kept.
GUEST_FUNCTION(run_page_5) {
    push_callee_saved();
    const option_page::press press = option_page::read_press();
    if (press.down) {
        // 1., 2.
        for (u32 index = 0; press.repeat && index < option_count; ++index) {
            back_edge();
            if (item_under_pointer(run_page_5_address) != index + 1) continue;
            const option_page::switch_target target =
                option_page::switch_case(game_option_action_cases::table, index, game_option_action_cases::cases);
            switch (target.number) {
                case 0: step_word(si::wins_option, wins, press.step); break;
                case 1: step_word(si::round_time_option, round_time, press.step); break;
                case 2: {
                    const i32 v = step_word(si::turn_time_option, turn_time, press.step);
                    mem_write32(turn_state_block::turn_length, static_cast<u32>(v * ticks_per_second));
                    break;
                }
                case 4: step_word(si::mine_count_option, mines, press.step); break;
                case 8: leave_page(8); break;
                case 3:
                case 5:
                case 6:
                case 7:
                case 9:
                case 10: flip_switch(case_words[target.number]); break;
                default:
                    pop_callee_saved();
                    call_indirect(target.address);
                    return;
            }
            regs.eax = index;
            guest_call(draw_game_option_values, run_page_5_address);
            regs.eax = index + 1;
            guest_call(redraw_item, run_page_5_address);
        }
        // 3.
        if (item_under_pointer(run_page_5_address) == back_item) leave_page(4);
        if (item_under_pointer(run_page_5_address) == next_item) leave_page(41);
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
