#pragma once
// The test copy: a game folder laid out as a user's copy of the game, made
// only of test-made files, in which the whole product runs.
//
//   <folder>/BIN/KRNX.EXE    the match image of the game (below)
//   <folder>/F*.DAT, SND/    the data files the image names, the sound banks (sox)
//   <folder>/KRANX.ISO       xorriso's CD image: FMV/ZUZI.EXE (the player's test
//                            image), the first intro LOGO2 (5.4 s with sound; the
//                            other three are left out, which the start-up passes
//                            over) and the match film MATCH.AVI (LOGO2's pictures
//                            and sound in 2.4 s), made by the tests' AVI writer
//   <folder>/KRANX1.OGG ..   the CD's audio tracks (sox and oggenc)
//
// The match image is the whole game's test image (tests/game/whole_game)
// with what a match needs beside it: the film table and the player's command
// line, the texts of the in-game menu and of the result pages, the awards
// page's tables, and built-in settings for a short match of two teams of one
// creature each: ALPHA played from the keyboard, BETA by the computer (their
// other three creature lines empty and out of use), two wins to the match,
// rounds of a minute, the films on. GAMMA and DELTA, the whole game's, stay.
//
// Natively every tool runs here; under Wine, where none runs, the tone, the
// CD image and its tracks come from the folder KRANX_TEST_COPY names, made
// before the run on the Linux side by the same tools.
#include <string>
#include <vector>

#include "host/core/programs.h"
#include "host/core/types.h"

namespace test_copy {
// The two teams of the match: team record slots 0 and 1, the first two lines
// of the match set-up page; ALPHA (team 0, whose creature plays first) from
// the keyboard, BETA by the computer at level 0.
constexpr u32 keyboard_team = 0, computer_team = 1;
constexpr u32 person_control = 3;
// Each creature's health at the start of a round: ALPHA's, and BETA's, low
// enough for one throw to take BETA out of the round.
constexpr i32 start_health = 100;
constexpr i32 computer_start_health = 10;
// The round time option: minutes of 3000 ticks, to which every round adds
// 250. One minute: time for a throw to end the first round before the time
// is up; the second round runs it out.
constexpr u32 round_minutes = 1;
constexpr u32 wins_to_match = 2;
constexpr u32 turn_seconds = 30;
// ALPHA's bank (SND/SCENEA.BNK): all 256 of its samples this one tone (every
// entry of the bank's tables names the same bytes), so that every effect of
// ALPHA's turns is heard at its frequency, apart from the CD's tracks (300
// to 600 Hz). The tone peaks 1 dB below full scale, so that neither sox's
// change of rate nor its dither clips a sample.
constexpr u32 effect_samples = 256;
constexpr const char* effect_tone = "1 sine 1000 gain -n -1";
constexpr double effect_frequency = 1000;
// The film every entry of the film table names, and where its name lies (past
// the game's stack, where nothing else is).
constexpr const char* match_film = "MATCH";
constexpr u32 match_film_name = 0x67f000;
// The player's program name: the video player on the CD, the game's spawn
// adding nothing to it and the DOS layer its ".EXE". It runs over the unused
// name of the first film (play_first_movie has no caller).
constexpr const char* player_program = "D:\\FMV\\ZUZI";
// The player's options: the Sound Blaster stream, no frames dropped, no
// messages.
constexpr const char* player_second_argument = "/sb";
constexpr const char* player_option_a = "/noskip";
constexpr const char* player_option_b = "/quiet";
// The environment variable that names the settings file, and the file as the
// save folder holds it.
constexpr const char* settings_variable = "KRANXCFG";
constexpr const char* settings_file = "KRANX.CFG";
// LOGO2 holds its last picture for this many seconds, long enough for the
// product's screenshots on a busy machine to see it; the match film, which
// every demonstration with films on plays, holds it for the intros' usual 2.
constexpr u32 logo_held_seconds = 5;
}  // namespace test_copy

// The match image's data written into guest memory, and the image as an LE file.
void write_match_image_data();
std::vector<u8> build_match_image();
// The records of the copy's two programs: the real entry tables under the
// digests of the match image and of the player's test image.
const program_record& match_game_record();
const program_record& match_player_record();

// The CD's folder tree: FMV/ZUZI.EXE and the films, their sound the intros'
// tone (below).
void write_copy_disc_tree(const std::string& tree, const std::vector<u8>& tone);
// The whole copy written into `folder` (made if missing). False, with the
// reason on stderr, when a part of it could not be made.
bool write_test_copy(const std::string& folder);
// The intros' tone: LOGO2's and the match film's 8-bit mono sound, sox's
// tone (as the intro tests make it), from `raw` (made before the run under
// Wine), or made there natively.
std::vector<u8> intro_tone(const std::string& raw);
