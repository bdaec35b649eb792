// Menu page 30, the menu that Esc opens during play: the game paused and the
// tool panel hidden, then extra time at once, a new round from the settings,
// back to play as it was, or the first page. In scenario mode the first two
// items are placeholders and do nothing.
#include "game/landscape/replay_words.h"
#include "game/link/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/tool_panel.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/result_page_steps.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace ts = turn_state_block;
namespace go = game_options_block;
namespace tx = match_page_texts;
namespace md = menu_driver_words;

constexpr u32 centre = 160;
constexpr i32 first_page = 1;
constexpr u32 tool_name_ticks = 50;

struct panel_word {
    u32 live, saved;
};
// The tool panel words and their copies, in the order they are saved.
constexpr panel_word panel_words[tool_panel_save::count] = {
    {tool_panel::position, tool_panel_save::position},
    {tool_panel::velocity, tool_panel_save::velocity},
    {tool_panel::open_flag, tool_panel_save::open_flag},
    {tool_panel::pointer_active, tool_panel_save::pointer_active},
    {tool_panel::flip_request, tool_panel_save::flip_request},
};
// What the panel words become while the menu is up.
constexpr u32 hidden_values[tool_panel_save::count] = {tool_panel::hidden_row, 0, 0, 0, 0};

bool scenario_mode() { return mem_read32(round_globals_block::scenario_mode_flag) != 0; }

void add_centred_item(u32 row, u32 text, u32 return_address) { add_item(centre, row, text, return_address); }

// The panel words back from their copies; EAX = the last one copied.
void restore_panel_words() {
    for (const panel_word& w : panel_words) {
        regs.eax = mem_read32(w.saved);
        mem_write32(w.live, regs.eax);
    }
}

// Items 1 and 3: the CD music resumed and faded in with the clock held.
void resume_music() {
    guest_call(freeze_game_clock, run_page_30_address);
    guest_call(cd_resume, run_page_30_address);
    guest_call(fade_music_in, run_page_30_address);
    guest_call(resume_game_clock, run_page_30_address);
}

void release_turn_marker() {
    mem_write32(creature_record::at(mem_read32(ts::current_creature)) + creature_record::marker_release, 1);
}

}  // namespace

// build_page_30 (0x414f09): no arguments. clear_menu_page, the title on row
// 12 (draw_text_centred_at), item count 0, items 1-3 on rows 48, 72, 96 (in
// scenario mode two placeholders and the resume item on row 84) and item 4 on
// row 144 (add_menu_item), all centred on column 160. Keeps EBX and EDX.
GUEST_FUNCTION(build_page_30) {
    push_registers({ebx, edx});
    // 1., 2.
    guest_call(clear_menu_page, build_page_30_address);
    result_page::draw_centred_at(centre, 12, tx::in_game_title, build_page_30_address);
    // 3., 4.
    mem_write32(menu_items::menu_item_count, 0);
    if (!scenario_mode()) {
        add_centred_item(48, tx::extra_time_item, build_page_30_address);
        add_centred_item(72, tx::new_round_item, build_page_30_address);
        add_centred_item(96, tx::resume_item, build_page_30_address);
    } else {
        add_centred_item(48, menu_texts::placeholder, build_page_30_address);
        add_centred_item(72, menu_texts::placeholder, build_page_30_address);
        add_centred_item(84, tx::scenario_resume_item, build_page_30_address);
    }
    // 5., 6.
    add_centred_item(144, tx::leave_item, match_page_code::shared_item_tail);
    pop_registers({ebx, edx});
    guest_return();
}

// save_and_hide_tool_panel (0x414fb0): no arguments. Copies the five tool
// panel words into tool_panel_save, each just before it is set to its hidden
// value (position 176, the others 0). EAX = the old flip request; keeps EBX
// and EDX.
GUEST_FUNCTION(save_and_hide_tool_panel) {
    push_registers({ebx, edx});
    for (u32 k = 0; k < tool_panel_save::count; ++k) {
        regs.eax = mem_read32(panel_words[k].live);
        mem_write32(panel_words[k].saved, regs.eax);
        mem_write32(panel_words[k].live, hidden_values[k]);
    }
    pop_registers({ebx, edx});
    guest_return();
}

// restore_tool_panel (0x41500c): no arguments. Copies tool_panel_save back
// into the five tool panel words. EAX = the flip request copied; no other
// register changes. (No routine of the game calls it.)
GUEST_FUNCTION(restore_tool_panel) {
    restore_panel_words();
    guest_return();
}

