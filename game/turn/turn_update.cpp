// The per-tick control of the current creature's turn: the hand-over once the
// turn is over, the countdown cues of the last six seconds and the time-up,
// the private steps of the tools in hand, and the keys: Space charges and
// fires, Up and Down aim, Left and Right walk, Enter jumps, C centres the
// camera, Del steps the labels, Alt+M passes the turn within the team, and the
// tool keys choose tools.
#include "game/ai/computer_player.h"
#include "game/landscape/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;
namespace keys = key_state_snapshot;

// Scancodes, used through keys::at as byte offsets into the same key snapshot that holds
// keys::space and the cursor keys.
constexpr u32 key_c = 0x2e, key_m = 0x32, key_del = 0x53;
constexpr u32 full_volume = 255;
constexpr u32 countdown_cue = 30, time_up_sample = 45;
constexpr u32 charge_samples[] = {51, 22, 58};
// In ticks of turn_countdown: cues fall at 300, 250, 200, 150, 100 and 50, six in all.
constexpr i32 cue_from = 300, cue_every = 50;
constexpr u32 time_up_hold = 50, time_up_message_value = 50;
// The pinned value lies above cue_from, so an unlimited turn gives no countdown cue, and it is far
// enough from 0 to keep charging, walking and the idle action open.
constexpr u32 unlimited_turn_time = 70, pinned_countdown = 3549;
// Power 16 means that nothing is charged. Steps of 2 lead through 18 and 20 up to 150, which is
// still allowed; the 68th step gives 152 and forces the shot. The odd 17 only has to differ from
// rest so that step 18 fires.
constexpr i32 power_at_rest = 16, instant_power = 17, power_step = 2, power_limit = 150;
constexpr i32 idle_from_countdown = 150, idle_reload = 500;
constexpr u32 idle_action = 15;
constexpr i32 charge_from_countdown = 2, resting_speed = 256;
constexpr u32 charge_hold = 50;
constexpr u32 targeted_tool_state = 43, free_use_state = 52;
constexpr u32 sample_states[] = {0, 4, 36, 54, 67};
constexpr u32 instant_states[] = {6, 16, 20, 25, 31, 34, 39, 47, 51, 52, 56, 62};
constexpr u32 mouse_target_states[] = {22, 38};
constexpr u32 walking_speed_limit = 512;
constexpr u32 jump_start = 146;
constexpr i32 last_switch_round = 16;
constexpr u32 switch_delay = 25, focus_hold = 25;

bool key_down_now(u32 scancode) { return mem_read8(keys::at(scancode)) != 0; }
// Clears the key in the snapshot itself, so later steps of the same tick see it as up. Several
// steps rely on this to cancel a shot, a jump or a repeated use.
void release_key(u32 scancode) { mem_write8(keys::at(scancode), 0); }
// A word moved by a step, wrapping as the guest's add does.
void add_to(u32 address, i32 step) { mem_write32(address, mem_read32(address) + static_cast<u32>(step)); }

template <std::size_t n>
bool in_set(const u32 (&set)[n], u32 state) {
    for (u32 s : set)
        if (s == state) return true;
    return false;
}

// The stock of a tool in a team's row (0 none left, -1 unlimited).
u32 stock_of(u32 team, u32 tool) {
    // Rows are laid out team by team with 4 bytes per tool. Since -1 stands for unlimited, callers
    // test against 0 and not for a positive count.
    return mem_read32(tool_stock_table::first + 4 * (team * tool_stock_table::tool_count + tool));
}

// A sample at full volume, panned to the current creature, from its team's
// bank.
void play_at_current_creature(u32 sample) {
    // creature_pan takes the creature in EAX and returns the pan there, so the result must move to
    // EDX before EAX is loaded with the sample number.
    regs.eax = mem_read32(ts::current_creature);
    guest_call(creature_pan, turn_update_address);
    regs.edx = regs.eax;
    regs.eax = sample;
    regs.ebx = full_volume;
    regs.ecx = mem_read32(ts::current_creature);
    guest_call(play_sound, turn_update_address);
}

// Shared by the early exit of step 5 and the normal end; it undoes push_callee_saved. It does not
// end the C++ function, so a caller in mid-routine must return right after it.
void leave() {
    back_edge();
    pop_callee_saved();
    guest_return();
}

