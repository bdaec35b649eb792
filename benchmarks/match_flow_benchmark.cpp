// The match flow's work on every game tick, in microseconds per tick:
// track_turn_stats followed by end_of_round as menu_tick runs them during a
// round (the round in play, the time-out test only), and the same with a
// change of the current creature on every tick, so that each tick books a
// whole turn of four teams (creatures counted, losses and kills, sixteen
// health comparisons). With a round of the no-limit option the timer does not
// end it.
//
// And game_tick over a whole round of two teams played by the computer at
// level 0 (start health 20, 3 of every tool, 30-second turns, 5-minute
// round) on a generated landscape, the round's tables planted as the match
// scene plants them and its words from the scenes' one set-up for a round in
// play (the match's first round, the landscape's own gravity). One iteration
// is the round as the game plays it, from its first turn until the menu
// driver's end_of_round has booked its result: the turn code stops the round
// when one team is left (in its 3459th tick), the action settles, rank_teams
// ranks the teams and the round-won page opens (in the 3898th). The time of
// every tick is kept, and its median and 99th percentile reported (the
// computer player's planning ticks are the 99th); the counters say how many
// rounds ended with a result booked and how many of them a team won. The
// scenery set's picture stands in for its files; the sound driver is not
// started (play_sound returns at once).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/ai/computer_player.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_tables.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/round_globals.h"
#include "game/main/startup_files.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/guest.h"
#include "host/core/process.h"
#include "programs/program_records.h"
#include "host/core/recompiled.h"
#include "benchmarks/guest_memory_scope.h"
#include "benchmarks/tick_percentiles.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/menu_pages_b/round_game_data.h"
#include "tests/game/menu_pages_b/round_in_play.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace cs = creature_stats_record;
namespace ts = turn_state_block;

constexpr u32 stack_top = krnx_initial_esp;

void set_up_guest() {
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
}

// Four teams of four standing, creature 0's turn, in a round of the no-limit
// option.
void set_up_round() {
    set_up_guest();
    mem_write32(game_options_block::team_count, 4);
    for (u32 c = 0; c < cr::count; ++c) {
        mem_write32(cr::at(c) + cr::x, (20 + 50 * c) * 512);
        mem_write32(cr::at(c) + cr::health, 100);
    }
    mem_write32(ts::current_creature, 0);
    round_in_play::put_round_in_play({.round_minutes = round_timer::no_limit_minutes});
}

void tick() {
    push32(0);
    track_turn_stats();
    push32(0);
    end_of_round();
    mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
}

void tick_within_a_turn(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_round();
    for (auto _ : state) {
        tick();
        benchmark::DoNotOptimize(mem_read32(turn_tracking_block::tracked_creature));
    }
}
BENCHMARK(tick_within_a_turn)->Unit(benchmark::kMicrosecond);

void tick_booking_a_turn(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_round();
    u32 n = 0;
    for (auto _ : state) {
        // The next team's creature takes over; a creature's health changes.
        mem_write32(ts::current_creature, (++n * 5) % cr::count);
        mem_write32(cr::at(n % cr::count) + cr::health, 50 + n % 40);
        tick();
        benchmark::DoNotOptimize(mem_read32(cs::at(0) + cs::turns));
    }
}
BENCHMARK(tick_booking_a_turn)->Unit(benchmark::kMicrosecond);

constexpr u32 scene_seed = 2256916;
constexpr i32 start_health = 20;
constexpr i32 turn_seconds = 30, round_minutes = 5;
constexpr u32 tick_limit = 20000;

void scenery_stand_in() {
    static const std::string sheet = landscape_fixtures::scenery_sheet_bytes(13);
    for (u32 i = 0; i < sheet.size(); ++i) mem_write8(scenery_sheet::first + i, static_cast<u8>(sheet[i]));
    guest_return();
}
void quiet_stand_in() { guest_return(); }

void call(recompiled_fn fn) {
    push32(0);
    fn();
}

