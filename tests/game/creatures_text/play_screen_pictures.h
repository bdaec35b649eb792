#pragma once
// Pictures of guest buffers for the play screen's tests: a buffer of palette
// indices written as a PNG, and the picture it should be drawn by
// ImageMagick from filled rectangles, each index in a colour of its own.
#include <string>
#include <vector>

#include "host/core/types.h"

// A filled rectangle of one palette index, inclusive corners.
struct index_rect {
    u8 index;
    int x0, y0, x1, y1;
};

// A picture region of guest memory: width x height bytes, rows stride apart.
struct guest_picture {
    u32 address;
    u32 stride;
    int width, height;
};

// The number of pixels in which the guest picture differs from the
// rectangles drawn in order by ImageMagick (`compare -metric AE`); -1 when a
// picture cannot be written or compared. The files go to a test folder of
// the given name.
long differing_pixels(const std::string& name, const guest_picture& picture, const std::vector<index_rect>& rects);
