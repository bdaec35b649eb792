// The menu over the play view, per frame: draw_menu with the page in place
// (all 168 rows laid through the zero-key overlay, a quarter of the page's
// bytes see-through) and the pointer through the clipped sprite copy; and the
// page build, clear_menu_page copying the 53760-byte background into the page
// and 12 items of 12 characters registered and drawn with add_menu_item.
#include <benchmark/benchmark.h>

#include "benchmarks/guest_memory_scope.h"
#include "game/main/game_options.h"
#include "game/main/startup_files.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/renderer/work_buffer.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;

constexpr u32 stack_top = krnx_initial_esp;

void call(recompiled_fn fn) {
    push32(0);
    fn();
}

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

void page_build_of_12_items(benchmark::State& state) {
    guest_memory_scope memory;
    regs.esp = stack_top;
    for (u32 i = 0; i < menu_buffer::size; ++i) mem_write8(menu_background::first + i, i * 3);
    for (u32 i = 0; i < 2 * menu_font::bank_bytes; ++i) mem_write8(menu_font::first + i, i % 3 == 0 ? 0 : 1 + i % 90);
    constexpr u32 texts = 0x452000, items = 12;
    for (u32 k = 0; k < items; ++k) {
        const char* text = "OPTION ITEM ";
        for (u32 c = 0; c < 12; ++c) mem_write8(texts + 16 * k + c, static_cast<u8>(c == 11 ? 'A' + k : text[c]));
        mem_write8(texts + 16 * k + 12, 0);
    }
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        call(clear_menu_page);
        mem_write32(menu_items::menu_item_count, 0);
        for (u32 k = 0; k < items; ++k) {
            regs.eax = 160;
            regs.edx = 12 + 12 * k;
            regs.ebx = texts + 16 * k;
            call(add_menu_item);
        }
        benchmark::DoNotOptimize(mem_read8(menu_buffer::first + 320 * 30 + 120));
    }
    state.SetItemsProcessed(static_cast<i64>(state.iterations()));
}

}  // namespace

BENCHMARK(draw_menu_in_place)->Unit(benchmark::kMicrosecond);
BENCHMARK(page_build_of_12_items)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
