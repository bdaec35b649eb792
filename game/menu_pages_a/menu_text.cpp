// The menu's text: characters to glyphs of the 10x10 menu font, strings drawn
// into menu_buffer glyph by glyph, and strings centred on a column.
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_text_routines.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/video_primitives/entries.h"
#include "host/core/saved_registers.h"
#include "host/core/string_ops.h"

namespace krnx {

namespace {

constexpr u32 glyph_of_zero = 43, first_table_glyph = 46;
constexpr u32 underscore_drop = 4 * menu_buffer::width;

}  // namespace

u32 menu_text_length(u32 text) {
    regs.edi = text;
    set_lo8(regs.eax, 0);
    regs.ecx = 0xFFFFFFFFu;
    scas(1, string_prefix_repne, 0);
    return static_cast<u32>(-static_cast<i32>(regs.ecx) - 2);
}

// glyph_index (0x4107ed): AL = character; EAX = its glyph number: space 0,
// 'A'..'Z' 1..26, '1'..'9' 34..42, '0' 43, the first equal byte i of
// glyph_char_table 46 + i, anything else 63. Every register but EAX kept.
GUEST_FUNCTION(glyph_index) {
    const u32 c = lo8(regs.eax);  // 1.
    // 2.
    if (c == ' ') {
        regs.eax = 0;
    } else if (c >= 'A' && c <= 'Z') {
        regs.eax = c - 64;
    } else if (c == '0') {
        regs.eax = glyph_of_zero;
    } else if (c >= '1' && c <= '9') {
        regs.eax = c - 15;
    } else {
        // 3.
        u32 i = 0;
        for (; i < glyph_char_table::size; ++i) {
            back_edge();
            if (mem_read8(glyph_char_table::first + i) == c) break;
        }
        regs.eax = first_table_glyph + i;
    }
    guest_return();  // 4.
}

// draw_text (0x410842): EAX = target in menu_buffer (top-left of the first
// glyph), EDX = zero-terminated text. Each byte takes 10 columns; a space
// draws nothing, '_' draws the glyph of '-' 4 rows lower, every other byte
// its glyph_index glyph from the bank in text_colour_bank, through
// copy_rect_zero_key (10 rows, zero bytes see-through). EAX and EDX changed;
// EBX, ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(draw_text) {
    push_registers({ebx, ecx, esi, edi, ebp});  // 1.
    const u32 bank_offset = mem_read32(menu_state_block::text_colour_bank) * menu_font::bank_bytes;
    regs.edi = regs.eax;
    regs.esi = regs.edx;
    // 2.
    for (;; ++regs.esi, regs.edi += menu_font::glyph_size) {
        back_edge();
        const u32 c = mem_read8(regs.esi);
        if (c == 0) break;
        if (c == ' ') continue;
        u32 target = regs.edi;
        if (c == '_') {
            regs.eax = '-';
            target += underscore_drop;
        } else {
            regs.eax = c;
        }
        guest_call(glyph_index, draw_text_address);
        const u32 g = regs.eax;
        regs.eax = menu_font::glyph(0, g) + bank_offset;
        regs.edx = target;
        regs.ebx = menu_font::glyph_size;
        regs.ecx = 0;
        guest_call(copy_rect_zero_key, draw_text_address);
    }
    regs.eax = regs.edi;
    regs.edx = regs.esi;
    pop_registers({ebx, ecx, esi, edi, ebp});  // 3.
    guest_return();
}

// draw_text_centred (0x4108f1): EAX = row, EDX = text; draws the text of n
// characters from column 160 - 5 n of the row. EAX, EDX changed; EBX, ECX,
// ESI, EDI, EBP kept.
GUEST_FUNCTION(draw_text_centred) {
    push_registers({ebx, ecx, edi});  // 1.
    const u32 row = regs.eax;
    const u32 n = menu_text_length(regs.edx);                               // 2.
    regs.eax = menu_buffer::at(160, 0) + menu_buffer::width * row - 5 * n;  // 3.
    guest_call(draw_text, draw_text_centred_address);
    pop_registers({ebx, ecx, edi});  // 4.
    guest_return();
}

// draw_text_centred_at (0x41092c): EAX = centre column, EDX = row, EBX =
// text; draws it from column centre - 5 n. EBX = the start address on
// return; EAX, EDX changed; ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(draw_text_centred_at) {
    push_registers({ecx, edi});
    const u32 text = regs.ebx;
    regs.ebx = menu_buffer::first + menu_buffer::width * regs.edx + regs.eax;
    regs.ebx -= 5 * menu_text_length(text);
    regs.eax = regs.ebx;
    regs.edx = text;
    guest_call(draw_text, draw_text_centred_at_address);
    pop_registers({ecx, edi});
    guest_return();
}

}  // namespace krnx
