// The guest's arithmetic: sums, differences, products, negations, left shifts
// and magnitudes modulo 2^32 at both ends of the range, usable in constant
// expressions as recompiled code's tables use them; and the division of
// tallies from the settings file, signed and truncated toward zero like the
// guest's idiv, but a quotient that does not fit wraps and a zero count (which
// its caller tests for first) gives 0, where guest_idiv would raise the divide
// error.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/core/guest_arithmetic.h"

namespace {

static_assert(add_wrapping(INT32_MAX, 1) == INT32_MIN);
static_assert(sub_wrapping(INT32_MIN, 1) == INT32_MAX);
static_assert(mul_wrapping(0x10000, 0x10000) == 0);
static_assert(neg_wrapping(INT32_MIN) == INT32_MIN);
static_assert(shl_wrapping(-1, 9) == -512);
static_assert(magnitude_wrapping(INT32_MIN) == INT32_MIN);

struct binary_case {
    i32 a, b, sum, difference, product;
};

TEST(wrapping_arithmetic, sums_differences_and_products_keep_the_low_32_bits) {
    const binary_case cases[] = {
        {3, 4, 7, -1, 12},
        {INT32_MAX, 1, INT32_MIN, INT32_MAX - 1, INT32_MAX},
        {INT32_MIN, -1, INT32_MAX, INT32_MIN + 1, INT32_MIN},
        {INT32_MIN, INT32_MIN, 0, 0, 0},
        {0x10000, 0x10000, 0x20000, 0, 0},
        {0x12345, 0x7F8000, 0x80A345, -0x7E5CBB, 0x10DD8000},
        {-60, 0x4000000, 0x3FFFFC4, -0x400003C, 0x10000000},
    };
    for (const binary_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(add_wrapping(c.a, c.b), c.sum);
        EXPECT_EQ(sub_wrapping(c.a, c.b), c.difference);
        EXPECT_EQ(mul_wrapping(c.a, c.b), c.product);
        EXPECT_EQ(mul_wrapping(c.b, c.a), c.product);
    }
}

struct unary_case {
    i32 a, negated, magnitude;
};

TEST(wrapping_arithmetic, negation_and_magnitude_leave_the_lowest_value_as_it_is) {
    const unary_case cases[] = {
        {0, 0, 0},
        {1, -1, 1},
        {-1, 1, 1},
        {5, -5, 5},
        {-5, 5, 5},
        {INT32_MAX, -INT32_MAX, INT32_MAX},
        {INT32_MIN + 1, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MIN},
    };
    for (const unary_case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(neg_wrapping(c.a), c.negated);
        EXPECT_EQ(magnitude_wrapping(c.a), c.magnitude);
    }
}

struct shift_case {
    i32 a;
    u32 count;
    i32 shifted;
};

TEST(wrapping_arithmetic, left_shifts_lose_the_bits_shifted_out) {
    const shift_case cases[] = {
        {1, 0, 1},
        {-1, 9, -512},
        {100, 16, 0x640000},
        {0x8000, 16, INT32_MIN},
        {0x18000, 16, INT32_MIN},
        {-0x8001, 16, 0x7FFF0000},
        {INT32_MIN, 1, 0},
        {3, 31, INT32_MIN},
    };
    for (const shift_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " << " << c.count);
        EXPECT_EQ(shl_wrapping(c.a, c.count), c.shifted);
    }
}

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
