#pragma once
// The state of the per-tick exchange and of the remote input that every
// machine applies, and the text a link abort prints. Guest data of KRNX.EXE.
#include "host/core/types.h"

namespace link_exchange_state {
constexpr u32 remote_input_mask = 0x4627f4;       // u32, input mask applied to every tick of the batch
constexpr u32 remote_input_frame = 0x462931;      // u32, tick count at which the next record is taken
constexpr u32 link_resend_count = 0x4627ec;       // u32, records sent again while waiting
constexpr u32 link_exchange_count = 0x4627f0;     // u32, completed exchanges
constexpr u32 link_clock_clamp_count = 0x46280c;  // u32, times the leader pulled its game clock back
constexpr u32 step_limit = 255;                   // ticks a target may move on in one exchange
// Messages formatted into link_abort_message (guest strings, no arguments).
constexpr u32 abort_keys_message = 0x451f88;
constexpr u32 out_of_step_message = 0x451fe8;
}  // namespace link_exchange_state

// The text link_abort prints, 256 bytes, zero-filled at start.
namespace link_abort_message {
constexpr u32 first = 0x66f9a8, size = 256;
}
