#include "benchmarks/ratio_summary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

// The console table, keeping the CPU time per iteration of every run. With
// repetitions the fastest run is taken: on a busy machine the other runs
// mostly measure what else it is doing.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type == Run::RT_Aggregate) continue;
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto [entry, added] = seconds_per_iteration.try_emplace(run.run_name.str(), seconds);
            if (!added && seconds < entry->second) entry->second = seconds;
        }
    }

    std::map<std::string, double> seconds_per_iteration;
};

}  // namespace

int run_benchmarks_with_ratios(int argc, char** argv, const std::vector<ratio_pair>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool heading = false;
    for (const ratio_pair& pair : pairs) {
        const auto measured = reporter.seconds_per_iteration.find(pair.measured);
        const auto host = reporter.seconds_per_iteration.find(pair.host);
        if (measured == reporter.seconds_per_iteration.end() || host == reporter.seconds_per_iteration.end()) continue;
        if (!heading) {
            std::printf("\n%-44s %s\n", "against the host", "(speed: above 1 is faster; cost: below 1 is cheaper)");
            heading = true;
        }
        const double ratio = pair.higher_is_faster ? host->second / measured->second : measured->second / host->second;
        std::printf("%-44s %6.2fx %s %s\n", pair.measured.c_str(), ratio,
                    pair.higher_is_faster ? "speed of" : "cost of", pair.host_label.c_str());
    }
    return 0;
}
