// isqrt against its case table and, to 2^20, against the rule that it gives
// the exact root of a square and otherwise the odd one of the two integers
// around the root; the random stream's values, its ranges, its wrap above a
// span of 32768, and the seed.
#include <cmath>

#include "game/ai/entries.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;

// The argument goes in and the root comes out in the same register, so nothing else may run
// between the call and the read of eax.
u32 root_of(u32 n) {
    regs.eax = n;
    EXPECT_TRUE(call_guest(isqrt));
    return regs.eax;
}

class isqrt_test : public ai_fixture {};

TEST_F(isqrt_test, the_case_table) {
    // These are pinned results, not computed roots. Up to 0x40000000 they follow the odd-neighbour
    // rule; from 0x40000001 to 0x7fffffff the table expects 65535. Inputs that are negative as i32
    // give the root of their magnitude: -5 gives 3 as 5 does, -16 gives 4.
    const std::pair<u32, u32> cases[] = {{0, 0},
                                         {1, 1},
                                         {2, 1},
                                         {3, 1},
                                         {4, 2},
                                         {5, 3},
                                         {8, 3},
                                         {9, 3},
                                         {10, 3},
                                         {15, 3},
                                         {16, 4},
                                         {17, 5},
                                         {24, 5},
                                         {25, 5},
                                         {100, 10},
                                         {101, 11},
                                         {0x3fffffff, 32767},
                                         {0x40000000, 32768},
                                         {0x40000001, 65535},
                                         {0x7fffffff, 65535},
                                         {0u - 5, 3},
                                         {0u - 16, 4},
                                         {0x80000000u, 1}};
    for (const auto& [n, root] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(root_of(n), root);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(isqrt_test, exact_for_squares_and_the_odd_neighbour_otherwise_up_to_2_to_the_20) {
    u32 mismatches = 0;
    for (u32 n = 1; n <= (1u << 20); ++n) {
        const u32 floor_root = static_cast<u32>(std::sqrt(static_cast<double>(n)));
        // An even floor moves up to the odd integer above it: 5 has floor 2 and expects 3, 10 has
        // floor 3 and keeps it, 16 is a square and expects 4.
        const u32 expected =
            floor_root * floor_root == n ? floor_root : (floor_root % 2 == 1 ? floor_root : floor_root + 1);
        regs.eax = n;
        // The routine is called directly here, without call_guest, so every pass has to supply its
        // own return address on the guest stack.
        push32(test_return_address);
        isqrt();
        // The count goes up only on a mismatch, and only the first four are printed, so a broken
        // routine cannot flood the log with a million lines.
        if (regs.eax != expected && ++mismatches < 5) ADD_FAILURE() << n << " gave " << regs.eax;
    }
    EXPECT_EQ(mismatches, 0u);
}

class random_stream_test : public ai_fixture {
protected:
    i32 draw(i32 lo, i32 hi) {
        regs.eax = static_cast<u32>(lo);
        regs.edx = static_cast<u32>(hi);
        EXPECT_TRUE(call_guest(ai_random_range));
        EXPECT_TRUE(preserved({reg_ebx, reg_esi}));
        // Besides the value in eax, the routine leaves the offset from lo in edx. The unsigned
        // subtraction keeps the check valid for results below lo.
        EXPECT_EQ(regs.edx, regs.eax - static_cast<u32>(lo));
        return static_cast<i32>(regs.eax);
    }
    // Writes the two words directly instead of through ai_random_seed, so a case can also plant
    // bits above the low 16.
    void seed(u32 state, u32 addend) {
        mem_write32(cp::random_state, state);
        mem_write32(cp::random_addend, addend);
    }
};

TEST_F(random_stream_test, the_stream_from_state_0) {
    seed(0, 0);
    // The new state is scaled by the span: 13849 * 100 / 65536 is 21.1, so the draw is 21.
    EXPECT_EQ(draw(0, 99), 21);
    EXPECT_EQ(mem_read32(cp::random_state), 13849u);
    // No reseeding here: each draw continues from the state the one before it left.
    for (i32 expected : {74, 47, 26, 21}) EXPECT_EQ(draw(0, 99), expected);
}

TEST_F(random_stream_test, ranges_empty_reversed_and_wide) {
    struct range_case {
        u32 state, addend;
        i32 lo, hi, value;
        u32 state_after;
    };
    // The span is hi - lo + 1. For 5..3 it is -1, and -13849 / 65536 rounds down to -1, giving 4;
    // for 5..4 it is 0, giving lo, yet the state still advances. In the last case 53849 * 65536 no
    // longer fits in an i32, hence the negative value.
    const range_case cases[] = {
        {0, 0, 0, 1, 0, 13849},
        {0, 0, 5, 3, 4, 13849},
        {65535, 0, 5, 4, 5, 54212},
        {0, 0, 0, 65535, 13849, 13849},
        // Only the low 16 bits of state and addend count.
        {0x70000, 0x30000, 0, 99, 21, 13849},
        {0, 1, 0, 65535, 13850, 13850},
        // A seed of 32768 or more with the full span wraps below 0.
        {0, 40000, 0, 65535, 13849 + 40000 - 65536, 53849},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " state " << c.state);
        seed(c.state, c.addend);
        EXPECT_EQ(draw(c.lo, c.hi), c.value);
        EXPECT_EQ(mem_read32(cp::random_state), c.state_after);
        // A draw must leave the addend as planted, high bits included, while the state comes back
        // as a 16-bit value.
        EXPECT_EQ(mem_read32(cp::random_addend), c.addend);
    }
}

TEST_F(random_stream_test, the_seed_sets_both_words) {
    regs.eax = 7 * 65536 + 3;
    ASSERT_TRUE(call_guest(ai_random_seed));
    EXPECT_EQ(mem_read32(cp::random_state), 3u);
    EXPECT_EQ(mem_read32(cp::random_addend), 7u);
    EXPECT_EQ(regs.eax, 7u);
    EXPECT_TRUE(preserved({reg_edx}));
    // With the top bit set, the high word must arrive zero-extended, as 0xfffe and not 0xfffffffe.
    regs.eax = 0xfffe0005;
    ASSERT_TRUE(call_guest(ai_random_seed));
    EXPECT_EQ(mem_read32(cp::random_addend), 0xfffeu);
}

}  // namespace
