// The CRT filter from a 320 x 200 frame to a 1920 x 1440 picture, per frame:
// resampling (under the frame lock) and the rows in bands on 1..16 threads,
// with std::thread standing in for the Windows thread pool; and the two
// stages alone on one thread.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "host/shell/crt_filter.h"

namespace {

constexpr i32 source_width = 320;
constexpr i32 source_height = 200;
constexpr i32 output_width = 1920;
constexpr i32 output_height = 1440;

// Gradients with noise: every colour level and no long runs of equal pixels.
std::vector<u32> test_frame() {
    std::vector<u32> frame(source_width * source_height);
    u32 seed = 12345;
    for (i32 y = 0; y < source_height; ++y)
        for (i32 x = 0; x < source_width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const u32 noise = seed >> 26;
            const u32 r = (x * 255 / (source_width - 1) + noise) & 0xFF;
            const u32 g = (y * 255 / (source_height - 1) + noise * 3) & 0xFF;
            const u32 b = (seed >> 8) & 0xFF;
            frame[y * source_width + x] = r << 16 | g << 8 | b;
        }
    return frame;
}

void crt_filter_frame(benchmark::State& state) {
    const u32 threads = static_cast<u32>(state.range(0));
    const std::vector<u32> frame = test_frame();
    std::vector<std::thread> workers;
    for (auto _ : state) {
        if (!start_crt_paint(frame.data(), source_width, source_height, output_width, output_height)) {
            state.SkipWithError("start_crt_paint failed");
            break;
        }
        for (u32 i = 1; i < threads; ++i) workers.emplace_back(run_crt_bands);
        run_crt_bands();
        for (std::thread& t : workers) t.join();
        workers.clear();
        benchmark::DoNotOptimize(crt_state.output.get());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
}

void crt_resample_rows(benchmark::State& state) {
    const std::vector<u32> frame = test_frame();
    auto scaler = create_crt_tables();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            resample_crt_rows(scaler.get(), frame.data(), source_width, source_height, output_width, output_height));
        benchmark::ClobberMemory();
    }
}

// The rows alone, on one thread.
void crt_render_rows(benchmark::State& state) {
    const std::vector<u32> frame = test_frame();
    auto scaler = create_crt_tables();
    std::vector<u32> output(static_cast<std::size_t>(output_width) * output_height);
    resample_crt_rows(scaler.get(), frame.data(), source_width, source_height, output_width, output_height);
    for (auto _ : state) {
        render_crt_rows(*scaler, output.data(), output_width, 0, output_height);
        benchmark::ClobberMemory();
    }
}

// 1, 2, 4 and 8 threads, and as many as the paint would use on this machine.
void thread_counts(benchmark::internal::Benchmark* b) {
    const u32 all = crt_thread_count(std::thread::hardware_concurrency());
    for (u32 threads : {1u, 2u, 4u, 8u})
        if (threads < all) b->Arg(threads);
    b->Arg(all);
}

}  // namespace

BENCHMARK(crt_filter_frame)->Apply(thread_counts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(crt_resample_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(crt_render_rows)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
