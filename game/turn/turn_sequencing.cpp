// The phases of a turn, once every game tick: the round-end sample, the close
// of a turn after a laid mine, the turn start delay, the end of a replay's
// playback and the hand-over to the next creature, plain or zoomed; and the
// Space actions that end the turn or take a whole team out of play.
#include "game/main/creature_record.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/renderer/sine_table.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;
namespace rg = round_globals_block;

constexpr u32 round_end_camera_hold = 100, turn_close_camera_hold = 50, space_camera_hold = 50;
// The round-end sample: 67 when the last team in play has lost a creature, else 61.
constexpr u32 team_hurt_sample = 67, round_end_sample = 61, space_sample = 50;
constexpr u32 full_volume = 255;
constexpr u32 start_delay = 50;
constexpr u32 playing_back = 3, playback_done = 4;
// The plain hand-over ends once the camera is this near its target, in
// quarter pixels, measured as the plain sum of the two signed distances.
constexpr i32 camera_near = 1024;
// The zoomed hand-over: +16 a tick from 1, the next creature chosen at 17,
// over once past 2048; its zoom follows two thirds of the sine's first half.
constexpr u32 zoom_step = 16, first_zoom_step = 17;
constexpr i32 last_zoom_step = 2048;
constexpr u32 camera_mode_zoomed = 2, zoom_one_to_one = 0x10000;
constexpr u32 rest_power = 16;
constexpr u32 end_turn_mode = 1, team_out_mode = 2;
constexpr u32 first_team_digit = '1';

// The sample at the current creature's place, at full volume, from the bank
// of the team of the creature in ECX.
void play_at_current_creature(u32 sample, u32 bank_creature, u32 from) {
    regs.eax = mem_read32(ts::current_creature);
    regs.ecx = bank_creature;
    regs.ebx = full_volume;
    guest_call(creature_pan, from);
    regs.edx = regs.eax;
    regs.eax = sample;
    guest_call(play_sound, from);
}

}  // namespace

// turn_sequence_tick (0x40941c): no arguments, no result; every game tick.
// Counts the round end, the close of the turn after a laid mine and the turn
// start delay down, ends a playback that has reached its target, and plays
// the hand-over (start_next_turn on the zoomed one's first step). Calls
// creature_pan and play_sound for the round-end sample. Keeps EBX, ECX, EDX,
// ESI, EDI, EBP; EAX changed.
GUEST_FUNCTION(turn_sequence_tick) {
    push_callee_saved();
    // 1.
    if (read_i32(rg::round_end_countdown) > 0) {
        mem_write32(ts::camera_hold, round_end_camera_hold);
        mem_write32(rg::round_end_countdown, mem_read32(rg::round_end_countdown) - 1);
        if (mem_read32(rg::round_end_countdown) == 0) {
            const u32 last_team = mem_read32(rg::last_team_in_play);
            if (mem_read32(rg::team_loss_flags + 4 * last_team) != 0) {
                play_at_current_creature(team_hurt_sample, last_team * 4, turn_sequence_tick_address);
            } else {
                mem_write32(rg::round_end_countdown, static_cast<u32>(-1));
                play_at_current_creature(round_end_sample, mem_read32(ts::current_creature),
                                         turn_sequence_tick_address);
            }
        }
    }
    // 2.
    if (mem_read32(ts::tool_close_countdown) != 0) {
        mem_write32(ts::tool_close_countdown, mem_read32(ts::tool_close_countdown) - 1);
        if (mem_read32(ts::tool_close_countdown) == 0) {
            mem_write32(ts::controls_enabled, 0);
            mem_write32(ts::input_blocked, 1);
            const u32 record = cr::at(mem_read32(ts::current_creature));
            mem_write32(record + cr::fall_counter, 0);
            mem_write32(record + cr::walking, 0);
            mem_write32(ts::camera_hold, turn_close_camera_hold);
        }
    }
    // 3.
    if (mem_read32(ts::turn_start_delay) != 0) {
        mem_write32(ts::turn_start_delay, mem_read32(ts::turn_start_delay) - 1);
        if (mem_read32(ts::turn_start_delay) == 0) mem_write32(ts::input_blocked, 0);
    }
    // 4.
    if (mem_read32(rg::replay_state) == playing_back &&
        mem_read32(rg::replay_event_count) == mem_read32(rg::replay_event_target))
        mem_write32(rg::replay_state, playback_done);
    // 5.
    if (mem_read32(ts::handover_step) != 0 && mem_read32(ts::handover_zoom_active) == 0) {
        mem_write32(ts::turn_countdown, mem_read32(ts::turn_length));
        mem_write32(ts::input_blocked, 1);
        const u32 to_target = (mem_read32(ts::camera_target_x) - mem_read32(ts::camera_x)) +
                              (mem_read32(ts::camera_target_y) - mem_read32(ts::camera_y));
        if (static_cast<i32>(to_target) < camera_near) {
            mem_write32(ts::handover_step, 0);
            mem_write32(ts::turn_start_delay, start_delay);
        }
    }
    // 6.
    if (mem_read32(ts::handover_zoom_active) != 0) {
        mem_write32(ts::input_blocked, 1);
        mem_write32(ts::camera_follow_mode, camera_mode_zoomed);
        mem_write32(ts::handover_step, mem_read32(ts::handover_step) + zoom_step);
        if (read_i32(ts::handover_step) > last_zoom_step) {
            mem_write32(ts::handover_step, 0);
            mem_write32(ts::camera_follow_mode, 0);
            mem_write32(ts::handover_zoom_active, 0);
            mem_write32(ts::turn_start_delay, start_delay);
        } else if (mem_read32(ts::handover_step) == first_zoom_step) {
            guest_call(start_next_turn, turn_sequence_tick_address);
        }
        regs.eax = mem_read32(fine_sine_table::at(mem_read32(ts::handover_step))) * 2;
        mem_write32(ts::zoom, zoom_one_to_one + static_cast<u32>(static_cast<i32>(regs.eax) / 3));
    }
    // 7.
    pop_callee_saved();
    guest_return();
}

