/*
 * Turns the two runs of a pair into one line of text. Each side's total measured time decides
 * whether that line holds a ratio or the reason for having none.
 */
#include "benchmarks/ratio_rule.h"

#include <cstdarg>
#include <cstdio>

#include "host/core/types.h"

namespace {

double measured_seconds(const side_run& run) { return run.seconds * static_cast<double>(run.iterations); }

KRANX_PRINTF(1, 2) std::string printed(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The sizing pass uses up its argument list, so the writing pass needs a copy taken
    // beforehand.
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is the terminating null, which lands on the string's own terminator; a failed
    // sizing pass leaves the text empty.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

}  // namespace

std::string ratio_line(const ratio_pair& pair, const side_run& measured, const side_run& host) {
    const double measured_total = measured_seconds(measured), host_total = measured_seconds(host);
    if (measured_total < least_measured_seconds || host_total < least_measured_seconds)
        return printed(
            "%-44s   no ratio: %.3f and %.3f ms measured (%lld and %lld iterations), less than %.0f ms on a side; "
            "give a longer --benchmark_min_time",
            pair.measured.c_str(), 1e3 * measured_total, 1e3 * host_total, measured.iterations, host.iterations,
            1e3 * least_measured_seconds);
    // With the host at 2 ns and the measured form at 4 ns, speed gives 0.50 and cost 2.00. The
    // check above also rules out a zero divisor.
    const double ratio = pair.higher_is_faster ? host.seconds / measured.seconds : measured.seconds / host.seconds;
    return printed("%-44s %6.2fx %s %s (%lld and %lld iterations, %.0f and %.0f ms measured)", pair.measured.c_str(),
                   ratio, pair.higher_is_faster ? "speed of" : "cost of", pair.host_label.c_str(), measured.iterations,
                   host.iterations, 1e3 * measured_total, 1e3 * host_total);
}
