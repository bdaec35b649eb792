// Writes the test copy (tests/game/whole_match/test_copy.h) into a folder of
// one's choosing, for the whole-match scene and for anyone who wants to watch
// the product work without a copy of the game:
//   kranx_test_copy_writer <folder>
//   Kranx64.exe --game-dir <folder>
// The native build runs sox, oggenc and xorriso itself. The Windows build,
// under Wine where none of them runs, takes the intros' tone, the CD image
// and its tracks from the folder KRANX_TEST_COPY names and the banks' tones
// from KRANX_SOUND_TONES; tests/windows/make_test_copy.sh makes them first
// from what these two steps write:
//   kranx_test_copy_writer --lists <folder>
//     tones.txt (each bank tone: its file name and sox effects), tracks.txt
//     (each CD track: file name, rate, channels, sox effects) and
//     tone_command.txt (the command line that makes <folder>/tone.raw)
//   kranx_test_copy_writer --disc-tree <tree> <tone.raw>
//     the CD's folder tree, for xorriso
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/sound/bank_files.h"
#include "tests/game/whole_game/game_disc.h"
#include "tests/game/whole_match/test_copy.h"
#include "tests/player/intros/intro_movies.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/ogg_fixtures.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: kranx_test_copy_writer <folder>\n"
                 "       kranx_test_copy_writer --lists <folder>\n"
                 "       kranx_test_copy_writer --disc-tree <tree> <tone.raw>\n");
    return 2;
}

int write_lists(const std::string& folder) {
    make_folders(folder);
    bool written = true;
    const auto write_list = [&](const std::string& name, const std::string& text) {
        write_file(folder + "/" + name, text);
        written = written && read_file(folder + "/" + name) == text;
    };
    write_list("tones.txt", test_tone_list());
    write_list("tracks.txt", track_list(game_disc_tracks));
    write_list("tone_command.txt", intro_tone_command(folder + "/tone.raw") + "\n");
    return written ? 0 : 1;
}

int write_disc_tree(const std::string& tree, const std::string& raw) {
    const std::vector<u8> tone = file_exists(raw) ? load_bytes(raw) : std::vector<u8>{};
    if (tone.size() != intro_movie::frames * intro_record_sound) {
        std::fprintf(stderr, "%s is not the intros' tone\n", raw.c_str());
        return 1;
    }
    write_copy_disc_tree(tree, tone);
    return file_exists(tree + "/FMV/" + test_copy::match_film + ".AVI") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--lists") == 0) return write_lists(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--disc-tree") == 0) return write_disc_tree(argv[2], argv[3]);
    if (argc != 2 || argv[1][0] == '-') return usage();
    // A part of the copy that could not be made (a tone missing, say) is a
    // failure of the fixtures' checks, which no test here holds.
    if (!write_test_copy(argv[1]) || ::testing::UnitTest::GetInstance()->Failed()) return 1;
    std::printf("the test copy is in %s: BIN/KRNX.EXE %s, FMV/ZUZI.EXE on KRANX.ISO %s\n", argv[1],
                match_game_record().expected_sha1, match_player_record().expected_sha1);
    return 0;
}
