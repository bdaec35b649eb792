// The computer player's heaviest planners, each one call a game tick (20 ms):
// the curved-shot search for the steered shot (tool 0: 25 flight times x 12
// enemies, each flight traced tick by tick) and the bouncing shot (tool 4)
// on an open field, the walk survey in both directions with the budget of a
// 70-second turn (2625 steps, the field's sides ending the walks), and a
// full safe-spot scan. The time of every call is kept, and its median and
// 99th percentile reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "benchmarks/guest_memory_scope.h"
#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "host/core/recompiled.h"

namespace {

using namespace krnx;
namespace cp = computer_player;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr u32 stack_top = 0x671200;
constexpr i32 ground_row = 350;

void open_field() {
    cycle_budget = 1 << 30;
    regs.esp = stack_top;
    for (u32 i = 0; i < landscape_map::size; ++i)
        mem_write8(landscape_map::first + i, i / landscape_map::width < static_cast<u32>(ground_row) ? 0x80 : 0x20);
    mem_write16(occupancy_test_mask, 0xffff);
    for (u32 a : {computer_player_code::mine_distance_bound, computer_player_code::crate_distance_bound,
                  computer_player_code::creature_distance_bound, computer_player_code::clearance_bound,
                  computer_player_code::aim_search_miss_start})
        mem_write32(a, 0x7fffffff);
    const u32 records[6] = {65536, 16384, 4096, 4096, 2304, 1024};
    for (u32 k = 0; k < 6; ++k) mem_write32(computer_player_code::safe_spot_spacing + 4 * k, records[k]);
    // The shooter (creature 0) in the middle, 12 enemies across the field.
    mem_write32(cp::creature, 0);
    mem_write32(cp::level, 0);
    mem_write32(cr::at(0) + cr::x, 480 * 512);
    mem_write32(cr::at(0) + cr::y, (ground_row - 1) * 512);
    for (u32 n = 4; n < 16; ++n) {
        mem_write32(cr::at(n) + cr::x, (60 + 70 * (n - 4)) * 512);
        mem_write32(cr::at(n) + cr::y, (ground_row - 1) * 512);
        mem_write32(cr::at(n) + cr::health, 100);
    }
    for (u32 t = 0; t < 4; ++t)
        for (u32 k = 0; k < tool_stock_table::tool_count; ++k)
            mem_write32(tool_stock_table::at(t, k), static_cast<u32>(tool_stock_table::unlimited));
    mem_write32(ts::gravity, 40);
    mem_write32(ts::wind, 12);
    mem_write32(ts::turn_length, 3500);
    mem_write32(cp::shot_x, 479 * 512);
    mem_write32(cp::shot_y, (ground_row - 7) * 512);
    mem_write32(game_options_block::team_count, 2);
}

// Runs one call a benchmark iteration, timed on its own.
template <typename Call>
void per_call(benchmark::State& state, Call call) {
    guest_memory_scope memory;
    open_field();
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(regs.eax);
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        state.counters["tick_share_p99"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)] / 20000.0;
    }
}

void run(recompiled_fn fn, u32 eax) {
    regs.esp = stack_top;
    regs.eax = eax;
    push32(0);
    fn();
}

void aim_search_steered(benchmark::State& state) {
    per_call(state, [] { run(ai_aim_search, 0); });
}
void aim_search_bouncing(benchmark::State& state) {
    per_call(state, [] { run(ai_aim_search, 4); });
}
void walk_survey_both_ways(benchmark::State& state) {
    per_call(state, [] {
        run(ai_plan_walk_spot, static_cast<u32>(-1));
        run(ai_plan_walk_spot, 1);
    });
}
void safe_spot_scan(benchmark::State& state) {
    per_call(state, [] { run(ai_plan_safe_spot, 2); });
}

}  // namespace

BENCHMARK(aim_search_steered)->Unit(benchmark::kMicrosecond);
BENCHMARK(aim_search_bouncing)->Unit(benchmark::kMicrosecond);
BENCHMARK(walk_survey_both_ways)->Unit(benchmark::kMicrosecond);
BENCHMARK(safe_spot_scan)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
