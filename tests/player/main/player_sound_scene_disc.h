#pragma once
// What the player's scenes with sound play from, made once per test suite:
// the sox tone of the sound movies, the CD (xorriso) with the test image and
// the sound movies of scene_movie.h in the game folder of a fresh pair of
// folders, and the sound of SOUND.AVI as ffmpeg decodes it. Under Wine,
// where none of these tools runs, the tone and the image come made from the
// Linux side (KRANX_PLAYER_SCENE_TONE, KRANX_PLAYER_SCENE_CD) and the
// decoded sound is the tone the file was written with.
//
//   disc = new player_sound_scene_disc("player_gus_scene");
//   ASSERT_TRUE(disc->start_run());
//   expect_file_audio_after_silence(played, disc->file_audio());
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/support/dos_fixtures.h"

struct player_sound_scene_disc {
    explicit player_sound_scene_disc(const std::string& name);
    player_sound_scene_disc(const player_sound_scene_disc&) = delete;
    player_sound_scene_disc& operator=(const player_sound_scene_disc&) = delete;

    std::string image() const { return folders.game + "/KRANX.ISO"; }
    // The sound stream of FMV/SOUND.AVI as 8-bit samples; empty when ffmpeg failed.
    std::vector<u8> file_audio() const;
    // A run of the test image started from the disc (start_player_run); a
    // failure when the tone or the image was not made.
    ::testing::AssertionResult start_run() const;

    std::string folder;  // scratch (make_test_folder): the tone, the movie, the decoded sound
    temp_folders folders;
    std::vector<u8> tone;  // empty when sox failed
};

// The bytes a card was given, in order: silence (80h) first, then the
// file's audio byte for byte, at least three quarters of it.
void expect_file_audio_after_silence(const std::vector<u8>& played, const std::vector<u8>& audio);