// open_page_30 (0x41503f): no arguments; from menu_tick on Esc. Pauses the
// game, save_and_hide_tool_panel, pointer (160, 102) on item 3 (90 in
// scenario mode), build_page_30, then page 30 and the slide words. EAX =
// game_tick_count; every other register kept.
GUEST_FUNCTION(open_page_30) {
    push_callee_saved();
    // 2., 3.
    mem_write32(round_globals_block::game_pause_flag, 1);
    guest_call(save_and_hide_tool_panel, open_page_30_address);
    // 4., 5.
    mem_write32(ms::pointer_x, centre);
    mem_write32(ms::pointer_y, scenario_mode() ? 90 : 102);
    guest_call(build_page_30, open_page_30_address);
    // 6.
    page_frame::enter_page(30);
    pop_callee_saved();
    guest_return();
}

// run_page_30 (0x4150c5): page 30's handler, left button; items tested in
// turn, each with its own hit test (1 and 2 only outside scenario mode).
// Item 1: extra time at once (round_timer_set, the ticks played kept), back
// to play with the panel hidden. Item 2: menu result -2 with the tool stock
// kept and a fresh landscape. Item 3: back to play with the panel as it was.
// Items 1 and 3 resume the music (freeze_game_clock, cd_resume,
// fade_music_in, resume_game_clock) and end in menu result -3 with
// start_fade_in; item 2 calls start_fade_out; item 4 stops the round and the
// replay for page 1, with no fade, music or clock call. Keeps EBX, ECX, EDX,
// ESI, EDI, EBP.
GUEST_FUNCTION(run_page_30) {
    push_callee_saved();
    if (mem_read32(frame_globals_block::mouse_left_button) != 0) {
        // 1.
        if (!scenario_mode() && page_frame::pointer_on(1, run_page_30_address)) {
            resume_music();
            const u32 played = mem_read32(round_timer::round_ticks_played);
            const u32 target = mem_read32(md::saved_target_flag);
            mem_write32(round_globals_block::game_pause_flag, 0);
            mem_write32(go::tool_name_delay, tool_name_ticks);
            mem_write32(go::one_health_request, 1);  // resume_update_pending
            mem_write32(ts::target_choice_active, target);
            mem_write32(round_timer::extra_time_used, 1);
            mem_write32(ts::round_in_play, 1);
            guest_call(round_timer_set, run_page_30_address);
            mem_write32(ms::page_id, static_cast<u32>(menu_results::close));
            mem_write32(round_timer::time_up_flag, 0);
            mem_write32(ms::slide_in, 0);
            mem_write32(round_timer::round_ticks_played, mem_read32(round_timer::round_ticks_played) + played);
            release_turn_marker();
            guest_call(start_fade_in, run_page_30_address);
        }
        // 2.
        if (!scenario_mode() && page_frame::pointer_on(2, run_page_30_address)) {
            mem_write32(round_globals_block::game_pause_flag, 0);
            mem_write32(md::quiet_flag, 0);
            page_frame::leave_page(menu_results::settings_game);
            mem_write32(go::fresh_match_flag, 1);       // keep_tool_stock_flag
            mem_write32(go::landscape_reuse_block, 1);  // fresh_landscape_flag
            guest_call(start_fade_out, run_page_30_address);
        }
        // 3.
        if (page_frame::pointer_on(3, run_page_30_address)) {
            resume_music();
            mem_write32(ts::target_choice_active, mem_read32(md::saved_target_flag));
            mem_write32(go::tool_name_delay, tool_name_ticks);
            mem_write32(round_globals_block::game_pause_flag, 0);
            mem_write32(ts::round_in_play, 1);
            page_frame::leave_page(menu_results::close);
            release_turn_marker();
            restore_panel_words();
            guest_call(start_fade_in, run_page_30_address);
        }
        // 4.
        if (page_frame::pointer_on(4, run_page_30_address)) {
            mem_write32(ts::zoom_transition, 1);
            mem_write32(ts::round_in_play, 0);
            page_frame::leave_page(first_page);
            mem_write32(round_globals_block::game_pause_flag, 0);
            mem_write32(round_globals_block::replay_state, 0);
            mem_write32(replay_words::recording, 0);
            mem_write32(replay_words::playing, 0);
            mem_write32(replay_words::tick_index, 0);
        }
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
