// Menu page 45, shown after the last scenario of a series: the title, ten
// lines and one item to the results list, with music of its own.
#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/music_table.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/option_page_frame.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/scenario_pages.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace tx = scenario_page_texts;

constexpr u32 centre = 160, first_row = 24, row_step = 12, item_row = 147, line_count = 10;
constexpr u32 results_page = 44;
// The item is registered through the tail the page builders share.
constexpr u32 shared_tail_return = 0x41211d;

}  // namespace

// build_page_45 (0x4147b3): no arguments; clear_menu_page, the title on row
// 0, item count 0, the ten lines of the table on rows 24 to 132
// (draw_text_centred_at) and item 1 on row 147 (add_menu_item), all centred
// on column 160. Keeps EBX, ECX, EDX, ESI.
GUEST_FUNCTION(build_page_45) {
    push_registers({ebx, ecx, edx, esi});
    guest_call(clear_menu_page, build_page_45_address);
    regs.eax = centre;
    regs.edx = 0;
    regs.ebx = menu_texts::page_1_scenario;
    guest_call(draw_text_centred_at, build_page_45_address);
    mem_write32(menu_items::menu_item_count, 0);
    page_frame::table_column(tx::final_lines, line_count, first_row, row_step, draw_text_centred_at,
                             build_page_45_address);
    add_item(centre, item_row, tx::final_item, shared_tail_return);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// open_page_45 (0x414808): the usual opener, pointer (160, 151) on the item,
// page 45, build_page_45; then, with the game clock frozen, play_music with
// the page's entry at the music volume setting x 255 / 10. Keeps every
// register but EAX (what resume_game_clock left).
GUEST_FUNCTION(open_page_45) {
    page_frame::open_shaped_page(160, 151, 45, build_page_45, open_page_45_address);
    push_registers({ebx, edx});
    // 1.-3.
    guest_call(freeze_game_clock, open_page_45_address);
    regs.edx = scaled_music_volume(255);
    regs.ebx = regs.eax = mem_read32(tx::final_music);
    guest_call(play_music, open_page_45_address);
    guest_call(resume_game_clock, open_page_45_address);
    pop_registers({ebx, edx});
    guest_return();
}

// run_page_45 (0x414896): page 45's handler, either button: item 1 leads to
// the results list (page 44) and ends a demonstration game. Keeps EDX, EDI.
GUEST_FUNCTION(run_page_45) {
    push_registers({edx, edi});
    if (option_page::either_button() && page_frame::pointer_on(1, run_page_45_address)) {
        regs.edi = 0;
        regs.eax = results_page;
        mem_write32(menu_driver_words::quiet_flag, 0);
        page_frame::leave_page(results_page);
    }
    pop_registers({edx, edi});
    guest_return();
}

}  // namespace krnx
