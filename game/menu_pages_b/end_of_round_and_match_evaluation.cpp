// The end of a round: stopped when its time is up at a change of turn,
// evaluated once the action has settled (the teams ranked, rounds won
// counted, a decided match added to the teams' lasting results), then the
// menu opened with the page that fits the outcome over a dimmed picture.
#include <compare>

#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/menu_pages_b/turn_tracking.h"
#include "game/system/entries.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;
namespace tsb = team_stats_block;
namespace mfw = match_flow_words;
namespace str = team_stats_record;
namespace ttb = turn_tracking_block;

constexpr u32 positions = 4, team_size = 4;
constexpr i32 no_timer = -1;
constexpr i32 health_offset = 2000;
constexpr u32 won_weight = 65536;
constexpr i32 demo_restart_seconds = 5;

void add_to(u32 address, i32 value) { mem_write32(address, mem_read32(address) + static_cast<u32>(value)); }
u32 slot_of(u32 t) { return mem_read32(menu_state_block::slot_team_table + 4 * t); }

// A team position's place in the ranking, compared field by field: a
// position without a team below any team; then the creatures standing, each
// weighing its health + 2000 (so with health below 2000 one more creature
// outweighs any health), in the last-team-standing mode only whether any
// stands; then the team's kills in the match.
struct rank_key {
    bool plays = false;
    i64 standing = 0;
    i64 kills = 0;
    auto operator<=>(const rank_key&) const = default;
};

void stop_round() {
    mem_write32(ts::round_in_play, 0);
    mem_write32(ts::camera_hold, 0);
}

// The round stops as its turn passes. Where the statistics already took up
// the creature the turn passed to (on this tick, after booking the turn that
// ended), that turn is not played unless the round goes on in extra time:
// the tracking is held, to take it up again then. Where the turn has not yet
// passed to another creature, the evaluation books the turn that ended.
void hold_tracking_of_a_turn_not_played() {
    const i32 tracked = read_i32(ttb::tracked_creature);
    if (tracked >= 0 && tracked == read_i32(ts::current_creature) &&
        mem_read32(ttb::tracked_since_tick) == mem_read32(ts::game_tick_count))
        hold_turn_tracking(ttb::no_turn_to_pass);
}

}  // namespace

// rank_teams (0x417483): no arguments. One key per team position from the
// creatures standing (their number and health, then the team's kills in the
// match, however many; in the last-team-standing mode only whether any
// stands); EAX = the mask of the positions at the top, winner_count and
// loser_count written; 0 when nothing is decided. Keeps ESI, EDI, EBP; EBX,
// ECX, EDX changed.
GUEST_FUNCTION(rank_teams) {
    push_registers({esi, edi, ebp});
    const bool last_standing = mem_read32(settings_image::extra_time_option) != 0;
    // 1.
    rank_key keys[positions];
    for (u32 t = 0; t < positions; ++t) {
        keys[t].plays = static_cast<i32>(slot_of(t)) >= 0;
        if (keys[t].plays && !last_standing) keys[t].kills = read_i32(tsb::at(tsb::team_kills, t));
    }
    // 2.
    for (u32 c = 0; c < cr::count; ++c) {
        const u32 r = cr::at(c);
        if (mem_read32(r + cr::x) != 0 && mem_read32(r + cr::out_of_play) == 0) {
            rank_key& key = keys[c / team_size];
            if (last_standing)
                key.standing = 1;
            else
                key.standing += read_i32(r + cr::health) + i64{health_offset};
        }
        back_edge();
    }
    // 3., 4. The best key; every playing position that equals it shares the
    // top, unless nothing stands and nobody has a kill.
    rank_key top{};
    for (const rank_key& key : keys) {
        if (key.plays && top < key) top = key;
        back_edge();
    }
    i32 winners = 0;
    u32 mask = 0;
    if (top.standing != 0 || top.kills != 0) {
        for (u32 t = 0; t < positions; ++t) {
            if (keys[t] == top) {
                mask |= 1u << t;
                ++winners;
            }
            back_edge();
        }
    }
    mem_write32(mfw::winner_count, static_cast<u32>(winners));
    // 5.
    i32 losers = sub_wrapping(read_i32(game_options_block::team_count), winners);
    if (last_standing && winners > 1) losers = 0;
    if (losers < 1) {
        losers = 0;
        mask = 0;
    }
    mem_write32(mfw::loser_count, static_cast<u32>(losers));
    // 6.
    regs.eax = mask;
    pop_registers({esi, edi, ebp});
    guest_return();
}

