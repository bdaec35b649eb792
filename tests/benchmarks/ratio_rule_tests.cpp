/*
 * Checks the text that ratio_line builds from a pair and two runs, one table row per situation. A
 * row gives time per iteration and iteration count for both sides, and the expected line holds
 * either the ratio or a refusal. The table is built from the pairs and the shared refusal text, so
 * these stand above it.
 */
#include "benchmarks/ratio_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const ratio_pair speed_pair{"rep_movs/size:4/bytes:64", "host_memmove/bytes:64", "memmove", true};
const ratio_pair cost_pair{"mem_read8", "host_load8", "a host load", false};

// A side_run is seconds per iteration, then iterations: {4e-9, 5'000'000} is 20 ms in total. The
// pair is held by reference and has to outlive the table.
struct ratio_line_case {
    const char* what;
    const ratio_pair& pair;
    side_run measured;
    side_run host;
    std::string line;
};

const std::string refusal_end = "less than 10 ms on a side; give a longer --benchmark_min_time";

// Speed divides host by measured time, 2e-9 / 4e-9 = 0.50x; cost divides measured by host, 3e-9 /
// 1e-9 = 3.00x. The limit applies to the total: 1e-8 s times 1'000'000 is exactly 10 ms and
// passes, 9.99 ms does not.
const ratio_line_case ratio_line_cases[] = {
    {"speed: host time over measured time",
     speed_pair,
     {4e-9, 5'000'000},
     {2e-9, 10'000'000},
     "rep_movs/size:4/bytes:64                       0.50x speed of memmove (5000000 and 10000000 iterations, 20 and "
     "20 ms measured)"},
    {"cost: measured time over host time",
     cost_pair,
     {3e-9, 10'000'000},
     {1e-9, 30'000'000},
     "mem_read8                                      3.00x cost of a host load (10000000 and 30000000 iterations, 30 "
     "and 30 ms measured)"},
    {"exactly the least time on a side is enough",
     speed_pair,
     {1e-8, 1'000'000},
     {5e-9, 4'000'000},
     "rep_movs/size:4/bytes:64                       0.50x speed of memmove (1000000 and 4000000 iterations, 10 and "
     "20 ms measured)"},
    {"one long iteration on each side is enough",
     speed_pair,
     {0.3, 1},
     {0.6, 1},
     "rep_movs/size:4/bytes:64                       2.00x speed of memmove (1 and 1 iterations, 300 and 600 ms "
     "measured)"},
    {"a few microseconds on the measured side, over a thousand iterations",
     speed_pair,
     {4.5e-6 / 1300, 1300},
     {2e-9, 10'000'000},
     "rep_movs/size:4/bytes:64                       no ratio: 0.005 and 20.000 ms measured (1300 and 10000000 "
     "iterations), " +
         refusal_end},
    {"just under the least time on the host side",
     cost_pair,
     {3e-9, 10'000'000},
     {9.99e-3 / 1e6, 1'000'000},
     "mem_read8                                      no ratio: 30.000 and 9.990 ms measured (10000000 and 1000000 "
     "iterations), " +
         refusal_end},
    {"a time of 0",
     speed_pair,
     {0, 1},
     {2e-9, 10'000'000},
     "rep_movs/size:4/bytes:64                       no ratio: 0.000 and 20.000 ms measured (1 and 10000000 "
     "iterations), " +
         refusal_end},
};

// A mismatch doesn't end the loop, and the trace names the row it came from.
TEST(ratio_line_test, gives_a_ratio_only_where_both_sides_measured_the_least_time) {
    for (const ratio_line_case& c : ratio_line_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ratio_line(c.pair, c.measured, c.host), c.line);
    }
}

}  // namespace
