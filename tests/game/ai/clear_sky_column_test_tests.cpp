// The clear-sky test over its 16-byte strip: the column limits, the strip of
// a column, row 0 not counting, see-through bytes counting as ground, and the
// start rows at 0, below 0 and inside the ground.
#include "game/ai/entries.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;

class column_clear_above_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        open_landscape();
        fill_rows(0, 1, 0);  // row 0 never counts
    }
    static u32 clear(i32 x, i32 y) {
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        EXPECT_TRUE(call_guest(column_clear_above));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.edx, regs.eax);
        return regs.eax;
    }
};

TEST_F(column_clear_above_test, the_strip_and_its_limits) {
    EXPECT_EQ(clear(7, 100), 0u);
    EXPECT_EQ(clear(956, 100), 0u);
    EXPECT_EQ(clear(8, 100), 1u);
    EXPECT_EQ(clear(955, 100), 1u);
    // Bytes 0 .. 15 for x = 8, 9, 10 and 11.
    fill_box(15, 50, 1, 1, 0);
    for (i32 x : {8, 9, 10, 11}) EXPECT_EQ(clear(x, 100), 0u) << x;
    EXPECT_EQ(clear(12, 100), 0u);
    EXPECT_EQ(clear(24, 100), 1u);
    fill_box(15, 50, 1, 1, 0x80);
    fill_box(0, 50, 1, 1, 0x81);
    EXPECT_EQ(clear(8, 100), 0u);
    EXPECT_EQ(clear(8, 49), 1u);
}

TEST_F(column_clear_above_test, start_rows) {
    EXPECT_EQ(clear(100, 0), 1u);
    EXPECT_EQ(clear(100, -1), 0u);
    fill_box(100, 200, 1, 1, 0);
    EXPECT_EQ(clear(100, 200), 0u);
    EXPECT_EQ(clear(100, 199), 1u);
    EXPECT_EQ(clear(100, 1), 1u);
}

}  // namespace
