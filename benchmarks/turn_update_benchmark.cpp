// One game tick of turn_update with every game key down, in microseconds per
// call and as a share of the 20 ms tick, each tick started from the same moment of a turn: the creature at
// rest on the ground with a timed tool in hand, its key memory clear. With
// Space down the tick charges (a sample on its first tick), steps the labels
// and passes the turn within the team; with Space up it aims, sets the timed
// tool's timer and switch, takes all eleven F-keys' tools through the real
// selectors with their name lines drawn into the message bar, walks and
// starts a jump. Its callees (the walking step, the jump, the tools' per-tick
// steps and use, the cord's drop test, the Space action, the turn change and
// the creature switch, play_sound) are small stand-ins there, so the tick is
// turn_update's own work; the two benchmarks after them run the turn change
// for real.
//
// The turn change: a whole end_turn that hands the turn on at once through
// start_next_turn, in a round of four teams of four (its words from the
// scenes' one set-up for a round in play), the next creature's kept timed
// tool taken through its selector from the tool slot table; and Alt+M at its
// worst, a turn_update whose creature switch goes round 17 times because the
// current team has no creature left in play. Every routine is the real one
// there but play_sound, no sound driver being started.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "game/ai/computer_player.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/objects/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/guest.h"
#include "host/core/process.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"
#include "tests/game/menu_pages_b/round_in_play.h"
#include "tests/game/turn/tool_slot_selectors.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace keys = key_state_snapshot;

constexpr u32 stack_top = krnx_initial_esp;
constexpr u32 creature = 5, team = 1;
constexpr i32 ground_row = 350;

// Every key that turn control reads: Enter, C, M, Alt, Space, the cursor
// keys, Del, the digits 1-5, minus, equals, F1-F10 and F11.
constexpr u32 game_keys[] = {0x1c, 0x2e, 0x32, 0x38, 0x39, 0x48, 0x4b, 0x4d, 0x50, 0x53, 0x02, 0x03, 0x04, 0x05,
                             0x06, 0x0c, 0x0d, 0x3b, 0x3c, 0x3d, 0x3e, 0x3f, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57};

void returns() { guest_return(); }

// play_sound stands in for the sound driver, which no benchmark starts: a
// voice's step needs the mixing rate the driver sets.
struct silent_sound {
    function_double sound{play_sound, returns};
};

// turn_update's own callees for the tick benchmarks, each returning at once,
// so that the tick is turn_update's own work; and the silent sound.
struct stand_ins {
    silent_sound sound;
    function_double cord{check_cord_drop, returns};
    function_double end{end_turn, returns};
    function_double jump{launch_jump, returns};
    function_double tool_move{end_tool_move, returns};
    function_double teleport{update_teleport_tool, returns};
    function_double strike{update_strike_tool, returns};
    function_double space_action{perform_space_action, returns};
    function_double use{use_tool, returns};
    function_double walk{walk_creature, returns};
    function_double next{switch_to_next_creature, returns};
};

void set_up_game() {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    for (u32 r = 0; r < landscape_map::height; ++r)
        for (u32 c = 0; c < landscape_map::width; ++c)
            mem_write8(landscape_map::first + r * landscape_map::width + c,
                       r < ground_row ? landscape_map::empty : 0x20);
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
    for (u32 k = 0; k < text_line_table::tool_line_count; ++k)
        for (u32 c = 0; c < text_line_table::columns; ++c) mem_write8(text_line_table::tool_line(k) + c, 'A' + k);
    for (u32 k = 0; k < tool_stock_table::team_count; ++k)
        for (u32 t = 0; t < tool_stock_table::tool_count; ++t) mem_write32(tool_stock_table::at(k, t), 3);
    mem_write32(game_options_block::team_count, 4);
    mem_write32(ts::turn_counter, 100);
    mem_write32(settings_image::turn_time_option, 30);
    mem_write32(settings_image::creature_switch_option, 1);
    mem_write32(ts::zoom, 0x10000);
    mem_write32(round_timer::address, 60 * round_timer::ticks_per_second);  // a minute of the round left
}

// The same moment of the turn before every tick.
void start_of_tick(bool space) {
    const u32 c = cr::at(creature);
    mem_write32(ts::current_creature, creature);
    mem_write32(ts::current_team, team);
    mem_write32(ts::controls_enabled, 1);
    mem_write32(ts::input_blocked, 0);
    mem_write32(ts::turn_countdown, 1000);
    mem_write32(ts::camera_hold, 0);
    mem_write32(ts::shot_power, 16);
    mem_write32(ts::shot_charging, 0);
    mem_write32(ts::turn_timer_stopped, 0);
    mem_write32(ts::tool_choice_flag, 0);
    mem_write32(ts::acted_this_tick, 0);
    mem_write32(ts::aim_key_delay, 0);
    mem_write32(ts::aim_angle, 0);
    mem_write32(ts::target_choice_active, 0);
    mem_write32(ts::tool_key_this_tick, 0);
    mem_write32(ts::tool_key_last_tick, 0);
    mem_write32(ts::last_tool_key, 0);
    for (u32 i = 0; i < 11; ++i) mem_write32(ts::tool_key_toggles + 4 * i, 0);
    mem_write32(ts::cord_state, 0);
    mem_write32(ts::rope_state, 0);
    mem_write32(ts::placement_tool_active, 0);
    mem_write32(ts::idle_action_ticks, 400);
    mem_write32(ts::label_mode, 0);
    mem_write32(ts::current_tool, 2);
    mem_write32(c + cr::tool_state, 4);
    mem_write32(c + cr::x, 300 * 512);
    mem_write32(c + cr::y, static_cast<u32>(ground_row - 1) * 512);
    mem_write32(c + cr::facing, 1);
    mem_write32(c + cr::action_state, 0);
    mem_write32(c + cr::fall_counter, 0);
    mem_write32(c + cr::speed_y, 0);
    mem_write32(c + cr::moving, 0);
    for (u32 k : game_keys) mem_write8(keys::at(k), 1);
    mem_write8(keys::at(keys::space), space ? 1 : 0);
}

