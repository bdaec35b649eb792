#pragma once
// The meter picture and where the power and wind meters stand on the bottom
// panel. The picture's rows are 320 bytes apart: rows 0-5 the empty look,
// rows 6-11 the filled look; columns 0-148 the power meter, 160-217 the left
// half of the wind meter and 218-275 its right half. The targets are 320
// bytes wide: the work buffer, or the mode-13h screen.
#include "game/main/startup_files.h"
#include "host/core/types.h"

namespace meter_picture {
constexpr u32 first = sprite_files::meter_images;
constexpr u32 stride = 320, rows = 6;
constexpr u32 filled = stride * rows;  // from the empty look to the filled look
constexpr u32 power_width = 149;
constexpr u32 wind_source = first + 160;  // the wind meter's left half
constexpr u32 wind_half_width = 58;
constexpr u32 right_half = wind_half_width;  // from the left half to the right half
// Offsets into a target.
constexpr u32 power_target = stride * 187 + 165;
constexpr u32 left_wind_target = stride * 176 + 165;
constexpr u32 right_wind_target = stride * 176 + 255;
}  // namespace meter_picture

// Two words of the game's data that the meter reset sets to 2 and 1.
namespace meter_words {
constexpr u32 word_455307 = 0x455307;  // i32
constexpr u32 word_45530b = 0x45530b;  // i32
}  // namespace meter_words
