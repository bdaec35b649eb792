#pragma once
// What every recompiled guest function is written with.
//
// A guest function is a native function without arguments or result, working on
// `regs` and guest memory. Each one is reached through its own slot, a function
// pointer named after the function, so a test can put a double in place of a
// callee with `function_double`; a call through a slot costs one predictable
// indirect call.
//
//   DECLARE_GUEST_FUNCTION(draw_frame);          // in a header
//   GUEST_FUNCTION(draw_frame) {                  // in its source file
//       ...
//       guest_call(draw_view, 0x41234b);          // call, pushing the return address
//       ...
//       guest_return(8);                          // ret 8
//   }
//
// Entry tables point at the slots, so indirect calls reach doubles too.
#include "host/core/guest.h"

using recompiled_fn = void (*)();

#define DECLARE_GUEST_FUNCTION(name) extern recompiled_fn name
#define GUEST_FUNCTION(name)           \
    static void name##_body();         \
    recompiled_fn name = &name##_body; \
    static void name##_body()

// call callee: the guest return address goes on the guest stack, then the callee
// runs natively. The stored address is never used for control flow.
inline void guest_call(recompiled_fn callee, u32 return_address) {
    push32(return_address);
    callee();
}

// Indirect call (call reg / call [mem]) through the entry table.
void call_indirect(u32 address);
inline void guest_call_indirect(u32 target, u32 return_address) {
    push32(return_address);
    call_indirect(target);
}

// ret / ret n: removes the return address and n bytes of stack arguments. The
// caller of the recompiled function then returns natively.
inline void guest_return(u32 argument_bytes = 0) { regs.esp += 4 + argument_bytes; }

// Loop back-edge: counts the cycle budget down and enters the time slice at
// zero. The time slice leaves guest_memory_base as it was, so the loop may
// keep the base in a register.
inline void back_edge() {
    u8* const base = guest_memory_base;
    if (--cycle_budget <= 0) {
        time_slice();
        keep_guest_memory_base(base);
    }
}

// Puts a test double into a function's slot for the lifetime of this object.
class function_double {
public:
    function_double(recompiled_fn& slot, recompiled_fn replacement) : slot_(slot), saved_(slot) { slot_ = replacement; }
    ~function_double() { slot_ = saved_; }
    function_double(const function_double&) = delete;
    function_double& operator=(const function_double&) = delete;

private:
    recompiled_fn& slot_;
    recompiled_fn saved_;
};
