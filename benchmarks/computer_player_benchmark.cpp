// The computer player's heaviest planners, each one call a game tick (20 ms):
// the curved-shot search for the steered shot (tool 0: 25 flight times x 12
// enemies, each flight traced tick by tick) and the bouncing shot (tool 4)
// on an open field, the walk survey in both directions with the budget of a
// 70-second turn (2625 steps, the field's sides ending the walks), and a
// full safe-spot scan. The time of every call is kept, and its median and
// 99th percentile reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "benchmarks/guest_memory_scope.h"
#include "benchmarks/tick_percentiles.h"
#include "game/ai/entries.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"
#include "tests/game/ai/open_field.h"

namespace {

using namespace krnx;

constexpr u32 stack_top = krnx_initial_esp;

void open_field() {
    cycle_budget = 1 << 30;
    regs.esp = stack_top;
    ai_test::plant_open_field();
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
    state.counters["tick_share_p99"] = report_percentiles(state, micros) / 20000.0;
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
