#pragma once
// A test CD in a game folder: KRANX.ISO, xorriso's image of a folder tree,
// and the disc's audio tracks beside it as Ogg files from sox and oggenc.
// Under Wine, where none of these tools runs, the image and the tracks are
// copied from the folder an environment variable names, where the Linux
// side made them before the run by the same tools
// (tests/windows/make_sound_files.sh).
//
//   make_test_disc(folders.game, folders.root + "/disc", write_player_disc_tree, player_disc_tracks,
//                  "KRANX_PLAYER_DISC");
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "tests/support/dos_fixtures.h"
#include "tests/support/ogg_fixtures.h"
#if !defined(_WIN32)
#include "tests/support/iso_fixtures.h"
#endif

#if defined(_WIN32)
// The folder the variable names, where the Linux side made files before the
// run; "" and a test failure when it names none.
inline std::string made_before_run(const char* variable) {
    const char* made = std::getenv(variable);
    if (!made) ADD_FAILURE() << variable << " names no folder made before the run";
    return made ? made : "";
}
#endif

// The disc in `game`, its tree written into `tree` (left beside it).
template <std::size_t n>
void make_test_disc(const std::string& game, [[maybe_unused]] const std::string& tree,
                    [[maybe_unused]] void (*write_tree)(const std::string&), const disc_track (&tracks)[n],
                    [[maybe_unused]] const char* made_variable) {
#if defined(_WIN32)
    const std::string made = made_before_run(made_variable);
    if (made.empty()) return;
    save_bytes(game + "/KRANX.ISO", load_bytes(made + "/KRANX.ISO"));
    for (const disc_track& track : tracks) save_bytes(game + "/" + track.file, load_bytes(made + "/" + track.file));
#else
    write_tree(tree);
    make_iso_xorriso(tree, game + "/KRANX.ISO", "deep_paths:long_paths");
    for (const disc_track& track : tracks) make_tone_ogg(game + "/" + track.file, track.tone);
#endif
}
