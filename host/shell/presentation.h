#pragma once
// The one picture shared by the game thread and the window: the game thread
// hands each VGA frame over in 32-bit colour, the UI thread paints it.
#include "host/core/types.h"

constexpr i32 presentation_max_width = 640;
constexpr i32 presentation_max_height = 480;

struct presentation_frame_data {
    u32 pixels[presentation_max_width * presentation_max_height];  // 0x00RRGGBB, rows of width
    i32 width;                                                     // 0 until the first hand-off
    i32 height;
};

// Guarded by the frame lock: written only by hand_off_frame (exclusive), read
// by painting and the CRT filter (shared).
extern presentation_frame_data presentation_frame;

void frame_lock_exclusive();
void frame_unlock_exclusive();
void frame_lock_shared();
void frame_unlock_shared();

// Called after each hand-off that changed the picture (the window repaints);
// null when there is no window.
using frame_ready_callback = void (*)();
void set_frame_ready_callback(frame_ready_callback callback);

// Converts an indexed frame through the palette into the presentation frame
// and asks for a paint, unless the frame, its palette and its size are those
// of the last frame handed over (the picture stands still). Frames outside
// 1..640 x 1..480 are ignored and the previous one stays. Game thread only.
void hand_off_frame(const u8* indexed, i32 width, i32 height, const u32 palette[256]);

// Client rectangle of the picture, in client coordinates.
struct picture_rectangle {
    i32 left, top, right, bottom;
};
// The picture's rectangle in a client area of client_width x client_height:
// 4:3 when aspect43, else the frame's shape (320:200 before the first frame),
// as large as fits, centred. frame_width/height are the current frame's (0 before the first).
picture_rectangle picture_rect(i32 client_width, i32 client_height, bool aspect43, i32 frame_width, i32 frame_height);
