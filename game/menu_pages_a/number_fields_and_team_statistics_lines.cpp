// Numbers written into fixed-width text fields, the 16 team statistics lines
// and the league order of the team records.
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace st = team_stats_record;

constexpr u32 listed_teams = 16, most_passes = 255;

i32 stat(u32 t, u32 offset) { return static_cast<i32>(mem_read32(st::at(t) + offset)); }
i32 in_use(u32 t) { return static_cast<i32>(mem_read32(team_record::at(t) + team_record::in_use)); }

void write_number(u32 field, u32 value, u32 return_address) {
    regs.eax = field;
    regs.edx = value;
    regs.ebx = 4;
    guest_call(int_to_text, return_address);
}

// Whether the pair a, b of the order changes places (the four rules in order).
bool swaps(u32 a, u32 b) {
    const i32 score_a = stat(a, st::score), score_b = stat(b, st::score);
    const i32 played_a = stat(a, st::played), played_b = stat(b, st::played);
    if (score_a < score_b && played_b != 0) return true;
    if (played_a == 0 && played_b != 0) return true;
    if (score_a == score_b && played_b != 0 && played_b < played_a) return true;
    return in_use(a) < in_use(b);
}

}  // namespace

// int_to_text (0x411013): EAX = field, EDX = value, EBX = width. Writes the
// absolute value right-aligned into the EBX characters, spaces on the left;
// digits that do not fit are dropped from the top; no sign, no terminator.
// The value is taken as the guest takes it: the most negative one stays
// 2147483648. EAX, EBX, EDX changed; ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(int_to_text) {
    const u32 field = regs.eax;
    u32 v = static_cast<i32>(regs.edx) < 0 ? 0u - regs.edx : regs.edx;  // 1.
    i32 i = static_cast<i32>(regs.ebx) - 1;
    if (v == 0) mem_write8(field + static_cast<u32>(i--), '0');  // 2.
    while (v != 0 && i >= 0) {                                   // 3.
        back_edge();
        mem_write8(field + static_cast<u32>(i--), '0' + v % 10);
        v /= 10;
    }
    for (; i >= 0; --i) {  // 4.
        back_edge();
        mem_write8(field + static_cast<u32>(i), ' ');
    }
    regs.eax = field;
    regs.edx = v;
    regs.ebx = static_cast<u32>(i);
    guest_return();
}

// build_team_lines (0x411069): rewrites the name, played, won, kills, losses
// and signed difference fields of the 16 team statistics lines. Calls
// int_to_text. All registers but EAX kept.
GUEST_FUNCTION(build_team_lines) {
    push_callee_saved();
    for (regs.ecx = 0; regs.ecx < listed_teams; ++regs.ecx) {
        back_edge();
        regs.edi = mem_read32(menu_state_block::team_line_table + 4 * regs.ecx);
        const u32 t = regs.ecx;
        for (u32 k = 0; k < team_record::team_name_length; ++k)  // 1.
            mem_write8(regs.edi + k, mem_read8(team_record::at(t) + k));
        // 2.
        write_number(regs.edi + 9, mem_read32(st::at(t) + st::played), build_team_lines_address);
        write_number(regs.edi + 13, mem_read32(st::at(t) + st::won), build_team_lines_address);
        write_number(regs.edi + 17, mem_read32(st::at(t) + st::kills), build_team_lines_address);
        write_number(regs.edi + 21, mem_read32(st::at(t) + st::losses), build_team_lines_address);
        // 3.
        const i32 d = static_cast<i32>(mem_read32(st::at(t) + st::kills) - mem_read32(st::at(t) + st::losses));
        write_number(regs.edi + 25, static_cast<u32>(d), build_team_lines_address);
        // 4.
        u32 p = 25;
        if (mem_read8(regs.edi + 26) == ' ') p = 26;
        if (mem_read8(regs.edi + p + 1) == ' ') ++p;
        // 5.
        if (d > 0) mem_write8(regs.edi + p, '+');
        if (d < 0) mem_write8(regs.edi + p, '-');
    }
    pop_callee_saved();
    guest_return();
}

// sort_team_order (0x411194): team_order_table := 0..15, then passes of
// adjacent swaps (at most 255): best ranking score first, equal scores with
// fewer matches first, teams that never played behind, records in use ahead.
// All registers but EAX kept.
GUEST_FUNCTION(sort_team_order) {
    for (u32 i = 0; i < listed_teams; ++i) mem_write32(team_order_table::first + 4 * i, i);  // 1.
    // 2.
    for (u32 pass = 0; pass < most_passes; ++pass) {
        back_edge();
        bool swapped = false;
        for (u32 j = 0; j + 1 < listed_teams; ++j) {
            back_edge();
            const u32 a = mem_read32(team_order_table::first + 4 * j),
                      b = mem_read32(team_order_table::first + 4 * j + 4);
            if (swaps(a, b)) {
                mem_write32(team_order_table::first + 4 * j, b);
                mem_write32(team_order_table::first + 4 * j + 4, a);
                swapped = true;
            }
        }
        if (!swapped) break;  // 3.
    }
    guest_return();
}

}  // namespace krnx
