#pragma once
// The slot of a ring counter: counter mod slot_count, as the guest's idiv
// takes it (a zero slot count, or the one quotient that does not fit, is the
// guest's divide error).
#include <cstdint>

#include "host/core/guest.h"
#include "host/core/log.h"
#include "player/main/chunk_ring.h"

namespace zuzi {

inline u32 ring_slot(u32 counter) {
    const i32 count = static_cast<i32>(mem_read32(chunk_ring::slot_count));
    const i32 value = static_cast<i32>(counter);
    if (count == 0 || (count == -1 && value == INT32_MIN)) {
        regs.eax = counter;
        regs.edx = value < 0 ? 0xffffffffu : 0;
        divide_error();
    }
    return static_cast<u32>(value % count);
}

}  // namespace zuzi
