#pragma once
// Calls of the two row compositors as their callers make them, and the
// reference merge the tests compare with: per pixel, the first of the three
// layer bytes below 0x80, else the back byte.
#include <array>

#include "host/core/types.h"

struct compositor_layer {
    u32 row;     // guest address of column 0 of the first row
    u32 stride;  // bytes from row to row
    u32 x;       // start column
};

struct compositor_call {
    std::array<compositor_layer, 3> layers;  // front, middle, back
    u32 target_row;
    u32 target_stride;
    i32 row_count;
    u32 zoom_step;  // scaled compositor only
};

// Pushes the arguments (last first), calls the compositor, checks ESP and
// that every register comes back, then reads back the argument slots and
// removes them. The slots as the call left them, argument 1 first.
struct compositor_slots {
    std::array<u32, 13> values;
};
compositor_slots call_unscaled_compositor(const compositor_call& call);
compositor_slots call_scaled_compositor(const compositor_call& call);

inline u8 reference_merge(u8 front, u8 middle, u8 back) {
    if (front < 0x80) return front;
    if (middle < 0x80) return middle;
    return back;
}
