// The OPL2 synthesiser on one fixed workload, comparable between synthesisers:
// waveform select on; all 9 channels with both operators at attack 15, decay 4,
// sustain level 2, release 4, multiplier 1, carrier total level 0, modulator
// total level 32, feedback 3, keyed on to the notes C4 to D5; then rhythm mode
// on with all five drums; 60 s of output at 49716 Hz.
//
// Prints the benchmark table, then the samples generated per second and the
// multiple of real time, one line each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "host/devices/opl2.h"

namespace {

constexpr u32 workload_seconds = 60;
constexpr u32 workload_samples = workload_seconds * opl_sample_rate;

void put(u8 reg, u8 value) {
    opl_address(reg);
    opl_write(opl_latched_address(), value);
}

void set_up_workload() {
    static constexpr double notes_hz[9] = {261.63, 293.66, 329.63, 349.23, 392.00, 440.00, 493.88, 523.25, 587.33};
    static constexpr u8 modulators[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
    constexpr u8 block = 4;
    opl_reset();
    put(0x01, 0x20);
    for (u32 c = 0; c < 9; ++c) {
        for (u32 op : {modulators[c], static_cast<u8>(modulators[c] + 3)}) {
            const u8 offset = static_cast<u8>(op + 2 * (op / 6));
            const bool carrier = op != modulators[c];
            put(static_cast<u8>(0x20 + offset), 0x01);
            put(static_cast<u8>(0x40 + offset), carrier ? 0 : 32);
            put(static_cast<u8>(0x60 + offset), 0xF4);
            put(static_cast<u8>(0x80 + offset), 0x24);
            put(static_cast<u8>(0xE0 + offset), 0x00);
        }
        put(static_cast<u8>(0xC0 + c), 3 << 1);
        const u32 f_number = static_cast<u32>(std::lround(notes_hz[c] * 1048576.0 / (opl_sample_rate << block)));
        put(static_cast<u8>(0xA0 + c), static_cast<u8>(f_number));
        put(static_cast<u8>(0xB0 + c), static_cast<u8>(0x20 | block << 2 | f_number >> 8));
    }
    put(0xBD, 0x3F);
}

void opl2(benchmark::State& state) {
    for (auto _ : state) {
        set_up_workload();
        i64 sum = 0;
        for (u32 n = 0; n < workload_samples; ++n) sum += opl_generate();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["samples_per_second"] =
        benchmark::Counter(double(state.iterations()) * workload_samples, benchmark::Counter::kIsRate);
}

class figures_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("samples_per_second");
            if (run.run_type == Run::RT_Iteration && found != run.counters.end()) samples_per_second = found->second;
        }
    }
    double samples_per_second = 0;
};

}  // namespace

BENCHMARK(opl2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    figures_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.samples_per_second > 0) {
        std::printf("samples per second: %.0f\n", reporter.samples_per_second);
        std::printf("multiple of real time: %.1f\n", reporter.samples_per_second / opl_sample_rate);
    }
    return 0;
}
