// Menu page 6, the tool amount page (how many of each tool 0-17 a team starts
// a match with), and the option mode that two typed codes switch on and off:
// while it is on, tool slots 3, 5 and 9 hold tools 20, 18 and 19, which page
// 6 then shows and steps in their place under their own names.
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/tool_stock_table.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/option_mode.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/option_page_frame.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace labels = tool_item_labels;

constexpr u32 shown_tools = 18, back_item = 19, teams = 4;
constexpr i32 unlimited = -1, most = 9;
constexpr u32 tool_18 = 18, tool_19 = 19, tool_20 = 20;

u32 tool_amount(u32 tool) { return settings_image::tool_amounts + 4 * tool; }
bool option_mode_on() { return mem_read32(round_globals_block::option_mode_word) != 0; }

// The tool item index i stands for: 20, 18 and 19 in place of 3, 5 and 9
// while the option mode is on; -1 when none (i of 18 or more, signed).
i32 tool_of_item(u32 i) {
    if (option_mode_on()) {
        if (i == 3) return tool_20;
        if (i == 5) return tool_18;
        if (i == 9) return tool_19;
    }
    return static_cast<i32>(i) >= static_cast<i32>(shown_tools) ? -1 : static_cast<i32>(i);
}

// The 11 name characters of the labels of tools 3, 5 and 9 from three names,
// byte by byte, each label address read again for every byte.
void copy_tool_names(u32 name_3, u32 name_5, u32 name_9) {
    for (u32 j = 0; j < labels::name_length; ++j) {
        back_edge();
        mem_write8(mem_read32(labels::at(3)) + j, mem_read8(name_3 + j));
        mem_write8(mem_read32(labels::at(5)) + j, mem_read8(name_5 + j));
        mem_write8(mem_read32(labels::at(9)) + j, mem_read8(name_9 + j));
    }
}

// Tools 20, 18 and 19 with the word that keeps each one's amount while the
// option mode is off.
struct kept_amount {
    u32 tool, kept;
};
constexpr kept_amount kept_amounts[] = {{tool_20, saved_option_amounts::tool_20},
                                        {tool_18, saved_option_amounts::tool_18},
                                        {tool_19, saved_option_amounts::tool_19}};

// The amounts of tools 20, 18 and 19 from the kept ones, or kept aside and 0.
void restore_option_amounts() {
    for (const kept_amount& k : kept_amounts) mem_write32(tool_amount(k.tool), mem_read32(k.kept));
}
void keep_option_amounts() {
    for (const kept_amount& k : kept_amounts) {
        mem_write32(k.kept, mem_read32(tool_amount(k.tool)));
        mem_write32(tool_amount(k.tool), 0);
    }
}

// One typed character against one code: the index one on when the character
// is the next of the code, else back to 0.
void match_code(u8 c, u32 code, u32 index) {
    const u32 matched = mem_read32(index);
    mem_write32(index, c == mem_read8(code + matched) ? matched + 1 : 0);
}

}  // namespace

// format_tool_amount (0x412021): EAX = a 3-character field, EDX = amount:
// negative " ON", zero "OFF", else the number right-aligned (int_to_text,
// width 3). No terminator. EBX kept; EAX and, for a number, EDX changed.
GUEST_FUNCTION(format_tool_amount) {
    const i32 amount = static_cast<i32>(regs.edx);
    if (amount < 0) {
        mem_write8(regs.eax, ' '), mem_write8(regs.eax + 1, 'O'), mem_write8(regs.eax + 2, 'N');
    } else if (amount == 0) {
        mem_write8(regs.eax, 'O'), mem_write8(regs.eax + 1, 'F'), mem_write8(regs.eax + 2, 'F');
    } else {
        push_registers({ebx});
        regs.ebx = 3;
        guest_call(int_to_text, format_tool_amount_address);
        pop_registers({ebx});
    }
    guest_return();
}

