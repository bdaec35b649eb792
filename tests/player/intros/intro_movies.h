#pragma once
// Four synthetic intros for the host's start-up, under the names it plays
// them by, made by the codec's reference encoder at 10 frames a second:
//   LOGO2   320 x 200, blocks of 8, with 8-bit mono sound at 22050 Hz (a sox tone)
//   LOGO1   320 x 200, blocks of 8, the split DAC
//   CINADD  320 x 200, blocks of 4
//   ARMUP   160 x 100, blocks of 8 (its first two frames, which fill both
//           buffers whole, of 4), centred on the screen
// Each has four frames of fresh and changed pictures (palettes in frames 0
// and 2, all four frame types), then holds its last picture: 2 s unless
// asked for longer, 10 frames a second that keep what the buffers hold.
// Beside each file it keeps that last picture and the palette it is shown
// with.
//
//   const std::vector<intro_movie> intros = make_intro_movies(tone);
//   const std::vector<intro_movie> longer = make_intro_movies(tone, {5, 10, 5, 5});
//   make_player_cd(game, intro_disc_files(intros));
//   const std::vector<u32> screen = intro_last_screen(intros[0]);
#include <array>
#include <map>
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/player/main/avi_writer.h"

struct intro_movie {
    // An intro of the usual hold: 20 held frames, 24 in all (the tone's length).
    static constexpr u32 frames_per_second = 10, changing_frames = 4, held_frames = 20;
    static constexpr u32 frames = changing_frames + held_frames, colours = 100;
    // The frames of an intro that holds its last picture for `held_seconds`.
    static constexpr u32 frames_holding(u32 held_seconds) { return changing_frames + held_seconds * frames_per_second; }
    std::string name;        // "LOGO2"
    u32 held = held_frames;  // frames that keep the last picture
    u32 width = 320, height = 200, side = 8;
    bool split_dac = false, with_sound = false;
    avi_file file;
    std::vector<u8> last_picture;  // 320-byte rows, the picture at the top left
    std::vector<u8> last_palette;  // 3 bytes of 0-255 per colour
};

// The sound of LOGO2: bytes per record and the sox command line of its tone.
constexpr u32 intro_sample_rate = 22050, intro_record_sound = intro_sample_rate / intro_movie::frames_per_second;
std::string intro_tone_command(const std::string& raw_path);

// LOGO2, LOGO1, CINADD and ARMUP, in the order the host plays them, each
// holding its last picture for the seconds given in that order; the tone
// cut into LOGO2's records (silence where it is short).
using intro_holds = std::array<u32, 4>;
constexpr u32 usual_intro_hold = intro_movie::held_frames / intro_movie::frames_per_second;
constexpr intro_holds usual_intro_holds = {usual_intro_hold, usual_intro_hold, usual_intro_hold, usual_intro_hold};
std::vector<intro_movie> make_intro_movies(const std::vector<u8>& tone,
                                           const intro_holds& held_seconds = usual_intro_holds);
// LOGO2 alone, as make_intro_movies makes it.
intro_movie make_first_intro(const std::vector<u8>& tone, u32 held_seconds = usual_intro_hold);
// Their files on the video player's CD, by their path on the disc
// ("FMV/LOGO2.AVI").
std::map<std::string, std::string> intro_disc_files(const std::vector<intro_movie>& intros);

// The 320 x 200 screen (0x00RRGGBB, rows top first) of the last frame: the
// picture centred, index n in colour n - 1 of the palette through the gamma
// table of exponent 1 (c / 4 into the DAC), six-bit DAC values widened as the
// VGA's output does (v << 2 | v >> 4), black around it.
std::vector<u32> intro_last_screen(const intro_movie& movie);
