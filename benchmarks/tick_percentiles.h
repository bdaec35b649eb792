#pragma once
// The spread of timed calls: sorted in place, their count, median, 99th
// percentile and maximum in microseconds as counters; the 99th percentile is
// returned (0 with no calls).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

inline double report_percentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return 0;
    std::sort(micros.begin(), micros.end());
    const double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["ticks"] = static_cast<double>(micros.size());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = p99;
    state.counters["max_us"] = micros.back();
    return p99;
}