// 17. Space held: the Space action, then the charge when the creature may
// shoot the tool in hand.
void charge(u32 c, u32 record) {
    // 1.
    if (key_down_now(keys::space) && mem_read32(ts::space_action_mode) != 0)
        guest_call(perform_space_action, turn_update_address);
    // 2.
    if (key_down_now(keys::space)) guest_call(face_left_if_unset, turn_update_address);
    // 3.
    if (!key_down_now(keys::space) || mem_read32(record + cr::facing) == 0 || mem_read32(ts::controls_enabled) == 0)
        return;
    // 4.
    const u32 state = mem_read32(record + cr::tool_state);
    // Creatures are numbered four to a team, so creature 5 draws on the stock of team 1. An empty
    // stock stops the charge unless the tool state is free_use_state or the check is waived.
    if (stock_of(c / 4, mem_read32(ts::current_tool)) == 0 && state != free_use_state &&
        mem_read32(ts::stock_check_waived) == 0)
        return;
    // 5.
    const i32 speed_y = read_i32(record + cr::speed_y);
    // The countdown must be at least 3, and the vertical speed strictly between -256 and 256: 255
    // may charge, 256 may not.
    if (mem_read32(ts::placement_tool_active) != 0 || read_i32(ts::turn_countdown) <= charge_from_countdown ||
        mem_read32(ts::teleport_depart_ticks) != 0 || mem_read32(ts::teleport_arrive_ticks) != 0 ||
        speed_y <= -resting_speed || speed_y >= resting_speed)
        return;
    // 6.
    mem_write32(record + cr::update_request, 1);
    // Bars walking and jumping in step 21 of this same tick; step 12 clears it on a later tick
    // once Space is up.
    mem_write32(ts::shot_charging, 1);
    mem_write32(ts::turn_timer_stopped, 1);
    if (state == targeted_tool_state) {  // 7.
        // An x of 0 counts as no target: the clock, stopped just above, is let run again and the
        // power stays as it is. With a target the power grows, but the sample and the instant
        // states below are passed over.
        if (mem_read32(ts::target_point_x) == 0) {
            mem_write32(ts::turn_timer_stopped, 0);
            return;
        }
        mem_write32(ts::acted_this_tick, 1);
        mem_write32(ts::camera_hold, charge_hold);
        add_to(ts::shot_power, power_step);
        return;
    }
    // 8.
    mem_write32(ts::acted_this_tick, 1);
    // Renewed on each charging tick. A nonzero hold keeps step 1 from ending the turn, step 7 from
    // calling time and step 11 from stepping the labels.
    mem_write32(ts::camera_hold, charge_hold);
    // Must come before the power is raised: only the first charging tick still finds 16 here, so
    // the sample is played once per charge and not on each tick.
    if (read_i32(ts::shot_power) == power_at_rest && in_set(sample_states, state)) {
        regs.eax = 0;
        regs.edx = 2;
        guest_call(random_range, turn_update_address);
        play_at_current_creature(regs.eax == 0   ? charge_samples[0]
                                 : regs.eax == 1 ? charge_samples[1]
                                                 : charge_samples[2]);
    }
    add_to(ts::shot_power, power_step);
    // These tools need no held key. Power 17 with Space cleared looks to step 18 like a key just
    // let go, so use_tool runs in this same tick, provided cord_state and tool_use_done are 0.
    if (in_set(instant_states, state)) {
        write_i32(ts::shot_power, instant_power);
        release_key(keys::space);
    }
}