// The round as the round set-up leaves it (its tables reset, the creatures
// set up): the landscape of the seed, teams
// 0 and 1 (team records 0 and 1) played by the computer, the other places
// empty, every tool 3 times, the first turn begun.
void set_up_computer_round() {
    set_up_guest();
    namespace si = settings_image;
    landscape_fixtures::plant_generator_tables();
    round_game_data::plant(sprite_files::sprite_sheet_rows);
    mem_write32(round_globals_block::special_landscape, 0xFFFFFFFFu);
    mem_write32(game_options_block::team_count, 2);
    mem_write32(si::mine_count_option, 0);
    mem_write32(si::wind_option, 1);
    mem_write32(si::replay_option, 1);
    mem_write32(si::wins_option, 2);
    mem_write32(si::secondary_effects_option, 1);
    for (u32 t = 0; t < 21; ++t) mem_write32(si::tool_amounts + 4 * t, t == 0 ? 0xffffffffu : 3);
    for (u32 t = 0; t < 4; ++t) {
        mem_write32(menu_state_block::slot_team_table + 4 * t, t < 2 ? t : 0xffffffffu);
        mem_write32(menu_state_block::slot_control_table + 4 * t, t < 2 ? 0 : 3);
        mem_write32(menu_state_block::slot_health_table + 4 * t, start_health);
        for (u32 k = 0; k < 5; ++k) mem_write32(team_record::at(t) + team_record::in_use + 4 * k, t < 2 ? 1 : 0);
    }
    mem_write32(computer_player::random_state, 0x0bad);
    mem_write32(computer_player::random_addend, 0x1234);
    mem_write32(computer_player::creature, 0xffffffffu);
    call(reset_round_tables);
    call(reset_turn_state);
    call(setup_creatures);
    regs.eax = scene_seed;
    call(generate_landscape);
    call(set_team_tool_counts);
    call(setup_teams);
    for (u32 c = 0; c < cr::count; ++c) {
        mem_write32(cr::at(c) + cr::sprite_set, sprite_files::sprite_sheet);
        mem_write32(cr::at(c) + cr::last_attacker, 0xffffffffu);
        if (mem_read32(cr::at(c) + cr::facing) == 0) mem_write32(cr::at(c) + cr::facing, 1);
        mem_write32(cr::at(c) + cr::box_x, mem_read32(cr::at(c) + cr::x));
        mem_write32(cr::at(c) + cr::box_y, mem_read32(cr::at(c) + cr::y));
    }
    call(update_all_occupancy);
    // The round's words: the match's first round (no turn begun before it),
    // the generated landscape's own gravity.
    round_in_play::put_round_in_play({.turn_seconds = turn_seconds,
                                      .gravity = read_i32(ts::gravity),
                                      .turns_started = 0,
                                      .round_minutes = round_minutes});
    mem_write32(game_options_block::instant_replay_option, 1);
    mem_write32(ts::tool_timer_setting, 150);
    call(reset_turn_state);
    mem_write32(ts::current_team, 1);
    call(select_next_creature);
    call(begin_turn);
    call(select_tool_0);
}

void computer_round(benchmark::State& state) {
    guest_memory_scope memory;
    process_record process{};
    process.program = &krnx_program;
    process.memory = guest_memory_base;
    current_process = &process;
    function_double scenery(load_scenery_set, scenery_stand_in);
    function_double sound(play_sound, quiet_stand_in);
    std::vector<double> micros;
    u32 rounds_ended = 0, rounds_won = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(guest_memory_base, guest_memory_base + guest_memory_size, u8{0});
        set_up_computer_round();
        state.ResumeTiming();
        for (u32 t = 0; t < tick_limit && read_i32(match_flow_words::round_result) == match_flow_words::in_play; ++t) {
            const auto start = std::chrono::steady_clock::now();
            call(game_tick);
            mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        const i32 result = read_i32(match_flow_words::round_result);
        rounds_ended += result != match_flow_words::in_play;
        rounds_won += result == match_flow_words::round_won || result == match_flow_words::match_over;
    }
    report_percentiles(state, micros);
    // The rounds whose result end_of_round booked, and of them those a team won.
    state.counters["rounds_ended"] = rounds_ended;
    state.counters["rounds_won"] = rounds_won;
    current_process = nullptr;
}
BENCHMARK(computer_round)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
