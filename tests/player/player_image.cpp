/*
 * Builds a stand-alone test image for the player's code and runs the player on it. The tables here
 * pair guest addresses with texts and numbers; write_player_image_data puts them into guest
 * memory, build_player_image turns that into an image, and player_image_record wraps it once as a
 * program record. A test calls start_player_run first, to set up the folders, the CD and the
 * clock, and then run_player_image for a command line. player_image_text lets a test look up the
 * expected message in the same table that filled the image.
 */
#include "tests/player/player_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <vector>

#include "host/core/guest.h"
#include "host/core/process.h"
#include "programs/program_records.h"
#include "player/main/monochrome_read_out.h"
#include "player/main/player_main_strings.h"
#include "player/sound_cards/gus_dma_mode_cases.h"
#include "player/sound_cards/gus_driver_data.h"
#include "player/sound_cards/gus_irq_record.h"
#include "player/sound_cards/gus_level_table.h"
#include "player/sound_cards/gus_ramp_base_table.h"
#include "player/sound_cards/gus_rate_table.h"
#include "player/sound/dma_channel_record.h"
#include "player/sound/mixer_rate_cases.h"
#include "player/sound/mixer_volume_table.h"
#include "player/sound/sound_device_settings.h"
#include "player/sound_cards/sb_driver_state.h"
#include "player/sound_cards/sb_environment_strings.h"
#include "player/sound_cards/sb_mixer_volume_cases.h"
#include "player/sound_cards/sb_probe_data.h"
#include "player/sound/retrace_timer_state.h"
#include "player/sound/sound_file_chunks.h"
#include "player/sound/delta4_table.h"
#include "player/sound/speaker_pattern.h"
#include "tests/player/codec/codec_fixture.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_memory.h"
#include "tests/support/le_builder.h"

