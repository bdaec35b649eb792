#pragma once
// The test image of ZUZI.EXE: a real LE file made with the test base's
// builder, laid out as the video player is (code from 0x400000 with the
// run-time start-up at the player's entry, data from 0x420000, the stack at
// the player's initial ESP),
// whose initialised data holds test-chosen texts and constants where the
// player's code reads them: the option texts, messages and usage text, the
// environment names, the palette file's open mode, the AVI codes, the gamma
// factors (so that the gamma table of exponent 1 is i >> 2) and bounds, the
// time unit (hundredths of a second), the PIT clock, the ring's memory
// budget, the read-out's texts and attribute, the codec's tables, the DMA
// channel table, the jump table of the mixer rates and the volume curve of
// the mixer's tables; the Sound Blaster
// driver's half sizes, allocation marker, vector table (line n on vector
// 8 + n), settings, environment name and formats, the probe's candidates and
// report, and the jump tables of its version cases (major 2 naming the
// auto-initialised case), mixer channels and probe.
//
//   write_player_image_data();                 // a player_fixture test: the data in guest memory
//   save_bytes(tree + "/FMV/ZUZI.EXE", build_player_image());
#include <string>
#include <vector>

#include "host/core/programs.h"
#include "host/core/types.h"
#include "programs/program_records.h"

namespace player_image {
constexpr u32 code_base = 0x400000, data_base = 0x420000, image_end = 0x432000;
constexpr u32 entry = zuzi_entry_eip, stack_top = zuzi_initial_esp;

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

// The DMA channel records: the PC AT's two 8237 controllers with their page
// registers, the mask and unmask values of the single-channel mask register,
// single-cycle mode bytes of both directions (memory to device first) and
// the GUS DMA latch codes (0: no latch code).
struct dma_channel_image {
    u32 page_port, address_port, count_port, mask_port, mode_port, flip_flop_port;
    u8 mask_value, unmask_value, base_mode, alt_mode, gus_dma_latch;
};
inline constexpr dma_channel_image dma_channels[8] = {
    {0x87, 0x00, 0x01, 0x0a, 0x0b, 0x0c, 0x04, 0x00, 0x48, 0x44, 0},
    {0x83, 0x02, 0x03, 0x0a, 0x0b, 0x0c, 0x05, 0x01, 0x49, 0x45, 1},
    {0x81, 0x04, 0x05, 0x0a, 0x0b, 0x0c, 0x06, 0x02, 0x4a, 0x46, 0},
    {0x82, 0x06, 0x07, 0x0a, 0x0b, 0x0c, 0x07, 0x03, 0x4b, 0x47, 2},
    {0x8f, 0xc0, 0xc2, 0xd4, 0xd6, 0xd8, 0x04, 0x00, 0x48, 0x44, 0},
    {0x8b, 0xc4, 0xc6, 0xd4, 0xd6, 0xd8, 0x05, 0x01, 0x49, 0x45, 3},
    {0x89, 0xc8, 0xca, 0xd4, 0xd6, 0xd8, 0x06, 0x02, 0x4a, 0x46, 4},
    {0x8a, 0xcc, 0xce, 0xd4, 0xd6, 0xd8, 0x07, 0x03, 0x4b, 0x47, 5},
};

// The mixer's volume curve: volume 64 at the full level (pow(64 x 1/64,
// 0.6) = 1) and the output's bias of 128 shared among the voices, so that a
// table for n voices holds trunc((s x level + 128) / n).
constexpr float mixer_level_factor = 1.0f / 64, mixer_addend = 128.0f;
// The Sound Blaster driver's data: the half size the buffer starts with and
// the largest one, the settings player_sound_init starts the card with
// (port, DMA channel, IRQ, type), and the probe's candidate lists, each
// ending at -1.
constexpr u32 sb_initial_half = 2048, sb_largest_half = 8192;
constexpr u32 sb_settings[4] = {0x220, 1, 7, 4};
inline constexpr i32 sb_probe_ports[5] = {0x210, 0x220, -1, -1, -1};
inline constexpr i32 sb_probe_irqs[5] = {5, 7, -1, -1, -1};
inline constexpr i32 sb_probe_dmas[4] = {0, 1, -1, -1};
// The scanner formats of the environment's fields A, I, D and T.
inline const char* const sb_formats[4] = {"%x", "%d", "%d", "%d"};

// The sound files' chunk signatures (each loader and the dispatcher hold
// their own copies), the dispatcher's open mode and message, the loaders'
// allocation labels, the retrace timer's message, the deltas of packed
// samples, the PC speaker's default step and its loader's once flag.
inline const char* const raw_sample_signature = "SMPR";
inline const char* const packed_sample_signature = "SMP4";
inline const char* const block_signature = "BLOK";
inline const char* const speaker_signature = "SPKR";
inline const char* const sound_file_mode = "rb";
inline const char* const unknown_chunk_format = "unknown chunk %s\n";
inline const char* const retrace_close_message = "retrace timer closed too often\n";
inline constexpr u8 delta4_steps[16] = {0, 1, 2, 4, 8, 16, 32, 64, 0x80, 0xc0, 0xe0, 0xf0, 0xf8, 0xfc, 0xfe, 0xff};
constexpr u32 speaker_default_step = 0x10000;  // the voice's frequency itself
constexpr u32 speaker_table_uncleared = 1;

// The GUS driver's data: the channel count (7: 14 voices) and pan spread that
// player_sound_init starts the card with, the variable of the card's five settings (base port
// in hex, the two DMA channels and the two interrupt lines) and its format,
// the two sample-chunk codes, the sizes of the loader's and the stream's
// transfer buffers, the card's output rate and volume-ramp step time by
// active-voice count (617400 / n Hz, one output sample), a level table
// rising evenly to 4095, the DMA mode cases and the interrupt-line records
// of the PC AT with the card's IRQ latch codes.
constexpr u32 gus_channels = 7, gus_pan_spread = 0;
inline const char* const gus_settings_variable = "ULTRASND";
inline const char* const gus_settings_format = "%x,%d,%d,%d,%d";
inline const char* const gus_sample_codes[2] = {"SAM8", "SAM4"};
constexpr u32 gus_sample_buffer_bytes = 4096, gus_stream_buffer_bytes = 16384;
constexpr u32 gus_output_rate(u32 voices) { return 617400 / voices; }
constexpr u32 gus_ramp_step_us(u32 voices) { return (1000000 + gus_output_rate(voices) / 2) / gus_output_rate(voices); }
constexpr u32 gus_level(u32 level) { return level * 4095 / 511; }
constexpr u8 gus_irq_latch(u32 line) {
    constexpr u8 codes[16] = {0, 0, 1, 3, 0, 2, 0, 4, 0, 1, 0, 5, 6, 0, 0, 7};
    return codes[line];
}
}  // namespace player_image

