#pragma once
// The slot of a ring counter: counter mod slot_count, as the guest's idiv
// takes it (a zero slot count, or the one quotient that does not fit, is the
// guest's divide error).
#include "host/core/guest.h"
#include "host/core/guest_arithmetic.h"
#include "player/main/chunk_ring.h"

namespace zuzi {

inline u32 ring_slot(u32 counter) {
    return static_cast<u32>(
        guest_irem(static_cast<i32>(counter), static_cast<i32>(mem_read32(chunk_ring::slot_count))));
}

}  // namespace zuzi
