// The game-clock freeze stack: nesting, its two fatal ends, the register
// contract, and ticks of the real timer dropped across a freeze.
#include "game/link/clock_freeze_stack.h"
#include "game/link/entries.h"
#include "game/system/entries.h"
#include "game/system/timer_state.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/timed_game_fixture.h"

namespace {

class freeze_test : public timed_game_fixture {
protected:
    static u32 depth() { return mem_read32(clock_freeze_stack::depth); }
    static u32 clock() { return mem_read32(timer_state::game_clock); }
    message_doubles messages;
};

TEST_F(freeze_test, eight_nested_pairs_put_back_the_clock_of_the_first_freeze) {
    for (u32 n = 0; n < 8; ++n) {
        mem_write32(timer_state::game_clock, 100 + 10 * n);
        ASSERT_TRUE(call_guest(krnx::freeze_game_clock));
        EXPECT_EQ(regs.eax, 100 + 10 * n);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(depth(), n + 1);
        EXPECT_EQ(mem_read32(clock_freeze_stack::at(n)), 100 + 10 * n);
    }
    mem_write32(timer_state::game_clock, 5000);
    for (u32 n = 8; n > 0; --n) {
        ASSERT_TRUE(call_guest(krnx::resume_game_clock));
        EXPECT_EQ(regs.eax, 100 + 10 * (n - 1));
        EXPECT_EQ(clock(), 100 + 10 * (n - 1));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(depth(), n - 1);
    }
    EXPECT_EQ(clock(), 100u);
    EXPECT_EQ(messages.printf.count(), 0u);
}

TEST_F(freeze_test, a_ninth_freeze_and_a_resume_at_depth_0_end_the_game_with_status_1) {
    struct {
        const char* what;
        u32 depth;
        recompiled_fn* function;
        u32 message;
    } const cases[] = {
        {"ninth freeze", 8, &krnx::freeze_game_clock, clock_freeze_stack::full_message},
        {"resume at depth 0", 0, &krnx::resume_game_clock, clock_freeze_stack::empty_message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        message_doubles fresh;
        mem_write32(clock_freeze_stack::depth, c.depth);
        mem_write32(timer_state::game_clock, 1234);
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        EXPECT_EQ(run_until_exit(*c.function), 1u);
        ASSERT_EQ(fresh.printf.count(), 1u);
        EXPECT_EQ(fresh.printf.calls()[0].arguments[0], c.message);
        EXPECT_EQ(depth(), c.depth);
        EXPECT_EQ(clock(), 1234u);
        EXPECT_EQ(snapshot.writes_outside({{program_.initial_esp - 64, 64}}), "")
            << "stack, depth and clock as they were";
        regs.esp = program_.initial_esp;
    }
}

TEST_F(freeze_test, ticks_of_the_running_timer_are_dropped_across_a_freeze) {
    interrupt_doubles runtime;
    ASSERT_TRUE(call_guest(krnx::install_timer));
    run_timer_interrupts(30);
    const u32 before = clock();
    ASSERT_TRUE(call_guest(krnx::freeze_game_clock));
    run_timer_interrupts(216);  // 150 game ticks
    EXPECT_EQ(clock(), before + 150);
    ASSERT_TRUE(call_guest(krnx::resume_game_clock));
    EXPECT_EQ(clock(), before);
    // The sub-tick phase carries on: the next tick comes on the timer's own count.
    run_timer_interrupts(1);
    EXPECT_EQ(clock(), before + (((30u + 216 + 1) * 45511u) >> 16) - (((30u + 216) * 45511u) >> 16));
}

}  // namespace
