// The player's presentation of a 320 x 200 frame through the real VGA model:
// in mode X (800 map-mask writes, 64000 window bytes through the plane copy,
// the page flip) and in mode 13h (64000 window bytes through the row copy);
// and one whole frame in mode X as playback runs it: decode_frame with a fill
// frame of a natural picture (ImageMagick's plasma encoded by the tests'
// reference encoder), a palette of 127 colours uploaded into the split DAC,
// then the present. Frames play at 25 per second; the goal is 2 ms per frame
// with the decode.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "benchmarks/guest_memory_scope.h"
#include "host/core/process.h"
#include "host/core/recompiled.h"
#include "host/devices/vga.h"
#include "player/codec/codec_state.h"
#include "player/codec/dispatch_tables.h"
#include "player/codec/entries.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_data.h"
#include "player/screen/entries.h"
#include "programs/program_records.h"
#include "tests/player/codec/reference_encoder.h"

namespace {

using namespace zuzi;
namespace display = player_display_state;

constexpr u32 frame_a = 0x500000, frame_b = 0x520000, stream = 0x600000, stack_top = 0x3f0000;
constexpr u32 colours = 127;

void call(recompiled_fn routine) {
    push32(0);
    routine();
}

std::vector<u8> plasma_picture() {
    std::vector<u8> picture(frame_bytes, 0);
    FILE* pipe =
        popen("convert -seed 7 -size 320x200 plasma:fractal -colorspace gray -colors 127 -depth 8 gray:-", "r");
    if (pipe) {
        const size_t n = std::fread(picture.data(), 1, picture.size(), pipe);
        pclose(pipe);
        if (n != picture.size()) std::fprintf(stderr, "plasma picture: %zu bytes\n", n);
    }
    // Palette indices 1..127, as a movie of 127 colours holds them.
    for (u8& p : picture) p = static_cast<u8>(1 + p % colours);
    return picture;
}

// Mode 13h set through the model, mode X on top of it when asked, the page
// fields of a 320 x 200 movie, and a frame of noise-like pixels in frame_a.
void set_up(bool mode_x) {
    regs.esp = stack_top;
    cycle_budget = 1 << 30;
    reset_vga();
    vga_set_mode(0x13);
    mem_write32(display::mode_x_flag, mode_x ? 1 : 0);
    if (mode_x) call(init_mode_x);
    mem_write32(display::picture_width, 320);
    mem_write32(display::picture_rows, 200);
    mem_write32(display::back_page_origin, 0xa0000);
    mem_write32(display::front_page_origin, mode_x ? 0xa8000 : 0xa0000);
    mem_write32(display::front_page_start, mode_x ? 0x8000 : 0);
    mem_write32(player_main_data::frame_row_length, 320);
    for (u32 i = 0; i < frame_bytes; ++i) mem_write8(frame_a + i, 1 + (i * 7 + (i >> 9)) % colours);
}

void present(benchmark::State& state, bool mode_x) {
    guest_memory_scope memory;
    set_up(mode_x);
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        regs.eax = frame_a;
        call(present_frame_modex);
    }
    state.counters["vga_write8"] =
        benchmark::Counter(64000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void present_mode_x(benchmark::State& state) { present(state, true); }
void present_mode_13h(benchmark::State& state) { present(state, false); }

void decode_and_present_mode_x(benchmark::State& state) {
    guest_memory_scope memory;
    // decode_frame reaches the callbacks through ZUZI.EXE's entry table.
    process_record process{};
    process.program = &zuzi_program;
    process.memory = guest_memory_base;
    current_process = &process;
    set_up(true);
    mem_write32(display::video_flags, 0x10);
    mem_write32(display::colour_count, colours);
    for (u32 i = 0; i < 256; ++i) mem_write8(display::gamma_table + i, i >> 2);
    mem_write32(codec_state::current_frame, frame_a);
    mem_write32(codec_state::previous_frame, frame_b);
    mem_write32(codec_state::row_length, 320);
    mem_write32(codec_state::palette_callback, palette_callback_address);
    mem_write32(codec_state::present_callback, present_frame_modex_address);
    mem_write32(frame_dispatch::fast_table, frame_dispatch::fast_fill_case);
    std::vector<u8> model(frame_bytes, 0);
    const std::vector<u8> blocks = encode_blocks(block_kind::fill, 8, 320, 200, plasma_picture(), model, nullptr);
    std::vector<u8> palette(3 * colours);
    for (u32 i = 0; i < palette.size(); ++i) palette[i] = static_cast<u8>(i * 5);
    const std::vector<u8> frame = frame_bytes_of(1, &palette, 8, blocks);
    for (u32 i = 0; i < frame.size(); ++i) mem_write8(stream + i, frame[i]);
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        regs.eax = stream;
        regs.edx = 320;
        regs.ebx = 200;
        regs.ecx = colours;
        call(decode_frame);
    }
    current_process = nullptr;
}

BENCHMARK(present_mode_x)->Unit(benchmark::kMicrosecond);
BENCHMARK(present_mode_13h)->Unit(benchmark::kMicrosecond);
BENCHMARK(decode_and_present_mode_x)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
