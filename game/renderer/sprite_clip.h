#pragma once
// The clip of a rectangle to the 320 x 168 view shared by the world sprites
// and the clipped images: drawn at once when it lies inside with a margin of
// one pixel, dropped when wholly outside, else cut at the right and bottom
// edges, then at the left and top edges.
#include "host/core/types.h"

namespace krnx::sprite_clip {

struct rectangle {
    i32 x, y, width, height;
};

// True when something is left to draw. skip_columns and skip_rows are the
// image columns and rows cut away at the left and top, given the view pixels
// cut.
template <typename skip_columns, typename skip_rows>
bool clip_to_view(rectangle& r, skip_columns on_left_cut, skip_rows on_top_cut) {
    if (r.x >= 1 && r.x + r.width <= 319 && r.y >= 1 && r.y + r.height <= 167) return true;
    if (r.x + r.width <= 0 || r.x >= 320 || r.y + r.height <= 0 || r.y >= 168) return false;  // a.
    if (r.x + r.width > 320) r.width = 320 - r.x;                                             // b.
    if (r.y + r.height > 168) r.height = 168 - r.y;
    if (r.x < 0) {  // c.
        r.width += r.x;
        on_left_cut(r.x);
        r.x = 0;
    }
    if (r.y < 0) {  // d.
        r.height += r.y;
        on_top_cut(r.y);
        r.y = 0;
    }
    return true;
}

}  // namespace krnx::sprite_clip
