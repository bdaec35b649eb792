#pragma once
// The whole game's CD: a data track holding a file of the films' folder, and
// one audio track per music tone, KRANX1.OGG (track 2) on, as Ogg files beside
// the image. The native tests make them with xorriso, sox and oggenc; the
// Windows side takes them made before the run by the same tools
// (KRANX_GAME_DISC names the folder).
#include <string>

#include "tests/support/ogg_fixtures.h"

// Two seconds of a tone of its own each.
inline constexpr disc_track game_disc_tracks[] = {
    {"KRANX1.OGG", {88200, 2, 300, 300}},
    {"KRANX2.OGG", {88200, 2, 400, 400}},
    {"KRANX3.OGG", {88200, 2, 500, 500}},
    {"KRANX4.OGG", {88200, 2, 600, 600}},
};
inline constexpr u32 game_disc_track_count = sizeof game_disc_tracks / sizeof game_disc_tracks[0];

// The folder tree of the data track.
void write_game_disc_tree(const std::string& tree);
