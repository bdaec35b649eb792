// The round's teams on the placed creatures: every creature gets its team's
// start health, those of team positions beyond the playing teams and those
// their team record switches off leave the landscape, and the statistics
// learn which creatures play and with how much health.
#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace cs = creature_stats_record;

constexpr u32 positions = 4, team_size = 4;

// The creature's x to 0 (off the landscape) and its statistics to not playing.
void keep_out(u32 c) {
    mem_write32(cr::at(c) + cr::x, 0);
    mem_write32(cs::at(c) + cs::state, cs::not_playing);
}

}  // namespace

// set_start_health (0x416cee): no arguments; from setup_teams. For all four
// team positions the slot's start health into the team's start health and
// the health of its four creatures, each label redrawn (draw_label_health).
// Keeps EBX, ECX, EDX, ESI, EDI, EBP; EAX changed.
GUEST_FUNCTION(set_start_health) {
    push_callee_saved();
    for (u32 t = 0; t < positions; ++t) {
        const u32 health = mem_read32(menu_state_block::slot_health_table + 4 * t);
        mem_write32(game_options_block::start_health + 4 * t, health);
        for (u32 k = 0; k < team_size; ++k) {
            const u32 c = team_size * t + k;
            mem_write32(cr::at(c) + cr::health, health);
            regs.eax = c;
            guest_call(draw_label_health, set_start_health_address);
            back_edge();
        }
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

// setup_teams (0x416d38): no arguments; from setup_round once the creatures
// stand on the new landscape. mark_creatures_from_option, set_start_health;
// then per team position: a playing one's creatures that its team record lets
// play are in play with their health booked, the others leave the landscape
// with their speeds 0; a position that does not play has all four leave. A
// playing position without a team record slot (0 to 19) is taken as one that
// does not play. Keeps EBX, ECX, EDX, ESI, EDI, EBP; EAX changed.
GUEST_FUNCTION(setup_teams) {
    push_callee_saved();
    // 1., 2.
    guest_call(mark_creatures_from_option, setup_teams_address);
    guest_call(set_start_health, setup_teams_address);
    // 3.
    const i32 teams = static_cast<i32>(mem_read32(game_options_block::team_count));
    for (u32 t = 0; t < positions; ++t) {
        const u32 slot = mem_read32(menu_state_block::slot_team_table + 4 * t);
        const bool playing = static_cast<i32>(t) < teams && slot < team_record::count;
        for (u32 k = 0; k < team_size; ++k) {
            const u32 c = team_size * t + k;
            if (!playing) {
                // 3.2.
                keep_out(c);
            } else if (mem_read32(team_record::at(slot) + team_record::in_use + 4 * (k + 1)) != 0) {
                // 3.1.
                mem_write32(cs::at(c) + cs::state, cs::playing);
                mem_write32(cs::at(c) + cs::last_health, mem_read32(cr::at(c) + cr::health));
            } else {
                keep_out(c);
                mem_write32(cr::at(c) + cr::speed_x, 0);
                mem_write32(cr::at(c) + cr::speed_y, 0);
            }
            back_edge();
        }
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
