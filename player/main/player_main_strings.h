#pragma once
// Strings and constants of ZUZI.EXE's initialised data that the main
// program, its option scan, the palette file loader and the movie sound
// set-up read as loaded (NUL-terminated texts; doubles at unaligned places).
#include "host/core/types.h"

namespace player_main_strings {
// Usage text: the four lines of print_usage, then the rest in order.
constexpr u32 usage_1 = 0x420004, usage_2 = 0x420006, usage_3 = 0x42003f, usage_4 = 0x42007b;
constexpr u32 usage_5 = 0x4202a4, usage_6 = 0x4202ca, usage_7 = 0x4202cc;
constexpr u32 usage_gamma = 0x420302;    // format of one double
constexpr u32 usage_prefill = 0x42033f;  // format of one integer
constexpr u32 usage_8 = 0x420384, usage_9 = 0x420386, usage_10 = 0x4203c0, usage_11 = 0x4203fc;
constexpr u32 usage_12 = 0x42043c, usage_13 = 0x42046a, usage_14 = 0x42049f, usage_15 = 0x4204d2;
constexpr u32 usage_16 = 0x4204d4, usage_17 = 0x4204f5, usage_18 = 0x420522;
// The environment variables that choose the sound device.
constexpr u32 blaster_variable = 0x4200b0;  // present: the Sound Blaster stream (512)
constexpr u32 gus_variable = 0x4200b8;      // present: the GUS stream (256)
// The palette file.
constexpr u32 palette_open_mode = 0x4200c1;
constexpr u32 palette_open_failed = 0x4200c4;
constexpr u32 palette_status_failed = 0x4200e8;
constexpr u32 palette_size_wrong = 0x42010c;
// Option texts, in the order they are tried (compared after the "-" or "/").
constexpr u32 option_blaster = 0x42012e;    // sound_device_word = 512
constexpr u32 option_gus = 0x420136;        // sound_device_word = 256
constexpr u32 option_no_sound = 0x42013d;   // sound_device_word = -1
constexpr u32 option_no_skip = 0x420145;    // frame skipping off
constexpr u32 option_quiet = 0x42014c;      // quiet_flag = 1
constexpr u32 option_keep_mode = 0x420152;  // the video mode is left alone
constexpr u32 option_crtc = 0x42015a;       // the CRTC table after the mode set
constexpr u32 option_mode_x = 0x420161;     // mode X with two pages
constexpr u32 option_position = 0x420167;   // two integers: picture x and y
constexpr u32 option_palette = 0x42019c;    // a palette file name
constexpr u32 option_gamma = 0x4201d0;      // a real number
constexpr u32 option_prefill = 0x42022b;    // an integer, 1 to 256
// Messages of the option scan, each a format of one argument's text.
constexpr u32 position_missing = 0x420170;
constexpr u32 palette_missing = 0x4201a4;
constexpr u32 gamma_missing = 0x4201d6;
constexpr u32 gamma_out_of_range = 0x420202;
constexpr u32 prefill_missing = 0x420233;
constexpr u32 prefill_out_of_range = 0x42025f;
constexpr u32 unknown_option = 0x420288;
// Messages of the main program.
constexpr u32 movie_not_playable = 0x420576;
constexpr u32 palette_needed = 0x4205c9;
constexpr u32 too_many_colours = 0x4205f7;
constexpr u32 no_frame_memory = 0x420619;
constexpr u32 sync_offset_format = 0x420638;  // format of one integer
// Doubles: the gamma table's three factors and the gamma option's bounds.
constexpr u32 gamma_k1 = 0x420641, gamma_k2 = 0x420649, gamma_k3 = 0x420651;
constexpr u32 gamma_lowest = 0x420659, gamma_highest = 0x420661;
}  // namespace player_main_strings
