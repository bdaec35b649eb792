// The freeze and resume pair around everything that blocks for a while: the
// game clock's value goes on a small stack and comes back, so that the ticks
// gained meanwhile are dropped instead of run afterwards. The timer handler
// keeps running in between. Pairs nest, eight deep at most.
#include "game/link/clock_freeze_stack.h"
#include "game/link/entries.h"
#include "game/system/timer_state.h"
#include "runtime/entries.h"

namespace krnx {

namespace {
// rt_printf(message), rt_exit(1); does not come back.
void exit_with_message(u32 message, u32 caller_address) {
    push32(message);
    guest_call(rt_printf, caller_address);
    regs.esp += 4;
    regs.eax = 1;
    guest_call(rt_exit, caller_address);
}
}  // namespace

// 0x42d102. Pushes the game clock on the freeze stack. EAX = the value
// saved; all other registers kept. A ninth freeze prints 0x451b14 and ends
// the program (status 1), leaving the stack as it was.
GUEST_FUNCTION(freeze_game_clock) {
    // 1.
    push32(regs.edx);
    // 2.
    if (static_cast<i32>(mem_read32(clock_freeze_stack::depth)) > 7) {
        exit_with_message(clock_freeze_stack::full_message, freeze_game_clock_address);
        return;  // not reached
    }
    // 3.
    regs.edx = mem_read32(clock_freeze_stack::depth);
    mem_write32(clock_freeze_stack::depth, regs.edx + 1);
    regs.eax = mem_read32(timer_state::game_clock);
    mem_write32(clock_freeze_stack::at(regs.edx), regs.eax);
    // 4.
    regs.edx = pop32();
    guest_return();
}

// 0x42d13e. Pops the newest freeze back into the game clock. EAX = the value
// restored; all other registers kept. A resume at depth 0 prints 0x451b2b
// and ends the program (status 1).
GUEST_FUNCTION(resume_game_clock) {
    // 1.
    push32(regs.ebx);
    // 2.
    if (mem_read32(clock_freeze_stack::depth) == 0) {
        exit_with_message(clock_freeze_stack::empty_message, resume_game_clock_address);
        return;  // not reached
    }
    // 3.
    regs.ebx = mem_read32(clock_freeze_stack::depth) - 1;
    regs.eax = mem_read32(clock_freeze_stack::at(regs.ebx));
    mem_write32(clock_freeze_stack::depth, regs.ebx);
    mem_write32(timer_state::game_clock, regs.eax);
    // 4.
    regs.ebx = pop32();
    guest_return();
}

}  // namespace krnx
