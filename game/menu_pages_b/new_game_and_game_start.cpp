// The start of a match and of each of its rounds: new_game fixes the teams
// of the four team positions and resets what counts over a match;
// start_game_from_settings prepares one round (scenario settings, tool stock,
// teams, turn length, landscape seed, the round's flags and timer) and asks
// game_tick for the round start.
#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/movie_table.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/scenario_record.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace go = game_options_block;
namespace ts = turn_state_block;
namespace tsb = team_stats_block;
namespace ttb = turn_tracking_block;
namespace mfw = match_flow_words;

constexpr u32 positions = 4;
constexpr u32 scenario_opponent_slot = 19;  // the scenario's own team record
constexpr u32 demo_first_slot = 16;         // demonstrations play team records 16 to 19
constexpr i32 fewest_teams = 2, most_teams = 4;
constexpr i32 fewest_stirs = 5, most_stirs = 10, stir_range = 32767;

bool is_set(u32 address) { return mem_read32(address) != 0; }
void add_one(u32 address) { mem_write32(address, mem_read32(address) + 1); }

u32 draw(recompiled_fn stream, i32 lo, i32 hi, u32 caller) {
    regs.eax = static_cast<u32>(lo);
    regs.edx = static_cast<u32>(hi);
    guest_call(stream, caller);
    return regs.eax;
}

void clear_rounds_won(u32 team) {
    mem_write32(tsb::at(tsb::team_rounds_won, team), 0);
    mem_write32(team_totals_record::at(team) + team_totals_record::rounds_won, 0);
}

// 9. The slots of the playing positions: in a demonstration team records 16
// to 19 in turn from a random one; otherwise the chosen records, lowest
// first. The search ends after the last team record, so a mask with fewer
// bits than the count leaves the remaining positions at -1.
void fill_team_slots(i32 teams) {
    if (is_set(menu_driver_words::quiet_flag)) {
        const u32 r = draw(random_range, 0, 3, new_game_address);
        for (i32 t = 0; t < teams; ++t) {
            mem_write32(menu_state_block::slot_team_table + 4 * static_cast<u32>(t),
                        demo_first_slot + ((r + static_cast<u32>(t)) & 3));
            back_edge();
        }
        return;
    }
    const u32 mask = mem_read32(chosen_teams::chosen_team_mask);
    u32 b = 0;
    for (i32 t = 0; t < teams; ++t) {
        while (b < team_record::count && (mask & (1u << b)) == 0) {
            ++b;
            back_edge();
        }
        if (b >= team_record::count) break;
        mem_write32(menu_state_block::slot_team_table + 4 * static_cast<u32>(t), b);
        ++b;
        back_edge();
    }
}

}  // namespace

// new_game (0x4170df): no arguments; for menu result -1. clear_team_tool_counts;
// the match's flags and counters; in a demonstration 2 to 4 teams
// (random_range), in scenario mode two with team record 19 as the opponent;
// reset_creature_stats; the team slots and the teams' match figures;
// reset_match_time, start_game_from_settings, and the match-start film
// requested. Keeps EBX, ECX, EDX, ESI, EDI, EBP; EAX changed.
GUEST_FUNCTION(new_game) {
    push_callee_saved();
    // 1., 2.
    guest_call(clear_team_tool_counts, new_game_address);
    mem_write32(go::landscape_reuse_block, 1);
    mem_write32(mfw::match_round_count, 0);
    // 3.
    if (is_set(menu_driver_words::quiet_flag))
        mem_write32(chosen_teams::chosen_team_count, draw(random_range, fewest_teams, most_teams, new_game_address));
    // 4.
    if (is_set(round_globals_block::scenario_mode_flag)) {
        mem_write32(chosen_teams::chosen_team_count, 2);
        mem_write32(chosen_teams::chosen_team_mask,
                    mem_read32(chosen_teams::chosen_team_mask) | (1u << scenario_opponent_slot));
    }
    // 5.
    const u32 teams = mem_read32(chosen_teams::chosen_team_count);
    mem_write32(go::team_count, teams);
    // 6.
    for (u32 t = 0; t < positions; ++t) {
        mem_write32(team_totals_record::at(t) + team_totals_record::rounds_won, 0);
        back_edge();
    }
    // 7.
    guest_call(reset_creature_stats, new_game_address);
    // 8.
    for (u32 t = 0; t < positions; ++t) {
        mem_write32(menu_state_block::slot_team_table + 4 * t, static_cast<u32>(-1));
        mem_write32(tsb::at(tsb::team_rounds_won, t), 0);
        mem_write32(tsb::at(tsb::team_kills, t), 0);
        mem_write32(tsb::at(tsb::team_losses, t), 0);
        back_edge();
    }
    // 9.
    fill_team_slots(static_cast<i32>(teams));
    // 10., 11., 12.
    guest_call(reset_match_time, new_game_address);
    guest_call(start_game_from_settings, new_game_address);
    mem_write32(movie_table::movie_request, 1);
    pop_callee_saved();
    guest_return();
}

// start_game_from_settings (0x416def): no arguments; for menu result -2 and
// from new_game. setup_scenario in scenario mode; the tool stock (set anew,
// added to, or kept after a restart); copy_teams; the turn length; 5 to 10
// additions from the computer player's stream to the landscape seed; the
// round's flags and tracking words; round_timer_set; one more round started.
// Keeps EBX, ECX, EDX, ESI, EDI, EBP; EAX changed.
GUEST_FUNCTION(start_game_from_settings) {
    push_callee_saved();
    // 1.
    if (is_set(round_globals_block::scenario_mode_flag)) {
        regs.eax = mem_read32(scenario_record::scenario_number);
        guest_call(setup_scenario, start_game_from_settings_address);
        clear_rounds_won(0);
        clear_rounds_won(1);
    }
    // 2.
    mem_write32(go::landscape_source, 1);
    mem_write32(ts::turn_counter, 0);
    // 3.
    const bool carry_over = is_set(settings_image::stock_carry_over_option);
    if (!is_set(go::fresh_match_flag)) {
        guest_call(carry_over ? add_team_tool_counts : set_team_tool_counts, start_game_from_settings_address);
    } else {
        mem_write32(go::fresh_match_flag, 0);
        if (!carry_over) guest_call(set_team_tool_counts, start_game_from_settings_address);
    }
    // 4.
    guest_call(copy_teams, start_game_from_settings_address);
    // 5.
    mem_write32(mfw::round_result, 0);
    mem_write32(round_timer::extra_time_used, 0);
    mem_write32(ts::turn_length, mem_read32(settings_image::turn_time_option) * round_timer::ticks_per_second);
    // 6. The bound is drawn anew before every addition.
    for (i32 n = 0;; ++n) {
        const i32 bound =
            static_cast<i32>(draw(ai_random_range, fewest_stirs, most_stirs, start_game_from_settings_address));
        if (n >= bound) break;
        const u32 stir = draw(ai_random_range, 0, stir_range, start_game_from_settings_address);
        mem_write32(go::landscape_seed, mem_read32(go::landscape_seed) + stir);
        back_edge();
    }
    // 7.
    mem_write32(ts::round_in_play, 1);
    mem_write32(computer_player::creature, static_cast<u32>(-1));
    mem_write32(go::round_start_request, 1);
    mem_write32(ttb::tracked_creature, static_cast<u32>(ttb::first_check));
    mem_write32(ttb::tracked_since_tick, 0);
    mem_write32(ttb::turn_event_seen, 0);
    // 8., 9.
    guest_call(round_timer_set, start_game_from_settings_address);
    mem_write32(round_timer::time_up_flag, 0);
    add_one(mfw::match_round_count);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
