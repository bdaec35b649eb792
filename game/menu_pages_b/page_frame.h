#pragma once
// The frame every menu page shares: the opener's stores around its builder,
// the handlers' hit test of one item and their leaving of the page.
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/recompiled.h"
#include "host/core/saved_registers.h"

namespace krnx::page_frame {

constexpr u32 slide_span = 168;

// The five words an opener stores once its page is drawn: page id, the slide
// words and the tick. EAX = game_tick_count afterwards.
inline void enter_page(u32 id) {
    regs.eax = mem_read32(turn_state_block::game_tick_count);
    mem_write32(menu_state_block::page_id, id);
    mem_write32(menu_state_block::page_slide_span, slide_span);
    mem_write32(menu_state_block::slide_offset, static_cast<u32>(-static_cast<i32>(slide_span)));
    mem_write32(menu_state_block::slide_in, 1);
    mem_write32(menu_state_block::page_open_tick, regs.eax);
}

// The usual opener: the values in EBX (y), EDX (x), ECX (id), ESI, EDI, EBP,
// the pointer placed, the builder called, then the stores from the registers
// the builder keeps. Every register but EAX comes back; EAX = the tick.
inline void open_shaped_page(u32 x, u32 y, u32 id, recompiled_fn builder, u32 return_address) {
    push_callee_saved();
    regs.ebx = y;
    regs.edx = x;
    regs.ecx = id;
    regs.esi = slide_span;
    regs.edi = static_cast<u32>(-static_cast<i32>(slide_span));
    regs.ebp = 1;
    mem_write32(menu_state_block::pointer_x, regs.edx);
    mem_write32(menu_state_block::pointer_y, regs.ebx);
    guest_call(builder, return_address);
    regs.eax = mem_read32(turn_state_block::game_tick_count);
    mem_write32(menu_state_block::page_id, regs.ecx);
    mem_write32(menu_state_block::page_slide_span, regs.esi);
    mem_write32(menu_state_block::slide_offset, regs.edi);
    mem_write32(menu_state_block::slide_in, regs.ebp);
    mem_write32(menu_state_block::page_open_tick, regs.eax);
    pop_callee_saved();
}

// menu_hit_test at the pointer; true when it names the item.
inline bool pointer_on(u32 item, u32 return_address) {
    regs.eax = mem_read32(menu_state_block::pointer_x);
    regs.edx = mem_read32(menu_state_block::pointer_y);
    guest_call(menu_hit_test, return_address);
    return regs.eax == item;
}

// A handler lets go of its page for the next one (or a menu result).
inline void leave_page(i32 next) {
    mem_write32(menu_state_block::slide_in, 0);
    mem_write32(menu_state_block::page_id, static_cast<u32>(next));
}

// The column of texts that builders draw or register from a table of text
// addresses: text k on row first_row + step x k, centred on column 160,
// through `draw` (draw_text_centred_at or add_menu_item), ECX = 4k and ESI =
// the row as the builders keep them.
inline void table_column(u32 table, u32 count, u32 first_row, u32 step, recompiled_fn draw, u32 return_address) {
    for (u32 k = 0; k < count; ++k) {
        regs.ecx = 4 * k;
        regs.esi = first_row + step * k;
        regs.eax = 160;
        regs.edx = regs.esi;
        regs.ebx = mem_read32(table + regs.ecx);
        guest_call(draw, return_address);
        back_edge();
    }
}

}  // namespace krnx::page_frame
