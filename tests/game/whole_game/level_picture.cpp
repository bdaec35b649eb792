#include "tests/game/whole_game/level_picture.h"

#include "tests/support/dos_fixtures.h"

namespace level_picture {

namespace {

// The ground's top row at column x: hills of 240 columns rising 90 rows over
// a floor at row 300.
u32 surface(u32 x) {
    const u32 p = x % 240;
    return 300 - (p < 120 ? p : 240 - p) * 3 / 4;
}

bool ground(u32 x, u32 y) {
    // A floating ledge over the third valley.
    if (x >= 560 && x < 680 && y >= 170 && y < 186) return true;
    // A cave in the second hill.
    if (x >= 300 && x < 420 && y >= 310 && y < 340) return false;
    return y >= surface(x);
}

}  // namespace

u8 pixel(u32 x, u32 y) {
    if (!ground(x, y)) return empty;
    // Grass on top, then earth in bands of 12 rows, darker in every other
    // stretch of 64 columns.
    if (y == 0 || !ground(x, y - 1) || (y >= 2 && !ground(x, y - 2))) return grass;
    return static_cast<u8>(20 + (y / 12) % 8 * 4 + (x / 64) % 2 * 48);
}

u32 colour(u32 i) {
    if (i == empty) return 0x6496e6;  // sky
    if (i == grass) return 0x30b030;
    if (i >= 17 && i < 128) return (60 + i) << 16 | (40 + i / 2) << 8 | (20 + i / 4);
    return i << 16 | i << 8 | i;
}

std::vector<u8> drawn_bmp() {
    constexpr u32 header = 14 + 40, palette = 4 * 256, pixels = width * height;
    std::vector<u8> file = {'B', 'M'};
    put32(file, header + palette + pixels);
    put32(file, 0);
    put32(file, header + palette);
    put32(file, 40);  // BITMAPINFOHEADER
    put32(file, width);
    put32(file, height);  // rows from the bottom up
    put16(file, 1);
    put16(file, 8);
    put32(file, 0);  // no compression
    put32(file, pixels);
    put32(file, 2835);
    put32(file, 2835);
    put32(file, 256);
    put32(file, 256);
    for (u32 i = 0; i < 256; ++i) put32(file, colour(i));  // blue, green, red, 0
    for (u32 row = 0; row < height; ++row)
        for (u32 x = 0; x < width; ++x) file.push_back(pixel(x, height - 1 - row));
    return file;
}

}  // namespace level_picture
