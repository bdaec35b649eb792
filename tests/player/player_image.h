#pragma once
// The test image of ZUZI.EXE: a real LE file made with the test base's
// builder, laid out as the video player is (code from 0x400000 with the
// run-time start-up at 0x4126f0, data from 0x420000, the stack at 0x4311e0),
// whose initialised data holds test-chosen texts and constants where the
// player's code reads them: the option texts, messages and usage text, the
// environment names, the palette file's open mode, the AVI codes, the gamma
// factors (so that the gamma table of exponent 1 is i >> 2) and bounds, the
// time unit (hundredths of a second), the PIT clock, the ring's memory
// budget, the read-out's texts and attribute, and the codec's tables.
//
//   write_player_image_data();                 // a player_fixture test: the data in guest memory
//   save_bytes(tree + "/FMV/ZUZI.EXE", build_player_image());
#include <string>
#include <vector>

#include "host/core/programs.h"
#include "host/core/types.h"

namespace player_image {
constexpr u32 code_base = 0x400000, data_base = 0x420000, image_end = 0x432000;
constexpr u32 entry = 0x4126f0, stack_top = 0x4311e0;

// The twelve option texts, in the order the scan tries them.
inline const char* const option_texts[12] = {"sb",   "gus",   "nosnd", "noskip", "quiet", "keep",
                                             "crtc", "modex", "pos",   "pal",    "gamma", "pre"};
// The environment variables that choose the Sound Blaster and the GUS stream.
inline const char* const blaster_variable = "BLASTER";
inline const char* const gus_variable = "ULTRASND";
inline const char* const palette_open_mode = "rb";

// The gamma table's factors: (i / 256)^gamma x 64 x 1, i >> 2 for gamma 1.
constexpr double gamma_k1 = 1.0 / 256, gamma_k2 = 64.0, gamma_k3 = 1.0;
constexpr double gamma_lowest = 0.25, gamma_highest = 4.0;
constexpr double time_unit = 100.0;  // frame times in hundredths of a second
constexpr double pit_clock = 1193180.0;
constexpr u32 slot_memory_budget = 0x40000;  // bytes of conventional memory for the ring
constexpr u32 frame_skipping = 1;            // frame skipping on until an option turns it off
constexpr u8 mono_attribute = 0x07;

// The codec's four-character codes: the video stream's fccHandler and the
// bitmap header's biCompression.
inline const char* const codec_handler = "qdtr";
inline const char* const codec_compression = "QDTR";
}  // namespace player_image

// The image's initialised data written into the current guest memory, as
// the loader leaves it (the uninitialised data stays as it is).
void write_player_image_data();

// The LE file: a code object and a data object over code_base..image_end.
std::vector<u8> build_player_image();

// ZUZI.EXE's record with the real entry table and the test image's digest.
const program_record& player_image_record();

// Runs a command line that names the image's file, as the host runs an intro
// ("D:\FMV\ZUZI.EXE /modex D:\FMV\TEST.AVI"): the executable found
// through the drive mapping, its digest checked, loaded and started at the
// run-time start-up. The program's exit status.
u32 run_player_image(const char* command_line);

// The image's text at a guest address (for expectations on printed text).
std::string player_image_text(u32 address);
