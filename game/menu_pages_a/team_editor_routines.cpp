// The team editor's routines: fixed-width text tests, the check that a name
// is not used twice, the names between the record and the editor lines, the
// refusal hint, right-aligned names and the editor page itself.
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace tr = team_record;
namespace tx = menu_texts;

constexpr u32 field_start = 13, edited_teams = 16, right_field = 8;
constexpr u32 hint_row = 156, hint_rows = 10;

u32 name_length(u32 k) { return k == 0 ? tr::team_name_length : tr::creature_name_length; }
u32 editor_line(u32 k) { return mem_read32(ms::editor_line_table + 4 * k); }

bool blank(u32 text, u32 n, u32 return_address) {
    regs.eax = text;
    regs.edx = n;
    guest_call(is_blank_text, return_address);
    return regs.eax == 1;
}

void add_line(u32 centre, u32 row, u32 text) { add_item(centre, row, text, build_page_3_address); }

}  // namespace

// text_equal (0x411904): EAX = text a, EDX = text b, EBX = count n (signed).
// EAX = 1 when the first n bytes are equal (n <= 0 included), else 0; EBX =
// the bytes found equal, EDX = b + that number.
GUEST_FUNCTION(text_equal) {
    const u32 a = regs.eax, b = regs.edx;
    const i32 n = static_cast<i32>(regs.ebx);
    i32 i = 0;
    regs.eax = 1;
    for (; i < n; ++i) {
        back_edge();
        if (mem_read8(a + static_cast<u32>(i)) != mem_read8(b + static_cast<u32>(i))) {
            regs.eax = 0;
            break;
        }
    }
    regs.ebx = static_cast<u32>(i);
    regs.edx = b + static_cast<u32>(i);
    guest_return();
}

// is_blank_text (0x411926): EAX = text, EDX = count n (signed). EAX = 1 when
// the first n bytes are all spaces (n <= 0 included), else 0; EDX = the
// spaces passed.
GUEST_FUNCTION(is_blank_text) {
    const u32 text = regs.eax;
    const i32 n = static_cast<i32>(regs.edx);
    i32 i = 0;
    regs.eax = 1;
    for (; i < n; ++i) {
        back_edge();
        if (mem_read8(text + static_cast<u32>(i)) != ' ') {
            regs.eax = 0;
            break;
        }
    }
    regs.edx = static_cast<u32>(i);
    guest_return();
}

// validate_name (0x41194a): EAX = the name being edited, EDX = its team t0,
// EBX = its entry k0 (0 the team, 1-4 a creature). EAX = 1 when another
// entry of the same kind in team records 0..15 holds the same characters (8
// for a team, 16 for a creature), 0 when not or when the name is blank. EBX
// and EDX changed; the others kept.
GUEST_FUNCTION(validate_name) {
    push_registers({ecx, esi, edi});
    const u32 name = regs.eax, t0 = regs.edx, k0 = regs.ebx;
    const u32 n = name_length(k0);  // 1.
    u32 result = 0;
    if (!blank(name, n, validate_name_address)) {  // 2.
        // 3.
        const u32 first_entry = k0 != 0 ? 1 : 0, last_entry = k0 != 0 ? 4 : 0;
        // 4.
        for (u32 t = 0; t < edited_teams && result == 0; ++t) {
            back_edge();
            for (u32 k = first_entry; k <= last_entry; ++k) {
                back_edge();
                if (t == t0 && k == k0) continue;
                regs.eax = name;
                regs.edx = tr::at(t) + tr::entry(k);
                regs.ebx = n;
                guest_call(text_equal, validate_name_address);
                if (regs.eax == 1) {
                    result = 1;
                    break;
                }
            }
        }
    }
    regs.eax = result;  // 5.
    pop_registers({ecx, esi, edi});
    guest_return();
}

// copy_names_to_editor (0x411a2b): the five names of the edited team into
// the editor lines' fields (from character 13). All registers but EAX kept.
GUEST_FUNCTION(copy_names_to_editor) {
    const u32 t = mem_read32(ms::edited_team);
    for (u32 k = 0; k < tr::entries; ++k) {
        back_edge();
        const u32 line = editor_line(k);
        for (u32 i = 0; i < name_length(k); ++i)
            mem_write8(line + field_start + i, mem_read8(tr::at(t) + tr::entry(k) + i));
    }
    regs.eax = t;
    guest_return();
}

