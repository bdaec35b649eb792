// Menu page 22, shown when a round decides the match: the title, the time
// played in the match, the winning teams and the item that leads to the
// awards page 23. Building the page starts its music.
#include "game/main/frame_globals.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/scenario_pages.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/result_page_steps.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace tx = match_page_texts;

constexpr u32 centre = 160;
constexpr i32 awards_page = 23;

}  // namespace

// build_page_22 (0x4156e5): EAX = winners mask. clear_menu_page, item count
// 0, the title on row 0 (the tied title when the time ran out with more than
// one team at the top; draw_text_centred), the match time line on row 36
// (draw_match_time_line), the winning teams from row 72
// (draw_team_name_lines), item 1 on row 144 (add_menu_item), then the page's
// music with the clock held (freeze_game_clock, play_music,
// resume_game_clock). Keeps EBX, ECX, EDX.
GUEST_FUNCTION(build_page_22) {
    push_registers({ebx, ecx, edx});
    // 1., 2.
    regs.ebx = regs.eax;
    guest_call(clear_menu_page, build_page_22_address);
    mem_write32(menu_items::menu_item_count, 0);
    // 3.
    const bool tied =
        mem_read32(round_timer::time_up_flag) != 0 && static_cast<i32>(mem_read32(match_flow_words::winner_count)) > 1;
    result_page::draw_centred(0, tied ? tx::tied_match_title : tx::match_title, build_page_22_address);
    // 4., 5.
    regs.eax = 36;
    regs.edx = 72;
    guest_call(draw_match_time_line, build_page_22_address);
    regs.eax = regs.ebx;
    guest_call(draw_team_name_lines, build_page_22_address);
    // 6.
    add_item(centre, 144, tx::awards_title, build_page_22_address);
    // 7.
    result_page::play_music_held(scenario_page_texts::final_music, build_page_22_address, build_page_22_address,
                                 build_page_22_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// open_page_22 (0x41577d): EAX = winners mask, passed to the builder. The
// usual opener, pointer (160, 150) on item 1, page 22, build_page_22. EAX =
// game_tick_count; every other register kept.
GUEST_FUNCTION(open_page_22) {
    page_frame::open_shaped_page(centre, 150, 22, build_page_22, open_page_22_address);
    guest_return();
}

// run_page_22 (0x4157b7): page 22's handler, left button: item 1 leads to
// page 23, with no fade. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(run_page_22) {
    push_registers({ebx, ecx, edx});
    if (mem_read32(frame_globals_block::mouse_left_button) != 0 && page_frame::pointer_on(1, run_page_22_address))
        page_frame::leave_page(awards_page);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
