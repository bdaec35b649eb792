// The creature ranking of page 16: the 80 creature slots of the 20 team
// records filled, sorted and written into the eight lines, with the slots in
// the worst order for its neighbour-exchange passes (every figure rising
// with the slot, so the best comes last), in microseconds per call.
#include <benchmark/benchmark.h>

#include "benchmarks/guest_memory_scope.h"
#include "game/menu_pages_a/creature_ranking_page.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/team_record.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;

constexpr u32 stack_top = krnx_initial_esp, lines = 0x520000;

void rank_80_slots_in_the_worst_order(benchmark::State& state) {
    guest_memory_scope memory;
    cycle_budget = 1 << 30;
    regs.esp = stack_top;
    for (u32 r = 0; r < figure_row_texts::count; ++r) {
        mem_write32(figure_row_texts::at(r), lines + 40 * r);
        for (u32 i = 0; i < 32; ++i) mem_write8(lines + 40 * r + i, i < 31 ? '.' : 0);
    }
    for (u32 t = 0; t < team_record::count; ++t) {
        for (u32 i = 0; i < 90; ++i) mem_write8(team_record::at(t) + i, static_cast<u8>('A' + (t + i) % 26));
        for (u32 c = 1; c <= 4; ++c) {
            mem_write32(team_record::at(t) + team_record::sum_a + 4 * c, 1 + 4 * t + c);
            mem_write32(team_record::at(t) + team_record::rounds + 4 * c, 1);
        }
    }
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        push32(0);
        rank_creature_figures();
        benchmark::DoNotOptimize(mem_read32(creature_ranking_table::first));
    }
}
BENCHMARK(rank_80_slots_in_the_worst_order)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