namespace {

using namespace player_main_strings;

// Data of other parts of the player, at the places its code reads them.
constexpr u32 timer_close_message = 0x420704;
// A code used in several places has a copy for each: LIST stands here three times and strf twice,
// at separate addresses. The last code starts at 4207BBh and its NUL is at 4207BFh.
constexpr u32 avi_codes = 0x420770;  // sixteen codes of four characters, five bytes apart
// From here the places touch: "read" and "done" with their NULs fill 4207EFh to 4207F8h, and the
// record list's id starts at 4207F9h. None of these texts can grow by a character.
constexpr u32 read_markers = 0x4207ef;
constexpr u32 record_list_id = 0x4207f9, record_list_type = 0x4207fe;
// Directly behind "rec " and its NUL, so this double lies at an odd address and runs to 42080Ah.
constexpr u32 time_unit_address = 0x420803;
constexpr u32 pit_clock_address = 0x4208cc;
constexpr u32 slot_memory_budget_address = 0x422398;
constexpr u32 frame_skipping_address = 0x42239c;

// The text ends at its first NUL, as its length is taken with strlen; a row cannot carry a zero
// byte inside its text.
struct text_row {
    u32 address;
    const char* text;
};

// Written in address order; each text with its NUL ends before the next begins.
const text_row texts[] = {
    {usage_1, "\n"},
    {usage_2, "ZUZI test player\n"},
    {usage_3, "usage: ZUZI [options] file.avi\n"},
    {usage_4, "options, after / or -:\n"},
    {blaster_variable, player_image::blaster_variable},
    {gus_variable, player_image::gus_variable},
    {palette_open_mode, player_image::palette_open_mode},
    {palette_open_failed, "cannot open the palette file\n"},
    {palette_status_failed, "cannot size the palette file\n"},
    {palette_size_wrong, "palette file of a wrong size\n"},
    {option_blaster, player_image::option_texts[0]},
    {option_gus, player_image::option_texts[1]},
    {option_no_sound, player_image::option_texts[2]},
    {option_no_skip, player_image::option_texts[3]},
    {option_quiet, player_image::option_texts[4]},
    {option_keep_mode, player_image::option_texts[5]},
    {option_crtc, player_image::option_texts[6]},
    {option_mode_x, player_image::option_texts[7]},
    {option_position, player_image::option_texts[8]},
    {position_missing, "%s needs two numbers\n"},
    {option_palette, player_image::option_texts[9]},
    {palette_missing, "%s needs a file name\n"},
    {option_gamma, player_image::option_texts[10]},
    {gamma_missing, "%s needs a number\n"},
    {gamma_out_of_range, "%s: gamma out of range\n"},
    {option_prefill, player_image::option_texts[11]},
    {prefill_missing, "%s needs a count\n"},
    {prefill_out_of_range, "%s: count not 1 to 256\n"},
    {unknown_option, "unknown option %s\n"},
    {usage_5, " sb gus nosnd: the sound device "},
    {usage_6, "\n"},
    {usage_7, " gamma g: exponent of the colours, "},
    {usage_gamma, "now %.2f\n"},
    {usage_prefill, " pre n: records read ahead, now %d\n"},
    {usage_8, " "},
    {usage_9, "modex: mode X; "},
    {usage_10, "keep: the video mode as it is\n"},
    {usage_11, " crtc: the CRTC table; "},
    {usage_12, "pos x y: the picture's place\n"},
    {usage_13, " pal file: a palette file; "},
    {usage_14, "noskip: every frame\n"},
    {usage_15, " "},
    {usage_16, "quiet: no messages; "},
    {usage_17, "-x stands for /x\n"},
    {usage_18, "end of the options\n"},
    {movie_not_playable, "cannot play the movie\n"},
    {palette_needed, "the movie needs a palette file\n"},
    {too_many_colours, "too many colours\n"},
    {no_frame_memory, "no memory for frames\n"},
    {sync_offset_format, "sync %d\n"},
    {timer_close_message, "timer closed too often\n"},
    {avi_codes + 0, "RIFF"},
    {avi_codes + 5, "AVI "},
    {avi_codes + 10, "LIST"},
    {avi_codes + 15, "hdrl"},
    {avi_codes + 20, "avih"},
    {avi_codes + 25, "LIST"},
    {avi_codes + 30, "strl"},
    {avi_codes + 35, "strh"},
    {avi_codes + 40, "vids"},
    {avi_codes + 45, "strf"},
    {avi_codes + 50, player_image::codec_handler},
    {avi_codes + 55, player_image::codec_compression},
    {avi_codes + 60, "auds"},
    {avi_codes + 65, "strf"},
    {avi_codes + 70, "LIST"},
    {avi_codes + 75, "movi"},
    {monochrome_read_out::lag_format, "lag %d div %d"},
    {monochrome_read_out::offset_format, "off %d"},
    {monochrome_read_out::time_format, "%02d:%02d.%02d #%d"},
    {read_markers, "read"},
    {read_markers + 5, "done"},
    {record_list_id, "LIST"},
    {record_list_type, "rec "},
    {sb_environment_strings::variable, player_image::blaster_variable},
    {sb_environment_strings::port_format, player_image::sb_formats[0]},
    {sb_environment_strings::irq_format, player_image::sb_formats[1]},
    {sb_environment_strings::dma_format, player_image::sb_formats[2]},
    {sb_environment_strings::type_format, player_image::sb_formats[3]},
    {sb_probe_report::searching_port, "sb: port search "},
    {sb_probe_report::port_mark, "."},
    {sb_probe_report::no_port, "no port\n"},
    {sb_probe_report::port_found, " port %x\n"},
    {sb_probe_report::reading_version, "sb: version "},
    {sb_probe_report::no_version, "refused\n"},
    {sb_probe_report::version_found, "%d.%02d\n"},
    {sb_probe_report::reading_irq, "sb: mixer irq "},
    {sb_probe_report::unknown_irq, "the mixer names no interrupt line\n"},
    {sb_probe_report::irq_found, "irq %d\n"},
    {sb_probe_report::reading_dma, "sb: mixer dma "},
    {sb_probe_report::unknown_dma, "the mixer names no 8-bit channel\n"},
    {sb_probe_report::dma_found, "dma %d\n"},
    {sb_probe_report::trying_pairs, "sb: irq and dma "},
    {sb_probe_report::dma_mark, "+"},
    {sb_probe_report::pair_found, "%d and %d\n"},
    {sb_probe_report::no_pair, "none answered\n"},
    {sample_chunk_header::signature_1, player_image::raw_sample_signature},
    {sample_chunk_header::signature_2, player_image::packed_sample_signature},
    {sample_chunk_header::label, "sample"},
    {retrace_timer_close_message, player_image::retrace_close_message},
    {speaker_file_header::signature, player_image::speaker_signature},
    {speaker_file_header::label, "speaker"},
    {sound_file_strings::sound_file_signature, "none"},
    {sound_file_strings::open_mode, player_image::sound_file_mode},
    {sound_file_strings::block_signature, player_image::block_signature},
    {sound_file_strings::sample_signature, player_image::raw_sample_signature},
    {sound_file_strings::packed_signature, player_image::packed_sample_signature},
    {sound_file_strings::raw_signature, player_image::raw_sample_signature},
    {sound_file_strings::speaker_signature, player_image::speaker_signature},
    {sound_file_strings::unknown_chunk_format, player_image::unknown_chunk_format},
    {block_chunk_header::signature, player_image::block_signature},
    {block_chunk_header::label, "block"},
    {gus_driver_data::environment_name, player_image::gus_settings_variable},
    {gus_driver_data::environment_format, player_image::gus_settings_format},
    {gus_driver_data::sample_signature_1, player_image::gus_sample_codes[0]},
    {gus_driver_data::sample_signature_2, player_image::gus_sample_codes[1]},
};

struct double_row {
    u32 address;
    double value;
};

const double_row doubles[] = {
    {gamma_k1, player_image::gamma_k1},           {gamma_k2, player_image::gamma_k2},
    {gamma_k3, player_image::gamma_k3},           {gamma_lowest, player_image::gamma_lowest},
    {gamma_highest, player_image::gamma_highest}, {time_unit_address, player_image::time_unit},
    {pit_clock_address, player_image::pit_clock},
};

// Stores the low half first, as a little-endian machine reads a double. 1.0 is 3FF0000000000000h:
// zero goes to address and 3FF00000h to address + 4.
void write_double(u32 address, double value) {
    const u64 bits = std::bit_cast<u64>(value);
    mem_write32(address, static_cast<u32>(bits));
    mem_write32(address + 4, static_cast<u32>(bits >> 32));
}

// An object over the bytes, a page without data wherever they are all zero.
void write_gus_driver_data() {
    mem_write32(sound_device_settings::gus_voices, player_image::gus_channels);
    mem_write32(sound_device_settings::gus_second_setting, player_image::gus_pan_spread);
    mem_write32(gus_driver_data::sample_buffer_size, player_image::gus_sample_buffer_bytes);
    mem_write32(gus_driver_data::stream_buffer_size, player_image::gus_stream_buffer_bytes);
    // Both tables are reached by the number n itself, which starts at lowest and not at 0; at(n)
    // does the rebasing. A rate and its ramp step belong to the same n.
    for (u32 n = gus_rate_table::lowest; n < gus_rate_table::lowest + gus_rate_table::count; ++n) {
        mem_write32(gus_rate_table::at(n), player_image::gus_output_rate(n));
        mem_write32(gus_ramp_base_table::at(n), player_image::gus_ramp_step_us(n));
    }
    for (u32 level = 0; level < gus_level_table::count; ++level)
        mem_write32(gus_level_table::at(level), player_image::gus_level(level));
    using namespace gus_dma_mode_cases;
    // In the order of the mode numbers from first_mode on. The jump table is indexed by the mode
    // itself, but this array by m - first_mode, so its four entries must cover first_mode to
    // last_mode.
    const u32 cases[4] = {mode_b, mode_a, mode_b_auto, mode_a_auto};
    for (u32 m = first_mode; m <= last_mode; ++m) mem_write32(jump_table + 4 * m, cases[m - first_mode]);
    for (u32 line = 0; line < gus_irq_record::count; ++line) {
        const u32 record = gus_irq_record::at(line);
        mem_write8(record + gus_irq_record::latch_code, player_image::gus_irq_latch(line));
        mem_write8(record + gus_irq_record::unmask, static_cast<u8>(~(1u << (line & 7))));
        mem_write8(record + gus_irq_record::eoi, 0x60 + (line & 7));
        mem_write8(record + gus_irq_record::eoi_port, line < 8 ? 0x20 : 0xA0);
        mem_write8(record + gus_irq_record::mask_port, line < 8 ? 0x21 : 0xA1);
    }
}

// The Sound Blaster driver's initialised data and the jump tables in its
// code.
void write_sound_blaster_data() {
    // The first size in use and the upper limit are separate values; the half index gets its own
    // mark for a buffer not yet allocated.
    mem_write32(sb_dma_buffer::half_size, player_image::sb_initial_half);
    mem_write32(sb_driver_state::largest_half, player_image::sb_largest_half);
    mem_write32(sb_dma_buffer::half_index, sb_dma_buffer::not_allocated);
    for (u32 n = 0; n < sb_driver_state::vector_count; ++n) mem_write32(sb_driver_state::vector_of(n), 8 + n);
    // The order must match sb_settings: port, DMA channel, interrupt line, type. In the BLASTER
    // variable the line comes before the channel.
    const u32 settings[4] = {sound_device_settings::sb_port, sound_device_settings::sb_dma_channel,
                             sound_device_settings::sb_irq, sound_device_settings::sb_type};
    for (u32 n = 0; n < 4; ++n) mem_write32(settings[n], player_image::sb_settings[n]);
    // The three candidate lists are arrays of 32-bit values. The cast keeps the bits of an entry,
    // so a negative one would be stored in two's complement.
    for (u32 n = 0; n < sb_probe_candidates::port_count; ++n)
        mem_write32(sb_probe_candidates::ports + 4 * n, static_cast<u32>(player_image::sb_probe_ports[n]));
    for (u32 n = 0; n < sb_probe_candidates::irq_count; ++n)
        mem_write32(sb_probe_candidates::irqs + 4 * n, static_cast<u32>(player_image::sb_probe_irqs[n]));
    for (u32 n = 0; n < sb_probe_candidates::dma_count; ++n)
        mem_write32(sb_probe_candidates::dmas + 4 * n, static_cast<u32>(player_image::sb_probe_dmas[n]));
    // A jump table holds guest addresses of code, one of four bytes per case. The entries come
    // from the case list, so the order of that list is the order of the case numbers.
    for (u32 n = 0; n < sb_capability_set::count; ++n)
        mem_write32(sb_capability_set::jump_table + 4 * n, sb_capability_set::cases[n].code);
    for (u32 n = 0; n < sb_mixer_volume_cases::count; ++n)
        mem_write32(sb_mixer_volume_cases::jump_table + 4 * n, sb_mixer_volume_cases::cases[n].code);
    // Low nibble n = 1-8 of mixer register 80h: 1, 2, 4 and 8 name a line.
    for (u32 n = sb_probe_irq_cases::first_index; n <= sb_probe_irq_cases::last_index; ++n) {
        // The fallback for a nibble that is no single bit, such as 3, 5, 6 or 7. For n = 4 the
        // loop below matches bit 2 and takes cases[2] instead.
        u32 target = sb_probe_irq_cases::not_recognised;
        for (u32 bit = 0; bit < 4; ++bit)
            if (n == 1u << bit) target = sb_probe_irq_cases::cases[bit].code;
        // Indexed by n without taking off first_index, so table_base lies before the first entry:
        // n = 1 is written at table_base + 4.
        mem_write32(sb_probe_irq_cases::table_base + 4 * n, target);
    }
}

}  // namespace

