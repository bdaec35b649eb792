// The per-tick menu driver: the turn statistics, a typed key ending a
// demonstration, the in-game menu opened on Esc, the menu results acted on
// once the page has left and the fade has arrived, the slides and handlers of
// the open menu, and the demonstration game started from an idle first page.
#include "game/ai/entries.h"
#include "game/landscape/replay_words.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/main/frame_globals.h"
#include "game/system/entries.h"
#include "game/system/palette_fader_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace md = menu_driver_words;
namespace go = game_options_block;
namespace ts = turn_state_block;
namespace rg = round_globals_block;

constexpr i32 page_gone = 168, slide_step = 5;
constexpr i32 full_level = 255;
constexpr i32 new_game_result = -1, settings_game_result = -2, close_result = -3;
constexpr u32 esc = 1;
constexpr i32 idle_seconds_after_key = 30;
constexpr i32 ticks_per_second = 50;
constexpr i32 replay_playing_back = 3;

u32 flag(bool on) { return on ? 1 : 0; }

// The page has left (or none is up) and page_id holds result.
bool result_ready(i32 result) { return read_i32(ms::page_id) == result && read_i32(ms::slide_offset) >= page_gone; }

// The menu-open flag, the turn's input block and start delay and page_id
// after any menu result.
void close_after_result() {
    mem_write32(go::menu_open_flag, 0);
    mem_write32(ts::input_blocked, 0);
    mem_write32(ts::turn_start_delay, 0);
    mem_write32(ms::page_id, 0);
}

// 5.2: the in-game menu (or page 1 during a demonstration) over a held turn.
void open_in_game_menu() {
    mem_write32(go::menu_open_flag, 1);
    mem_write32(ts::name_entry_active, 0);
    mem_write32(md::saved_target_flag, mem_read32(ts::target_choice_active));
    guest_call(centre_menu_pointer, menu_tick_address);
    mem_write32(md::saved_turn_ended, mem_read32(ts::input_blocked));
    mem_write32(ts::input_blocked, 1);
    mem_write32(md::saved_turn_countdown, mem_read32(ts::turn_start_delay));
    mem_write32(ts::turn_start_delay, 0);
    guest_call(mem_read32(md::quiet_flag) != 0 ? open_page_1 : open_page_30, menu_tick_address);
    guest_call(start_fade_dim, menu_tick_address);
}

}  // namespace

// menu_tick (0x417a8d): no arguments; from game_tick once per tick. Calls
// track_turn_stats, get_key (during a demonstration), centre_menu_pointer,
// open_page_1 or open_page_30 and start_fade_dim (Esc), end_of_round,
// draw_frame with new_game or start_game_from_settings (results -1, -2),
// draw_frame (-3), menu_dispatch, poll_option_keys, start_demo_when_idle.
// Keeps ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(menu_tick) {
    push_registers({ecx, edx, esi, edi, ebp});
    // 1., 2.
    mem_write32(md::editor_active, 0);
    guest_call(track_turn_stats, menu_tick_address);
    // 3.
    mem_write32(settings_image::replay_option, flag(mem_read32(go::instant_replay_option) != 0));
    // 4.
    if (mem_read32(md::quiet_flag) != 0) {
        guest_call(get_key, menu_tick_address);
        if (lo8(regs.eax) != 0) {
            mem_write32(md::demo_idle_seconds, idle_seconds_after_key);
            mem_write8(key_state_snapshot::at(esc), 1);
        }
    }
    // 5.
    if (result_ready(0) && read_i32(palette_fader_state::level) == full_level) {
        // 5.1.
        if (mem_read32(go::menu_open_flag) != 0) {
            mem_write32(ts::input_blocked, mem_read32(md::saved_turn_ended));
            mem_write32(go::menu_open_flag, 0);
            mem_write32(ts::turn_start_delay, mem_read32(md::saved_turn_countdown));
        }
        // 5.2. The round-decided flag is the end-of-round replay request.
        if (mem_read8(key_state_snapshot::at(esc)) != 0 && mem_read32(go::preview_countdown) == 0 &&
            mem_read32(rg::round_end_replay_requested) == 0 && read_i32(rg::replay_state) != replay_playing_back)
            open_in_game_menu();
        else
            guest_call(end_of_round, menu_tick_address);  // 5.3.
    }
    // 6.
    if (result_ready(new_game_result) && read_i32(palette_fader_state::level) == 0) {
        guest_call(draw_frame, menu_tick_address);
        guest_call(new_game, menu_tick_address);
        close_after_result();
    }
    // 7.
    if (result_ready(settings_game_result) && read_i32(palette_fader_state::level) == 0) {
        guest_call(draw_frame, menu_tick_address);
        guest_call(start_game_from_settings, menu_tick_address);
        close_after_result();
    }
    // 8.
    if (result_ready(close_result) && read_i32(palette_fader_state::level) == read_i32(palette_fader_state::target)) {
        guest_call(draw_frame, menu_tick_address);
        close_after_result();
    }
    // 9.
    if (mem_read32(go::menu_open_flag) != 0) guest_call(menu_dispatch, menu_tick_address);
    // 10.
    guest_call(poll_option_keys, menu_tick_address);
    mem_write32(go::instant_replay_option, flag(mem_read32(settings_image::replay_option) != 0));
    guest_call(start_demo_when_idle, menu_tick_address);
    pop_registers({ecx, edx, esi, edi, ebp});
    guest_return();
}

