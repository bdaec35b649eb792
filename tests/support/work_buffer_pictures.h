#pragma once
// The game's work buffer compared with a reference picture that ImageMagick
// draws: palette index i shows as the grey of DAC value i (the low six bits).
#include <string>

// The pixels that differ between the 320 x 200 work buffer and a black
// picture of that size with `draw` (steps for `convert`, such as
// rectangle()'s) drawn on it; -1 when a picture cannot be made. The pictures
// stay in a test folder named `name`.
long work_buffer_differs_from(const std::string& name, const std::string& draw);