// Takes no arguments, so that it can be handed to build_player_image as the function that fills
// guest memory. Texts go in first, then numbers and tables.
void write_player_image_data() {
    // The lowest address the next text may use. It starts at data_base, so a text placed below the
    // data is reported as well.
    u32 free_from = player_image::data_base;
    // Sorting a copy lets the rows of the table stand in any order; comparing each text with the
    // one before it is enough once the addresses rise.
    std::vector<text_row> in_order(std::begin(texts), std::end(texts));
    std::sort(in_order.begin(), in_order.end(),
              [](const text_row& a, const text_row& b) { return a.address < b.address; });
    for (const text_row& row : in_order) {
        // Equal addresses are allowed, as texts may touch. The check does not stop the writing, so
        // one run reports each text that collides with its predecessor.
        EXPECT_GE(row.address, free_from) << "the text at " << std::hex << row.address << " overlaps the one before";
        write_guest_string(row.address, row.text);
        // The text's length plus its NUL: a text of one character at address a leaves a + 2 as the
        // next free place.
        free_from = row.address + static_cast<u32>(std::strlen(row.text)) + 1;
    }
    // The overlap check covers texts alone. A double or a field placed on a text silently
    // overwrites it, so compare new addresses with the texts' ends by hand.
    for (const double_row& row : doubles) write_double(row.address, row.value);
    mem_write32(slot_memory_budget_address, player_image::slot_memory_budget);
    mem_write32(frame_skipping_address, player_image::frame_skipping);
    mem_write8(monochrome_read_out::attribute, player_image::mono_attribute);
    write_motion_tables();
    write_dispatch_tables();
    // The float's bits are stored, not its value turned into an integer: 1.0 would be written as
    // 3F800000h. The addend below is treated the same way.
    mem_write32(mixer_volume_table::level_factor, std::bit_cast<u32>(player_image::mixer_level_factor));
    mem_write32(mixer_volume_table::addend, std::bit_cast<u32>(player_image::mixer_addend));
    // One record per DMA channel. Each field takes 32 bits, even where it holds a port number or a
    // mask for an 8-bit register.
    for (u32 n = 0; n < dma_channel_record::count; ++n) {
        const player_image::dma_channel_image& c = player_image::dma_channels[n];
        const u32 record = dma_channel_record::at(n);
        mem_write32(record + dma_channel_record::gus_dma_latch, c.gus_dma_latch);
        mem_write32(record + dma_channel_record::mask_value, c.mask_value);
        mem_write32(record + dma_channel_record::unmask_value, c.unmask_value);
        mem_write32(record + dma_channel_record::page_port, c.page_port);
        mem_write32(record + dma_channel_record::address_port, c.address_port);
        mem_write32(record + dma_channel_record::count_port, c.count_port);
        mem_write32(record + dma_channel_record::mask_port, c.mask_port);
        mem_write32(record + dma_channel_record::mode_port, c.mode_port);
        mem_write32(record + dma_channel_record::flip_flop_port, c.flip_flop_port);
        mem_write32(record + dma_channel_record::base_mode, c.base_mode);
        mem_write32(record + dma_channel_record::alt_mode, c.alt_mode);
    }
    // Entry n must be the address of case n, as the rate's case number picks the jump by position.
    for (u32 n = 0; n < mixer_rate_cases::count; ++n)
        mem_write32(mixer_rate_cases::jump_table + 4 * n, mixer_rate_cases::cases[n].code);
    write_sound_blaster_data();
    // One byte per step, unlike the 32-bit tables around it.
    for (u32 n = 0; n < delta4_table::size; ++n) mem_write8(delta4_table::first + n, player_image::delta4_steps[n]);
    mem_write32(speaker_default_pattern::first, player_image::speaker_default_step);
    mem_write32(speaker_table_uncleared, player_image::speaker_table_uncleared);
    write_gus_driver_data();
}

