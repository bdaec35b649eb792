// The round timer: counted down once per game tick while a round is played,
// set at every round start from the round-time option (fixed lengths for a
// demonstration and for extra time), and read in whole seconds.
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace rt = round_timer;

constexpr i32 demo_round = 6000, demo_long_round = 14000, extra_time = 15000;
constexpr u32 long_round_draw = 5;  // random_range(0, 5) == 0: the demonstration's one long round

void add_one(u32 address) { mem_write32(address, mem_read32(address) + 1); }

}  // namespace

// round_timer_tick (0x414a85): no arguments; from game_tick once per tick.
// Nothing while the menu is open, the preview runs, the game is paused, no
// round is in play or the timer is negative; otherwise the timer counts down
// to 0 (not with the no-limit option) and both played counters rise. Keeps
// every register.
GUEST_FUNCTION(round_timer_tick) {
    push_registers({ebx, ecx, edx, edi});
    // 1.
    if (mem_read32(game_options_block::menu_open_flag) == 0 && mem_read32(game_options_block::preview_countdown) == 0 &&
        mem_read32(round_globals_block::game_pause_flag) == 0 && mem_read32(turn_state_block::round_in_play) != 0) {
        // 2.
        const i32 left = read_i32(rt::address);
        if (left >= 0) {
            // 3.
            if (read_i32(settings_image::round_time_option) < rt::no_limit_minutes && left != 0)
                mem_write32(rt::address, static_cast<u32>(left - 1));
            // 4.
            add_one(rt::round_ticks_played);
            add_one(rt::match_ticks_played);
        }
    }
    pop_registers({ebx, ecx, edx, edi});
    guest_return();
}

// round_timer_set (0x414aec): no arguments; at every round start and for
// extra time. The option's minutes x 3000 ticks, 6000 in a demonstration
// (once per run 14000, when random_range(0, 5) draws 0), 15000 with extra
// time, each plus 250; the round's played ticks to 0. Keeps EBX, ECX, EDX,
// ESI, EDI; EAX changed.
GUEST_FUNCTION(round_timer_set) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1., 2.
    if (mem_read32(menu_driver_words::quiet_flag) == 0) {
        mem_write32(rt::address, mem_read32(settings_image::round_time_option) * rt::ticks_per_minute);
    } else {
        mem_write32(rt::address, demo_round);
        if (mem_read32(game_options_block::long_round_flag) == 0) {
            regs.eax = 0;
            regs.edx = long_round_draw;
            guest_call(random_range, round_timer_set_address);
            if (regs.eax == 0) {
                mem_write32(rt::address, demo_long_round);
                mem_write32(game_options_block::long_round_flag, 1);
            }
        }
    }
    // 3.
    if (mem_read32(rt::extra_time_used) != 0) mem_write32(rt::address, extra_time);
    // 4.
    mem_write32(rt::round_ticks_played, 0);
    regs.eax = mem_read32(rt::address) + rt::start_margin;
    mem_write32(rt::address, regs.eax);
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// reset_match_time (0x414b79): no arguments; from new_game. The match's
// played ticks to 0, then round_timer_set. Keeps EDX; EAX changed.
GUEST_FUNCTION(reset_match_time) {
    push_registers({edx});
    mem_write32(rt::match_ticks_played, 0);
    guest_call(round_timer_set, reset_match_time_address);
    pop_registers({edx});
    guest_return();
}

// round_timer_seconds (0x414b89): no arguments; EAX = the timer / 50, signed
// and truncated toward zero; time_up_flag := 1 when that is 0, else 0. Keeps
// EBX and EDX.
GUEST_FUNCTION(round_timer_seconds) {
    push_registers({ebx, edx});
    // 1.
    const i32 seconds = read_i32(rt::address) / rt::ticks_per_second;
    // 2.
    mem_write32(rt::time_up_flag, seconds == 0 ? 1 : 0);
    // 3.
    regs.eax = static_cast<u32>(seconds);
    pop_registers({ebx, edx});
    guest_return();
}

}  // namespace krnx
