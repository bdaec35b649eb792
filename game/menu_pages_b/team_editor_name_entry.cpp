// Typing the five names of the team editor (page 3) in place, in the texts of
// its items 1 to 5: the field opened with the cursor after its last
// character, one key a tick, Backspace (with Shift the whole field before the
// cursor), Enter accepting the name and moving on, and the acceptance of a
// field before another item acts.
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_page_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace ne = name_entry_words;
namespace md = menu_driver_words;

constexpr u32 name_fields = 5;
constexpr u32 creature_name_length = 16, team_name_length = 8;
constexpr u32 cursor_mark = '_', space = ' ', backspace = 8, enter = 10;
constexpr u32 first_typed = 32, last_typed = 90;
constexpr u32 left_shift = 0x2a, right_shift = 0x36;
constexpr u32 key_f = 0x21, key_m = 0x32;

u32 field_address() { return mem_read32(ne::edit_field_address); }
u32 cursor() { return mem_read32(ms::edit_cursor); }

void call(recompiled_fn fn, u32 eax, u32 return_address) {
    regs.eax = eax;
    guest_call(fn, return_address);
}

// set_item_highlight with EDX = raise (1) or lower (0); EDX kept.
void highlight(u32 item, u32 raise, u32 return_address) {
    push32(regs.edx);
    regs.edx = raise;
    call(set_item_highlight, item, return_address);
    regs.edx = pop32();
}

// The cursor mark drawn with the item and taken out of the text again.
void show_with_cursor(u32 item, u32 return_address) {
    const u32 at = field_address() + cursor();
    mem_write8(at, cursor_mark);
    call(redraw_item, item, return_address);
    mem_write8(at, space);
}

// validate_name for the open field: true when the name is refused. EBX and
// EDX kept.
bool name_refused(u32 return_address) {
    push_registers({ebx, edx});
    regs.eax = field_address();
    regs.ebx = mem_read32(ms::editor_state) - 1;
    regs.edx = mem_read32(ms::edited_team);
    guest_call(validate_name, return_address);
    pop_registers({ebx, edx});
    return regs.eax != 0;
}

// The names stored and the open field's highlight lowered.
void store_field(u32 return_address) {
    guest_call(update_team_in_use, return_address);
    const u32 field = mem_read32(ms::editor_state);
    highlight(field, 0, return_address);
    call(redraw_item, field, return_address);
}

}  // namespace

// begin_field_edit (0x41605b): EAX = item; opens name field 1-5 for typing
// (text_entry_flag set, the item highlighted and drawn with the cursor mark
// after its last character), any other number closes the typing. Calls
// set_item_highlight and redraw_item. Changes EAX only.
GUEST_FUNCTION(begin_field_edit) {
    const u32 item = regs.eax;
    // 1.
    mem_write32(ms::editor_state, item);
    mem_write32(ne::edit_field_length, creature_name_length);
    // 2.
    if (item - 1 >= name_fields) {
        mem_write32(ms::editor_state, 0);
        mem_write32(game_options_block::pointer_hide, 0);
        guest_return();
        return;
    }
    // 3.
    mem_write32(ne::edit_field_address, mem_read32(ms::editor_line_table + 4 * (item - 1)) + ms::name_offset);
    if (item == 1) mem_write32(ne::edit_field_length, team_name_length);
    mem_write32(game_options_block::pointer_hide, 1);
    // 4.
    i32 at = read_i32(ne::edit_field_length) - 1;
    while (at >= 0 && mem_read8(field_address() + static_cast<u32>(at)) == space) {
        --at;
        back_edge();
    }
    mem_write32(ms::edit_cursor, static_cast<u32>(at + 1));
    // 5.
    highlight(item, 1, begin_field_edit_address);
    show_with_cursor(item, begin_field_edit_address);
    guest_return();
}

