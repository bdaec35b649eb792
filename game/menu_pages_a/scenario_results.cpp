// The score of a scenario series and the list of the ten best series in the
// settings image: a won scenario's score added, the ended series entered,
// ordered and saved with the player's own settings.
#include "game/main/creature_record.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/scenario_record.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace sr = scenario_record;
namespace re = scenario_result_entry;
namespace cr = creature_record;

constexpr u32 name_bytes = 8;
constexpr i32 ticks_a_second = 50, creature_bonus = 100;
constexpr u32 team_creatures = 4;

i32 score_of(u32 entry) { return read_i32(re::at(entry) + re::score); }

void exchange32(u32 a, u32 b) {
    const u32 kept = mem_read32(a);
    mem_write32(a, mem_read32(b));
    mem_write32(b, kept);
}

// The same entry of the copy of the image that a series saves.
constexpr u32 in_backup(u32 address) { return settings_backup::first + (address - settings_image::first); }

}  // namespace

// sort_scenario_results (0x43013c): no arguments. Orders the 11 result entries
// by score, highest first, by exchanges: for each w, every i whose score is
// below w's trades its score, reached count and 8 name bytes with w (bytes
// 8-15 stay). Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(sort_scenario_results) {
    push_callee_saved();
    for (u32 w = 0; w < re::count; ++w) {
        for (u32 i = 0; i < re::count; ++i) {
            if (score_of(i) < score_of(w)) {
                const u32 a = re::at(i), b = re::at(w);
                exchange32(a + re::score, b + re::score);
                exchange32(a + re::reached, b + re::reached);
                for (u32 k = 0; k < name_bytes; ++k) {
                    const u8 kept = mem_read8(a + re::name + k);
                    mem_write8(a + re::name + k, mem_read8(b + re::name + k));
                    mem_write8(b + re::name + k, kept);
                    back_edge();
                }
            }
            back_edge();
        }
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

// add_scenario_score (0x4301ba): no arguments; from page 21 after a won
// scenario. The scenario's base score less a second per 50 ticks of the round
// (never below half the base), plus 100 and the health of each of playing
// team 0's creatures still on the landscape, added to scenario_score. Keeps
// EBX, ECX, EDX, ESI.
GUEST_FUNCTION(add_scenario_score) {
    push_registers({ebx, ecx, edx, esi});
    // 1.-3.
    const i32 base = read_i32(sr::at(mem_read32(sr::scenario_number)) + sr::base_score);
    const i32 seconds = read_i32(round_timer::round_ticks_played) / ticks_a_second;
    u32 score = static_cast<u32>(base) - static_cast<u32>(seconds);
    // 4.
    if (static_cast<i32>(score) < base / 2) score = static_cast<u32>(base / 2);
    // 5.
    for (u32 c = 0; c < team_creatures; ++c) {
        if (mem_read32(cr::at(c) + cr::x) != 0) score += mem_read32(cr::at(c) + cr::health) + creature_bonus;
        back_edge();
    }
    // 6.
    mem_write32(sr::scenario_score, mem_read32(sr::scenario_score) + score);
    regs.eax = mem_read32(sr::scenario_score);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// record_scenario_result (0x430223): no arguments; from page 44's opener. In
// scenario mode enters the series (scenarios reached, score, the first 8
// characters of playing team 0's name) into entry 10, orders the list, copies
// it into settings_backup (bytes 8-15 of each entry excepted), saves that
// copy (save_settings_backup) and zeroes the score; otherwise does nothing.
// Keeps EBX, ECX, EDX, ESI; outside scenario mode EAX too.
GUEST_FUNCTION(record_scenario_result) {
    push_registers({ebx, ecx, edx, esi});
    // 2.
    if (mem_read32(round_globals_block::scenario_mode_flag) != 0) {
        // 3.
        const u32 entry = re::at(re::count - 1);
        mem_write32(entry + re::reached, mem_read32(sr::scenario_number) + 1);
        mem_write32(entry + re::score, mem_read32(sr::scenario_score));
        const u32 team = team_record::at(mem_read32(menu_state_block::slot_team_table));
        for (u32 k = 0; k < name_bytes; ++k) {
            mem_write8(entry + re::name + k, mem_read8(team + k));
            back_edge();
        }
        // 4.
        guest_call(sort_scenario_results, record_scenario_result_address);
        // 5.
        for (u32 c = 0; c < re::count; ++c) {
            const u32 e = re::at(c);
            mem_write32(in_backup(e + re::score), mem_read32(e + re::score));
            mem_write32(in_backup(e + re::reached), mem_read32(e + re::reached));
            for (u32 k = 0; k < name_bytes; ++k) {
                mem_write8(in_backup(e + re::name + k), mem_read8(e + re::name + k));
                back_edge();
            }
            back_edge();
        }
        // 6.-7.
        guest_call(save_settings_backup, record_scenario_result_address);
        mem_write32(sr::scenario_score, 0);
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
