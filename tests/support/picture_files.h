#pragma once
// Pictures for tests: a small PNG writer and ImageMagick run from the test
// to draw reference pictures and to compare pictures pixel by pixel.
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/support/shell_commands.h"

// Writes width x height pixels of 0x00RRGGBB, rows top first, as an 8-bit RGB
// PNG. Returns false when the file cannot be written.
bool write_png(const std::string& path, const u32* pixels, i32 width, i32 height);

// The number of differing pixels between two pictures as `compare -metric AE`
// counts them; -1 when compare fails (missing file, different sizes).
long count_differing_pixels(const std::string& picture_a, const std::string& picture_b);

// A new empty folder under the temporary folder, unique to this process and name;
// it is removed when the test program ends.
std::string make_test_folder(const std::string& name);

// A colour as six-bit DAC values.
struct rgb {
    u8 red, green, blue;
};
// The colour a six-bit DAC value shows as, written for ImageMagick.
std::string colour_name(rgb c);
// One step of a reference drawing for `convert`: a filled rectangle with inclusive corners.
std::string rectangle(rgb c, int x0, int y0, int x1, int y1);

// A hand-made PCX file's 128-byte header: version, 8 bits, one plane, the
// line width in bytes and the last row's number.
std::vector<u8> pcx_header_bytes(u32 bytes_per_line, u32 ymax, u8 version = 5);
// Appends the marker byte and 256 colours, colour i being (i, 255 - i, i * 3).
void append_pcx_palette(std::vector<u8>& file);
