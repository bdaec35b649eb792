#pragma once
// The callees of the turn change and the turn sequencing on their slots, each
// behaving as its routine does for what those rely on, with one trace of the
// calls by name. A few small routines (messages, stereo position, camera,
// replay reset, tool slot variants, replay request) run for real behind a
// recording of their call; the turn start and reset, the next-creature search,
// the losses, the computer player's turn test, the round timer, the crate and
// the sound are played by doubles, so that the tests see the turn change's own
// work and set up only what it reads; the tool selectors reached through the
// tool slot table are doubles that take their tool as set_tool does. The turn
// control scene runs them for real, play_sound aside.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/link/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/text_line_table.h"
#include "game/main/round_globals.h"
#include "game/main/tool_slot_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/entries.h"
#include "game/objects/entries.h"
#include "game/physics/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/support/game_fixture.h"

namespace turn_change_test {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace rg = round_globals_block;

// The search of the next creature: teams after the current one, in each the
// members after the one that played last; the first with an x and not out of
// play. -1 when none qualifies; the member found in *member.
inline i32 search_next_creature(u32* member_found = nullptr) {
    u32 team = mem_read32(ts::current_team);
    for (int t = 0; t < 4; ++t) {
        team = (team + 1) & 3;
        u32 member = mem_read32(ts::team_last_index + 4 * team);
        for (int m = 0; m < 4; ++m) {
            member = (member + 1) & 3;
            const u32 n = 4 * team + member;
            if (mem_read32(cr::at(n) + cr::x) != 0 && mem_read32(cr::at(n) + cr::out_of_play) == 0) {
                if (member_found) *member_found = member;
                return static_cast<i32>(n);
            }
        }
    }
    return -1;
}

// A team has a creature in play that outlives its pending damage.
inline bool team_alive(u32 team) {
    for (u32 n = 4 * team; n < 4 * team + 4; ++n) {
        const u32 r = cr::at(n);
        if (mem_read32(r + cr::x) != 0 && mem_read32(r + cr::out_of_play) == 0 &&
            read_i32(r + cr::health) > read_i32(r + cr::pending_damage))
            return true;
    }
    return false;
}

// The team count of check_round_end_replay and check_round_over.
inline i32 count_teams_in_play() {
    i32 teams = 0;
    for (u32 t = 0; t < 4; ++t) {
        const bool alive = team_alive(t);
        teams += alive ? 1 : 0;
        mem_write32(ts::teams_in_play, static_cast<u32>(teams));
        if (alive) mem_write32(rg::last_team_in_play, t);
    }
    return teams;
}

// The words reset_turn_state stores, in its order, with their values.
inline const std::vector<std::pair<u32, u32>>& reset_rows() {
    static const std::vector<std::pair<u32, u32>> rows = [] {
        std::vector<std::pair<u32, u32>> r = {
            {ts::after_use_countdown, 0},
            {ts::tool_choice_flag, 0},
            {turn_event_block::after_use_flag, 0},
            {ts::aim_locked, 0},
            {turn_event_block::small_fragment_flag, 0},
            {ts::fall_damage_taken, 0},
            {ts::teleport_depart_ticks, 0},
            {ts::teleport_arrive_ticks, 0},
            {turn_event_block::crate_sound_countdown, 0},
            {turn_event_block::camera_focus_hold, 0},
            {ts::line_release_flag, 0},
            {ts::playfield_exit_flag, 0},
            {ts::death_cry_countdown, 0},
            {ts::sink_counter, 0},
            {ts::rising_dig_flag, 0},
            {ts::damage_phase, 0},
            {ts::strike_launched, 0},
            {ts::current_creature_hurt, 0},
            {ts::turn_start_delay, 50},
            {ts::repeat_shot_count, 0},
            {ts::stock_check_waived, 0},
            {ts::target_point_x, 0},
            {ts::target_point_y, 0},
            {ts::time_up_posted, 0},
            {ts::tool_use_done, 0},
            {ts::last_tool_key, 0},
        };
        for (u32 k = 0; k < 11; ++k) r.push_back({ts::tool_key_toggles + 4 * k, 0});
        for (const auto& row : std::vector<std::pair<u32, u32>>{{ts::word_6289c8, 0},
                                                                {ts::placement_tool_active, 0},
                                                                {ts::placement_shape, 4},
                                                                {ts::target_choice_active, 0},
                                                                {ts::camera_follow_mode, 0},
                                                                {ts::turn_timer_stopped, 0},
                                                                {ts::tool_locked, 0},
                                                                {ts::shot_charging, 0},
                                                                {ts::shot_power, 16},
                                                                {ts::controls_enabled, 1},
                                                                {ts::new_wind_flag, 1},
                                                                {ts::space_action_mode, 0}})
            r.push_back(row);
        return r;
    }();
    return rows;
}

// The tool selectors the tests' tool slot table names: tool k of the table's
// entry k, and the variants that the slot table's alternatives 24-29 hold.
struct selector_slot {
    recompiled_fn* slot;
    u32 address;
    u32 tool;
};
inline const std::vector<selector_slot>& selector_slots() {
    static const std::vector<selector_slot> slots = {
        {&select_tool_0, select_tool_0_address, 0},    {&select_tool_3, select_tool_3_address, 3},
        {&select_tool_4, select_tool_4_address, 4},    {&select_tool_5, select_tool_5_address, 5},
        {&select_tool_9, select_tool_9_address, 9},    {&select_tool_18, select_tool_18_address, 18},
        {&select_tool_19, select_tool_19_address, 19}, {&select_tool_20, select_tool_20_address, 20},
    };
    return slots;
}

// Every callee of end_turn, start_next_turn, switch_to_next_creature,
// turn_sequence_tick and perform_space_action on its slot.
class turn_callees {
public:
    turn_callees() {
        // The turn start and reset.
        watch(reset_turn_state, "reset_turn_state", [](const recorded_call&) {
            for (const auto& [address, value] : reset_rows()) mem_write32(address, value);
            // replay_reset's part: the instant replay off.
            mem_write32(rg::replay_state, 0);
            mem_write32(rg::replay_event_count, 0);
            mem_write32(rg::replay_recording, 0);
            mem_write32(game_options_block::undo_saving_on, 0);
            regs.eax = 0x7a7a7a7a;
        });
        watch(begin_turn, "begin_turn", [](const recorded_call&) {
            const u32 r = cr::at(mem_read32(ts::current_creature));
            i32 tx = read_i32(r + cr::x) / 512 * 4 - 640, ty = read_i32(r + cr::y) / 512 * 4 - 448;
            if (tx < 0) tx = 0;
            if (ty < 0) ty = 0;
            if (tx > 2560) tx = 2560;
            mem_write32(ts::camera_target_x, static_cast<u32>(tx));
            mem_write32(ts::camera_target_y, static_cast<u32>(ty));
            mem_write32(r + cr::marker_word, 0);
            mem_write32(ts::turn_marker_speed, 1);
            mem_write32(ts::turn_marker_flag, 1);
            regs.eax = mem_read32(r + cr::y) - 0x4000;
            mem_write32(ts::turn_marker_height, regs.eax);
            if (mem_read32(ts::handover_step) != 0) {
                regs.eax = mem_read32(ts::turn_length);
                mem_write32(ts::turn_countdown, regs.eax);
            }
        });
        watch(refresh_tool_setting_lines, "refresh_tool_setting_lines", [this](const recorded_call&) {
            settings_at_refresh.push_back({mem_read32(ts::tool_timer_setting), mem_read32(ts::tool_switch_setting)});
            regs.eax = 0x79797979;
        });
        // The next creature.
        watch(select_next_creature, "select_next_creature", [](const recorded_call&) {
            u32 member = 0;
            const i32 n = search_next_creature(&member);
            if (n >= 0) {
                mem_write32(ts::current_creature, static_cast<u32>(n));
                mem_write32(ts::current_team, static_cast<u32>(n) / 4);
                mem_write32(ts::team_last_index + 4 * (static_cast<u32>(n) / 4), member);
            }
            regs.eax = 0x78787878;
        });
        watch(peek_next_creature, "peek_next_creature", [](const recorded_call&) {
            const i32 n = search_next_creature();
            regs.eax = n >= 0 ? static_cast<u32>(n) : mem_read32(ts::current_creature);
        });
        // The losses and the end of the round.
        watch(check_round_end_replay, "check_round_end_replay", [](const recorded_call&) {
            if (count_teams_in_play() <= 1) {
                mem_write32(rg::round_end_replay_requested, 1);
                guest_call(request_replay_playback, check_round_end_replay_address);
            }
            regs.eax = 0x77777777;
        });
        watch(check_round_over, "check_round_over", [](const recorded_call&) {
            const i32 teams = count_teams_in_play();
            if (teams <= 1) {
                mem_write32(ts::round_in_play, 0);
                mem_write32(ts::input_blocked, 1);
                mem_write32(cr::at(mem_read32(ts::current_creature)) + cr::fall_counter, 0);
                mem_write32(ts::turn_start_delay, 0);
                mem_write32(ts::camera_hold, 50);
                if (teams == 1) mem_write32(rg::round_end_countdown, 75);
            }
            regs.eax = 0x76767676;
        });
        watch(announce_eliminated_teams, "announce_eliminated_teams", [](const recorded_call&) {
            for (u32 t = 0; static_cast<i32>(t) < read_i32(game_options_block::team_count); ++t) {
                i32 sum = 0;
                for (u32 n = 4 * t; n < 4 * t + 4; ++n) sum += read_i32(cr::at(n) + cr::health);
                if (sum == 0 && mem_read32(ts::team_out_announced + 4 * t) == 0) {
                    mem_write32(ts::team_out_announced + 4 * t, 1);
                    mem_write32(ts::camera_hold, 50);
                }
            }
            regs.eax = 0x75757575;
        });
        // Other folders' routines, played so that each test chooses what
        // they answer (the computer's teams, the round's seconds left) or
        // sees their calls and arguments (the crate, the sound, the message)
        // without their own work: the crate's fall, a started sound driver,
        // the message bar.
        watch(is_computer_turn, "is_computer_turn", [this](const recorded_call&) {
            regs.eax = (computer_teams >> (mem_read32(ts::current_creature) / 4)) & 1;
        });
        watch(round_timer_seconds, "round_timer_seconds",
              [this](const recorded_call&) { regs.eax = static_cast<u32>(round_seconds); });
        watch(drop_crate, "drop_crate", [](const recorded_call&) { regs.eax = 0x74747474; });
        watch(play_sound, "play_sound", [](const recorded_call&) {
            regs.eax = 0x73737373;
            regs.ebx = 0xb3b3b3b3;
            regs.ecx = 0xc3c3c3c3;
            regs.edx = 0xd3d3d3d3;
        });
        watch(show_message, "show_message", [this](const recorded_call& c) {
            message_bytes.push_back(mem_read8(c.registers.eax + text_line_table::team_out_digit_column));
            regs.eax = 0x72727272;
        });
        // Routines played for the one effect the turn change relies on.
        watch(speech_events, "speech_events", [this](const recorded_call&) {
            if (speech_hold != 0 && mem_read32(ts::damage_phase) == 0)
                mem_write32(ts::camera_hold, static_cast<u32>(speech_hold));
            mem_write32(ts::damage_phase, 1);
        });
        watch(sum_team_health, "sum_team_health", {});
        watch(restart_music, "restart_music", [this](const recorded_call&) {
            freeze_depth_at_restart = freeze_depth;
            regs.eax = 0x71717171;
        });
        watch(freeze_game_clock, "freeze_game_clock", [this](const recorded_call&) { ++freeze_depth; });
        watch(resume_game_clock, "resume_game_clock", [this](const recorded_call&) { --freeze_depth; });
        // Routines that run for real.
        for (auto [slot, name] : std::vector<std::pair<recompiled_fn*, const char*>>{
                 {&replay_reset, "replay_reset"},
                 {&request_replay_playback, "request_replay_playback"},
                 {&creature_pan, "creature_pan"},
                 {&post_message, "post_message"},
                 {&camera_to_current_creature, "camera_to_current_creature"},
                 {&select_tool_slot_5, "select_tool_slot_5"},
                 {&select_tool_slot_3, "select_tool_slot_3"},
                 {&select_tool_slot_9, "select_tool_slot_9"}}) {
            pass(*slot, name);
        }
        // The tool selectors: set_tool's words for the tool, the state left.
        for (const selector_slot& s : selector_slots()) {
            const u32 tool = s.tool;
            watch(*s.slot, "select_tool_" + std::to_string(tool), [this, tool](const recorded_call&) {
                selector_calls.push_back(
                    {tool, mem_read32(ts::tool_message_queued), mem_read32(ts::camera_follow_mode)});
                mem_write32(ts::current_tool, tool);
                mem_write32(ts::camera_follow_mode, 0);
                mem_write32(ts::controls_enabled, 1);
                regs.eax = 0x70707070;
            });
        }
    }

