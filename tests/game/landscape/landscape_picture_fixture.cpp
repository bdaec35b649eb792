/*
 * Makes PCX pictures byte by byte or through ImageMagick, and plants in guest memory the strings,
 * tables and source palette the picture loaders read. The hand-made pictures end in the 768
 * palette bytes, and file_colour and padded_to find their place by counting back from the end.
 * Tests compare the game's work palette with source_colour and file_colour, which pack a colour
 * the same way. SetUp plants the values before a test body runs, and add then puts files into the
 * game folder.
 */
#include "tests/game/landscape/landscape_picture_fixture.h"

#include <gtest/gtest.h>

#include "game/landscape/landscape_picture.h"
#include "game/landscape/landscape_tables.h"
#include "game/main/landscape_name.h"
#include "game/main/palettes.h"
#include "game/system/file_loader_strings.h"
#include "game/system/packed_file.h"
#include "game/system/palettes.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_memory.h"
#include "tests/support/picture_files.h"
#include "tests/support/shell_commands.h"

using namespace krnx;

// Entry 1 gives 0x77035b00: R 5b, G 03, B 77 and a low byte of 0. R alone differs for each i from
// 1 to 255, so a shifted or swapped entry shows.
u32 source_colour(u32 i) { return i == 0 ? 0 : (i ^ 0x5a) << 8 | (i * 3 & 0xff) << 16 | 0x77u << 24; }

// rows must be at least 1, as the header is given rows - 1 as the last row.
std::vector<u8> make_pcx(u32 bytes_per_line, u32 rows, u8 (*pixel)(u32, u32), u8 version) {
    std::vector<u8> file = pcx_header_bytes(bytes_per_line, rows - 1, version);
    for (u32 y = 0; y < rows; ++y) {
        // A run starts afresh on each row and never crosses a row end.
        for (u32 x = 0; x < bytes_per_line;) {
            const u8 value = pixel(x, y);
            // A count byte is C0h plus the run, so 63 (FFh) is the most it can hold. A row of 960
            // equal bytes 80h becomes fifteen pairs FF 80 and one CF 80, 32 bytes.
            u32 run = 1;
            while (run < 63 && x + run < bytes_per_line && pixel(x + run, y) == value) ++run;
            // A lone byte of C0h or more would read as a count, so it gets the count C1h in front.
            if (run > 1 || value >= 0xc0) file.push_back(static_cast<u8>(0xc0 + run));
            file.push_back(value);
            x += run;
        }
    }
    append_pcx_palette(file);
    return file;
}

std::vector<u8> make_raw_pcx(u32 bytes_per_line, u32 rows, u8 (*pixel)(u32, u32)) {
    std::vector<u8> file = pcx_header_bytes(bytes_per_line, rows - 1);
    for (u32 y = 0; y < rows; ++y) {
        for (u32 x = 0; x < bytes_per_line; ++x) {
            const u8 value = pixel(x, y);
            if (value >= 0xc0) file.push_back(0xc1);
            file.push_back(value);
        }
    }
    append_pcx_palette(file);
    return file;
}

u32 file_colour(const std::vector<u8>& pcx, u32 i) {
    // Entry 16 of a hand-made picture is (16, 239, 8) and gives 0x08ef1000.
    const std::size_t p = pcx.size() - 768 + 3 * i;
    return u32{pcx[p]} << 8 | u32{pcx[p + 1]} << 16 | u32{pcx[p + 2]} << 24;
}

std::vector<u8> padded_to(std::vector<u8> pcx, std::size_t size) {
    // 769 is the palette and the one byte before it. Zeros inserted there leave both at the end of
    // the file; a size not above the present one changes nothing.
    const std::size_t palette_at = pcx.size() - 769;
    if (size > pcx.size()) pcx.insert(pcx.begin() + static_cast<std::ptrdiff_t>(palette_at), size - pcx.size(), 0);
    return pcx;
}

magick_picture make_magick_pcx(u32 width, u32 height, u32 colours, u32 seed, u32 scale) {
    const std::string folder = make_test_folder("landscape_pictures");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string base =
        folder + "/" + size + "_" + std::to_string(colours) + "_" + std::to_string(seed) + "_" + std::to_string(scale);
    const std::string small = std::to_string(width / scale) + "x" + std::to_string(height / scale);
    const std::string pcx = base + ".pcx", rgb = base + ".rgb";
    // Dithering is off for scaled pictures, since it would break up the blocks of equal pixels
    // that give the runs.
    const std::string picture = "-seed " + std::to_string(seed) + " -size " + small + " plasma:fractal" +
                                (scale > 1 ? " -scale " + size + " -dither None" : std::string()) + " -colors " +
                                std::to_string(colours);
    magick_picture made;
    EXPECT_EQ(run_command("convert " + picture + " pcx:" + shell_quote(pcx)), 0);
    // The RGB data is decoded from the written PCX file, not from a second plasma, so it shows the
    // colours after their reduction.
    EXPECT_EQ(run_command("convert " + shell_quote(pcx) + " -depth 8 rgb:" + shell_quote(rgb)), 0);
    made.pcx = load_bytes(pcx);
    made.rgb = load_bytes(rgb);
    EXPECT_GT(made.pcx.size(), 128u + 769u);
    EXPECT_EQ(made.rgb.size(), 3u * width * height);
    // A failed EXPECT does not stop the function, so the header is read only if the file is longer
    // than its 128 bytes.
    if (made.pcx.size() > 128) {
        EXPECT_EQ(made.pcx[1], 5);  // version 5, 8 bits in one plane
        EXPECT_EQ(made.pcx[3], 8);
        EXPECT_EQ(made.pcx[65], 1);
        made.bytes_per_line = made.pcx[66] | made.pcx[67] << 8;
    }
    return made;
}

void landscape_picture_test::SetUp() {
    game_folder_test::SetUp();
    write_guest_string(file_loader_strings::read_mode, "rb");
    write_guest_string(packed_file::magic_string, "PACK");
    mem_write32(packed_file::back_reference_mask, 0x7fffffff);
    write_guest_string(landscape_extensions::first_scenery, "SC1");
    write_guest_string(landscape_extensions::second_scenery, "SC2");
    write_guest_string(landscape_extensions::picture, "PCX");
    write_guest_string(landscape_extensions::number_file, "NUM");
    write_guest_string(landscape_picture::default_numbers, default_numbers);
    for (u32 i = 0; i < 3; ++i) mem_write32(landscape_physics::gravity_table + 4 * i, gravity_values[i]);
    for (u32 i = 0; i < 3; ++i) mem_write32(landscape_physics::friction_table + 4 * i, friction_values[i]);
    for (u32 i = 0; i < 4; ++i) mem_write32(wind_maximum_table::first + 4 * i, wind_values[i]);
    // Fourteen entries give play times from 5000 to 5130.
    for (u32 t = 0; t < 14; ++t) mem_write32(landscape_physics::track_play_times + 4 * t, play_time_of_track(t));
    for (u32 i = 0; i < 256; ++i) mem_write32(source_palette + 4 * i, source_colour(i));
    write_guest_string(level_file::name, picture_name);
}

void landscape_picture_test::add(const std::string& name, const std::vector<u8>& bytes) {
    save_bytes(folders.game + "/" + name, bytes);
}

void landscape_picture_test::add(const std::string& name, const std::string& text) {
    write_file(folders.game + "/" + name, text);
}
