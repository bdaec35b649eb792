#pragma once
// The picture of the emulated screen, built from the VGA state about 70 times
// a second for the window.
#include "host/core/types.h"

constexpr i32 max_frame_width = 640;
constexpr i32 max_frame_height = 480;

// One byte per pixel, rows of the frame's width one after another, and the
// DAC palette as 0x00RRGGBB. Owned by whoever builds frames; never reallocated.
struct indexed_frame {
    u8 pixels[max_frame_width * max_frame_height];
    u32 palette[256];
    i32 width;
    i32 height;
};

// Builds the frame the adapter shows now. Returns 1 when a frame was built and
// 0 in text mode, when none of the outputs is written.
int vga_frame(u8* pixels, i32& width_out, i32& height_out, u32* palette);

inline int vga_frame(indexed_frame& frame) { return vga_frame(frame.pixels, frame.width, frame.height, frame.palette); }