// Passes the writer on as a function instead of calling it. The code's base is needed beside the
// data's, because some of the jump tables lie within the code.
std::vector<u8> build_player_image() {
    return build_image_from_guest_data(write_player_image_data, player_image::code_base, player_image::data_base,
                                       player_image::image_end);
}

// Builds the image on the first call and returns the same record from then on, so later changes to
// guest memory do not reach it. The digest's buffer is static too, which lets the record refer to
// it for as long as it exists itself.
const program_record& player_image_record() {
    static char digest[41];
    static const program_record record = record_with_digest(zuzi_program, build_player_image(), digest);
    return record;
}

// Runs the player to its end and returns its exit status. The command line starts with the
// program's DOS path; parse_command splits it into that path and the tail with the options and the
// movie.
u32 run_player_image(const char* command_line, u64 guest_us) {
    parsed_command command;
    parse_command(command_line, command);
    // Not 0, so a run that brings back no status cannot pass for a successful one.
    u32 status = ~0u;
    // The wait names the command line, so a run that does not end can be told from the others.
    // command and status are captured by reference and live until this call returns.
    bounded_wait(std::string("the run of \"") + command_line + "\" to its end", {.guest_us = guest_us},
                 [&] { status = run_program(&player_image_record(), command.dos_path, command.tail); });
    return status;
}

// To be called before run_player_image. The CD image must lie in the game folder as KRANX.ISO. On
// false the clock step and the cycle budget are left as they were; callers have to check the
// result.
bool start_player_run(const std::string& game, const std::string& save) {
    if (!start_program_run(game, save, game + "/KRANX.ISO")) return false;
    fake_clock_read_step = 5000;
    cycle_budget = cycles_per_slice;
    return true;
}

// Finds a text by the exact address of its first character; an address inside a text does not
// count.
std::string player_image_text(u32 address) {
    for (const text_row& row : texts)
        if (row.address == address) return row.text;
    // Marks the test as failed but does not end it, so the caller goes on with an empty text.
    ADD_FAILURE() << "no text of the image at " << std::hex << address;
    return "";
}
