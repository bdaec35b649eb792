#pragma once
// What the code around the turn statistics does to them: the evaluation of a
// stopped round books the turn still followed, and the health the game's own
// rules take is kept out of the next booking.
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "host/core/guest.h"

namespace krnx {

// A round stopped (by the turn code or by its time) awaits its evaluation
// with the turn that ended still followed, so that whatever settles on the
// landscape until then (the last creature's death and blast) counts to that
// turn. The evaluation books it, as a change of turn would, before the round
// is ranked, and holds the tracking after it. Nothing when no turn is
// followed. Changes EAX; record_turn_stats is called with the caller's
// return address.
void book_turn_before_evaluation(u32 caller_address);

// The tracking held after the round's stop, the turn of creature k booked
// (turn_tracking_block::no_turn_to_pass when the turn had already passed on).
inline void hold_turn_tracking(u32 k) {
    mem_write32(turn_tracking_block::tracked_creature, static_cast<u32>(turn_tracking_block::held_after(k)));
    mem_write32(turn_tracking_block::turn_event_seen, 0);
}

// Health that the game's rules take from creature n (extra time bringing
// every creature down to one point) is nobody's damage: its last booked
// health goes down by as much, so the next booking sees only what the turns
// did.
inline void keep_out_of_the_booking(u32 n, u32 taken) {
    const u32 last = creature_stats_record::at(n) + creature_stats_record::last_health;
    mem_write32(last, mem_read32(last) - taken);
}

}  // namespace krnx
