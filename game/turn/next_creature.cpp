// Who plays next: the teams after the current one in turn, and in each team
// the creatures after the one that played last, the first creature still on
// the playfield and in play taking the turn.
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ts = turn_state_block;
namespace cr = creature_record;

constexpr u32 nobody = static_cast<u32>(-1);
constexpr u32 teams = 4, members = 4;

// The two locals below the saved registers: the team cursor at ESP, the
// creature found at ESP + 4.
u32 team_cursor() { return regs.esp; }
u32 found() { return regs.esp + 4; }

void open_search() {
    push_registers({ebx, ecx, edx, esi, edi});
    regs.esp -= 8;
    mem_write32(found(), nobody);
    mem_write32(team_cursor(), mem_read32(ts::current_team));
}

void close_search() {
    regs.esp += 8;
    back_edge();
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// The search of both functions. ESI counts the teams, EDI the creatures of a
// team, ECX is the team, EDX the member, EBX the member's record offset (left
// in EAX). A creature qualifies when it is on the playfield (x not 0) and not
// out of play; when one does, both counts are pushed to the end. The team's
// last index is advanced only when remember is set.
void search(bool remember) {
    for (regs.esi = 0; regs.esi < teams; ++regs.esi) {
        back_edge();
        regs.ecx = (mem_read32(team_cursor()) + 1) & 3;
        mem_write32(team_cursor(), regs.ecx);
        regs.edx = mem_read32(ts::team_last_index + 4 * regs.ecx);
        for (regs.edi = 0; regs.edi < members; ++regs.edi) {
            back_edge();
            regs.edx = (regs.edx + 1) & 3;
            regs.ebx = (regs.ecx * members + regs.edx) * cr::size;
            regs.eax = regs.ebx;
            const u32 record = cr::first + regs.ebx;
            if (mem_read32(record + cr::x) != 0 && mem_read32(record + cr::out_of_play) == 0) {
                mem_write32(found(), regs.ecx * members + regs.edx);
                if (remember) mem_write32(ts::team_last_index + 4 * regs.ecx, regs.edx);
                regs.edi = members;
                regs.esi = teams;
            }
        }
    }
}

}  // namespace

// select_next_creature (0x408ac6): no arguments. Passes the turn to the next
// creature that qualifies: teams current + 1, + 2, + 3 and current, in each
// the members after its last index (the last index itself tried last); the
// creature found becomes current_creature, its team current_team and its
// member the team's last index. With nobody found nothing changes. EBX, ECX,
// EDX, ESI, EDI kept; EAX = the new current team, or the record offset of the
// last creature looked at when nobody qualified.
GUEST_FUNCTION(select_next_creature) {
    open_search();  // 1.
    search(true);   // 2.
    // 3.
    const u32 n = mem_read32(found());
    if (static_cast<i32>(n) >= 0) {
        mem_write32(ts::current_creature, n);
        regs.eax = mem_read32(team_cursor());
        mem_write32(ts::current_team, regs.eax);
    }
    back_edge();
    close_search();  // 4.
}

// peek_next_creature (0x408a3e): no arguments. EAX = the creature that
// select_next_creature would choose now, or current_creature when none
// qualifies; nothing is written but the stack. EBX, ECX, EDX, ESI, EDI kept.
GUEST_FUNCTION(peek_next_creature) {
    open_search();  // 1.
    search(false);  // 2.
    // 3.
    regs.eax = mem_read32(found());
    if (static_cast<i32>(regs.eax) < 0) regs.eax = mem_read32(ts::current_creature);
    close_search();  // 4.
}

}  // namespace krnx
