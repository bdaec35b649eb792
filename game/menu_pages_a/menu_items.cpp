// Menu items: the rectangles of the clickable texts of a page, the hit test of
// the menu pointer, highlight counts and the redrawing of single items.
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_text_routines.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace item = menu_item_entry;
namespace ms = menu_state_block;

i32 field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(item::at(n) + offset)); }

// The item's top-left pixel in menu_buffer.
u32 item_target(u32 n) {
    return menu_buffer::first + menu_buffer::width * static_cast<u32>(field(n, item::top)) +
           static_cast<u32>(field(n, item::left));
}

// Draws the text centred on a column with its top on a row, registers it as
// the next item (at most 31: a further one replaces item 31).
void register_item(u32 centre, u32 row, u32 text, u32 return_address) {
    // 1.
    regs.eax = menu_buffer::first + menu_buffer::width * row + centre - 5 * menu_text_length(text);
    regs.edx = text;
    guest_call(draw_text, return_address);
    // 2.
    u32 count = mem_read32(menu_items::menu_item_count) & 31;
    mem_write32(menu_items::menu_item_count, count);
    if (count < menu_items::most_items) mem_write32(menu_items::menu_item_count, ++count);
    // 3.
    regs.eax = count;
    regs.edx = centre;
    regs.ebx = row;
    regs.ecx = text;
    guest_call(set_item_rect, return_address);
}

// The item's text in the highlighted bank, text_colour_bank back to 0.
void draw_highlighted(u32 n, u32 return_address, bool clear_first) {
    mem_write32(ms::text_colour_bank, 1);
    if (clear_first) {
        regs.eax = n;
        guest_call(clear_item_background, return_address);
    }
    regs.eax = n;
    guest_call(draw_item_text, return_address);
    mem_write32(ms::text_colour_bank, 0);
}

}  // namespace

// set_item_rect (0x410969): EAX = item, EDX = centre column (negative: the
// item's present centre), EBX = top row (negative: its present top), ECX =
// text. Stores left = centre - 5 n, top, width 10 n, height 10 and the text;
// items 32 and above are left alone. EBX = the text on return; EAX, EDX, ECX
// changed; ESI, EDI, EBP kept.
GUEST_FUNCTION(set_item_rect) {
    push_registers({esi, edi, ebp});  // 1.
    const u32 n = regs.eax;
    const u32 text = regs.ecx;
    if (static_cast<i32>(n) < static_cast<i32>(item::count)) {  // 2.
        i32 centre = static_cast<i32>(regs.edx);
        i32 top = static_cast<i32>(regs.ebx);
        if (centre < 0)  // 3.
            centre =
                field(n, item::left) + 5 * static_cast<i32>(menu_text_length(mem_read32(item::at(n) + item::text)));
        if (top < 0) top = field(n, item::top);  // 4.
        // 5.
        const u32 length = menu_text_length(text);
        mem_write32(item::at(n) + item::left, static_cast<u32>(centre) - 5 * length);
        mem_write32(item::at(n) + item::top, static_cast<u32>(top));
        mem_write32(item::at(n) + item::width, 10 * length);
        mem_write32(item::at(n) + item::height, 10);
        mem_write32(item::at(n) + item::text, text);
    }
    regs.ebx = text;
    pop_registers({esi, edi, ebp});
    guest_return();
}

// add_menu_item_centred (0x410a30): EAX = top row, EDX = text; the next item,
// centred on column 160. EBX, ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(add_menu_item_centred) {
    push_registers({ebx, ecx, esi, edi, ebp});
    register_item(160, regs.eax, regs.edx, add_menu_item_centred_address);
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

// add_menu_item (0x410aa3): EAX = centre column, EDX = top row, EBX = text;
// the next item. EBX = the text on return; ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(add_menu_item) {
    push_registers({ecx, esi, edi, ebp});
    register_item(regs.eax, regs.edx, regs.ebx, add_menu_item_address);
    pop_registers({ecx, esi, edi, ebp});
    guest_return();
}

// menu_hit_test (0x410b1c): EAX = column, EDX = row; EAX = EDX = the first
// item whose rectangle holds the point strictly inside its border, 0 for
// none. EBX, ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(menu_hit_test) {
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    const i32 count = static_cast<i32>(mem_read32(menu_items::menu_item_count));
    u32 found = 0;                      // 1.
    for (i32 i = 1; i <= count; ++i) {  // 2.
        back_edge();
        const u32 n = static_cast<u32>(i);
        // The guest's wrapping sums: left + width and top + height as dwords.
        const i32 left = field(n, item::left), top = field(n, item::top);
        const i32 right =
            static_cast<i32>(mem_read32(item::at(n) + item::left) + mem_read32(item::at(n) + item::width));
        const i32 bottom =
            static_cast<i32>(mem_read32(item::at(n) + item::top) + mem_read32(item::at(n) + item::height));
        if (left < x && x < right && top < y && y < bottom) {
            found = n;
            break;
        }
    }
    regs.eax = regs.edx = found;  // 3.
    guest_return();
}

