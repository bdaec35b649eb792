#pragma once
// The computer player's random stream worked out on the host, for tests that
// expect the draws of the real ai_random_range.
#include "host/core/types.h"

namespace ai_test {

struct host_stream {
    u32 state, addend;
    i32 draw(i32 lo, i32 hi) {
        state = (state * 25173u + 13849u + addend) & 0xffff;
        return lo + (static_cast<i32>(static_cast<u32>(hi - lo + 1) * state) >> 16);
    }
};

}  // namespace ai_test