// menu_dispatch (0x417ebd): no arguments; each tick of the open menu. Stops
// any instant replay, notes the tick in page_open_tick, slides a page in by 5
// a tick to 0 and then runs move_menu_pointer and run_page_handler; slides a
// page that was let go out by 5 a tick to 168, redrawing the hovered item's
// text, and then calls open_page. Keeps ECX, EDX, EBP.
GUEST_FUNCTION(menu_dispatch) {
    push_registers({ecx, edx, ebp});
    // 1.
    guest_call(stop_replay, menu_dispatch_address);
    mem_write32(ms::page_open_tick, mem_read32(ts::game_tick_count));
    const u32 shown = mem_read32(ms::slide_in);
    if (shown == 1) {
        // 2.
        i32 offset = read_i32(ms::slide_offset);
        if (offset < 0) {
            offset += slide_step;
            if (offset > 0) offset = 0;
            mem_write32(ms::slide_offset, static_cast<u32>(offset));
        }
        if (offset == 0) {
            guest_call(move_menu_pointer, menu_dispatch_address);
            guest_call(run_page_handler, menu_dispatch_address);
        }
    } else if (shown == 0) {
        // 3.
        const i32 offset = read_i32(ms::slide_offset);
        if (offset < page_gone) {
            regs.eax = mem_read32(ms::hovered_item);
            guest_call(draw_item_text, menu_dispatch_address);
            i32 next = offset + slide_step;
            if (next > page_gone) {
                next = page_gone;
                mem_write32(frame_globals_block::menu_hit_flag, 0);
            }
            mem_write32(ms::slide_offset, static_cast<u32>(next));
        } else {
            guest_call(open_page, menu_dispatch_address);
        }
    }
    pop_registers({ecx, edx, ebp});
    guest_return();
}

// start_demo_when_idle (0x41721c): no arguments; last step of every tick. Once
// the open menu's first page has been left alone for demo_idle_seconds x 50
// ticks (no mouse motion or button, no name typed), sets the demonstration
// flag, chooses 2 to team_limit_option teams (ai_random_range), lets the page
// go with result -1 and starts a fade to black (start_fade_out). Keeps EBX,
// ECX, EDX, ESI, EDI.
GUEST_FUNCTION(start_demo_when_idle) {
    push_registers({ebx, ecx, edx, esi, edi});
    const i32 replay = read_i32(rg::replay_state);
    // 1.
    if (replay != 2 && replay != replay_playing_back) {
        const u32 now = mem_read32(ts::game_tick_count);
        // 2.
        if (read_i32(ms::page_id) > 1 || mem_read32(ts::round_in_play) != 0) mem_write32(md::idle_since_tick, now);
        // 3.
        if (mem_read32(go::menu_open_flag) == 0 || mem_read32(ms::pointer_activity) != 0 ||
            mem_read32(md::editor_active) != 0 || mem_read32(ms::editor_state) != 0)
            mem_write32(md::idle_since_tick, now);
        // 4. The guest's sum wraps; the comparison is signed.
        const u32 due = mem_read32(md::demo_idle_seconds) * ticks_per_second + mem_read32(md::idle_since_tick);
        if (static_cast<i32>(due) < static_cast<i32>(now) && read_i32(ms::page_id) > 0) {  // 5.
            // 6.
            mem_write32(md::quiet_flag, 1);
            regs.eax = 2;
            regs.edx = mem_read32(settings_image::team_limit_option);
            guest_call(ai_random_range, start_demo_when_idle_address);
            const i32 teams = static_cast<i32>(regs.eax);
            const u32 mask = teams <= 0 ? 0 : teams >= 32 ? 0xffffffffu : (1u << teams) - 1;
            mem_write32(chosen_teams::chosen_team_count, regs.eax);
            mem_write32(chosen_teams::chosen_team_mask, mask);
            mem_write32(ms::slide_in, 0);
            mem_write32(ms::page_id, static_cast<u32>(new_game_result));
            guest_call(start_fade_out, start_demo_when_idle_address);
        }
    }
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// stop_replay (0x417a63): no arguments; every tick of the open menu. The
// replay state and the recording, playback and tick words to 0, the replay
// countdown to -16. Keeps every register.
GUEST_FUNCTION(stop_replay) {
    push_registers({edx, edi});
    mem_write32(rg::replay_state, 0);
    mem_write32(replay_words::recording, 0);
    mem_write32(replay_words::playing, 0);
    mem_write32(replay_words::tick_index, 0);
    mem_write32(rg::replay_event_count, static_cast<u32>(-16));
    pop_registers({edx, edi});
    guest_return();
}

}  // namespace krnx
