#include "benchmarks/ratio_summary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <vector>

namespace {

// The console table, keeping the CPU time per iteration of every run (the
// real time of benchmarks that measure real time, such as those that spread
// their work over threads). With repetitions the fastest run is taken: on a
// busy machine the other runs mostly measure what else it is doing.
// The fastest run of a form and the iterations it stands on.
struct fastest_run {
    double seconds;  // per iteration
    benchmark::IterationCount iterations;
};

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type == Run::RT_Aggregate) continue;
            const bool real_time = !run.run_name.time_type.empty();  // "real_time" or "manual_time"
            const double seconds = (real_time ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                                   benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto [entry, added] = fastest.try_emplace(run.run_name.str(), fastest_run{seconds, run.iterations});
            if (!added && seconds < entry->second.seconds) entry->second = {seconds, run.iterations};
        }
    }

    std::map<std::string, fastest_run> fastest;
};

}  // namespace

// What a plain run uses, since one run of each form at one moment says little
// on a shared machine: short runs repeated in a shuffled order, so that both
// sides of a pair meet the same spells of load and the fastest of each
// compares like with like. Flags given on the command line come after these
// and win.
constexpr const char* ratio_defaults[] = {"--benchmark_repetitions=20", "--benchmark_min_time=0.005",
                                          "--benchmark_enable_random_interleaving=true"};

int run_benchmarks_with_ratios(int argc, char** argv, const std::vector<ratio_pair>& pairs) {
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), const_cast<char**>(std::begin(ratio_defaults)),
                     const_cast<char**>(std::end(ratio_defaults)));
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool heading = false;
    for (const ratio_pair& pair : pairs) {
        const auto measured = reporter.fastest.find(pair.measured);
        const auto host = reporter.fastest.find(pair.host);
        if (measured == reporter.fastest.end() || host == reporter.fastest.end()) continue;
        if (!heading) {
            std::printf("\n%-44s %s\n", "against the host", "(speed: above 1 is faster; cost: below 1 is cheaper)");
            std::printf("%-44s %s\n", "", "(iterations of the fastest run of each side)");
            heading = true;
        }
        const fastest_run& m = measured->second;
        const fastest_run& h = host->second;
        const long long m_iterations = static_cast<long long>(m.iterations);
        const long long h_iterations = static_cast<long long>(h.iterations);
        if (m.iterations < pair.least_iterations || h.iterations < pair.least_iterations) {
            std::printf(
                "%-44s   no ratio: %lld and %lld iterations, fewer than %lld on a side; "
                "give a longer --benchmark_min_time\n",
                pair.measured.c_str(), m_iterations, h_iterations, static_cast<long long>(pair.least_iterations));
            continue;
        }
        if (m.seconds <= 0 || h.seconds <= 0) {
            std::printf("%-44s   no ratio: a time of 0 on a side (%lld and %lld iterations)\n", pair.measured.c_str(),
                        m_iterations, h_iterations);
            continue;
        }
        const double ratio = pair.higher_is_faster ? h.seconds / m.seconds : m.seconds / h.seconds;
        std::printf("%-44s %6.2fx %s %s (%lld and %lld iterations)\n", pair.measured.c_str(), ratio,
                    pair.higher_is_faster ? "speed of" : "cost of", pair.host_label.c_str(), m_iterations,
                    h_iterations);
    }
    return 0;
}