// update_team_in_use (0x411a9b): the editor lines' names back into the
// edited team record with its in-use flags: a blank entry is out of use and
// forgets its figures; the team is in use only with a name and at least one
// creature. Calls is_blank_text. All registers but EAX kept.
GUEST_FUNCTION(update_team_in_use) {
    push_registers({ebx, ecx, edx, esi, edi});
    const u32 t = mem_read32(ms::edited_team);
    const u32 record = tr::at(t);
    u32 blanks = 0;
    // 1.
    for (u32 k = 0; k < tr::entries; ++k) {
        back_edge();
        const u32 line = editor_line(k), entry = record + tr::entry(k), n = name_length(k);
        for (u32 i = 0; i < n; ++i) mem_write8(entry + i, mem_read8(line + field_start + i));
        const bool is_blank = blank(entry, n, update_team_in_use_address);
        mem_write32(record + tr::in_use + 4 * k, is_blank ? 0 : 1);
        if (is_blank) {
            mem_write32(record + tr::rounds + 4 * k, 0);
            mem_write32(record + tr::sum_a + 4 * k, 0);
            mem_write32(record + tr::sum_b + 4 * k, 0);
            ++blanks;
        }
    }
    // 2.
    if (blanks > 3)
        mem_write32(record + tr::in_use, 0);
    else if (!blank(record, tr::team_name_length, update_team_in_use_address))
        mem_write32(record + tr::in_use, 1);
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// show_editor_hint (0x411be1): the refusal hint centred on row 156, once
// while it shows. Calls draw_text_centred_at. All registers but EAX kept.
GUEST_FUNCTION(show_editor_hint) {
    if (mem_read32(menu_page_words::editor_hint_flag) == 0) {
        push_registers({ebx, edx});
        regs.eax = 160, regs.edx = hint_row, regs.ebx = tx::editor_hint;
        guest_call(draw_text_centred_at, show_editor_hint_address);
        mem_write32(menu_page_words::editor_hint_flag, 1);
        pop_registers({ebx, edx});
    }
    guest_return();
}

// clear_editor_hint (0x411c0d): while the hint shows, rows 156-165 of the
// menu background back into menu_buffer. All registers but EAX kept.
GUEST_FUNCTION(clear_editor_hint) {
    if (mem_read32(menu_page_words::editor_hint_flag) != 0) {
        for (u32 offset = 0; offset < hint_rows * menu_buffer::width; offset += 4) {
            back_edge();
            mem_write32(menu_buffer::at(0, hint_row) + offset, mem_read32(menu_background::at(0, hint_row) + offset));
        }
        mem_write32(menu_page_words::editor_hint_flag, 0);
    }
    guest_return();
}

// right_align_name (0x411c51): EAX = source, EDX = 8-character field. The
// source's characters before its first space (at most 8) right-aligned in
// the field, spaces in front; no terminator. EAX and EDX changed.
GUEST_FUNCTION(right_align_name) {
    const u32 source = regs.eax, target = regs.edx;
    u32 c = 0;  // 1.
    while (c < right_field && mem_read8(source + c) != ' ') {
        back_edge();
        ++c;
    }
    for (u32 i = 0; i < right_field - c; ++i) mem_write8(target + i, ' ');                        // 2.
    for (u32 i = 0; i < c; ++i) mem_write8(target + right_field - c + i, mem_read8(source + i));  // 3.
    regs.eax = c;
    guest_return();
}

// build_page_3 (0x411ca1): the team editor page for the edited team: the
// statistics lines rebuilt, the hint off, the names in the editor lines,
// thirteen items and the team's picture. Calls build_team_lines,
// copy_names_to_editor, clear_menu_page, add_menu_item, right_align_name,
// int_to_text, copy_team_image. All registers but EAX kept.
GUEST_FUNCTION(build_page_3) {
    push_registers({ebx, ecx, edx, esi, edi});
    const u32 t = mem_read32(ms::edited_team);
    guest_call(build_team_lines, build_page_3_address);      // 1.
    mem_write32(menu_page_words::editor_hint_flag, 0);       // 2.
    guest_call(copy_names_to_editor, build_page_3_address);  // 3.
    guest_call(clear_menu_page, build_page_3_address);       // 4.
    mem_write32(menu_items::menu_item_count, 0);             // 5.
    // 6.
    add_line(160, 6, editor_line(0));
    regs.eax = bank_name_record::at(t);
    regs.edx = ms::sound_bank_field;
    guest_call(right_align_name, build_page_3_address);
    for (u32 k = 1; k < tr::entries; ++k) add_line(160, 30 + 12 * k, editor_line(k));
    add_line(55, 24, mem_read32(ms::control_text_table + 4 * mem_read32(settings_image::team_control + 4 * t)));
    add_line(55, 138, tx::editor_previous);
    add_line(55, 126, tx::editor_next);
    add_line(265, 132, tx::back);
    regs.eax = ms::start_health_field;
    regs.edx = mem_read32(settings_image::team_start_health + 4 * t);
    regs.ebx = 3;
    guest_call(int_to_text, build_page_3_address);
    add_line(232, 24, ms::start_health_line);
    add_line(160, 132, tx::editor_clear);
    add_line(160, 96, ms::picture_item_text);
    add_line(160, 108, ms::sound_bank_line);
    guest_call(copy_team_image, build_page_3_address);  // 7.
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

}  // namespace krnx
