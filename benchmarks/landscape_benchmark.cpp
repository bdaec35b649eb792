// A round's landscape from its seed through generate_landscape: the outline,
// the ground passes, the scenery objects and the bridge, the bottom rows, the
// four teams and eight mines placed, spread from the left or at random spots.
// The scenery set's picture is planted in place of its files (no game folder
// here); the computer player's stream and near_mine run for real.
//
// trace_line over free paths, with the time per visited pixel (one map byte
// and one occupancy word each): the width of the map, a column from row 8
// to row 399, and a diagonal. undo_restore_all over a full undo area: 68
// rectangles of 64 x 15, 65280 bytes, in microseconds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/replay_words.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/settings_image.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"
#include "tests/game/landscape/landscape_fixtures.h"

namespace {

using namespace krnx;

constexpr u32 stack_top = krnx_initial_esp;
constexpr u32 seed = 2256916;

void scenery_stand_in() {
    static const std::string sheet = landscape_fixtures::scenery_sheet_bytes(13);
    for (u32 i = 0; i < sheet.size(); ++i) mem_write8(scenery_sheet::first + i, static_cast<u8>(sheet[i]));
    guest_return();
}

void generate_round(benchmark::State& state) {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    landscape_fixtures::plant_generator_tables();
    mem_write32(round_globals_block::special_landscape, 0xFFFFFFFFu);
    mem_write32(game_options_block::team_count, 4);
    mem_write32(settings_image::mine_count_option, 8);  // mine_count_option
    mem_write32(settings_image::random_placement_option, static_cast<u32>(state.range(0)));
    mem_write32(landscape_fixtures::ai_addend, 0x1234);
    function_double scenery(load_scenery_set, scenery_stand_in);
    u32 failed = 0;
    for (auto _ : state) {
        regs.eax = seed;
        push32(0);
        generate_landscape();
        failed += mem_read32(round_globals_block::placement_failed);
    }
    state.counters["failed_rounds"] = failed;
}
BENCHMARK(generate_round)->ArgName("random_placement")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// From (x0, y0) to (x1, y1) on an empty map with every creature counted.
void trace_free_path(benchmark::State& state) {
    constexpr u32 end_x = 0x700000, end_y = 0x700004, hit_x = 0x700008, hit_y = 0x70000c;
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    for (u32 i = 0; i < landscape_map::size; ++i) mem_write8(landscape_map::first + i, landscape_map::empty);
    for (u32 i = 0; i < occupancy_mask::size; ++i) mem_write8(occupancy_mask::first + i, 0);
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
    const u32 x0 = static_cast<u32>(state.range(0)), y0 = static_cast<u32>(state.range(1));
    const u32 x1 = static_cast<u32>(state.range(2)), y1 = static_cast<u32>(state.range(3));
    const i64 dx = std::abs(static_cast<i64>(x1) - x0), dy = std::abs(static_cast<i64>(y1) - y0);
    const i64 pixels = (dx > dy ? dx : dy) + 1;
    for (auto _ : state) {
        mem_write32(end_x, x1);
        mem_write32(end_y, y1);
        push32(hit_y);
        push32(hit_x);
        regs.eax = end_x;
        regs.edx = end_y;
        regs.ebx = x0;
        regs.ecx = y0;
        push32(0);
        trace_line();
        benchmark::DoNotOptimize(regs.eax);
    }
    state.counters["per_pixel"] = benchmark::Counter(
        static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(trace_free_path)
    ->ArgNames({"x0", "y0", "x1", "y1"})
    ->Args({0, 200, 959, 200})
    ->Args({500, 8, 500, 399})
    ->Args({100, 8, 491, 399})
    ->Unit(benchmark::kMicrosecond);

void restore_full_undo_area(benchmark::State& state) {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    for (u32 i = 0; i < landscape_map::size; ++i)
        mem_write8(landscape_map::first + i, static_cast<u8>(i * 7 + i / 960));
    push32(0);
    undo_start();
    u32 kept = 0;
    for (u32 k = 0; mem_read32(game_options_block::undo_saving_on) != 0; ++k) {
        push32(960);
        push32(320);
        regs.eax = 0;
        regs.edx = landscape_map::at(13 * k % 890, 7 * k % 380);
        regs.ebx = 64;
        regs.ecx = 15;
        push32(0);
        undo_save_rect();
        kept = mem_read32(replay_words::undo_data_pointer) - undo_data::first;
    }
    for (auto _ : state) {
        push32(0);
        undo_restore_all();
    }
    state.counters["bytes"] = kept;
}
BENCHMARK(restore_full_undo_area)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
