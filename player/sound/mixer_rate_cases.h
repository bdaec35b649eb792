#pragma once
// The rates of the mixer devices by rate index: the index picks a case from
// the jump table in ZUZI.EXE's code, and each case loads its rate.
#include "host/core/types.h"

namespace mixer_rate_cases {
constexpr u32 jump_table = 0x40e39c;  // 5 case addresses by rate index
constexpr u32 count = 5;
struct rate_case {
    u32 code;
    u32 rate;  // Hz
};
constexpr rate_case cases[count] = {
    {0x40e3bd, 8000}, {0x40e3c3, 12000}, {0x40e3c9, 16000}, {0x40e3cf, 22000}, {0x40e3d5, 44000},
};
}  // namespace mixer_rate_cases