// 21. Walking and the jump's start, for a creature at rest on its feet.
void walk_and_jump(u32 c, u32 record) {
    // The speed is compared unsigned, so a negative, upward speed becomes a huge number and is
    // refused too; only 0 to 512 passes.
    if (mem_read32(record + cr::speed_y) > walking_speed_limit || mem_read32(ts::controls_enabled) == 0 ||
        mem_read32(ts::turn_countdown) == 0 || mem_read32(ts::shot_charging) != 0 ||
        mem_read32(ts::teleport_depart_ticks) != 0 || mem_read32(ts::teleport_arrive_ticks) != 0 ||
        mem_read32(ts::target_choice_active) != 0)
        return;
    // 1., 2.
    if (key_down_now(keys::cursor_left) && mem_read32(record + cr::fall_counter) == 0) {
        // EAX is the creature and EDX the direction. For the current creature, walk_creature
        // leaves its own bit out of occupancy_test_mask, which is why the full mask is put back at
        // the end of this function.
        regs.eax = c;
        regs.edx = static_cast<u32>(-1);
        guest_call(walk_creature, turn_update_address);
    }
    // Not an else: with both cursor keys down both calls are made, and the second reverses the
    // facing set by the first, which restarts the four-tick turn-about.
    if (key_down_now(keys::cursor_right) && mem_read32(record + cr::fall_counter) == 0) {
        regs.eax = c;
        regs.edx = 1;
        guest_call(walk_creature, turn_update_address);
    }
    // 3. The pixel just below the creature must be ground.
    if (key_down_now(keys::enter) && mem_read32(record + cr::speed_y) == 0 &&
        mem_read32(record + cr::fall_counter) == 0 && mem_read32(record + cr::moving) == 0) {
        regs.eax = c;
        // Positions are in 1/512 pixel. A y of 51200 is pixel row 100, so row 101 is tested.
        regs.edx = static_cast<u32>(read_i32(record + cr::x) / 512);
        regs.ebx = static_cast<u32>(read_i32(record + cr::y) / 512 + 1);
        guest_call(point_blocked, turn_update_address);
        // A held Space suppresses the jump, so charging and jumping do not start together.
        if (regs.eax != 0 && !key_down_now(keys::space)) {
            mem_write32(ts::jump_tick_counter, 0);
            mem_write32(ts::acted_this_tick, 1);
            // The nonzero counter makes step 3 call launch_jump from the next tick on, and it bars
            // further walking. The motion word is cleared after it to drop any displacement that
            // walk_creature set a moment ago.
            mem_write32(record + cr::fall_counter, jump_start);
            mem_write32(record + cr::motion_word, 0);
            guest_call(face_left_if_unset, turn_update_address);
        }
    }
    // 4.
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
}

// 22. Alt+M: turn changes until the turn is back with a creature of the same
// team, 17 at most.
void switch_within_team() {
    // Taken before the loop because the switch changes current_team.
    const u32 team = mem_read32(ts::current_team);
    // The test follows the call, so at least one change is made. If no creature of the team comes
    // up, n reaches 16 on the 17th call and the turn stays where that call left it.
    for (i32 n = 0;; ++n) {
        guest_call(switch_to_next_creature, turn_update_address);
        mem_write32(cr::at(mem_read32(ts::current_creature)) + cr::marker_release, 0);
        if (mem_read32(ts::current_team) == team || n >= last_switch_round) break;
        back_edge();
    }
    // Cancels any action noted earlier in the tick. Otherwise step 23 would set tool_choice_flag,
    // which bars another Alt+M, and would do its writes on the record of the creature just left.
    mem_write32(ts::acted_this_tick, 0);
    guest_call(camera_to_current_creature, turn_update_address);
    // Step 24 takes one off in this same tick, leaving 24; step 22 refuses another switch until
    // the count is 0.
    mem_write32(round_globals_block::creature_switch_delay, switch_delay);
}

}  // namespace

