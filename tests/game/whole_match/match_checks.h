#pragma once
// Checks of the whole-match scene that hold alike in the native build and on
// the Windows side: the game's state at the end of each round, and the
// settings file the match saves.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/dos_fixtures.h"
#if !defined(_WIN32)
#include "tests/support/shell_commands.h"
#endif

namespace match_checks {
// The SHA-1 of game_state_region as rank_teams returns at the end of each
// round, in round order: the same on both sides, so that the game is seen
// to play the same match on each. A change to the scene's play changes them;
// a failing check prints the value seen.
inline constexpr const char* round_end_digests[] = {
    "7b724dc9d47229e07d1353e028d850d432925bd0",
    "b9cdb00f77de6ecca7060c9e7a545e9333588870",
};
inline constexpr std::size_t round_count = sizeof round_end_digests / sizeof round_end_digests[0];
}  // namespace match_checks

// The digest seen at the end of round `round` (0 for the first) against the
// table.
inline void expect_round_digest(std::size_t round, const std::string& digest) {
    if (round >= match_checks::round_count) {
        ADD_FAILURE() << "round " << round + 1 << " is past the table; its game_state_region SHA-1 is " << digest;
        return;
    }
    EXPECT_EQ(digest, match_checks::round_end_digests[round])
        << "game_state_region's SHA-1 at the end of round " << round + 1;
}

// Whether two files hold the same bytes: cmp natively (which lists the bytes
// that differ), a comparison of the bytes on the Windows side, where no cmp
// runs, with the first difference named.
inline bool same_file_bytes(const std::string& expected, const std::string& actual) {
#if defined(_WIN32)
    const std::vector<u8> a = load_bytes(expected), b = load_bytes(actual);
    if (a == b) return true;
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    ADD_FAILURE() << actual << " (" << b.size() << " bytes) differs from " << expected << " (" << a.size()
                  << " bytes) from byte " << at;
    return false;
#else
    return run_command("cmp -l " + shell_quote(expected) + " " + shell_quote(actual)) == 0;
#endif
}
