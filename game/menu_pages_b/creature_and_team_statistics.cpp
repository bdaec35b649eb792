// The match's statistics, booked once per turn: a tracker run every game tick
// notices the change of the current creature, counts the creatures still
// standing per team, and compares every playing creature's health with
// the health it had when last booked.
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/menu_pages_b/turn_tracking.h"
#include "game/physics/speech_globals.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace cs = creature_stats_record;
namespace ts = turn_state_block;
namespace tsb = team_stats_block;
namespace ttb = turn_tracking_block;

constexpr u32 positions = 4, team_size = 4;

void add_to(u32 address, i32 value) { mem_write32(address, mem_read32(address) + static_cast<u32>(value)); }

// Each team's creatures standing, added into the four counters at `counts`:
// on the landscape and with health left. A creature whose health is gone no
// longer counts though it may lie on the landscape a while yet, so the turn
// that killed it books it, also the turn that ends the round; a team's empty
// places never stand, so they are never booked as gone.
void count_standing(u32 counts) {
    for (u32 c = 0; c < cr::count; ++c) {
        const u32 r = cr::at(c);
        if (mem_read32(r + cr::x) != 0 && read_i32(r + cr::health) > 0) add_to(counts + 4 * (c / team_size), 1);
        back_edge();
    }
}

}  // namespace

// reset_creature_stats (0x416f12): no arguments; for a new match. Every
// record's state to 1 and its counts to 0; last_health is left. EAX = 768;
// keeps EBX and EDX.
GUEST_FUNCTION(reset_creature_stats) {
    push_registers({ebx, edx});
    for (u32 n = 0; n < cs::count; ++n) {
        const u32 r = cs::at(n);
        mem_write32(r + cs::state, cs::playing);
        for (u32 field = cs::enemy_kills; field < cs::size; field += 4)
            if (field != cs::state) mem_write32(r + field, 0);
        back_edge();
    }
    regs.eax = cs::size * cs::count;
    pop_registers({ebx, edx});
    guest_return();
}

// record_turn_stats (0x416f6c): EAX = k, the creature whose turn ended. For
// each playing creature of the playing teams whose health changed since it
// was last booked: hit and damage counts, a death at 0, enemy hits, damage and
// kills for k; then k's best turn, event turns and turns. Keeps EBX, ECX, EDX,
// ESI, EDI, EBP; EAX changed.
GUEST_FUNCTION(record_turn_stats) {
    push_callee_saved();
    const u32 k = regs.eax;
    const u32 kr = cs::at(k);
    const u32 k_team = k / team_size;
    // 1.
    const i32 kills_before = read_i32(kr + cs::enemy_kills);
    // 2.
    const i32 creatures = static_cast<i32>(team_size * mem_read32(game_options_block::team_count));
    for (i32 j = 0; j < creatures; ++j) {
        const u32 jr = cs::at(static_cast<u32>(j));
        const i32 health = read_i32(cr::at(static_cast<u32>(j)) + cr::health);
        if (read_i32(jr + cs::state) == cs::playing && health != read_i32(jr + cs::last_health)) {
            const i32 lost = static_cast<i32>(mem_read32(jr + cs::last_health) - static_cast<u32>(health));
            const bool enemy = static_cast<u32>(j) / team_size != k_team;
            // 2.1.
            if (enemy) {
                add_to(kr + cs::enemies_hit, 1);
                add_to(kr + cs::damage_dealt, lost);
            }
            // 2.2.
            add_to(jr + cs::damage_taken, lost);
            add_to(jr + cs::times_hit, 1);
            // 2.3.
            if (health == 0) {
                mem_write32(jr + cs::state, cs::killed);
                add_to(jr + cs::times_killed, 1);
                if (enemy) add_to(kr + cs::enemy_kills, 1);
                add_to(jr + cs::deaths, 1);
            }
            // 2.4.
            mem_write32(jr + cs::last_health, static_cast<u32>(health));
        }
        back_edge();
    }
    // 3.
    const i32 kills = static_cast<i32>(mem_read32(kr + cs::enemy_kills) - static_cast<u32>(kills_before));
    if (kills > read_i32(kr + cs::best_turn_kills)) mem_write32(kr + cs::best_turn_kills, static_cast<u32>(kills));
    // 4.
    add_to(kr + cs::event_turns, read_i32(ttb::turn_event_seen));
    add_to(kr + cs::turns, 1);
    pop_callee_saved();
    guest_return();
}