// field_edit_tick (0x416256): no arguments; one key of the open field a tick
// (get_key): codes 32-90 typed while the field has room, Backspace (with a
// Shift key down every character before the cursor), Enter
// (advance_field_edit); a change redraws the item with the cursor mark.
// Calls clear_editor_hint after a typed or removed character. Changes EAX.
GUEST_FUNCTION(field_edit_tick) {
    // 1., 2.
    if (mem_read32(ms::editor_state) == 0) {
        guest_return();
        return;
    }
    if (mem_read32(md::edit_delay_ticks) != 0) {
        mem_write32(md::edit_delay_ticks, mem_read32(md::edit_delay_ticks) - 1);
        guest_return();
        return;
    }
    // 3.
    guest_call(get_key, field_edit_tick_address);
    const u32 c = lo8(regs.eax);
    if (c != 0) {
        // 4.
        if (c >= first_typed && c <= last_typed && read_i32(ms::edit_cursor) < read_i32(ne::edit_field_length)) {
            mem_write8(field_address() + cursor(), c);
            mem_write32(ms::edit_cursor, cursor() + 1);
            mem_write32(md::editor_active, 1);
            guest_call(clear_editor_hint, field_edit_tick_address);
        }
        // 5.
        if (c == backspace && cursor() != 0) {
            const bool shift = mem_read8(key_state_snapshot::at(left_shift)) != 0 ||
                               mem_read8(key_state_snapshot::at(right_shift)) != 0;
            do {
                mem_write32(ms::edit_cursor, cursor() - 1);
                mem_write8(field_address() + cursor(), space);
                back_edge();
            } while (shift && cursor() != 0);
            mem_write32(md::editor_active, 1);
            guest_call(clear_editor_hint, field_edit_tick_address);
        }
        // 6.
        if (c == enter) {
            mem_write32(game_options_block::pointer_hide, 1);
            guest_call(advance_field_edit, field_edit_tick_address);
            mem_write32(md::editor_active, 1);
        }
    }
    // 7.
    const u32 field = mem_read32(ms::editor_state);
    if (field != 0 && mem_read32(md::editor_active) != 0) show_with_cursor(field, field_edit_tick_address);
    guest_return();
}

// advance_field_edit (0x4161f9): no arguments; Enter in the open field: a
// refused name (validate_name) shows the hint and keeps the field open; an
// accepted one is stored (update_team_in_use), its item lowered and redrawn,
// and the next field opened (begin_field_edit; after item 5 the typing ends).
// Changes EAX.
GUEST_FUNCTION(advance_field_edit) {
    // 1.
    if (mem_read32(ms::editor_state) != 0) {
        // 2.
        if (name_refused(advance_field_edit_address)) {
            guest_call(show_editor_hint, advance_field_edit_address);
        } else {
            // 3., 4.
            store_field(advance_field_edit_address);
            const u32 next = mem_read32(ms::editor_state) + 1;
            mem_write32(ms::editor_state, next);
            call(begin_field_edit, next, advance_field_edit_address);
        }
    }
    guest_return();
}

// finish_field_edit (0x4161ba): no arguments; EAX = 1 when no field is open or
// its name was accepted (clear_editor_hint, commit_field_edit), 0 when it was
// refused (show_editor_hint). editor_state is left for the caller.
GUEST_FUNCTION(finish_field_edit) {
    if (mem_read32(ms::editor_state) == 0) {
        regs.eax = 1;
    } else if (name_refused(finish_field_edit_address)) {
        guest_call(show_editor_hint, finish_field_edit_address);
        regs.eax = 0;
    } else {
        guest_call(clear_editor_hint, finish_field_edit_address);
        guest_call(commit_field_edit, finish_field_edit_address);
        regs.eax = 1;
    }
    guest_return();
}

// commit_field_edit (0x416189): no arguments; with a field open, stores the
// names (update_team_in_use) and lowers and redraws the field's item.
// Changes EAX.
GUEST_FUNCTION(commit_field_edit) {
    if (mem_read32(ms::editor_state) != 0) store_field(commit_field_edit_address);
    guest_return();
}

// leave_blank_team_name (0x416141): no arguments; EAX = 1 when the team name
// field is open and blank (is_blank_text), the menu then leaving for page 15;
// else 0. No caller in the game. Keeps EDX.
GUEST_FUNCTION(leave_blank_team_name) {
    u32 result = 0;
    if (mem_read32(ms::editor_state) == 1) {
        push32(regs.edx);
        regs.eax = mem_read32(ms::editor_line_table) + ms::name_offset;
        regs.edx = team_name_length;
        guest_call(is_blank_text, leave_blank_team_name_address);
        regs.edx = pop32();
        if (regs.eax != 0) {
            mem_write32(ms::editor_state, 0);
            mem_write32(ms::slide_in, 0);
            mem_write32(ms::page_id, 15);
            result = 1;
        }
    }
    regs.eax = result;
    guest_return();
}

// clear_edit_game_keys (0x41639c): no arguments; while the menu is open and a
// name is typed, AH := 0 and the F and M keys' snapshot entries := 0. No
// caller in the game.
GUEST_FUNCTION(clear_edit_game_keys) {
    if (mem_read32(game_options_block::menu_open_flag) != 0 && mem_read32(ms::editor_state) != 0) {
        set_hi8(regs.eax, 0);
        mem_write8(key_state_snapshot::at(key_f), 0);
        mem_write8(key_state_snapshot::at(key_m), 0);
    }
    guest_return();
}

}  // namespace krnx
