// The OPL2 synthesiser on one fixed workload, comparable between synthesisers:
// waveform select on; all 9 channels with both operators at attack 15, decay 4,
// sustain level 2, release 4, multiplier 1, carrier total level 0, modulator
// total level 32, feedback 3, keyed on to the notes C4 to D5; then rhythm mode
// on with all five drums; 60 s of output at 49716 Hz. The notes decay on
// through their sustain (sustain type 0) and fall silent within seconds; the
// sustained variant holds them (registers 20h-35h = 21h), so that every
// operator sounds for the whole minute.
//
// Forms, each per 60 s of output:
//   opl2/<notes>            opl_generate_block in blocks of one mixer chunk
//   opl2_per_sample/<notes> opl_generate once per sample
//   cemuopl/<notes>         AdPlug's CEmuopl (the fmopl emulator), 16-bit
//                           mono at 49716 Hz, update in blocks of one chunk
// The CEmuopl forms exist when CMake found AdPlug (libadplug-dev). The lines
// after the table give the speed of this synthesiser as a multiple of
// CEmuopl's, both measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "benchmarks/ratio_summary.h"
#include "host/devices/opl2.h"

#ifdef KRANX_HAVE_ADPLUG
#include <adplug/emuopl.h>
#endif

namespace {

constexpr u32 workload_seconds = 60;
constexpr u32 workload_samples = workload_seconds * opl_sample_rate;
// The OPL samples of one mixer chunk: 2048 frames at 44100 Hz, rounded up.
constexpr u32 chunk_samples = (2048 * opl_sample_rate + 44099) / 44100;

// The workload's register writes through `put` (register, value).
template <typename write_register>
void write_workload(bool sustained, write_register put) {
    static constexpr double notes_hz[9] = {261.63, 293.66, 329.63, 349.23, 392.00, 440.00, 493.88, 523.25, 587.33};
    static constexpr u8 modulators[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
    constexpr u8 block = 4;
    put(0x01, 0x20);
    for (u32 c = 0; c < 9; ++c) {
        for (u32 op : {modulators[c], static_cast<u8>(modulators[c] + 3)}) {
            const u8 offset = static_cast<u8>(op + 2 * (op / 6));
            const bool carrier = op != modulators[c];
            put(static_cast<u8>(0x20 + offset), sustained ? 0x21 : 0x01);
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

void set_up_workload(bool sustained) {
    opl_reset();
    write_workload(sustained, [](u8 reg, u8 value) {
        opl_address(reg);
        opl_write(opl_latched_address(), value);
    });
}

void count_samples(benchmark::State& state) {
    state.counters["samples_per_second"] =
        benchmark::Counter(double(state.iterations()) * workload_samples, benchmark::Counter::kIsRate);
}

void opl2(benchmark::State& state, bool sustained) {
    std::vector<i32> chunk(chunk_samples);
    for (auto _ : state) {
        set_up_workload(sustained);
        i64 sum = 0;
        for (u32 done = 0; done < workload_samples; done += chunk_samples) {
            const u32 n = workload_samples - done < chunk_samples ? workload_samples - done : chunk_samples;
            opl_generate_block(chunk.data(), n);
            for (u32 i = 0; i < n; ++i) sum += chunk[i];
        }
        benchmark::DoNotOptimize(sum);
    }
    count_samples(state);
}

void opl2_per_sample(benchmark::State& state, bool sustained) {
    for (auto _ : state) {
        set_up_workload(sustained);
        i64 sum = 0;
        for (u32 n = 0; n < workload_samples; ++n) sum += opl_generate();
        benchmark::DoNotOptimize(sum);
    }
    count_samples(state);
}

BENCHMARK_CAPTURE(opl2, decaying, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(opl2, sustained, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(opl2_per_sample, decaying, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(opl2_per_sample, sustained, true)->Unit(benchmark::kMillisecond);

#ifdef KRANX_HAVE_ADPLUG
void cemuopl(benchmark::State& state, bool sustained) {
    CEmuopl chip(static_cast<int>(opl_sample_rate), true, false);
    std::vector<short> chunk(chunk_samples);
    for (auto _ : state) {
        chip.init();
        write_workload(sustained, [&chip](u8 reg, u8 value) { chip.write(reg, value); });
        i64 sum = 0;
        for (u32 done = 0; done < workload_samples; done += chunk_samples) {
            const u32 n = workload_samples - done < chunk_samples ? workload_samples - done : chunk_samples;
            chip.update(chunk.data(), static_cast<int>(n));
            for (u32 i = 0; i < n; ++i) sum += chunk[i];
        }
        benchmark::DoNotOptimize(sum);
    }
    count_samples(state);
}

BENCHMARK_CAPTURE(cemuopl, decaying, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cemuopl, sustained, true)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
#ifndef KRANX_HAVE_ADPLUG
    std::printf("AdPlug was not found when this benchmark was built (libadplug-dev): no CEmuopl forms, no ratios\n");
#endif
    const char* cemuopl_label = "CEmuopl (AdPlug fmopl)";
    return run_benchmarks_with_ratios(argc, argv,
                                      {
                                          {"opl2/decaying", "cemuopl/decaying", cemuopl_label, true},
                                          {"opl2/sustained", "cemuopl/sustained", cemuopl_label, true},
                                          {"opl2_per_sample/decaying", "cemuopl/decaying", cemuopl_label, true},
                                          {"opl2_per_sample/sustained", "cemuopl/sustained", cemuopl_label, true},
                                      });
}
