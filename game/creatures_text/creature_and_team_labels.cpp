// The creature and team labels: names, health and damage in the teams' 5 x 6
// glyphs, drawn ahead of time into the label sheet and the team name strip.
#include "game/creatures_text/entries.h"
#include "game/creatures_text/labels.h"
#include "game/main/creature_record.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 name_characters = 16;
constexpr u8 space = 32;
constexpr u32 see_through_dword = 0x80808080;
constexpr u32 creatures_per_team = 4;
constexpr u32 digit_cells = 3;
constexpr i32 divisors[digit_cells] = {100, 10, 1};

// The glyph a character code is drawn with: the strips hold the codes 32 to
// 90; lower-case letters show as their capitals, every other code as a space.
u32 glyph_code(u32 code) {
    if (code >= label_glyph_strips::first_code && code <= label_glyph_strips::last_code) return code;
    if (code >= 'a' && code <= 'z') return code - ('a' - 'A');
    return space;
}

u32 glyph_strip_of(u32 creature) { return label_glyph_strips::at(creature / creatures_per_team); }

void fill_with_see_through(u32 first, u32 size) {
    for (u32 offset = 0; offset < size; offset += 4) {
        mem_write32(first + offset, see_through_dword);
        back_edge();
    }
}

// The three digit cells of a number from `cells` on, with the creature's
// team strip; leading zeros of the first two cells are blank. A negative
// number shows as 0. Returns the cells drawn as digits (1-3).
u32 draw_number_cells(u32 creature, i32 number, u32 cells, u32 return_address) {
    if (number < 0) number = 0;
    u32 drawn = 0;  // 1.
    for (u32 k = 0; k < digit_cells; ++k) {
        const i32 digit = number / divisors[k] % 10;  // 2.
        u32 code = '0' + static_cast<u32>(digit);
        if (digit == 0 && drawn == 0 && k < digit_cells - 1)
            code = space;
        else
            ++drawn;
        regs.eax = code;
        regs.edx = cells + label_glyph_strips::glyph_width * k;
        regs.ebx = glyph_strip_of(creature);
        guest_call(copy_glyph_5x6, return_address);
        back_edge();
    }
    return drawn;  // 3.
}

// The 16 characters of a name entry into 16 cells from `target` on.
void draw_name_cells(u32 name, u32 target, u32 strip, u32 return_address) {
    for (u32 k = 0; k < name_characters; ++k) {
        regs.eax = mem_read8(name + k);
        regs.edx = target + label_glyph_strips::glyph_width * k;
        regs.ebx = strip;
        guest_call(copy_glyph_5x6, return_address);
        back_edge();
    }
}

}  // namespace

// copy_glyph_5x6 (0x401245): EAX = character code, EDX = target (rows 320
// apart), EBX = glyph strip (rows 296 apart). Copies the 5 x 6 glyph whole,
// see-through bytes included. The low byte of EBX is left holding the last
// byte copied; EAX and EDX changed. Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(copy_glyph_5x6) {
    regs.eax = regs.ebx + (glyph_code(regs.eax) - label_glyph_strips::first_code) * label_glyph_strips::glyph_width;
    for (u32 row = 0; row < label_glyph_strips::glyph_rows; ++row) {
        for (u32 column = 0; column < label_glyph_strips::glyph_width; ++column) {
            const u8 pixel = mem_read8(regs.eax + column);
            mem_write8(regs.edx + column, pixel);
            set_lo8(regs.ebx, pixel);
        }
        regs.eax += label_glyph_strips::stride;
        regs.edx += label_sheet::stride;
        back_edge();
    }
    guest_return();
}

// draw_label_value (0x40129c): EAX = creature index 0-15, EDX = the number.
// Draws the number into the label's damage cells and stores the digit count
// in record +0x5c. Calls copy_glyph_5x6 three times. Keeps EBX, ECX, ESI,
// EDI, EBP; EAX and EDX changed.
GUEST_FUNCTION(draw_label_value) {
    push_registers({ebx, ecx, esi, edi, ebp});
    const u32 creature = regs.eax;
    const u32 drawn =
        draw_number_cells(creature, static_cast<i32>(regs.edx), label_sheet::at(creature) + label_sheet::damage_cells,
                          draw_label_value_address);
    mem_write32(creature_record::at(creature) + creature_record::label_value, drawn);
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

// draw_label_health (0x40138d): EAX = creature index 0-15. Draws the health
// (record +0x64) into the label's health cells and stores the digit count in
// record +0x58. Calls copy_glyph_5x6 three times. Keeps every register but
// EAX.
GUEST_FUNCTION(draw_label_health) {
    push_callee_saved();
    const u32 creature = regs.eax;
    const i32 health = static_cast<i32>(mem_read32(creature_record::at(creature) + creature_record::health));
    const u32 drawn = draw_number_cells(creature, health, label_sheet::at(creature) + label_sheet::health_cells,
                                        draw_label_health_address);
    mem_write32(creature_record::at(creature) + creature_record::label_health, drawn);
    pop_callee_saved();
    guest_return();
}

// build_creature_labels (0x40147f): no arguments. Stores each creature's
// name length, clears the label sheet to see-through and draws every name;
// calls draw_label_health for each creature present. Keeps every register
// but EAX.
GUEST_FUNCTION(build_creature_labels) {
    push_callee_saved();
    // 1. The length up to the last character that is not a space; an entry
    // of spaces only has length 0.
    for (u32 creature = 0; creature < creature_record::count; ++creature) {
        u32 length = name_characters;
        while (length > 0 && mem_read8(creature_names::at(creature) + length - 1) == space) {
            --length;
            back_edge();
        }
        mem_write32(creature_record::at(creature) + creature_record::name_length, length);
        back_edge();
    }
    fill_with_see_through(label_sheet::first, label_sheet::size);            // 2.
    for (u32 creature = 0; creature < creature_record::count; ++creature) {  // 3.
        draw_name_cells(creature_names::at(creature), label_sheet::at(creature) + label_sheet::name_cells,
                        glyph_strip_of(creature), build_creature_labels_address);
        if (mem_read32(creature_record::at(creature) + creature_record::x) != 0) {
            regs.eax = creature;
            guest_call(draw_label_health, build_creature_labels_address);
        }
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

// build_team_labels (0x40158f): no arguments. Clears the team name strip to
// see-through and draws the 16 characters of each team's name into its cell.
// Keeps every register but EAX.
GUEST_FUNCTION(build_team_labels) {
    push_callee_saved();
    fill_with_see_through(team_label_strip::first, team_label_strip::size);  // 1.
    for (u32 team = 0; team < 4; ++team) {                                   // 2.
        draw_name_cells(team_names::at(team), team_label_strip::at(team), label_glyph_strips::at(team),
                        build_team_labels_address);
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
