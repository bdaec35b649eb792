// The playfield per frame through draw_playfield at 1:1 and at zoom 0x20000
// (top band cut, water visible), in the worst case where every front and
// middle byte is see-through but not 0x80, so that all three layers merge
// byte by byte; and a full queue of 255 zoomed 16 x 16 sprites, each placed
// by draw_world_sprite and copied by copy_rect_scaled_see_through. The frame
// period is 14.3 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "game/landscape/landscape_map.h"
#include "game/main/frame_globals.h"
#include "game/main/scenery_buffers.h"
#include "game/main/turn_state.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "game/video_primitives/entries.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;

constexpr u32 stack_top = krnx_initial_esp, sheet = 0x300000;

void set_up(i32 zoom, i32 view_x, i32 view_y) {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    for (u32 i = 0; i < landscape_map::size + 2 * landscape_map::width; ++i)
        mem_write8(landscape_map::first + i, 0x81 + i % 3);
    for (u32 i = 0; i < 256 * scenery_buffers::backdrop_stride; ++i)
        mem_write8(scenery_buffers::near_backdrop + i, 0x90);
    for (u32 i = 0; i < 256 * scenery_buffers::backdrop_stride; ++i)
        mem_write8(scenery_buffers::far_backdrop + i, i & 0x7f);
    for (u32 i = 0; i < scenery_buffers::water_frames_size; ++i)
        mem_write8(scenery_buffers::water_frames + i, 0xa0 + i % 5);
    mem_write32(turn::zoom, static_cast<u32>(zoom));
    mem_write32(turn::view_origin_x, static_cast<u32>(view_x));
    mem_write32(turn::view_origin_y, static_cast<u32>(view_y));
}

void report(benchmark::State& state) {
    state.counters["frame_multiple"] = benchmark::Counter(14.3e-3 * static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void draw_playfield_1_1(benchmark::State& state) {
    set_up(0x10000, 300, 231);
    for (auto _ : state) {
        push32(0);
        draw_playfield();
    }
    report(state);
}

void draw_playfield_zoomed(benchmark::State& state) {
    set_up(0x20000, 318, 62);
    for (auto _ : state) {
        push32(0);
        draw_playfield();
    }
    report(state);
}

// 255 sprites spread over the view at zoom 1.5 (about 10 x 10 pixels on the
// screen each, those at the right and bottom edges cut), queued and drawn.
void queue_and_draw_sprites() {
    mem_write32(frame_globals_block::sprite_queue_count, 0);
    for (u32 n = 0; n < 255; ++n) {
        push32(16);
        push32(0);
        regs.eax = sheet + 16 * (n % 20);
        regs.edx = 100 + (n * 37) % 460;
        regs.ebx = 100 + (n * 53) % 240;
        regs.ecx = 16;
        queue_sprite();
    }
    push32(0);
    draw_sprite_queue();
}

void draw_full_sprite_queue_zoomed(benchmark::State& state) {
    set_up(0x18000, 100, 100);
    for (u32 i = 0; i < 16 * 320; ++i) mem_write8(sheet + i, i % 7 ? i & 0x7f : 0x80);
    for (auto _ : state) queue_and_draw_sprites();
    report(state);
    // What one frame of them covers: the view's bytes the sprites wrote.
    std::memset(guest_ptr(work_buffer::first), 0xff, work_buffer::width * work_buffer::view_rows);
    queue_and_draw_sprites();
    u32 written = 0;
    for (u32 i = 0; i < work_buffer::width * work_buffer::view_rows; ++i)
        written += mem_read8(work_buffer::first + i) != 0xff;
    state.counters["view_bytes_written"] = written;
}

}  // namespace

BENCHMARK(draw_playfield_1_1)->Unit(benchmark::kMicrosecond);
BENCHMARK(draw_playfield_zoomed)->Unit(benchmark::kMicrosecond);
BENCHMARK(draw_full_sprite_queue_zoomed)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
