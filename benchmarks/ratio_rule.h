#pragma once
// The rule of the ratio summary (ratio_summary.h), kept apart from Google
// Benchmark so that the tests can check it: which pairs get a ratio, and the
// line each pair gets.
#include <string>

struct ratio_pair {
    std::string measured;  // benchmark names as the table shows them
    std::string host;
    std::string host_label;  // what the host form is, for the line
    bool higher_is_faster;   // true: host time / measured time (speed); false: measured / host (cost)
};

// The run of one side of a pair that the summary compares: its time per
// iteration and the iterations it made.
struct side_run {
    double seconds;  // per iteration
    long long iterations;
};

// A side whose run measured less than this in all (time per iteration times
// iterations) gives no ratio. Google Benchmark fixes the iteration count of
// every repetition in the first one, and a first repetition that spent most
// of its time waiting for the processor can stop after a few microseconds of
// measured work: the later repetitions then measure a few microseconds each,
// which says more about the machine than about the form.
constexpr double least_measured_seconds = 0.010;

// The line of a pair of which both sides ran (without the line break): the
// name, the ratio, the host label, and the iterations and the time each side's
// run measured; or, where a side measured less than least_measured_seconds,
// the name and why it has no ratio.
std::string ratio_line(const ratio_pair& pair, const side_run& measured, const side_run& host);