namespace {

// The four counters on the guest stack, from the constant block of zeros.
void zero_counters(u32 counts) {
    for (u32 t = 0; t < positions; ++t)
        mem_write32(counts + 4 * t, mem_read32(match_flow_code::zero_team_counts + 4 * t));
}

// The turn of `tracked` is over: the creatures standing now counted into
// `counts`, those no longer standing since the last check into the teams'
// losses and, for the other teams, the turn's team's kills, then
// record_turn_stats.
void book_turn(i32 tracked, u32 counts, u32 return_address) {
    // 6.1.
    count_standing(counts);
    // 6.2.
    const u32 turn_team = static_cast<u32>(tracked / static_cast<i32>(team_size));
    const i32 teams = read_i32(game_options_block::team_count);
    for (i32 t = 0; t < teams; ++t) {
        const u32 team = static_cast<u32>(t);
        const i32 count = read_i32(counts + 4 * team);
        const i32 gone = static_cast<i32>(mem_read32(tsb::at(tsb::team_present, team)) - static_cast<u32>(count));
        if (gone != 0) {
            add_to(tsb::at(tsb::team_losses, team), gone);
            if (team != turn_team) add_to(tsb::at(tsb::team_kills, turn_team), gone);
        }
        mem_write32(tsb::at(tsb::team_present, team), static_cast<u32>(count));
        back_edge();
    }
    // 6.3.
    regs.eax = static_cast<u32>(tracked);
    guest_call(record_turn_stats, return_address);
}

// The round stops for good with the turn of `tracked` still followed: the
// turn booked, the tracking held after it.
void book_and_hold(i32 tracked, u32 counts, u32 return_address) {
    book_turn(tracked, counts, return_address);
    hold_turn_tracking(static_cast<u32>(tracked));
}

// 7.
void follow_current_creature() {
    mem_write32(ttb::tracked_creature, mem_read32(ts::current_creature));
    mem_write32(ttb::turn_event_seen, 0);
    mem_write32(ttb::tracked_since_tick, mem_read32(ts::game_tick_count));
}

}  // namespace

// track_turn_stats (0x417338): no arguments; from menu_tick every tick. Once
// the followed turn is over (another current creature) books it: the
// creatures no longer standing (gone from the landscape, or with no health
// left) into the teams' losses and the turn's team's kills, then
// record_turn_stats; the first check of a round only counts the creatures
// standing. A round that stops awaits its evaluation, which books the turn
// (book_turn_before_evaluation); a round left through the menu books it here
// and holds the tracking. Held tracking takes up the creature the turn
// passes to once the round goes on with the menu closed. EAX =
// tracked_creature; keeps ESI and EDI.
GUEST_FUNCTION(track_turn_stats) {
    push_registers({esi, edi});
    // 1. The four counters lie on the guest stack.
    regs.esp -= 4 * positions;
    const u32 present = regs.esp;
    zero_counters(present);
    const i32 tracked = read_i32(ttb::tracked_creature);
    const bool in_play = mem_read32(ts::round_in_play) != 0;
    const bool menu_open = mem_read32(game_options_block::menu_open_flag) != 0;
    if (ttb::is_held(tracked)) {
        // The round goes on after its stop: the turn that passes from the
        // creature already booked is followed from its start.
        if (in_play && !menu_open && mem_read32(ts::current_creature) != ttb::held_creature(tracked))
            follow_current_creature();
    } else if (tracked != ttb::tracking_off) {  // 2.
        // 3.
        if (mem_read32(speech_words::parameter_match) != 0) mem_write32(ttb::turn_event_seen, 1);
        // 4.
        const bool passed = read_i32(ts::current_creature) != tracked &&
                            read_i32(ts::game_tick_count) >= read_i32(ttb::tracked_since_tick);
        if (tracked == ttb::first_check) {
            if (passed || !in_play) {
                // 5.
                count_standing(present);
                for (u32 t = 0; t < positions; ++t)
                    mem_write32(tsb::at(tsb::team_present, t), mem_read32(present + 4 * t));
                follow_current_creature();
                // 8.
                if (!in_play) {
                    mem_write32(ttb::turn_event_seen, 0);
                    mem_write32(ttb::tracked_creature, static_cast<u32>(ttb::tracking_off));
                }
            }
        } else if (in_play) {
            // 6., 7.
            if (passed) {
                book_turn(tracked, present, track_turn_stats_address);
                follow_current_creature();
            }
        } else if (menu_open) {
            // The round was left through the menu: no evaluation follows.
            book_and_hold(tracked, present, track_turn_stats_address);
        }
        // Otherwise the stopped round awaits its evaluation, the turn still
        // followed whoever is current.
    }
    // 9.
    regs.eax = mem_read32(ttb::tracked_creature);
    regs.esp += 4 * positions;
    pop_registers({esi, edi});
    guest_return();
}

void book_turn_before_evaluation(u32 caller_address) {
    const i32 tracked = read_i32(ttb::tracked_creature);
    if (tracked < 0) return;
    regs.esp -= 4 * positions;
    zero_counters(regs.esp);
    book_and_hold(tracked, regs.esp, caller_address);
    regs.esp += 4 * positions;
}

}  // namespace krnx
