#pragma once
// The level picture of the whole game's level directory: a valley of 960 x
// 400 pixels that the test draws as an 8-bit BMP with its palette, which
// ImageMagick's convert turns into the 256-colour PCX the picture loader
// takes (convert keeps a BMP's palette indices), and the picture's number
// file. The native tests run convert into the game folder; the Windows side
// takes the PCX made before the run by the same command (KRANX_LEVEL_PICTURE
// names the folder).
#include <string>
#include <vector>

#include "host/core/types.h"

namespace level_picture {
constexpr u32 width = 960, height = 400;
// The landscape's empty space; ground is drawn in the colours 16 (its grass)
// to 127.
constexpr u8 empty = 0x80, grass = 16;
// The level directory in the game folder, as the game's search pattern and
// its entry format name it, and its one picture.
constexpr const char* folder = "LEVELS";
constexpr const char* search_pattern = "C:\\LEVELS\\*.PCX";
constexpr const char* entry_format = "C:\\LEVELS\\%s.PCX";
constexpr const char* base_name = "VALLEY";
constexpr const char* drawn_file = "VALLEY.BMP";
constexpr const char* picture_file = "VALLEY.PCX";
constexpr const char* number_file = "VALLEY.NUM";
// Gravity 1, friction 0, wind 2, scenery pair 3, third scenery file 1, and
// music 1: CD track 4.
constexpr const char* numbers = "1 0 2 3 1 1\r\n";
constexpr u32 music_track = 4;

// The palette index of pixel (x, y).
u8 pixel(u32 x, u32 y);
// Palette entry i as 0x00RRGGBB.
u32 colour(u32 i);
// The picture as an 8-bit BMP file with its 256 colours.
std::vector<u8> drawn_bmp();
}  // namespace level_picture
