// Menu page 20, shown after a round without a winner: whether the time ran
// out, the time played, and one item that gives the round its extra time
// (once, when the option allows it) or goes on to the next round.
#include "game/main/game_options.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/result_page_steps.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace tx = match_page_texts;

constexpr u32 centre = 160;

// Extra time is offered while the option (extra_time_option, the
// last-team-standing mode) is on and the round has not had it.
bool extra_time_offered() {
    return mem_read32(settings_image::extra_time_option) != 0 && mem_read32(round_timer::extra_time_used) == 0;
}

}  // namespace

// build_page_20 (0x414d7a): no arguments. clear_menu_page, item count 0, the
// title on row 48, the time-up line on row 60 when time_up_flag is set
// (draw_text_centred), the round time line on row 84 (draw_round_time_line),
// item 1 on row 144: the extra-time text while extra time is offered, else
// the next-round text (add_menu_item). Keeps EBX and EDX.
GUEST_FUNCTION(build_page_20) {
    push_registers({ebx, edx});
    // 1., 2.
    guest_call(clear_menu_page, build_page_20_address);
    mem_write32(menu_items::menu_item_count, 0);
    // 3.
    result_page::draw_centred(48, tx::round_over_title, build_page_20_address);
    if (mem_read32(round_timer::time_up_flag) != 0)
        result_page::draw_centred(60, tx::time_up_line, build_page_20_address);
    // 4.
    regs.eax = 84;
    guest_call(draw_round_time_line, build_page_20_address);
    // 5.
    add_item(centre, 144, extra_time_offered() ? tx::extra_time_item : tx::next_round_item,
             match_page_code::shared_item_tail);
    pop_registers({ebx, edx});
    guest_return();
}

// open_page_20 (0x414dea): no arguments; from end_of_round. The usual opener,
// pointer (160, 150) on item 1, page 20, build_page_20; then the round is
// held in play for the page: round_running 1, the turn's input blocked, its
// start delay 0. EAX = game_tick_count; every other register kept.
GUEST_FUNCTION(open_page_20) {
    page_frame::open_shaped_page(centre, 150, 20, build_page_20, open_page_20_address);
    mem_write32(turn_state_block::round_in_play, 1);
    mem_write32(turn_state_block::input_blocked, 1);
    mem_write32(turn_state_block::turn_start_delay, 0);
    guest_return();
}

// run_page_20 (0x414e5a): page 20's handler, left button, item 1. With extra
// time offered: the round goes on with 15250 ticks (round_timer_set), the
// ticks played kept, the view on the current creature
// (camera_to_current_creature) and menu result -3 after start_fade_in.
// Otherwise menu result -2, a new round from the settings, after
// start_fade_out. Keeps ECX, EDX, ESI.
GUEST_FUNCTION(run_page_20) {
    push_registers({ecx, edx, esi});
    // 1.
    if (mem_read32(frame_globals_block::mouse_left_button) != 0 && page_frame::pointer_on(1, run_page_20_address)) {
        if (extra_time_offered()) {
            // 2.
            regs.esi = mem_read32(round_timer::round_ticks_played);
            mem_write32(game_options_block::one_health_request, 1);  // resume_update_pending
            mem_write32(round_timer::extra_time_used, 1);
            mem_write32(turn_state_block::round_in_play, 1);
            guest_call(round_timer_set, run_page_20_address);
            mem_write32(round_timer::time_up_flag, 0);
            page_frame::leave_page(menu_results::close);
            mem_write32(round_timer::round_ticks_played, mem_read32(round_timer::round_ticks_played) + regs.esi);
            guest_call(camera_to_current_creature, run_page_20_address);
            guest_call(start_fade_in, run_page_20_address);
        } else {
            // 3.
            mem_write32(turn_state_block::round_in_play, 0);
            mem_write32(menu_driver_words::quiet_flag, 0);
            page_frame::leave_page(menu_results::settings_game);
            guest_call(start_fade_out, run_page_20_address);
        }
    }
    pop_registers({ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
