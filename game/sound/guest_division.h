#pragma once
// The guest's 32-bit divisions of the sound driver: cdq + idiv and xor edx +
// div. A zero divisor, or a quotient that does not fit, is the guest's divide
// error with the dividend in EDX:EAX.
#include <cstdint>

#include "host/core/guest.h"
#include "host/core/log.h"

namespace krnx {

inline i32 guest_idiv(i32 dividend, i32 divisor) {
    if (divisor == 0 || (divisor == -1 && dividend == INT32_MIN)) {
        regs.eax = static_cast<u32>(dividend);
        regs.edx = dividend < 0 ? 0xFFFFFFFFu : 0;
        divide_error();
    }
    return dividend / divisor;
}

inline u32 guest_div(u32 dividend, u32 divisor) {
    if (divisor == 0) {
        regs.eax = dividend;
        regs.edx = 0;
        divide_error();
    }
    return dividend / divisor;
}

}  // namespace krnx