    // The tool slot table as the game's data holds it for these selectors:
    // entry k takes tool k; the alternatives 24-26 hold tools 20, 18 and 19,
    // 27-29 the normal tools 3, 5 and 9 of the slots 3, 5 and 9.
    static void fill_tool_slot_table() {
        auto entry = [](u32 k, u32 tool) {
            for (const selector_slot& s : selector_slots())
                if (s.tool == tool) mem_write32(tool_slot_entry::at(k) + tool_slot_entry::selector, s.address);
            mem_write32(tool_slot_entry::at(k) + tool_slot_entry::tool_number, tool);
        };
        for (u32 tool : {0u, 3u, 4u, 5u, 9u}) entry(tool, tool);
        entry(24, 20);
        entry(25, 18);
        entry(26, 19);
        entry(27, 3);
        entry(28, 5);
        entry(29, 9);
    }

    // The calls of one routine, a double's or one that runs for real.
    const std::vector<recorded_call>& calls(const std::string& name) const {
        const auto real = passes_.find(name);
        return real != passes_.end() ? real->second->calls() : doubles_.at(name)->calls();
    }
    u32 count(const std::string& name) const { return static_cast<u32>(calls(name).size()); }

    // The calls made with the given return address (by one routine), in order.
    std::vector<std::string> calls_from(u32 return_address) const {
        std::vector<std::string> out;
        for (const call& c : trace)
            if (c.return_address == return_address) out.push_back(c.name);
        return out;
    }
    // The ticks at which a routine was called (stamped by tick_loop).
    std::vector<int> ticks_of(const std::string& name) const {
        std::vector<int> out;
        for (const call& c : trace)
            if (c.name == name) out.push_back(c.tick);
        return out;
    }