// count_absent_creatures (0x4175e1): EAX = playing team 0-3; EAX = how many
// of its four creatures have x 0. Nothing calls it. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(count_absent_creatures) {
    push_registers({ebx, ecx, edx});
    const u32 first = team_size * regs.eax;
    u32 absent = 0;
    for (u32 c = first; c < first + team_size; ++c) {
        if (mem_read32(cr::at(c) + cr::x) == 0) ++absent;
        back_edge();
    }
    regs.eax = absent;
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// record_match_results (0x417616): EAX = winners mask; a decided match into
// the team_stats_record of each playing position's team record: played, won
// or lost by the mask, kills and losses of the match and the ranking score.
// Nothing with the results-not-recorded option or in a demonstration. Keeps
// every register but EAX.
GUEST_FUNCTION(record_match_results) {
    push_callee_saved();
    const u32 mask = regs.eax;
    // 1.
    if (mem_read32(settings_image::record_off_option) == 0 && mem_read32(menu_driver_words::quiet_flag) == 0) {
        // 2.
        for (u32 t = 0; t < positions; ++t) {
            const u32 slot = slot_of(t);
            if (static_cast<i32>(slot) >= 0) {
                const u32 r = str::at(slot);
                add_to(r + ((mask >> t) & 1 ? str::won : str::lost), 1);
                add_to(r + str::played, 1);
                add_to(r + str::kills, read_i32(tsb::at(tsb::team_kills, t)));
                add_to(r + str::losses, read_i32(tsb::at(tsb::team_losses, t)));
                mem_write32(r + str::score, mem_read32(r + str::won) * won_weight + mem_read32(r + str::kills) -
                                                mem_read32(r + str::losses));
            }
            back_edge();
        }
    }
    pop_callee_saved();
    guest_return();
}

// end_of_round (0x41789e): no arguments; from menu_tick while no page is up.
// With the round timer at -1: copy_teams and the round stopped. Time up at a
// change of turn stops the round. Once the round is stopped, the camera still
// and no replay playing back: the turn still followed booked
// (record_turn_stats), rank_teams, rounds won, record_match_results
// for a decided match, the menu opened (centre_menu_pointer) with the turn
// held, page 20 or 21 with EAX = the round's winners or page 22 with the
// match's (page 1 in a demonstration or with the timer at -1), and
// start_fade_dim. EAX = 0; keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(end_of_round) {
    push_callee_saved();
    // 1.
    if (read_i32(round_timer::address) == no_timer) {
        guest_call(copy_teams, end_of_round_address);
        stop_round();
    }
    // 2., 3.
    guest_call(round_timer_seconds, end_of_round_address);
    if (regs.eax == 0 && mem_read32(ts::turn_passed_flag) != 0) {
        stop_round();
        hold_tracking_of_a_turn_not_played();
    }
    mem_write32(ts::turn_passed_flag, 0);
    // 4.
    const i32 replay = read_i32(round_globals_block::replay_state);
    if (mem_read32(ts::camera_hold) == 0 && replay != 2 && replay != 3 && mem_read32(ts::round_in_play) == 0) {
        // 5. What happened up to now counts before the round is ranked.
        mem_write32(mfw::round_result, mfw::undecided);
        book_turn_before_evaluation(end_of_round_address);
        guest_call(rank_teams, end_of_round_address);
        const u32 mask = regs.eax;
        if (mem_read32(mfw::winner_count) == 0) mem_write32(round_timer::extra_time_used, 1);
        // 6.
        // Every team at the top wins the round; those of them that reach the
        // rounds to win (all of them in a demonstration) win the match, and
        // only they are booked and named as its winners.
        const bool demo = mem_read32(menu_driver_words::quiet_flag) != 0;
        u32 match_winners = 0;
        if (mask != 0) {
            mem_write32(mfw::round_result, mfw::round_won);
            for (u32 t = 0; t < positions; ++t) {
                if ((mask >> t) & 1) {
                    const u32 won = tsb::at(tsb::team_rounds_won, t);
                    add_to(won, 1);
                    if (read_i32(won) >= read_i32(settings_image::wins_option) || demo) {
                        mem_write32(mfw::round_result, mfw::match_over);
                        match_winners |= 1u << t;
                    }
                }
                back_edge();
            }
            if (read_i32(mfw::round_result) == mfw::match_over) {
                regs.eax = match_winners;
                guest_call(record_match_results, end_of_round_address);
            }
            for (u32 t = 0; t < positions; ++t) {
                if ((mask >> t) & 1) add_to(team_totals_record::at(t) + team_totals_record::rounds_won, 1);
                back_edge();
            }
        }
        // 7.
        mem_write32(game_options_block::menu_open_flag, 1);
        guest_call(centre_menu_pointer, end_of_round_address);
        mem_write32(menu_driver_words::saved_turn_ended, mem_read32(ts::input_blocked));
        mem_write32(ts::input_blocked, 1);
        mem_write32(ts::turn_start_delay, 0);
        // 8.
        const bool demo_now = mem_read32(menu_driver_words::quiet_flag) != 0;
        if (read_i32(round_timer::address) != no_timer && !demo_now) {
            const i32 result = read_i32(mfw::round_result);
            regs.eax = result == mfw::match_over ? match_winners : mask;
            if (result == mfw::undecided)
                guest_call(open_page_20, end_of_round_address);
            else if (result == mfw::round_won)
                guest_call(open_page_21, end_of_round_address);
            else
                guest_call(open_page_22, end_of_round_address);
        } else {
            if (demo_now) mem_write32(menu_driver_words::demo_idle_seconds, demo_restart_seconds);
            guest_call(open_page_1, end_of_round_address);
        }
        // 9.
        guest_call(start_fade_dim, end_of_round_address);
    }
    regs.eax = 0;
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
