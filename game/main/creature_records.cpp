// Creature records: the start state of the 16 creature records for a round,
// the first turn, and the count of creatures on the landscape.
#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/round_setup_data.h"
#include "game/main/text_line_table.h"
#include "host/core/saved_registers.h"
#include "game/main/turn_state.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"

namespace krnx {

namespace {

// The start value of every field that setup_creatures writes (health aside).
struct field_value {
    u32 offset;
    u32 value;
};
constexpr field_value start_values[] = {
    {creature_record::animation_phase, 0},
    {creature_record::action_state, 0},
    {creature_record::action_word, 0},
    {creature_record::speed_x, 0},
    {creature_record::speed_y, 256},
    {creature_record::x, 1},
    {creature_record::y, 0},
    {creature_record::box_x, 1},
    {creature_record::box_y, 10},
    {creature_record::motion_word, 0},
    {creature_record::facing, 0},
    {creature_record::marker_word, 0},
    {creature_record::moving, 0},
    {creature_record::fall_counter, 0},
    {creature_record::slippery, 0},
    {creature_record::tool_state, 4},
    {creature_record::kept_tool, 0},
    {creature_record::walking, 0},
    {creature_record::damage_mark, 0},
    {creature_record::pending_damage, 0},
    {creature_record::damage_countdown, 0},
    {creature_record::tool_parameter, 50},
    {creature_record::last_attacker, 0xFFFFFFFFu},
    {creature_record::update_request, 16},
    {creature_record::out_of_play, 0},
    {creature_record::kept_aim_angle, 0},
    {creature_record::marker_release, 0},
    {creature_record::saved_timer_setting, 150},
    {creature_record::saved_switch_setting, 1},
    {creature_record::option_slot_5, 0},
    {creature_record::option_slot_3, 0},
    {creature_record::option_slot_9, 0},
    {creature_record::box_offset_x, 0},
    {creature_record::box_offset_y, 0},
    {creature_record::sprite_set, 0x4f1db0},
    {creature_record::second_sprite_set, 0x4f1db0},
};

}  // namespace

// count_creatures_in_play (0x402ce8): no arguments; creatures_in_play_count :=
// the number of the 16 records whose x is not 0. EDX kept; EAX changed.
GUEST_FUNCTION(count_creatures_in_play) {
    push32(regs.edx);
    mem_write32(game_options_block::creatures_in_play_count, 0);
    regs.eax = 0;
    for (;;) {
        if (mem_read32(creature_record::at(regs.eax) + creature_record::x) != 0)
            mem_write32(game_options_block::creatures_in_play_count,
                        mem_read32(game_options_block::creatures_in_play_count) + 1);
        if (++regs.eax == creature_record::count) break;
        back_edge();
    }
    regs.edx = pop32();
    guest_return();
}

// setup_creatures (0x403635): no arguments; every record in its start state
// with its team's start health, the turn-sequencing and last-played words,
// then random_range(0, teams - 1) picks the first team: current team :=
// (r - 1) AND 3 and select_next_creature passes the turn on; the chosen
// creature gets tool state 16, the current tool is 16 with the line of tool 0;
// build_creature_labels, build_team_labels. EBX, ECX, EDX, ESI, EDI and EBP
// kept; EAX changed.
GUEST_FUNCTION(setup_creatures) {
    // 1.
    push_callee_saved();
    // 2.
    for (regs.esi = 0;; ++regs.esi) {
        const u32 record = creature_record::at(regs.esi);
        for (const field_value& field : start_values) mem_write32(record + field.offset, field.value);
        mem_write32(record + creature_record::health,
                    mem_read32(game_options_block::start_health + 4 * (regs.esi / 4)));
        if (regs.esi + 1 == creature_record::count) break;
        back_edge();
    }
    // 3.-5.
    mem_write32(turn_state_block::tool_timer_setting, 150);
    mem_write32(turn_state_block::tool_switch_setting, 1);
    mem_write32(round_globals_block::team_loss_flags, 0);
    mem_write32(round_globals_block::team_loss_flags + 4, 16);
    mem_write32(round_globals_block::team_loss_flags + 8, 16);
    mem_write32(round_globals_block::team_loss_flags + 12, 16);
    mem_write32(turn_state_block::team_last_index, 3);
    mem_write32(turn_state_block::team_last_index + 4, 3);
    mem_write32(turn_state_block::team_last_index + 8, 3);
    mem_write32(turn_state_block::team_last_index + 12, 3);
    // 6.
    regs.eax = 0;
    regs.edx = mem_read32(game_options_block::team_count) - 1;
    guest_call(random_range, setup_creatures_address);
    mem_write32(turn_state_block::current_team, (regs.eax - 1) & 3);
    // 7.
    guest_call(select_next_creature, setup_creatures_address);
    // 8.
    mem_write32(creature_record::at(mem_read32(turn_state_block::current_creature)) + creature_record::tool_state, 16);
    mem_write32(turn_state_block::current_tool, 16);
    mem_write32(turn_state_block::current_tool_line, text_line_table::tool_lines);
    // 9.
    guest_call(build_creature_labels, setup_creatures_address);
    guest_call(build_team_labels, setup_creatures_address);
    // 10.
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
