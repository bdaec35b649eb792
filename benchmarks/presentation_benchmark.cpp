// The frame hand-off: one palette lookup per pixel into the presentation
// frame under the exclusive frame lock, for 320x200 and 640x480 frames.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/shell/presentation.h"

namespace {

void frame_hand_off(benchmark::State& state) {
    const i32 width = static_cast<i32>(state.range(0));
    const i32 height = static_cast<i32>(state.range(1));
    std::vector<u8> indexed(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < indexed.size(); ++i) indexed[i] = static_cast<u8>(i * 13 + i / 320);
    u32 palette[256];
    for (u32 i = 0; i < 256; ++i) palette[i] = (i * 0x01030507u) & 0xFFFFFF;
    for (auto _ : state) {
        hand_off_frame(indexed.data(), width, height, palette);
        benchmark::DoNotOptimize(presentation_frame.pixels[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(frame_hand_off)->Args({320, 200})->Args({640, 480})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
