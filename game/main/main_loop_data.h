#pragma once
// Data of the game's main function and its frame: the strings of the game's
// image that main uses by address, and the places in the work buffer and on
// the screen pages that a frame is copied between.
#include "host/core/types.h"

namespace main_strings {
constexpr u32 movie_path_variable = 0x45057f;  // name of the environment variable holding the films' path
constexpr u32 final_message = 0x450587;        // rt_printf format of the line printed at the end, one argument
}  // namespace main_strings

namespace frame_layout {
// draw_frame passes this picture to draw_wind_bar, and sprite_files::meter_images to draw_power_bar.
constexpr u32 wind_panel_picture = 0x533150;
constexpr u32 strip_row_bytes = 640;         // rows of the message bar's strip source
constexpr u32 strip_target = 0x557870;       // work buffer row 158, where the strip goes
constexpr u32 wind_band = 0x558ef0;          // work buffer row 176: six rows of the wind meter
constexpr u32 power_band = 0x559cb0;         // work buffer row 187: six rows of the power meter
constexpr u32 wind_band_on_page = 0xa3700;   // row 176 of the mode-X page at 0xa0000
constexpr u32 power_band_on_page = 0xa3a70;  // row 187 of the mode-X page at 0xa0000
constexpr u32 band_groups = 240;             // groups of 8 pixels in one six-row band
constexpr u32 page_zero = 0xa0000;           // first mode-X page, and the mode-13h screen
}  // namespace frame_layout
