#include "benchmarks/ratio_summary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <vector>

namespace {

// The console table, keeping the CPU time per iteration of every run (the
// real time of benchmarks that measure real time, such as those that spread
// their work over threads) and its iterations. With repetitions the fastest
// run is taken: on a busy machine the other runs mostly measure what else it
// is doing.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type == Run::RT_Aggregate) continue;
            const bool real_time = !run.run_name.time_type.empty();  // "real_time" or "manual_time"
            const double seconds = (real_time ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                                   benchmark::GetTimeUnitMultiplier(run.time_unit);
            const side_run side{seconds, static_cast<long long>(run.iterations)};
            const auto [entry, added] = fastest.try_emplace(run.run_name.str(), side);
            if (!added && seconds < entry->second.seconds) entry->second = side;
        }
    }

    std::map<std::string, side_run> fastest;
};

}  // namespace

// What a plain run uses, since one run of each form at one moment says little
// on a shared machine: runs repeated in a shuffled order, so that both sides
// of a pair meet the same spells of load and the fastest of each compares
// like with like. The first repetition of a form runs for at least 30 ms and
// fixes the iterations of the others, so that their fastest still measures
// least_measured_seconds when the first ran at a third of the speed. Flags
// given on the command line come after these and win.
constexpr const char* ratio_defaults[] = {"--benchmark_repetitions=20", "--benchmark_min_time=0.03",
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
            std::printf("%-44s %s\n", "", "(iterations and measured time of the fastest run of each side)");
            heading = true;
        }
        std::printf("%s\n", ratio_line(pair, measured->second, host->second).c_str());
    }
    return 0;
}