    struct call {
        std::string name;
        u32 return_address;
        int tick;
    };
    std::vector<call> trace;
    int tick = -1;           // stamped on each call
    u32 computer_teams = 0;  // bit t: team t is played by the computer
    i32 round_seconds = 60;  // what round_timer_seconds returns
    i32 speech_hold = 0;     // camera_hold the first speech_events of a turn sets
    int freeze_depth = 0, freeze_depth_at_restart = -1;
    std::vector<std::pair<u32, u32>> settings_at_refresh;  // timer, switch
    struct selector_call {
        u32 tool, message_queued, camera_follow_mode;  // at the call
    };
    std::vector<selector_call> selector_calls;
    std::vector<u8> message_bytes;  // the team digit column of each shown message

private:
    void watch(recompiled_fn& slot, const std::string& name, recording_double::behaviour run) {
        auto& d = doubles_[name];
        d = std::make_unique<recording_double>(slot, 0, [this, name, run](const recorded_call& c) {
            trace.push_back({name, c.return_address, tick});
            if (run) run(c);
        });
    }
    void pass(recompiled_fn& slot, const std::string& name) {
        passes_[name] = std::make_unique<pass_through>(slot, [this, name](const recorded_call& c) {
            trace.push_back({name, c.return_address, tick});
        });
    }
    std::map<std::string, std::unique_ptr<recording_double>> doubles_;
    std::map<std::string, std::unique_ptr<pass_through>> passes_;
};

// A few game ticks as game_tick runs the turn: the hold and the turn
// countdown counted down, the instant replay's start of a requested playback,
// the turn-over test of turn_update (end_turn once the camera is free and the
// controls are off), the sequencing of the turn, and the camera reaching its
// target at the end of the tick. events(tick) runs first in each tick; the
// calls of the callees are stamped with the tick.
class tick_loop {
public:
    explicit tick_loop(turn_callees& callees) : callees_(callees) {}
    std::function<void(int)> events = [](int) {};
    std::vector<int> end_turn_ticks;