// format_tool_item (0x41204e): EAX = tool item index i. The amount of the
// tool the item stands for (i, or 20/18/19 for 3/5/9 in the option mode)
// into characters 11-13 of item i's label (format_tool_amount); nothing for
// an index of 18 or more. EBX, EDX kept.
GUEST_FUNCTION(format_tool_item) {
    const u32 i = regs.eax;
    const i32 tool = tool_of_item(i);
    if (tool >= 0) {
        push_registers({edx});
        regs.eax = mem_read32(labels::at(i)) + labels::amount_field;
        regs.edx = mem_read32(tool_amount(static_cast<u32>(tool)));
        guest_call(format_tool_amount, format_tool_item_address);
        pop_registers({edx});
    }
    guest_return();
}

// build_page_6 (0x4120a0): the title centred on row 0, the 18 tool items in
// two columns (x 80 and 240, rows 24 to 120, tool 0 left, tool 1 right, ...)
// with their amounts written first, and the back item at (160, 144). Calls
// clear_menu_page, draw_text_centred_at, format_tool_item, add_menu_item.
// All registers but EAX kept.
GUEST_FUNCTION(build_page_6) {
    push_callee_saved();
    guest_call(clear_menu_page, build_page_6_address);
    regs.eax = 160, regs.edx = 0, regs.ebx = tool_amount_page_texts::title;
    guest_call(draw_text_centred_at, build_page_6_address);
    mem_write32(menu_items::menu_item_count, 0);
    for (u32 r = 0; r < shown_tools / 2; ++r) {
        back_edge();
        for (u32 column = 0; column < 2; ++column) {
            const u32 i = 2 * r + column;
            regs.eax = i;
            guest_call(format_tool_item, build_page_6_address);
            add_item(column == 0 ? 80 : 240, 24 + 12 * r, mem_read32(labels::at(i)), build_page_6_address);
        }
    }
    add_item(160, 144, menu_texts::back, build_page_6_address);
    pop_callee_saved();
    guest_return();
}

// open_page_6 (0x412366): the usual opener, pointer (160, 150) on the back
// item, page 6, build_page_6. EAX = game_tick_count; every other register
// kept.
GUEST_FUNCTION(open_page_6) {
    page_frame::open_shaped_page(160, 150, 6, build_page_6, open_page_6_address);
    guest_return();
}

// run_page_6 (0x4123c2): page 6's handler, either button. The item under the
// pointer steps its tool's amount by +1 (left) or -1 (right) through -1, 0,
// 1 .. 9 and round, at once and every 36 ticks while held, and is redrawn;
// the back item (19) leaves for page 4 at once. Calls menu_hit_test,
// format_tool_item, redraw_item. All registers but EAX kept.
GUEST_FUNCTION(run_page_6) {
    push_callee_saved();
    // 1., 2.
    const option_page::press press = option_page::read_press();
    if (press.down) {
        // 3.
        if (press.repeat) {
            for (u32 i = 0; i < shown_tools; ++i) {
                back_edge();
                if (item_under_pointer(run_page_6_address) != i + 1) continue;
                step_wrapped(tool_amount(static_cast<u32>(tool_of_item(i))), press.step, unlimited, most);
                regs.eax = i;
                guest_call(format_tool_item, run_page_6_address);
                regs.eax = i + 1;
                guest_call(redraw_item, run_page_6_address);
            }
        }
        // 4.
        if (item_under_pointer(run_page_6_address) == back_item) leave_page(4);
    }
    pop_callee_saved();
    guest_return();
}

// mark_creatures_from_option (0x412122): while the option mode is on, the
// three option words (+0x90, +0x94, +0x98) of all 16 creature records := 1.
// All registers but EAX kept.
GUEST_FUNCTION(mark_creatures_from_option) {
    if (option_mode_on()) {
        for (u32 n = 0; n < creature_record::count; ++n) {
            back_edge();
            const u32 record = creature_record::at(n);
            mem_write32(record + creature_record::option_slot_5, 1);
            mem_write32(record + creature_record::option_slot_3, 1);
            mem_write32(record + creature_record::option_slot_9, 1);
        }
    }
    guest_return();
}

