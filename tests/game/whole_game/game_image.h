#pragma once
// The test image of KRNX.EXE: a real LE file made with the test base's
// builder, laid out as the game is (code from 0x400000, data from 0x450000
// up past the stack at 0x671200), whose initialised data holds test-chosen
// texts and tables where the game's code reads them, and a game folder of
// test-made files for it.
//
//   write_game_image_data();                 // a game test: the data in guest memory
//   save_bytes(game + "/BIN/KRNX.EXE", build_game_image());
#include <functional>
#include <string>
#include <vector>

#include "host/core/programs.h"
#include "host/core/types.h"
#include "tests/support/game_fixture.h"

namespace game_image {
constexpr u32 code_base = 0x400000, data_base = 0x450000, image_end = 0x680000;
// The room of the image's own menu texts (labels and lines that the game's
// tables point to): past the game's stack, where nothing else is.
constexpr u32 menu_text_room = 0x678000, menu_text_room_end = 0x67f000;
// The seconds the first menu page waits before a demonstration game.
constexpr u32 demo_idle_seconds = 2;
// The time in seconds a run's rt_time answers, from which the game seeds its
// random stream: 24 November 1995, 20:00.
constexpr u32 start_time = 817243200;
// The format of the line main prints at its end, with the display flag.
constexpr const char* final_format = "%d\n";
// The gravity and the friction of a picture landscape by the number file's
// choices; choice 1 is the gravity of a generated landscape.
constexpr u32 picture_gravity[3] = {48, 61, 80};
constexpr u32 picture_friction[3] = {230, 240, 248};
// The four sound banks of the game folder (SND/<name>.BNK), which the teams
// name; in this order, which is also their sorted order.
constexpr const char* bank_names[4] = {"SCENEA", "SCENEB", "SCENEC", "SCENED"};

}  // namespace game_image

// Every text and table of the image written into guest memory.
void write_game_image_data();
// The image as an LE file.
std::vector<u8> build_game_image();
// KRNX.EXE's program record with the image's digest.
const program_record& game_image_record();
// The start-up files of the image, the banks and the CD image (KRANX.ISO,
// its tracks KRANX1.OGG on) written into the game folder.
void write_game_folder(const std::string& game);
// The game folder of an image built from write_game_image_data (and what a
// variant adds to it): the image as BIN/KRNX.EXE, the data files its last
// build named and the banks; no CD image.
void write_game_files(const std::string& game, const std::vector<u8>& image);
// The level directory of the game's search pattern with one picture and
// its number file (level_picture.h) written into the game folder; without
// it the demonstration rounds play on generated landscapes.
void write_level_directory(const std::string& game);

// The host ready for a run of the image over a game folder that
// write_game_folder made (start_program_run with its CD image in the drive),
// the fake clock moving on 250 us at each reading as the guest polls it while
// it waits for the next tick. False when the CD image does not open; end the
// run with end_program_run.
bool start_game_run(const std::string& game, const std::string& save);
// KRNX.EXE run from the game folder until it ends: its exit status.
u32 run_game_image();

// The game's tick count.
u32 game_tick_count();
// A demonstration's round set up and not in the menu; and that round in play
// on its full colours (its landscape's showing over and its colours faded
// in), a moment at which a typed key ends the demonstration.
bool demonstration_round_started();
bool demonstration_round_in_play();
// SHA-1 of game_state_region, as hex.
std::string game_state_digest();

// rt_time answering `seconds` while it lives: the game seeds its random
// stream from the time, so a run starts at a chosen moment.
struct fixed_start_time {
    explicit fixed_start_time(u32 seconds = game_image::start_time);
    recording_double on_time;
};

// After every tick of the menu driver (the last step of the game's tick):
// `each` with the ticks since the round's start, from the first tick on
// which the game is a round in play (a demonstration's, or with
// `demonstration` false a round the user started), then `every_tick`.
struct round_tick_watch {
    using behaviour = std::function<void(u32 round_ticks)>;
    explicit round_tick_watch(behaviour each, bool demonstration = true, std::function<void()> every_tick = {});
    u32 round_start = 0;  // the game tick of the round's first, 0 until then

private:
    behaviour each_;
    bool demonstration_;
    std::function<void()> every_tick_;
    pass_through on_menu_tick_;
};
