// turn_time_penalty over countdowns around the penalty.
#include "game/landscape/entries.h"
#include "game/main/turn_state.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

using turn_time_penalty_test = game_fixture;

TEST_F(turn_time_penalty_test, the_turn_loses_250_ticks_but_never_ends) {
    struct penalty_case {
        i32 before, after;
    };
    const penalty_case cases[] = {{1000, 750},
                                  {252, 2},
                                  {251, 1},
                                  {250, 1},
                                  {100, 1},
                                  {1, 1},
                                  {0, 1},
                                  {-40, 1},
                                  {-2147483647 - 1, 1},
                                  {2147483647, 2147483397}};
    for (const penalty_case& c : cases) {
        SCOPED_TRACE(c.before);
        mem_write32(turn_state_block::turn_countdown, static_cast<u32>(c.before));
        const guest_memory_snapshot snapshot(0x600000, 0x700000);
        ASSERT_TRUE(call_guest(turn_time_penalty));
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(static_cast<i32>(mem_read32(turn_state_block::turn_countdown)), c.after);
        EXPECT_EQ(snapshot.writes_outside({{turn_state_block::turn_countdown, 4}, {regs.esp - 64, 64}}), "");
    }
}

}  // namespace
