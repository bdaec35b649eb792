// The turn time that letting go of the rope costs.
#include "game/landscape/entries.h"
#include "game/main/turn_state.h"

namespace krnx {

namespace {

constexpr i32 penalty_ticks = 250;  // a little under 5 seconds

}  // namespace

// turn_time_penalty (0x41b4d2): no arguments. The turn countdown loses 250
// game ticks but stays at least 1, so the turn goes on. Every register kept.
GUEST_FUNCTION(turn_time_penalty) {
    const i64 left = i64{static_cast<i32>(mem_read32(turn_state_block::turn_countdown))} - penalty_ticks;
    mem_write32(turn_state_block::turn_countdown, left <= 0 ? 1u : static_cast<u32>(left));
    guest_return();
}

}  // namespace krnx
