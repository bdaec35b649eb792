#pragma once
// A benchmark main that prints, after the usual table, each measured form as
// a multiple of the host form it stands against: one line per pair, e.g.
//   rep_stos/size:4/pattern:1/bytes:64        0.97x memset (51234 and 60211 iterations)
// CPU times are compared (real times where a benchmark measures real time),
// the fastest run of each, with the iterations that run made on each side. A
// pair whose run on either side made fewer than 1,000 iterations gets no
// ratio but a line that says so: a busy first repetition can fix every
// repetition of a short form at one iteration, whose time says more about
// the machine than the form (and can even read 0). A plain run repeats every
// form 20 times in a shuffled order (flags on the command line override it).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

struct ratio_pair {
    std::string measured;  // benchmark names as the table shows them
    std::string host;
    std::string host_label;  // what the host form is, for the line
    bool higher_is_faster;   // true: host time / measured time (speed); false: measured / host (cost)
    // Fewer iterations on a side give no ratio. Only forms whose one iteration
    // is long work by design (a minute of synthesis, a whole frame) name less.
    benchmark::IterationCount least_iterations = 1000;
};

// Runs the benchmarks that the command line selects and prints the pairs of
// which both sides ran. Returns the process exit code.
int run_benchmarks_with_ratios(int argc, char** argv, const std::vector<ratio_pair>& pairs);
