// The frame hand-off: one palette lookup per pixel into the presentation
// frame under the exclusive frame lock, for 320x200 and 640x480 frames that
// change at every hand-off, and the comparison that passes over a still one.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/shell/presentation.h"

namespace {

struct test_frames {
    std::vector<u8> first, second;  // differing in their last pixel
    u32 palette[256];
    test_frames(i32 width, i32 height) : first(static_cast<size_t>(width) * height) {
        for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<u8>(i * 13 + i / 320);
        second = first;
        second.back() ^= 1;
        for (u32 i = 0; i < 256; ++i) palette[i] = (i * 0x01030507u) & 0xFFFFFF;
    }
};

void frame_hand_off(benchmark::State& state) {
    const i32 width = static_cast<i32>(state.range(0));
    const i32 height = static_cast<i32>(state.range(1));
    const test_frames frames(width, height);
    bool odd = false;
    for (auto _ : state) {
        hand_off_frame((odd ? frames.second : frames.first).data(), width, height, frames.palette);
        odd = !odd;
        benchmark::DoNotOptimize(presentation_frame.pixels[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(frame_hand_off)->Args({320, 200})->Args({640, 480})->Unit(benchmark::kMicrosecond);

void still_frame_hand_off(benchmark::State& state) {
    const i32 width = static_cast<i32>(state.range(0));
    const i32 height = static_cast<i32>(state.range(1));
    const test_frames frames(width, height);
    hand_off_frame(frames.first.data(), width, height, frames.palette);
    for (auto _ : state) {
        hand_off_frame(frames.first.data(), width, height, frames.palette);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(still_frame_hand_off)->Args({320, 200})->Args({640, 480})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
