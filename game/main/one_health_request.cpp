// The menu's request to bring every creature still in play down to one point
// of health, carried out through the creatures' pending damage.
#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/turn_tracking.h"
#include "game/physics/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

// reduce_health_to_one (0x405b19): every creature in play with health left
// after its pending damage gets pending damage health - 1, and the health
// that takes beyond the pending damage is kept out of the turn statistics'
// next booking (its last booked health lowered by as much); speech_events
// applies it, sum_team_health recomputes the team totals, and the request and
// the damage flag are cleared. Calls speech_events and sum_team_health. EDX
// and ESI kept; EAX changed.
GUEST_FUNCTION(reduce_health_to_one) {
    push_registers({edx, esi});
    // 1.
    for (regs.eax = 0; regs.eax < creature_record::size * creature_record::count; regs.eax += creature_record::size) {
        const u32 record = creature_record::first + regs.eax;
        const u32 health = mem_read32(record + creature_record::health);
        if (mem_read32(record + creature_record::x) != 0 && mem_read32(record + creature_record::out_of_play) == 0 &&
            static_cast<i32>(health - mem_read32(record + creature_record::pending_damage)) > 0) {
            // What the pending damage held already is a turn's; the rest is
            // the rule's, and no turn's booking sees it.
            keep_out_of_the_booking(regs.eax / creature_record::size,
                                    health - 1 - mem_read32(record + creature_record::pending_damage));
            mem_write32(record + creature_record::pending_damage, health - 1);
        }
        back_edge();
    }
    guest_call(speech_events, reduce_health_to_one_address);  // 2.
    regs.esi = 0;                                             // 3.
    guest_call(sum_team_health, reduce_health_to_one_address);
    mem_write32(turn_state_block::damage_phase, 0);  // 4.
    mem_write32(game_options_block::one_health_request, 0);
    pop_registers({edx, esi});
    guest_return();
}

}  // namespace krnx
