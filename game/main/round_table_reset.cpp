// The reset of every per-round table before a round: the turn state, the
// replay, the occupancy masks, the creature records, the message bar, the
// mouse, the crate schedule and the free-slot markers of every object kind.
#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/round_tables.h"
#include "host/core/saved_registers.h"
#include "game/main/turn_state.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"

namespace krnx {

namespace {

constexpr u32 no_creature = 16;
constexpr u32 tool_panel_redraw_ticks = 100;
constexpr u32 first_crate_turn_lo = 2, first_crate_turn_hi = 5;

// The first dword of each record of a table.
void clear_first_words(const round_tables::record_table& table, u32 field = 0) {
    // Only one dword per record is written, which is enough to mark the slot free; the other bytes
    // keep the previous round's values, so code that takes a slot can't count on them being zero.
    // The field offset serves tables whose marker isn't at the record start: particles pass 2, so
    // record 0 is cleared at 0x4c0f4e + 2 = 0x4c0f50.
    for (u32 n = 0; n < table.count; ++n) {
        mem_write32(table.first + table.size * n + field, 0);
        back_edge();
    }
}

// The count is in dwords, not bytes, and the dwords lie back to back.
void clear_dwords(u32 first, u32 count) {
    for (u32 n = 0; n < count; ++n) {
        mem_write32(first + 4 * n, 0);
        back_edge();
    }
}

}  // namespace

// reset_round_tables (0x403934): no arguments. Calls reset_turn_state,
// clear_team_crate_flags, replay_reset, clear_occupancy, setup_creatures,
// mirror_sprite_sheet, update_message_bar, setup_mouse and random_range(2, 5)
// in that order. EBX, ECX, EDX, ESI, EDI and EBP kept; EAX changed.
GUEST_FUNCTION(reset_round_tables) {
    push_callee_saved();                                       // 1.
    guest_call(reset_turn_state, reset_round_tables_address);  // 2.
    mem_write32(round_globals_block::round_end_countdown,
                static_cast<u32>(-1));                               // 3.
    guest_call(clear_team_crate_flags, reset_round_tables_address);  // 4.
    guest_call(replay_reset, reset_round_tables_address);
    // 5.
    mem_write32(round_globals_block::game_pause_flag, 0);
    // The "none" marker is 16, not 0, so this field can't be cleared along with the zeroed ones.
    mem_write32(turn_state_block::last_hit_creature, no_creature);
    mem_write32(round_globals_block::last_team_bar_tick, 0);
    mem_write32(turn_state_block::round_in_play, 1);
    mem_write32(turn_state_block::controls_enabled, 1);
    mem_write32(turn_state_block::camera_hold, 0);
    mem_write32(game_options_block::tool_panel_refresh_ticks, tool_panel_redraw_ticks);
    // 6.
    guest_call(clear_occupancy, reset_round_tables_address);
    // Runs after clear_occupancy; in the reverse order, any occupancy marks made while setting up
    // the creatures would be wiped.
    guest_call(setup_creatures, reset_round_tables_address);
    guest_call(mirror_sprite_sheet, reset_round_tables_address);
    // 7.
    for (u32 n = 0; n < round_tables::message_bar_strip_size; ++n) {
        // Filled before update_message_bar runs, since a later fill would erase anything that call
        // puts in the strip.
        mem_write8(round_tables::message_bar_strip + n, 0x80);
        back_edge();
    }
    // 8.
    guest_call(update_message_bar, reset_round_tables_address);
    guest_call(setup_mouse, reset_round_tables_address);
    // 9.
    mem_write32(turn_state_block::creature_damage_mode, 0);
    mem_write32(turn_state_block::round_turn_count, 0);
    // 10.
    regs.eax = first_crate_turn_lo;
    // random_range takes its bounds in EAX and EDX and hands the result back in EAX, which must be
    // stored before another call overwrites it.
    regs.edx = first_crate_turn_hi;
    guest_call(random_range, reset_round_tables_address);
    mem_write32(round_tables::next_crate_turn, regs.eax);
    // 11.
    mem_write32(round_tables::crates_dropped, 0);
    mem_write32(turn_state_block::round_turn_count, 0);
    mem_write32(turn_state_block::handover_step, 0);
    mem_write32(turn_state_block::tool_switch_setting, 1);
    // 12.
    clear_dwords(turn_state_block::team_out_announced, 4);
    // 13.
    clear_first_words(round_tables::fragment_records);
    // The last of the eight slots is cleared at 0x628032 + 36 * 7 = 0x62812e.
    clear_first_words(round_tables::steered_projectile_records);
    clear_first_words(round_tables::bouncing_projectile_record);
    clear_first_words(round_tables::chunk_records);
    clear_first_words(round_tables::crate_records);
    // 14.
    clear_dwords(round_tables::particle_group_flags, round_tables::particle_group_count);
    clear_dwords(round_tables::effect_group_flags, round_tables::effect_group_count);
    clear_first_words(round_tables::effect_records);
    clear_first_words(round_tables::walker_record);
    // 15.
    for (u32 n = 0; n < round_tables::mine_records.count; ++n) {
        // A mine needs more than its x cleared: the speeds, animation counter and timer go to 0
        // too, while the remaining bytes of the 40 stay as they were. For mine 1, offset 0x20 is
        // at 0x627182 + 40 + 0x20 = 0x6271ca.
        for (u32 field : round_tables::mine_fields)
            mem_write32(round_tables::mine_records.first + round_tables::mine_records.size * n + field, 0);
        back_edge();
    }
    // 16.
    clear_first_words(round_tables::particle_records, round_tables::particle_x);
    // 17.
    for (u32 group = 0; group < round_tables::particle_group_count; ++group) {
        // Four dwords fill one 16-byte entry exactly, and each group gets the same colours 65 to
        // 68; group 3 starts 48 bytes into the table.
        for (u32 c = 0; c < 4; ++c)
            mem_write32(round_tables::particle_group_colours + round_tables::colour_entry_size * group + 4 * c,
                        round_tables::first_particle_colour + c);
        back_edge();
    }
    // Restores EDX, which step 10 used for an argument; EAX isn't among the saved registers, so
    // callers must not rely on it.
    pop_callee_saved();  // 18.
    guest_return();
}

}  // namespace krnx
