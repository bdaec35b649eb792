// Writes the test copy (tests/game/whole_match/test_copy.h) into a folder of
// one's choosing, for the whole-match scene and for anyone who wants to watch
// the product work without a copy of the game:
//   kranx_test_copy_writer <folder>
//   Kranx64.exe --game-dir <folder>
// It runs sox, oggenc and xorriso itself (the native build).
#include <cstdio>
#include <string>

#include "tests/game/whole_match/test_copy.h"
#include "tests/support/dos_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kranx_test_copy_writer <folder>\n");
        return 2;
    }
    if (!write_test_copy(argv[1])) return 1;
    std::printf("the test copy is in %s: BIN/KRNX.EXE %s, FMV/ZUZI.EXE on KRANX.ISO %s\n", argv[1],
                match_game_record().expected_sha1, match_player_record().expected_sha1);
    return 0;
}
