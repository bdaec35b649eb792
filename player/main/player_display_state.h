#pragma once
// The block of ZUZI.EXE's uninitialised data through which the main program,
// the option scan, the sound set-up and the screen callbacks communicate
// (zero when the program is loaded). Dwords unless noted.
#include "host/core/types.h"

namespace player_display_state {
constexpr u32 mode_x_flag = 0x423c44;        // 0: mode 13h; non-zero: mode X with two pages
constexpr u32 abort_flag = 0x423c48;         // 1 once ESC has stopped the playback
constexpr u32 quiet_flag = 0x423c4c;         // non-zero: error messages are not printed
constexpr u32 sound_device_word = 0x423c50;  // i32: 0 from the environment, 512 SB, 256 GUS, -1 none
constexpr u32 gamma_table = 0x423c54;  // u8 x 256: DAC value of each palette component (palette_translation_table)
constexpr u32 gamma_table_size = 256;
// The five dwords get_video_info fills.
constexpr u32 video_flags = 0x423d54;    // codec header flags: 4 previous-frame buffer, 8/16 own palettes, 16 split DAC
constexpr u32 word_423d58 = 0x423d58;    // the codec header's third word (0 in every accepted file)
constexpr u32 colour_count = 0x423d5c;   // colours of a movie palette
constexpr u32 picture_width = 0x423d60;  // pixels (main header dwWidth)
constexpr u32 picture_rows = 0x423d64;   // rows (main header dwHeight)
// The page fields (back-page address, front-page address, display starts).
constexpr u32 back_page_origin = 0x423d68;     // guest address of the picture's top-left pixel in the page drawn next
constexpr u32 front_page_origin = 0x423d6c;    // the same in the other page
constexpr u32 back_page_start = 0x423d70;      // CRTC display start of the back page
constexpr u32 front_page_start = 0x423d74;     // CRTC display start of the front page
constexpr u32 palette_half = 0x423d78;         // 0 or 1 (palette half toggle)
constexpr u32 colour_offset = 0x423d7c;        // colour_count x palette_half
constexpr u32 colour_offset_bytes = 0x423d80;  // colour_offset in all four bytes (colour offset word)
constexpr u32 palette_table = 0x423d84;        // 255 entries of 3 bytes (red, green, blue, 0..63)
constexpr u32 palette_entry_size = 3, palette_entry_count = 255;
constexpr u32 palette_file_count = 0x424084;  // i32: entries in palette_table, 0 without a palette file
}  // namespace player_display_state