    void run_until(int last_tick) {
        for (; tick_ <= last_tick; ++tick_) {
            callees_.tick = tick_;
            events(tick_);
            if (read_i32(ts::camera_hold) != 0) mem_write32(ts::camera_hold, mem_read32(ts::camera_hold) - 1);
            if (read_i32(ts::turn_countdown) != 0 && mem_read32(ts::turn_timer_stopped) == 0 &&
                mem_read32(ts::handover_step) == 0 && mem_read32(game_options_block::menu_open_flag) == 0 &&
                mem_read32(ts::turn_start_delay) == 0)
                mem_write32(ts::turn_countdown, mem_read32(ts::turn_countdown) - 1);
            if (mem_read32(rg::replay_state) == 2) mem_write32(rg::replay_state, 3);
            if (read_i32(ts::camera_hold) == 0 &&
                (mem_read32(ts::controls_enabled) == 0 ||
                 (mem_read32(ts::turn_countdown) == 0 && mem_read32(ts::time_up_posted) != 0))) {
                end_turn_ticks.push_back(tick_);
                push32(0x00c0ffee);
                end_turn();
            }
            push32(0x00c0ffee);
            turn_sequence_tick();
            if (camera_follows) {
                mem_write32(ts::camera_x, mem_read32(ts::camera_target_x));
                mem_write32(ts::camera_y, mem_read32(ts::camera_target_y));
            }
        }
        callees_.tick = -1;
    }
    bool camera_follows = true;

private:
    turn_callees& callees_;
    int tick_ = 0;
};

}  // namespace turn_change_test
