#pragma once
// player_display_state: the video player's shared display globals in ZUZI.EXE's
// zero-initialised data, dwords unless stated, all 0 when the program starts.
// The option scan and player_main fill the flags, the picture and the pages;
// during playback only the two post-frame callbacks change the page and
// palette fields.
#include "host/core/types.h"

namespace player_display_state {
constexpr u32 mode_x_flag = 0x423c44;  // u32, 0: mode 13h, else mode X with two pages
// 256 bytes, the DAC value for each palette byte of a movie palette (the
// palette translation table of the upload).
constexpr u32 gamma_table = 0x423c54;
constexpr u32 video_flags = 0x423d54;          // u32, the codec header's flags (palette flags); 10h split DAC
constexpr u32 colour_count = 0x423d5c;         // i32, entries of every movie palette
constexpr u32 picture_width = 0x423d60;        // i32, pixels
constexpr u32 picture_rows = 0x423d64;         // i32
constexpr u32 back_page_origin = 0x423d68;     // u32, guest address of the picture's top-left pixel, page drawn next
constexpr u32 front_page_origin = 0x423d6c;    // u32, the same in the other page
constexpr u32 back_page_start = 0x423d70;      // u32, CRTC display start of the back page
constexpr u32 front_page_start = 0x423d74;     // u32, CRTC display start of the front page
constexpr u32 palette_half = 0x423d78;         // u32, 0 or 1 (palette half toggle); only its low byte flips
constexpr u32 colour_offset = 0x423d7c;        // u32, 0 or colour_count
constexpr u32 colour_offset_bytes = 0x423d80;  // u32, colour_offset in all four bytes (colour offset word)
}  // namespace player_display_state

// A dword of the initialised data that player_main hands to
// set_frame_buffers, which stores the frame row length there (320);
// present_frame_modex steps through the frame's rows by it.
namespace player_main_data {
constexpr u32 word_421360 = 0x421360;  // i32, bytes per frame row
}  // namespace player_main_data