// perform_space_action (0x40969a): no arguments, no result. While the camera
// is held the Space press is cancelled (power back to rest, the charge and
// the Space key cleared); else the pending Space action runs (end the turn,
// or take the current creature's team out of play with show_message) and
// sample 50 plays at the current creature (creature_pan, play_sound). Keeps
// EBX, ECX, EDX, ESI, EDI; EAX changed.
GUEST_FUNCTION(perform_space_action) {
    // 1.
    push_registers({ebx, ecx, edx, esi, edi});
    if (mem_read32(ts::camera_hold) != 0) {
        // 2.
        mem_write32(ts::shot_power, rest_power);
        mem_write32(ts::shot_charging, 0);
        mem_write8(key_state_snapshot::at(key_state_snapshot::space), 0);
    } else {
        // 3.
        mem_write32(ts::tool_reset_pending, 1);
        const u32 mode = mem_read32(ts::space_action_mode);
        if (mode == end_turn_mode) {
            mem_write32(ts::controls_enabled, 0);
            mem_write32(ts::input_blocked, 1);
            mem_write32(ts::camera_hold, space_camera_hold);
            mem_write32(ts::turn_start_delay, 0);
        } else if (mode == team_out_mode) {
            const u32 current = mem_read32(ts::current_creature);
            const u32 first = current & ~3u;
            mem_write32(ts::controls_enabled, 0);
            mem_write32(ts::input_blocked, 1);
            mem_write32(ts::camera_hold, space_camera_hold);
            mem_write32(cr::at(first) + cr::out_of_play, 1);
            mem_write32(cr::at(first + 1) + cr::out_of_play, 1);
            mem_write32(cr::at(first + 2) + cr::out_of_play, 1);
            mem_write32(cr::at(first + 3) + cr::out_of_play, 1);
            mem_write8(text_line_table::team_out_message + text_line_table::team_out_digit_column,
                       static_cast<u8>(first_team_digit + current / 4));
            regs.eax = text_line_table::team_out_message;
            guest_call(show_message, perform_space_action_address);
        }
        // 4.
        const u32 current = mem_read32(ts::current_creature);
        play_at_current_creature(space_sample, current, perform_space_action_address);
    }
    // 5.
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

}  // namespace krnx
