// Damage accounting: every hurt of a creature collects in its pending damage,
// which the settlement at the turn change takes off the health. Once the
// turn's first settlement has run, damage that reaches the health zeroes it
// at once.
#include "game/main/creature_record.h"
#include "game/physics/entries.h"
#include "game/main/turn_state.h"

namespace krnx {

namespace cr = creature_record;

// add_damage (0x40f494): EAX = creature n, EDX = damage (signed, not
// checked). Adds the damage to the pending damage; while damage applies at
// once and the pending damage reaches the health, health and pending damage
// become 0 and the damage mark 1. EAX = 172 n; EDX = the damage, or 1 when
// the health was zeroed. EBX, ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(add_damage) {
    regs.eax *= cr::size;
    const u32 record = cr::first + regs.eax;
    // 1.
    const u32 pending = mem_read32(record + cr::pending_damage) + regs.edx;
    mem_write32(record + cr::pending_damage, pending);
    // 2.
    if (mem_read32(turn_state_block::damage_phase) != 0 &&
        static_cast<i32>(pending) >= static_cast<i32>(mem_read32(record + cr::health))) {
        regs.edx = 1;
        mem_write32(record + cr::health, 0);
        mem_write32(record + cr::pending_damage, 0);
        mem_write32(record + cr::damage_mark, regs.edx);
    }
    guest_return();
}

}  // namespace krnx
