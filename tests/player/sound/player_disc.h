#pragma once
// The CD of the player's CD-ROM tests: a data track holding one file and two
// audio tracks of one second each, as Ogg files beside the image. The native
// tests make them with xorriso, sox and oggenc; the Windows side takes them
// made before the run by the same tools (KRANX_PLAYER_DISC names the folder,
// with the image's volume size as isoinfo reports it in VOLUME.TXT).
#include <string>

#include "tests/support/ogg_fixtures.h"

inline constexpr disc_track player_disc_tracks[] = {
    {"KRANX1.OGG", {44100, 2, 440, 660}},
    {"KRANX2.OGG", {44100, 1, 1000, 0}},
};

// The folder tree of the data track.
void write_player_disc_tree(const std::string& tree);
