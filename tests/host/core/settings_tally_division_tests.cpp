// The division of tallies from the settings file: signed and truncated
// toward zero like the guest's idiv, but a quotient that does not fit wraps
// and a zero count gives 0, where guest_idiv would raise the divide error.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/core/guest_arithmetic.h"

namespace {

TEST(settings_tally_division, truncates_like_idiv_wraps_the_overflow_and_gives_0_for_no_count) {
    struct division_case {
        const char* name;
        i32 dividend, divisor, quotient;
    };
    const division_case cases[] = {
        {"exact", 500, 2, 250},
        {"truncated toward zero", 1000, 3, 333},
        {"a negative dividend truncated toward zero", -7, 2, -3},
        {"a negative divisor truncated toward zero", 7, -2, -3},
        {"both negative", -7, -2, 3},
        {"over -1 negates", 200, -1, -200},
        {"the largest over -1", INT32_MAX, -1, -INT32_MAX},
        {"the most negative over -1 wraps to itself", INT32_MIN, -1, INT32_MIN},
        {"the most negative over 1", INT32_MIN, 1, INT32_MIN},
        {"the most negative over 2", INT32_MIN, 2, INT32_MIN / 2},
        {"0 over -1", 0, -1, 0},
        {"a zero count", 250, 0, 0},
        {"a zero count under a negative tally", -250, 0, 0},
        {"a zero count under the most negative", INT32_MIN, 0, 0},
    };
    for (const division_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings_tally_idiv(c.dividend, c.divisor), c.quotient);
    }
}

}  // namespace
