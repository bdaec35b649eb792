#pragma once
// The test base of the video primitives: the game fixture on the emulated PC
// (real VGA, fake clock), guest buffers filled with patterns, and countdowns
// of the cycle budget per call.
#include <string>
#include <vector>

#include "tests/support/timed_game_fixture.h"

// Guest buffers of the tests, ordinary memory far from each other.
constexpr u32 source_buffer = 0x200000;
constexpr u32 target_buffer = 0x300000;

// A byte pattern that differs from one offset to the next and from one seed
// to the next, all 256 values included.
u8 pattern_byte(u32 seed, u32 offset);
void fill_pattern(u32 address, u32 size, u32 seed);

class video_primitives_fixture : public timed_game_fixture {
protected:
    // The VGA in mode 13h, or in mode X through the game's own set_mode_x.
    void set_mode_13h();
    void set_mode_x();
    // Runs a primitive (registers as set by the test) and returns how often
    // it counted the cycle budget down; checks every register comes back.
    u32 run_counting(recompiled_fn primitive, u32 stack_argument_bytes = 0);
};

// The shown frame's pixels (320 x 200 in both modes).
std::vector<u8> shown_pixels();

// A filled rectangle of one palette index, inclusive corners, for pictures
// that are both painted into guest buffers and drawn by ImageMagick.
struct painted_rect {
    u8 index;
    int x0, y0, x1, y1;
};
void paint_rects(u32 buffer, u32 stride, const std::vector<painted_rect>& rects);
// The `convert` drawing steps of the rectangles in the DAC's colours.
std::string drawn_rects(const std::vector<painted_rect>& rects);
// The shown frame in the DAC's colours as a PNG; false when it cannot be built.
bool write_shown_frame(const std::string& path);
