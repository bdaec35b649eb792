#pragma once
// Synthetic playfield layers for the renderer's tests and the picture they
// must give: a landscape, two backdrops and the water with distinct patterns
// (opaque bytes, 0x80 and bytes above it), and the view merged pixel by
// pixel from them, written out from the bands' rules.
#include <vector>

#include "host/core/types.h"

constexpr i32 test_near_top_row = 3, test_far_top_row = 5;

// Fills the landscape map (and the 2 rows after it), both backdrops, the
// water frames and the two backdrop top rows.
void fill_playfield_layers();

// The 320 x 168 view at 1:1 for a view origin and game clock.
std::vector<u8> reference_view(i32 view_x, i32 view_y, u32 game_clock);

// The 320 x 168 view of the work buffer.
std::vector<u8> work_buffer_view();