void turn_update_tick(benchmark::State& state, bool space) {
    set_up_game();
    const stand_ins doubles;
    for (auto _ : state) {
        start_of_tick(space);
        push32(0);
        turn_update();
        benchmark::DoNotOptimize(mem_read32(ts::current_tool));
    }
    // What the last tick left: the power of the charge, the tool in hand and
    // the label mode.
    state.counters["shot_power"] = mem_read32(ts::shot_power);
    state.counters["tool"] = mem_read32(ts::current_tool);
    state.counters["label_mode"] = mem_read32(ts::label_mode);
    // The share of the game tick of 20 ms.
    state.counters["tick_share"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void all_game_keys_down(benchmark::State& state) { turn_update_tick(state, true); }
void all_game_keys_but_space_down(benchmark::State& state) { turn_update_tick(state, false); }

// ---- the turn change --------------------------------------------------------

// KRNX.EXE's entry table for the selectors reached through call_indirect.
struct game_process {
    game_process() {
        process.program = &krnx_program;
        process.memory = guest_memory_base;
        current_process = &process;
    }
    ~game_process() { current_process = nullptr; }
    process_record process{};
};

// A round of four teams of four on the ground, every creature with the timed
// tool kept from its last turn and its settings; creature 0's turn.
void set_up_round() {
    if (guest_memory_base) std::memset(guest_memory_base, 0, guest_memory_size);
    set_up_game();
    turn_fixtures::plant_tool_slot_selectors();
    for (u32 k = 0; k < text_line_table::tool_line_count; ++k)
        for (u32 c = 0; c < text_line_table::columns; ++c) mem_write8(text_line_table::tool_template(k) + c, 'A' + k);
    for (u32 n = 0; n < cr::count; ++n) {
        const u32 r = cr::at(n);
        mem_write32(r + cr::x, (40 + 56 * n) * 512);
        mem_write32(r + cr::y, static_cast<u32>(ground_row - 1) * 512);
        mem_write32(r + cr::facing, 1);
        mem_write32(r + cr::health, 100);
        mem_write32(r + cr::kept_tool, 2);
        mem_write32(r + cr::kept_aim_angle, n);
        mem_write32(r + cr::saved_timer_setting, 150);
        mem_write32(r + cr::saved_switch_setting, 1);
        mem_write32(r + cr::tool_state, 4);
    }
    for (u32 team = 0; team < 4; ++team) mem_write32(computer_player::team_control(team), 3);
    // The round's words, the game's turn counter kept.
    round_in_play::put_round_in_play({.turns_started = read_i32(ts::turn_counter)});
    mem_write32(ts::current_creature, 0);
    mem_write32(ts::current_team, 0);
    mem_write32(ts::current_tool, 2);
}

void end_turn_with_start_next_turn(benchmark::State& state) {
    set_up_round();
    const silent_sound sound;
    const game_process process;
    u32 handed_over = 0;
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        const u32 before = mem_read32(ts::current_creature);
        mem_write32(ts::camera_hold, 0);
        mem_write32(ts::controls_enabled, 0);
        mem_write32(ts::handover_step, 0);
        push32(0);
        end_turn();
        handed_over += mem_read32(ts::current_creature) != before ? 1 : 0;
    }
    // Every call hands the turn on: 1.
    state.counters["handed_over"] = benchmark::Counter(handed_over, benchmark::Counter::kAvgIterations);
    state.counters["tick_share"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The real creature switch, counted. A plain function on the slot, not the
// test base's pass_through: the count runs inside the timed loop, where a
// recording of every call would add its own cost and memory to what is timed.
recompiled_fn real_switch = nullptr;
u64 switches = 0;
void counted_switch() {
    ++switches;
    real_switch();
}

void creature_switch_at_its_worst(benchmark::State& state) {
    set_up_round();
    const silent_sound sound;
    const game_process process;
    // Team 0, whose creature 0 has the turn, has nobody left in play: the
    // switch never comes back to it.
    for (u32 n = 0; n < 4; ++n) mem_write32(cr::at(n) + cr::out_of_play, 1);
    real_switch = switch_to_next_creature;
    const function_double counting(switch_to_next_creature, counted_switch);
    switches = 0;
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        mem_write32(ts::current_creature, 0);
        mem_write32(ts::current_team, 0);
        mem_write32(ts::camera_hold, 0);
        mem_write32(ts::controls_enabled, 1);
        mem_write32(ts::input_blocked, 0);
        mem_write32(ts::tool_choice_flag, 0);
        mem_write32(ts::turn_countdown, 1000);
        mem_write32(round_globals_block::creature_switch_delay, 0);
        for (u32 k = 0; k < keys::size; ++k) mem_write8(keys::at(k), 0);
        mem_write8(keys::at(keys::alt), 1);
        mem_write8(keys::at(0x32), 1);  // M
        push32(0);
        turn_update();
    }
    state.counters["switches"] = benchmark::Counter(static_cast<double>(switches), benchmark::Counter::kAvgIterations);
    state.counters["tick_share"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(all_game_keys_down)->Unit(benchmark::kMicrosecond);
BENCHMARK(all_game_keys_but_space_down)->Unit(benchmark::kMicrosecond);
BENCHMARK(end_turn_with_start_next_turn)->Unit(benchmark::kMicrosecond);
BENCHMARK(creature_switch_at_its_worst)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
