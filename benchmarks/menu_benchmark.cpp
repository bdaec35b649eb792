// The menu over the play view, per frame: draw_menu with the page in place
// (all 168 rows laid through the zero-key overlay, a quarter of the page's
// bytes see-through) and the pointer through the clipped sprite copy; and the
// start of a page build, clear_menu_page copying the 53760-byte background
// into the page (its highlight reset is a stand-in here until the item
// routines are written).
#include <benchmark/benchmark.h>

#include "benchmarks/guest_memory_scope.h"
#include "game/main/game_options.h"
#include "game/main/startup_files.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/renderer/work_buffer.h"
#include "host/core/recompiled.h"

namespace {

using namespace krnx;

constexpr u32 stack_top = 0x671200;

void call(recompiled_fn fn) {
    push32(0);
    fn();
}

// The highlight counts' reset: a ret.
void highlights_stand_in() { regs.esp += 4; }

void draw_menu_in_place(benchmark::State& state) {
    guest_memory_scope memory;
    regs.esp = stack_top;
    for (u32 i = 0; i < menu_buffer::size; ++i) mem_write8(menu_buffer::first + i, i % 4 == 1 ? 0 : 1 + i % 200);
    for (u32 i = 0; i < work_buffer::size; ++i) mem_write8(work_buffer::first + i, i * 7);
    for (u32 y = 0; y < 14; ++y)
        for (u32 x = 0; x < 16; ++x) mem_write8(sprite_files::sprite_at(272 + x, 545 + y), x < y ? 15 : 0x80);
    mem_write32(game_options_block::menu_open_flag, 1);
    mem_write32(menu_state_block::slide_in, 1);
    mem_write32(menu_state_block::slide_offset, 0);
    mem_write32(menu_state_block::pointer_x, 150);
    mem_write32(menu_state_block::pointer_y, 80);
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        call(draw_menu);
        benchmark::DoNotOptimize(mem_read8(work_buffer::first + 320 * 90 + 155));
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * menu_buffer::size);
}

void clear_menu_page_build(benchmark::State& state) {
    guest_memory_scope memory;
    regs.esp = stack_top;
    const function_double highlights(clear_item_highlights, highlights_stand_in);
    for (u32 i = 0; i < menu_buffer::size; ++i) mem_write8(menu_background::first + i, i * 3);
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        call(clear_menu_page);
        benchmark::DoNotOptimize(mem_read8(menu_buffer::first + 1000));
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * menu_buffer::size);
}

}  // namespace

BENCHMARK(draw_menu_in_place)->Unit(benchmark::kMicrosecond);
BENCHMARK(clear_menu_page_build)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
