#pragma once
// The picture landscape tests: the game fixture with C: mapped onto a
// temporary game folder, the file loader's and decoder's real routines over
// the run-time library's streams on DOS handles, the game's strings and
// tables that the loaders read planted with values of the test, and PCX
// pictures made by hand or by ImageMagick.
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/game/main/main_doubles.h"
#include "tests/support/runtime_doubles.h"

// The landscape's DOS name and its companions in the game folder.
constexpr const char* picture_name = "C:\\HILLS.PCX";
constexpr const char* picture_file = "HILLS.PCX";
constexpr const char* first_scenery_file = "HILLS.SC1";
constexpr const char* second_scenery_file = "HILLS.SC2";
constexpr const char* number_file = "HILLS.NUM";
// The default number text planted as the game's string.
constexpr const char* default_numbers = "1 2 0 4 3 5";

// The planted physics tables and per-track play times.
constexpr u32 gravity_values[3] = {61, 40, 90};
constexpr u32 friction_values[3] = {230, 240, 248};
constexpr u32 wind_values[4] = {0, 7, 14, 21};
constexpr u32 play_time_of_track(u32 track) { return 5000 + 10 * track; }

// The colour of source palette entry i (0, R, G, B): the game's own colours.
u32 source_colour(u32 i);

// A PCX picture of version 5 with one 8-bit plane, its rows run-length
// coded; pixel(x, y) for each byte, palette colour i = (i, 255 - i, i / 2).
std::vector<u8> make_pcx(u32 bytes_per_line, u32 rows, u8 (*pixel)(u32 x, u32 y), u8 version = 5);
// The same without runs: every byte coded alone (bytes of C0h and up as
// runs of one), so the file is larger than the picture.
std::vector<u8> make_raw_pcx(u32 bytes_per_line, u32 rows, u8 (*pixel)(u32 x, u32 y));
// The palette colour of entry i of a PCX file (0, R, G, B as the game keeps it).
u32 file_colour(const std::vector<u8>& pcx, u32 i);
// Bytes put between the pixel data and the palette so the file has `size` bytes.
std::vector<u8> padded_to(std::vector<u8> pcx, std::size_t size);

// A plasma picture with at most `colours` colours made by ImageMagick as a
// PCX file, and ImageMagick's own decoding of it (RGB, 3 bytes a pixel).
// Pictures at `scale` > 1 are made that much smaller and scaled up, so that
// their rows hold runs.
struct magick_picture {
    std::vector<u8> pcx;
    std::vector<u8> rgb;
    u32 bytes_per_line;
};
magick_picture make_magick_pcx(u32 width, u32 height, u32 colours, u32 seed, u32 scale = 1);

class landscape_picture_test : public game_folder_test {
protected:
    void SetUp() override;
    void add(const std::string& name, const std::vector<u8>& bytes);
    void add(const std::string& name, const std::string& text);

    stream_doubles streams;
    message_doubles messages;
};
