// The game's video primitives through the real VGA model: one mode-X frame
// out (the view and the two bottom-panel bands onto the page drawn next, then
// the page flip), the mode-13h view copy, the strip overlay, the zero-key
// overlay of a mostly transparent menu and the scaled see-through copy over
// the whole view at zoom 2:1. The vga_write8 counter is the cost per window
// byte written.
#include <benchmark/benchmark.h>

#include "benchmarks/guest_memory_scope.h"
#include "game/main/frame_globals.h"
#include "game/system/entries.h"
#include "game/video_primitives/entries.h"
#include "host/core/recompiled.h"
#include "host/devices/vga.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;

constexpr u32 work_buffer = 0x54b2f0;   // 320 x 200
constexpr u32 menu_buffer = 0x63a3bc;   // 320 x 200
constexpr u32 strip_buffer = 0x4b5150;  // 20 rows of 640
constexpr u32 sprite_sheet = 0x800000;  // 320-byte rows
constexpr u32 stack_top = krnx_initial_esp;

// Calls a primitive as its caller does, registers set beforehand.
void call(recompiled_fn primitive) {
    push32(0);
    primitive();
}

void set_up(u32 mode) {
    regs.esp = stack_top;
    cycle_budget = 1 << 30;
    reset_vga();
    vga_set_mode(0x13);
    if (mode == 'x') call(set_mode_x);
    for (u32 i = 0; i < 64000; ++i) mem_write8(work_buffer + i, i * 7 + (i >> 9));
}

void per_window_write(benchmark::State& state, u32 writes_per_call) {
    state.counters["vga_write8"] =
        benchmark::Counter(static_cast<double>(writes_per_call),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void mode_x_frame(benchmark::State& state) {
    guest_memory_scope memory;
    set_up('x');
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        const u32 page = 0xa0000 + mem_read32(frame_globals_block::display_page_offset);
        regs.eax = work_buffer;
        regs.edx = page;
        call(copy_view_to_planes);
        regs.eax = work_buffer + 176 * 320;
        regs.edx = page + 176 * 80;
        regs.ebx = 240;
        call(copy_rows_to_planes);
        regs.eax = work_buffer + 187 * 320;
        regs.edx = page + 187 * 80;
        call(copy_rows_to_planes);
        call(flip_page);
    }
    per_window_write(state, 168 * 320 + 2 * 1920);
}

void mode_13h_view(benchmark::State& state) {
    guest_memory_scope memory;
    set_up(13);
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        regs.eax = work_buffer;
        regs.edx = 0xa0000;
        call(copy_view);
    }
    per_window_write(state, 168 * 320);
}

void strip_overlay(benchmark::State& state) {
    guest_memory_scope memory;
    set_up(13);
    for (u32 i = 0; i < 20 * 640; ++i) mem_write8(strip_buffer + i, i % 640 < 200 && (i / 7) % 3 ? i % 100 : 0x80);
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        regs.eax = strip_buffer + 640 * 10;
        regs.edx = work_buffer + 158 * 320;
        call(overlay_strip);
    }
}

// A menu page of a few text lines and a frame: one byte in twelve drawn.
void menu_overlay(benchmark::State& state) {
    guest_memory_scope memory;
    set_up(13);
    for (u32 y = 0; y < 168; ++y)
        for (u32 x = 0; x < 320; ++x) {
            const bool frame = x == 40 || x == 279 || y == 20 || y == 147;
            const bool text = (y / 10) % 3 == 1 && x > 60 && x < 260 && (x * 3 + y) % 5 == 0;
            mem_write8(menu_buffer + 320 * y + x, frame || text ? 0x9a : 0);
        }
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        regs.eax = menu_buffer;
        regs.edx = work_buffer;
        regs.ebx = 168;
        call(overlay_rows_zero_key);
    }
}

void scaled_sprite_over_view(benchmark::State& state) {
    guest_memory_scope memory;
    set_up(13);
    for (u32 i = 0; i < 336 * 320; ++i) mem_write8(sprite_sheet + i, (i % 320) < 300 ? i % 251 : 0x80);
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        push32(0x20000);  // step, height, width, target, source
        push32(168);
        push32(320);
        push32(work_buffer);
        push32(sprite_sheet);
        call(copy_rect_scaled_see_through);
        regs.esp += 20;
    }
}

}  // namespace

BENCHMARK(mode_x_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(mode_13h_view)->Unit(benchmark::kMicrosecond);
BENCHMARK(strip_overlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(menu_overlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(scaled_sprite_over_view)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