// turn_update (0x40bfa1): no arguments, no result; once per game tick. Ends
// the turn once it is over, plays the countdown cue and the time-up, runs
// the tools' per-tick steps and reads the keys of key_state_snapshot for the
// current creature (kept in ESI across the calls). Calls end_turn,
// creature_pan and play_sound, launch_jump, post_message, end_tool_move,
// update_teleport_tool, update_strike_tool, take_mouse_target,
// check_cord_drop, cycle_label_mode, camera_to_current_creature,
// perform_space_action, face_left_if_unset, random_range, use_tool,
// aim_with_keys, choose_tool, walk_creature, point_blocked and
// switch_to_next_creature, each when its step asks for it. Keeps EBX, ECX,
// EDX, ESI, EDI, EBP; EAX changed.
GUEST_FUNCTION(turn_update) {
    // Matched by leave() on both exits. Step 1 follows before the current creature is read, so the
    // remaining steps work on whichever creature is current after end_turn.
    push_callee_saved();
    // 1.
    if (mem_read32(ts::camera_hold) == 0 &&
        (mem_read32(ts::controls_enabled) == 0 ||
         (mem_read32(ts::turn_countdown) == 0 && mem_read32(ts::time_up_posted) != 0)))
        guest_call(end_turn, turn_update_address);
    // 2.
    const i32 countdown = read_i32(ts::turn_countdown);
    // Zero needs its own test because 0 % 50 is also 0. The timer test matters as well: a
    // countdown halted at 250 would otherwise repeat the cue on each tick.
    if (countdown != 0 && countdown <= cue_from && countdown % cue_every == 0 &&
        mem_read32(ts::turn_timer_stopped) == 0)
        play_at_current_creature(countdown_cue);
    // 3.
    const u32 c = mem_read32(ts::current_creature);
    // Fixed for the whole tick; after a switch in step 22 it still points at the creature that was
    // current here.
    const u32 record = cr::at(c);
    regs.esi = c;
    if (mem_read32(record + cr::fall_counter) != 0) {
        regs.eax = c;
        guest_call(launch_jump, turn_update_address);
    }
    // 4.
    if (mem_read32(ts::after_use_countdown) != 0) {
        // While this countdown runs, the creature may move, but Space is cleared on each tick so
        // that no new charge can begin.
        mem_write32(ts::controls_enabled, 1);
        mem_write32(ts::input_blocked, 0);
        mem_write32(turn_event_block::after_use_flag, 1);
        release_key(keys::space);
        add_to(ts::after_use_countdown, -1);
        // Going from 1 to 0 shuts the controls and input again: step 5 leaves in this tick, and
        // step 1 can end the turn on the next one if camera_hold is 0.
        if (mem_read32(ts::after_use_countdown) == 0) {
            mem_write32(ts::controls_enabled, 0);
            mem_write32(ts::input_blocked, 1);
        }
    }
    // 5.
    if (mem_read32(ts::input_blocked) != 0) {
        // Step 20 is not reached on this path, so the walking flag must be dropped here. The
        // switch delay of step 24 does not count down on such ticks either.
        mem_write32(record + cr::walking, 0);
        leave();
        return;
    }
    // 6.
    mem_write32(ts::acted_this_tick, 0);
    // 7.
    if (mem_read32(ts::turn_countdown) == 0 && mem_read32(ts::camera_hold) == 0 &&
        mem_read32(ts::time_up_posted) == 0) {
        // time_up_posted makes this happen once. Blocked input takes effect at step 5 of the next
        // tick, and the hold of 50 set below must be gone before step 1 ends the turn.
        mem_write32(ts::turn_timer_stopped, 1);
        mem_write32(ts::input_blocked, 1);
        regs.eax = text_line_table::time_out_line;
        regs.edx = 0;
        regs.ebx = time_up_message_value;
        guest_call(post_message, turn_update_address);
        mem_write32(ts::time_up_posted, 1);
        mem_write32(ts::camera_hold, time_up_hold);
        mem_write32(ts::placement_tool_active, 0);
        play_at_current_creature(time_up_sample);
    }
    // 8.
    if (mem_read32(settings_image::turn_time_option) == unlimited_turn_time)
        mem_write32(ts::turn_countdown, pinned_countdown);
    // 9.
    guest_call(end_tool_move, turn_update_address);
    guest_call(update_teleport_tool, turn_update_address);
    guest_call(update_strike_tool, turn_update_address);
    guest_call(take_mouse_target, turn_update_address);
    // 10.
    if (mem_read32(ts::cord_state) == 1 && stock_of(mem_read32(ts::current_team), mem_read32(ts::current_tool)) != 0)
        guest_call(check_cord_drop, turn_update_address);
    // 11.
    if (key_down_now(key_del) && mem_read32(ts::camera_hold) == 0) guest_call(cycle_label_mode, turn_update_address);
    // 12.
    if (!key_down_now(keys::space)) mem_write32(ts::shot_charging, 0);
    // 13.
    if (key_down_now(key_c)) guest_call(camera_to_current_creature, turn_update_address);
    // 14.
    if (in_set(mouse_target_states, mem_read32(record + cr::tool_state))) release_key(keys::space);
    // 15.
    const u32 action = mem_read32(record + cr::action_state);
    // Lets in a creature that is idling or has no action and is not in a jump or fall. The idle
    // action passes even with a nonzero fall_counter, so steps 16 and 21 test that counter again.
    if (action == idle_action || (action == 0 && mem_read32(record + cr::fall_counter) == 0)) {
        // 16.
        if (mem_read32(ts::controls_enabled) != 0 && read_i32(ts::turn_countdown) > idle_from_countdown) {
            // The value before the decrement is the one tested: after a reload to 500, the idle
            // action starts on the 501st tick that gets here.
            const i32 idle = read_i32(ts::idle_action_ticks);
            add_to(ts::idle_action_ticks, -1);
            if (idle <= 0 && mem_read32(record + cr::fall_counter) == 0) {
                mem_write32(record + cr::animation_phase, 0);
                mem_write32(record + cr::action_state, idle_action);
                write_i32(ts::idle_action_ticks, idle_reload);
            }
        }
        // 17.
        charge(c, record);
        // 18.
        if (mem_read32(ts::cord_state) != 0) {
            // With cord_state set, whatever charge() did just above is undone: the power goes back
            // to rest and the clock it stopped runs again.
            write_i32(ts::shot_power, power_at_rest);
            release_key(keys::space);
            mem_write32(ts::turn_timer_stopped, 0);
        } else if ((mem_read32(ts::tool_use_done) == 0 && read_i32(ts::shot_power) != power_at_rest &&
                    !key_down_now(keys::space)) ||
                   read_i32(ts::shot_power) > power_limit) {
            // Reached when Space is let go with power built up, or at 152 even with Space still
            // held. Clearing Enter afterwards keeps step 21 from starting a jump in the same tick.
            guest_call(use_tool, turn_update_address);
            release_key(keys::enter);
        }
        // 19.
        if (mem_read32(ts::controls_enabled) != 0 &&
            (mem_read32(ts::tool_choice_flag) == 0 || mem_read32(ts::after_use_countdown) == 0)) {
            guest_call(aim_with_keys, turn_update_address);
            // The tool can be changed only at power 16, so it cannot be swapped in the middle of a
            // charge.
            if (mem_read32(ts::tool_locked) == 0 && read_i32(ts::shot_power) == power_at_rest)
                guest_call(choose_tool, turn_update_address);
        }
        // 20.
        mem_write32(record + cr::motion_word, 0);
        // Cleared before step 21, where walk_creature sets both again if a key is still down; this
        // is how letting go of the key stops the walk.
        mem_write32(record + cr::walking, 0);
        if (key_down_now(keys::cursor_left) || key_down_now(keys::cursor_right)) mem_write32(ts::crosshair_hidden, 1);
        // 21.
        walk_and_jump(c, record);
        // 22.
        if (mem_read32(settings_image::creature_switch_option) != 0 && mem_read32(ts::tool_choice_flag) == 0 &&
            key_down_now(keys::alt) && key_down_now(key_m) &&
            mem_read32(round_globals_block::creature_switch_delay) == 0 && mem_read32(computer_player::active) == 0)
            switch_within_team();
    }
    // 23.
    if (mem_read32(ts::acted_this_tick) != 0) {
        // Walking counts as acting too, since walk_creature sets acted_this_tick even when the
        // step is blocked.
        if (mem_read32(ts::after_use_countdown) != 0) mem_write32(turn_event_block::camera_focus_hold, focus_hold);
        // From here on step 22 refuses Alt+M, and step 19 refuses aiming and tool choice while the
        // after-use countdown runs.
        mem_write32(ts::tool_choice_flag, 1);
        mem_write32(record + cr::marker_release, 1);
        write_i32(ts::idle_action_ticks, idle_reload);
        // Acting breaks off a running idle action at once; its next start waits for the reloaded
        // count.
        if (mem_read32(record + cr::action_state) == idle_action) {
            mem_write32(record + cr::action_state, 0);
            mem_write32(record + cr::animation_phase, 0);
        }
    }
    // 24.
    if (mem_read32(round_globals_block::creature_switch_delay) != 0)
        add_to(round_globals_block::creature_switch_delay, -1);
    leave();
}

}  // namespace krnx
