// The set-up of one scenario of a scenario series: the player's own settings
// back from the copy, the scenario's options, tool amounts and opposing team
// written over them, and a match of two teams.
#include <iterator>

#include "game/main/game_options.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/scenario_record.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace sr = scenario_record;
namespace si = settings_image;

constexpr u32 tool(u32 k) { return si::tool_amounts + 4 * k; }

// A dword of the record and the settings word it goes to.
struct copied_word {
    u32 field, setting;
};
const copied_word copied_words[] = {
    {sr::turn_time, si::turn_time_option},
    {sr::word_38, si::word_461b5a},
    {sr::enemy_health, si::team_start_health + 4 * sr::enemy_team},
    {sr::enemy_control, si::team_control + 4 * sr::enemy_team},
    {sr::tool_10_delay, si::tool_10_delay},
    {sr::tool_1_delay, si::tool_1_delay},
    {sr::tool_11_delay, si::tool_11_delay},
    {sr::crate_drop, si::crate_drop_option},
    {sr::wind, si::wind_option},
    {sr::creature_switch, si::creature_switch_option},
    {sr::fall_damage, si::fall_damage_option},
    {sr::stock_carry_over, si::stock_carry_over_option},
    {sr::crate_contents, si::crate_contents_option},
    {sr::dud_mines, si::dud_mines_option},
    {sr::mine_fuse, si::mine_fuse_option},
    {sr::mine_count, si::mine_count_option},
    {sr::tool_20_amount, tool(20)},
    {sr::tool_18_amount, tool(18)},
};
// The tools whose amounts follow one another in the record from +0xda.
constexpr u32 record_tools[] = {0, 4, 10, 15, 1, 9, 12, 19, 2, 8, 13, 16, 3, 11, 14};

// The words every scenario sets to the same value.
struct fixed_word {
    u32 setting, value;
};
const fixed_word fixed_words[] = {
    {tool(5), 0xffffffffu},        {tool(6), 0xffffffffu},           {tool(7), 0xffffffffu},
    {tool(17), 0xffffffffu},       {si::random_placement_option, 1}, {si::wins_option, 2},
    {si::big_explosion_option, 0}, {si::placement_range_rule, 1},    {si::same_landscape_option, 0},
    {si::scenery_rule, 0},
};
constexpr u32 copied_bytes = 8;

void call(recompiled_fn& fn) { guest_call(fn, setup_scenario_address); }

}  // namespace

// setup_scenario (0x42fe80): EAX = scenario number n (0-24), playing team 0's
// record in the slot table. The first call of a series keeps the settings in
// settings_backup and zeroes the score; every call starts from that copy,
// clears the team tallies, writes record n's options, tool amounts, start
// health and opposing team (team record 19) over it, sets the creatures of
// both teams that play and a match of two teams. Calls backup_team_data (the
// first time), restore_team_data, clear_team_stats, set_team_creature_count
// twice. Keeps EBX, ECX, EDX, EDI, EBP; ESI untouched.
GUEST_FUNCTION(setup_scenario) {
    push_registers({ebx, ecx, edx, edi, ebp});
    regs.ecx = regs.eax;
    // 2.
    if (mem_read32(menu_page_words::scenario_backup_done) == 0) {
        call(backup_team_data);
        mem_write32(sr::scenario_score, 0);
        mem_write32(menu_page_words::scenario_backup_done, 1);
    }
    // 3.-4.
    call(restore_team_data);
    call(clear_team_stats);
    // 5.
    const u32 record = sr::at(regs.ecx);
    for (const copied_word& w : copied_words) mem_write32(w.setting, mem_read32(record + w.field));
    for (u32 k = 0; k < std::size(record_tools); ++k)
        mem_write32(tool(record_tools[k]), mem_read32(record + sr::tool_amounts + 4 * k));
    for (const fixed_word& w : fixed_words) mem_write32(w.setting, w.value);
    // 6.
    for (u32 i = 0; i < copied_bytes; ++i) {
        mem_write8(si::bytes_461b5e + i, mem_read8(record + sr::bytes_3c + i));
        back_edge();
    }
    // 7.
    const u32 enemy = team_record::at(sr::enemy_team);
    for (u32 j = 0; j < team_record::creature_name_length; ++j) {
        for (u32 k = 0; k < team_record::entries; ++k)
            mem_write8(enemy + team_record::entry(k) + j,
                       mem_read8(record + sr::enemy_names + team_record::entry(k) + j));
        back_edge();
    }
    // 8.
    const u32 own = mem_read32(menu_state_block::slot_team_table);
    mem_write32(si::team_start_health + 4 * own, mem_read32(record + sr::own_health));
    regs.eax = own;
    regs.edx = mem_read32(record + sr::own_creatures);
    call(set_team_creature_count);
    // 9.
    regs.eax = sr::enemy_team;
    regs.edx = mem_read32(record + sr::enemy_creatures);
    call(set_team_creature_count);
    // 10.
    mem_write32(game_options_block::team_count, 2);
    pop_registers({ebx, ecx, edx, edi, ebp});
    guest_return();
}

}  // namespace krnx
