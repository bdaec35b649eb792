#pragma once
// What the DSP version says the card can do: its rate limits, whether it has
// a mixer (and must be switched to mono), whether it runs auto-initialised
// transfers and whether it is a 16-bit card. Words of ZUZI.EXE's
// zero-initialised data, written at every successful reset from one of five
// cases that the DSP's major version picks through a jump table in the code.
#include "host/core/types.h"

namespace sb_capability_set {
constexpr u32 highest_rate = 0x42cf54;     // u16, Hz
constexpr u32 lowest_rate = 0x42cf56;      // u16, Hz
constexpr u32 mono_switch = 0x42cf58;      // u16, 1: the output is switched to mono at the start
constexpr u32 mixer = 0x42cf5a;            // u16, 1: the card has the mixer the mixer routines program
constexpr u32 auto_initialise = 0x42cf5c;  // u16, 1: auto-initialised transfers, 0: single-cycle
constexpr u32 sixteen_bit = 0x42cf5e;      // u16, 1 only for the 5000-44100 Hz card

// The cases of player_sb_read_version, by major version 0-4 (above 4: the
// auto-initialised case).
constexpr u32 jump_table = 0x40f7a4, count = 5;
struct version_case {
    u32 code;
    bool accepted;  // false: the set is left as it was and the version refused
    u16 mixer, mono_switch, sixteen_bit, auto_initialise, lowest_rate, highest_rate;
};
constexpr version_case cases[count] = {
    {0x40f809, false, 0, 0, 0, 0, 0, 0},        // refused
    {0x40f80e, true, 0, 0, 0, 0, 4000, 22000},  // single-cycle
    {0x40f843, true, 0, 0, 0, 1, 4000, 22000},  // auto-initialised
    {0x40f87d, true, 1, 1, 0, 1, 4000, 22000},  // with mixer
    {0x40f8ba, true, 1, 1, 1, 1, 5000, 44100},  // 16-bit
};
constexpr u32 above_4_case = 2;  // the index in cases of the case every major above 4 takes
}  // namespace sb_capability_set
