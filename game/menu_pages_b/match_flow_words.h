#pragma once
// Words of the match flow: the rounds started, the outcome of the last
// evaluated round and its ranking counts; and the constants of the game's
// code image that the statistics and the round clock copy at use.
#include "host/core/types.h"

namespace match_flow_words {
constexpr u32 match_round_count = 0x4620ef;  // i32 at an odd address (rounds_played), rounds started in the match
// i32, 0 round in play, 1 over undecided, 2 won and the match goes on, 3 the match is over.
constexpr u32 round_result = 0x4621c8;
constexpr u32 winner_count = 0x462123;  // i32 at an odd address, teams tied at the top of the last ranking
constexpr u32 loser_count = 0x462127;   // i32 at an odd address, teams below the top; 0 when undecided
constexpr i32 in_play = 0, undecided = 1, round_won = 2, match_over = 3;
}  // namespace match_flow_words

namespace match_flow_code {
constexpr u32 zero_team_counts = 0x410404;     // 4 x i32, all 0: the per-team counters start from it
constexpr u32 clock_text_template = 0x410414;  // 3 bytes: "KO" and a zero
}  // namespace match_flow_code