// The image's initialised data written into the current guest memory, as
// the loader leaves it (the uninitialised data stays as it is).
void write_player_image_data();

// The LE file: a code object and a data object over code_base..image_end.
std::vector<u8> build_player_image();

// ZUZI.EXE's record with the real entry table and the test image's digest.
const program_record& player_image_record();

// The guest time a run of the image may take: four times the longest movie
// a test plays (3.6 s with its start and close).
constexpr u64 player_run_guest_us = 15'000'000;

// Runs a command line that names the image's file, as the host runs an intro
// ("D:\FMV\ZUZI.EXE /modex D:\FMV\TEST.AVI"): the executable found
// through the drive mapping, its digest checked, loaded and started at the
// run-time start-up. The program's exit status; a run that has not ended
// within guest_us of guest time fails the test and gives ~0u.
u32 run_player_image(const char* command_line, u64 guest_us = player_run_guest_us);

// The host ready for a run of the image from the CD image KRANX.ISO in the
// game folder (start_program_run), the fake clock moving on 5 ms at each
// reading as the player polls it and the time slices as short as in a run
// (earlier tests may leave them long). False when the CD image does not
// open; end the run with end_program_run.
bool start_player_run(const std::string& game, const std::string& save);

// The image's text at a guest address (for expectations on printed text).
std::string player_image_text(u32 address);