// copy_option_tool_amounts (0x412153): every team's stock of tools 20, 18
// and 19 := their amounts, in that order. All registers but EAX kept.
GUEST_FUNCTION(copy_option_tool_amounts) {
    for (u32 team = 0; team < teams; ++team) {
        back_edge();
        for (u32 tool : {tool_20, tool_18, tool_19})
            mem_write32(tool_stock_table::at(team, tool), mem_read32(tool_amount(tool)));
    }
    guest_return();
}

// read_option_code (0x412211): one character from key_queue (get_key)
// matched against both codes; a character that breaks a match sets that
// code's index back to 0. EAX = 1 when the on code is complete, 2 the off
// code, else 0; completing either sets both indices to 0. All other
// registers kept.
GUEST_FUNCTION(read_option_code) {
    // 1.
    guest_call(get_key, read_option_code_address);
    const u8 c = static_cast<u8>(regs.eax);
    if (c != 0) {
        match_code(c, option_codes::on, option_code_index::on);    // 2.
        match_code(c, option_codes::off, option_code_index::off);  // 3.
    }
    // 4.
    regs.eax = 0;
    if (read_i32(option_code_index::on) > 5) {
        regs.eax = 1;
    } else if (read_i32(option_code_index::off) > 5) {
        regs.eax = 2;
    }
    if (regs.eax != 0) {
        mem_write32(option_code_index::on, 0);
        mem_write32(option_code_index::off, 0);
    }
    guest_return();
}

// poll_option_keys (0x412299): once per menu tick, on page 6 with the menu
// open or in play without the menu (0x45dccb 0, page 0), one typed character
// for the codes (read_option_code). A completed code that changes the option
// mode switches it: on, enable_option_mode and the kept amounts of tools 20,
// 18 and 19 back; off, disable_option_mode and those amounts kept aside and
// 0; both give every team the amounts (copy_option_tool_amounts) and rename
// the labels of tools 3, 5 and 9; page 6 is drawn again when it shows. Calls
// read_option_code, enable_option_mode or disable_option_mode,
// copy_option_tool_amounts, build_page_6. All registers but EAX kept.
GUEST_FUNCTION(poll_option_keys) {
    // 1.
    const i32 page = read_i32(ms::page_id);
    const bool menu_open = mem_read32(game_options_block::menu_open_flag) != 0;
    const bool on_page_6 = page == 6 && menu_open;
    const bool in_play = mem_read32(game_options_block::preview_countdown) == 0 && page == 0 && !menu_open;
    if (!on_page_6 && !in_play) {
        guest_return();
        return;
    }
    push_callee_saved();
    // 2.
    guest_call(read_option_code, poll_option_keys_address);
    if (regs.eax == 1 || regs.eax == 2) {
        const u32 w = regs.eax == 1 ? 1 : 0;
        // 3.
        if (w != mem_read32(round_globals_block::option_mode_word)) {
            mem_write32(round_globals_block::option_mode_word, w);
            if (w != 0) {
                guest_call(enable_option_mode, poll_option_keys_address);
                restore_option_amounts();
                guest_call(copy_option_tool_amounts, poll_option_keys_address);
                copy_tool_names(option_tool_names::tool_3_option, option_tool_names::tool_5_option,
                                option_tool_names::tool_9_option);
            } else {
                guest_call(disable_option_mode, poll_option_keys_address);
                keep_option_amounts();
                guest_call(copy_option_tool_amounts, poll_option_keys_address);
                copy_tool_names(option_tool_names::tool_3_normal, option_tool_names::tool_5_normal,
                                option_tool_names::tool_9_normal);
            }
            if (read_i32(ms::page_id) == 6 && mem_read32(game_options_block::menu_open_flag) != 0)
                guest_call(build_page_6, poll_option_keys_address);
        }
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
