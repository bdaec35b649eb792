// The CRT filter from a 320 x 200 frame to a 1920 x 1440 picture, per frame:
// the whole paint (the frame taken under the frame lock, then the bands) on
// 1..16 threads, with waiting std::thread workers standing in for the Windows
// thread pool;
// the part under the frame lock alone; and, on one thread, the resampling of
// every row and the rows from resampled rows. A summary after the table gives
// the paint on eight threads as a multiple of the paint on one (the goal is
// 0.35x or less).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "benchmarks/ratio_summary.h"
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

// Workers that wait for submitted band loops, as the thread pool's do: the
// paint submits one per thread beside its own and waits for all of them.
class band_workers {
public:
    explicit band_workers(u32 count) {
        for (u32 i = 0; i < count; ++i) threads.emplace_back([this] { work(); });
    }
    ~band_workers() {
        {
            std::lock_guard<std::mutex> hold(lock);
            quit = true;
        }
        submitted.notify_all();
        for (std::thread& t : threads) t.join();
    }
    void submit(u32 count) {
        {
            std::lock_guard<std::mutex> hold(lock);
            queued += count;
            running += count;
        }
        submitted.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(lock);
        finished.wait(hold, [this] { return running == 0; });
    }

private:
    void work() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            submitted.wait(hold, [this] { return quit || queued > 0; });
            if (quit) return;
            --queued;
            hold.unlock();
            run_crt_bands();
            hold.lock();
            if (--running == 0) finished.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable submitted, finished;
    u32 queued = 0, running = 0;
    bool quit = false;
    std::vector<std::thread> threads;
};

void crt_filter_frame(benchmark::State& state) {
    const u32 threads = static_cast<u32>(state.range(0));
    const std::vector<u32> frame = test_frame();
    band_workers workers(threads - 1);
    for (auto _ : state) {
        if (!start_crt_paint(frame.data(), source_width, source_height, output_width, output_height)) {
            state.SkipWithError("start_crt_paint failed");
            break;
        }
        workers.submit(threads - 1);
        run_crt_bands();
        workers.wait();
        benchmark::DoNotOptimize(crt_state.output.get());
        benchmark::ClobberMemory();
    }
}

// What the paint does while it holds the frame lock.
void crt_start_paint(benchmark::State& state) {
    const std::vector<u32> frame = test_frame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            start_crt_paint(frame.data(), source_width, source_height, output_width, output_height));
        benchmark::ClobberMemory();
    }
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
    b->ArgName("threads");
    const u32 all = crt_thread_count(std::thread::hardware_concurrency());
    for (u32 threads : {1u, 2u, 4u, 8u}) b->Arg(threads);
    if (all != 1 && all != 2 && all != 4 && all != 8) b->Arg(all);
}

}  // namespace

BENCHMARK(crt_filter_frame)->Apply(thread_counts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(crt_start_paint)->Unit(benchmark::kMillisecond);
BENCHMARK(crt_resample_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(crt_render_rows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const std::vector<ratio_pair> pairs = {
        {"crt_filter_frame/threads:8/real_time", "crt_filter_frame/threads:1/real_time",
         "one thread (goal 0.35x or less)", false},
    };
    return run_benchmarks_with_ratios(argc, argv, pairs);
}
