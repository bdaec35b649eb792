#pragma once
// The three lines of the results pages that show the time played, texts of
// the game's data whose two-character number fields are written in place.
#include "host/core/types.h"

namespace round_time_line {
constexpr u32 first = 0x46209a;
constexpr u32 minutes = 0x4620a7;  // 2 characters
constexpr u32 seconds = 0x4620aa;  // 2 characters
}  // namespace round_time_line

// The round's line in scenario mode.
namespace scenario_time_line {
constexpr u32 first = 0x4620d8;
constexpr u32 minutes = 0x4620e9;  // 2 characters
constexpr u32 seconds = 0x4620ec;  // 2 characters
}  // namespace scenario_time_line

namespace match_time_line {
constexpr u32 first = 0x4620f3;
constexpr u32 minutes = 0x4620f9;  // 2 characters
constexpr u32 seconds = 0x4620fc;  // 2 characters
constexpr u32 rounds = 0x462100;   // 2 characters, rounds started
constexpr u32 plural = 0x462108;   // 1 character, "S" for more than one round
}  // namespace match_time_line
