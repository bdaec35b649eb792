#pragma once
// A benchmark main that prints, after the usual table, each measured form as
// a multiple of the host form it stands against: one line per pair, e.g.
//   rep_stos/size:4/pattern:1/bytes:64   0.97x speed of memset (5123400 and 6021100 iterations, 28 and 27 ms measured)
// CPU times are compared (real times where a benchmark measures real time),
// the fastest run of each, with the iterations that run made and the time it
// measured in all on each side. A pair whose run on either side measured
// less than least_measured_seconds (10 ms) gets no ratio but a line that says
// so (ratio_rule.h). A plain run repeats every form 20 times in a shuffled
// order, each form running at least 30 ms in its first repetition, which
// fixes the iterations of the others (flags on the command line override
// both).
#include <vector>

#include "benchmarks/ratio_rule.h"

// Runs the benchmarks that the command line selects and prints the pairs of
// which both sides ran. Returns the process exit code.
int run_benchmarks_with_ratios(int argc, char** argv, const std::vector<ratio_pair>& pairs);