// draw_item_text (0x410b92): EAX = item (0: nothing); its text at its place
// in the bank text_colour_bank holds. All registers but EAX kept.
GUEST_FUNCTION(draw_item_text) {
    const u32 n = regs.eax;
    if (n != 0) {
        push_registers({edx});
        regs.eax = item_target(n);
        regs.edx = mem_read32(item::at(n) + item::text);
        guest_call(draw_text, draw_item_text_address);
        pop_registers({edx});
    }
    guest_return();
}

// clear_item_background (0x410bd1): EAX = item (0: nothing); copies the
// item's rectangle, widened to whole aligned dwords, from menu_background
// back into menu_buffer. All registers but EAX kept.
GUEST_FUNCTION(clear_item_background) {
    const u32 n = regs.eax;
    if (n != 0) {
        // 1.
        u32 target = item_target(n);
        u32 source = target - menu_buffer::first + menu_background::first;
        const u32 m = target & 3;
        // 2.
        target -= m;
        source -= m;
        const u32 dwords = (static_cast<u32>(field(n, item::width)) + m + 3) / 4;
        const i32 rows = field(n, item::height);
        for (i32 row = 0; row < rows; ++row) {
            back_edge();
            for (u32 k = 0; k < dwords; ++k) {
                back_edge();
                mem_write32(target + 4 * k, mem_read32(source + 4 * k));
            }
            target += menu_buffer::width;
            source += menu_buffer::width;
        }
    }
    guest_return();
}

// set_item_highlight (0x410c75): EAX = item (0: nothing), EDX = 1 to raise
// its count, 0 to lower it; then draws its text highlighted while the count
// is non-zero, else in the current bank. All registers but EAX kept.
GUEST_FUNCTION(set_item_highlight) {
    const u32 n = regs.eax;
    if (n != 0) {
        const u32 count_address = menu_items::item_highlight_counts + 4 * n;
        const u32 count = mem_read32(count_address) + (regs.edx != 0 ? 1 : static_cast<u32>(-1));  // 1.
        mem_write32(count_address, count);
        // 2.
        if (count != 0) {
            draw_highlighted(n, set_item_highlight_address, false);
        } else {
            regs.eax = n;
            guest_call(draw_item_text, set_item_highlight_address);
        }
    }
    guest_return();
}

// clear_item_highlights (0x410cc6): the 32 highlight counts to 0; EAX = 128.
// All other registers kept.
GUEST_FUNCTION(clear_item_highlights) {
    for (regs.eax = 0; regs.eax < 4 * item::count; regs.eax += 4) {
        back_edge();
        mem_write32(menu_items::item_highlight_counts + regs.eax, 0);
    }
    guest_return();
}

// track_hovered_item (0x410cdd): EAX = the item under the pointer (0 none).
// When it is not hovered_item, lowers the old one's count, raises the new
// one's and remembers it. All registers but EAX kept.
GUEST_FUNCTION(track_hovered_item) {
    const u32 now = regs.eax;
    const u32 before = mem_read32(ms::hovered_item);
    if (now != before) {
        push_registers({edx});
        regs.eax = before;
        regs.edx = 0;
        guest_call(set_item_highlight, track_hovered_item_address);
        regs.eax = now;
        regs.edx = 1;
        guest_call(set_item_highlight, track_hovered_item_address);
        mem_write32(ms::hovered_item, now);
        pop_registers({edx});
    }
    guest_return();
}

// redraw_item (0x410d09): EAX = item (0: nothing); restores the background
// under it and draws its text, highlighted while its count is non-zero. All
// registers but EAX kept.
GUEST_FUNCTION(redraw_item) {
    const u32 n = regs.eax;
    if (n != 0) {
        if (mem_read32(menu_items::item_highlight_counts + 4 * n) != 0) {
            draw_highlighted(n, redraw_item_address, true);
        } else {
            regs.eax = n;
            guest_call(clear_item_background, redraw_item_address);
            regs.eax = n;
            guest_call(draw_item_text, redraw_item_address);
        }
    }
    guest_return();
}

}  // namespace krnx
