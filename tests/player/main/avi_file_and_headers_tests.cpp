// Opening a movie: the header block as the file holds it, the sound started
// through the audio-open callback, the ring holding frame 0, and the layouts
// and numbers that are refused; closing it again.
#include <functional>
#include <random>

#include "player/main/avi_codes.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "runtime/entries.h"
#include "tests/player/main/avi_read_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;

std::vector<u8> noise(u32 size, u32 seed) {
    std::mt19937 random(seed);
    std::vector<u8> bytes(size);
    for (u8& b : bytes) b = static_cast<u8>(random());
    return bytes;
}

avi_movie sample_movie(bool with_sound) {
    avi_movie movie;
    movie.frame_scale = 2;
    movie.frame_rate = 25;
    movie.codec_header = {0x1111, 0x0010, 0, 0x00FE};
    movie.frames = {noise(100, 1), noise(257, 2), noise(3000, 3)};
    movie.with_sound = with_sound;
    movie.sample_rate = 22050;
    movie.sound_scale = 2;
    movie.sound = {noise(1000, 4), noise(1001, 5), noise(999, 6)};
    return movie;
}

std::vector<u8> file_part(const avi_file& file, u32 offset, u32 size) {
    return {file.bytes.begin() + offset, file.bytes.begin() + offset + size};
}

class avi_file_and_headers_test : public avi_read_fixture {
protected:
    void register_callbacks() {
        regs.eax = audio_open_callback_address;
        regs.edx = audio_close_callback_address;
        ASSERT_TRUE(call_guest(set_audio_callbacks));
        regs.eax = register_marker(reg_eax);
        regs.edx = register_marker(reg_edx);
    }
};

TEST_F(avi_file_and_headers_test, set_audio_callbacks_stores_both_addresses_and_keeps_every_register) {
    regs.eax = 0x4000c0;
    regs.edx = 0x4000b0;
    guest_memory_snapshot snapshot(0x420000, 0x430000);  // the player's data
    ASSERT_TRUE(call_guest(set_audio_callbacks));
    EXPECT_EQ(mem_read32(avi_audio::audio_open_callback_ptr), 0x4000c0u);
    EXPECT_EQ(mem_read32(avi_audio::audio_close_callback_ptr), 0x4000b0u);
    EXPECT_EQ(regs.eax, 0x4000c0u);
    EXPECT_EQ(regs.edx, 0x4000b0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside({{avi_audio::audio_open_callback_ptr, 8}}), "");
}

TEST_F(avi_file_and_headers_test, a_movie_with_sound_is_kept_in_file_layout_with_its_sound_started_and_frame_0_read) {
    const avi_file file = write_avi(sample_movie(true));
    save_movie(file.bytes);
    mem_write32(chunk_ring::slot_memory_budget, 100000);
    register_callbacks();
    EXPECT_EQ(open_movie(), 1u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));

    EXPECT_EQ(read_guest_bytes(avi_header_block::avi_main_header, 56), file_part(file, file.main_header, 56));
    EXPECT_EQ(read_guest_bytes(avi_header_block::video_stream_header, 56),
              file_part(file, file.video_stream_list + 20, 56));
    EXPECT_EQ(read_guest_bytes(avi_header_block::video_format, 40), file_part(file, file.video_format, 40));
    // The dword after the bitmap header is read over by the codec header.
    EXPECT_EQ(read_guest_bytes(avi_header_block::codec_header, 8), file_part(file, file.video_format + 44, 8));
    EXPECT_EQ(mem_read16(avi_header_block::codec_header + codec_header_fields::colour_count), 0xFEu);
    EXPECT_EQ(read_guest_bytes(avi_header_block::audio_stream_header, 56),
              file_part(file, file.sound_stream_list + 20, 56));
    EXPECT_EQ(read_guest_bytes(avi_header_block::audio_format, 18), file_part(file, file.sound_format, 18));
    EXPECT_EQ(mem_read32(avi_header_block::video_stream_number), 0u);
    EXPECT_EQ(mem_read32(avi_header_block::audio_stream_number), 1u);
    EXPECT_EQ(mem_read32(avi_header_block::movie_data_start), file.first_record);
    EXPECT_EQ(mem_read32(avi_header_block::movie_data_end), file.first_record + 3 * file.record_size);

    // The sound: 22050 / 2 per second, 8 bits, one channel.
    ASSERT_EQ(open_callback.count(), 1u);
    const recorded_call& opened = open_callback.calls()[0];
    EXPECT_EQ(opened.registers.eax, 11025u);
    EXPECT_EQ(opened.registers.edx, 8u);
    EXPECT_EQ(opened.registers.ebx, 1u);
    EXPECT_EQ(opened.registers.ecx, 8u);
    EXPECT_EQ(opened.return_address, open_avi_address);
    EXPECT_EQ(mem_read32(avi_audio::audio_active), 1u);
    EXPECT_EQ(mem_read32(chunk_ring::fill_pattern), 3u);

    // 100,000 bytes of slots of the record size; frame 0 in slot 0.
    EXPECT_EQ(mem_read32(chunk_ring::slot_count), 100000 / file.record_size);
    ASSERT_EQ(seek.count(), 1u);
    EXPECT_EQ(seek.calls()[0].registers.eax, 0u);
    EXPECT_EQ(mem_read8(chunk_ring::slot_flags), 3u);
    EXPECT_EQ(mem_read32(chunk_ring::ring_write_counter), 1u);
    EXPECT_EQ(read_guest_bytes(mem_read32(chunk_ring::slot_address), file.record_size),
              file_part(file, file.record(0), file.record_size));
    EXPECT_EQ(position(mem_read32(avi_header_block::avi_handle)), file.record(1));
}

// What one change to the sample movie does to open_avi.
struct open_case {
    const char* name;
    bool with_sound;
    std::function<void(avi_movie&)> change_movie;
    std::function<void(avi_file&)> change_bytes;
    u32 result;
    bool left_open;
    u32 sound_opened;  // audio-open callback calls
    u32 audio_active;
    u32 fill_pattern;  // when the open got that far, else 0
    i32 video_stream, sound_stream;
};

const open_case open_cases[] = {
    {"no sound", false, {}, {}, 1, true, 0, 0, 2, 0, -1},
    {"sound", true, {}, {}, 1, true, 1, 1, 3, 0, 1},
    {"sound with another format tag", true, [](avi_movie& m) { m.format_tag = 2; }, {}, 1, true, 0, 0, 3, 0, 1},
    {"sound without a time scale plays silent",
     true,
     [](avi_movie& m) { m.sound_scale = 0; },
     {},
     1,
     true,
     0,
     0,
     3,
     0,
     1},
    {"stream names skipped", true, [](avi_movie& m) { m.stream_names = true; }, {}, 1, true, 1, 1, 3, 0, 1},
    {"a stream of another type takes a number",
     true,
     [](avi_movie& m) { m.leading_stream_type = "txts"; },
     {},
     1,
     true,
     1,
     1,
     3,
     1,
     2},
    {"a main header chunk of 40 bytes: 56 read all the same",
     false,
     {},
     [](avi_file& f) { patch32(f.bytes, f.main_header - 4, 40); },
     1,
     true,
     0,
     0,
     2,
     0,
     -1},
    {"a picture of 320 x 200",
     false,
     [](avi_movie& m) {
         m.width = 320;
         m.height = 200;
     },
     {},
     1,
     true,
     0,
     0,
     2,
     0,
     -1},
    {"bad RIFF id", false, {}, [](avi_file& f) { patch_code(f.bytes, 0, "RIFX"); }, 0, false, 0, 0, 0, -1, -1},
    {"bad form type", false, {}, [](avi_file& f) { patch_code(f.bytes, 8, "AVIX"); }, 0, false, 0, 0, 0, -1, -1},
    {"bad header list type",
     false,
     {},
     [](avi_file& f) { patch_code(f.bytes, 20, "hdrx"); },
     0,
     false,
     0,
     0,
     0,
     -1,
     -1},
    {"bad main header id",
     false,
     {},
     [](avi_file& f) { patch_code(f.bytes, f.main_header - 8, "avix"); },
     0,
     false,
     0,
     0,
     0,
     -1,
     -1},
    {"JUNK before the movie list",
     false,
     {},
     [](avi_file& f) { insert_bytes(f.bytes, f.movie_list, chunk_bytes("JUNK", std::vector<u8>(20, 0)), {}); },
     0,
     false,
     0,
     0,
     0,
     0,
     -1},
    {"JUNK inside the header list after the main header",
     false,
     {},
     [](avi_file& f) {
         insert_bytes(f.bytes, f.video_stream_list, chunk_bytes("JUNK", std::vector<u8>(8, 0)), {f.header_list});
     },
     0,
     false,
     0,
     0,
     0,
     -1,
     -1},
    {"bad stream header id",
     false,
     {},
     [](avi_file& f) { patch_code(f.bytes, f.video_stream_list + 12, "strx"); },
     0,
     false,
     0,
     0,
     0,
     -1,
     -1},
    {"another stream handler", false, [](avi_movie& m) { m.handler = "CVID"; }, {}, 0, false, 0, 0, 0, -1, -1},
    {"another compression", false, [](avi_movie& m) { m.compression = "CVID"; }, {}, 0, false, 0, 0, 0, 0, -1},
    {"bad sound format id",
     true,
     {},
     [](avi_file& f) { patch_code(f.bytes, f.sound_format - 8, "strx"); },
     0,
     false,
     0,
     0,
     0,
     0,
     -1},
    {"no video stream",
     true,
     {},
     [](avi_file& f) { patch_code(f.bytes, f.video_stream_list + 20, "txts"); },
     0,
     true,
     0,
     0,
     0,
     -1,
     1},
    {"codec word 2 not 0", false, [](avi_movie& m) { m.codec_header[2] = 1; }, {}, 0, true, 0, 0, 2, 0, -1},
    {"codec flags bit 0", false, [](avi_movie& m) { m.codec_header[1] = 0x11; }, {}, 0, true, 0, 0, 2, 0, -1},
    {"no slot", true, {}, {}, 0, true, 1, 1, 3, 0, 1},  // budget below one record
    {"width above 320", false, [](avi_movie& m) { m.width = 321; }, {}, 0, false, 0, 0, 0, -1, -1},
    {"height above 200", false, [](avi_movie& m) { m.height = 201; }, {}, 0, false, 0, 0, 0, -1, -1},
    {"no frames", false, [](avi_movie& m) { m.total_frames = 0; }, {}, 0, false, 0, 0, 0, -1, -1},
    {"record size 0",
     false,
     {},
     [](avi_file& f) { patch32(f.bytes, f.main_header + 28, 0); },
     0,
     false,
     0,
     0,
     0,
     -1,
     -1},
    {"record size above 65535",
     false,
     {},
     [](avi_file& f) { patch32(f.bytes, f.main_header + 28, 65536); },
     0,
     false,
     0,
     0,
     0,
     -1,
     -1},
    {"a stream list of size -8 would seek onto itself",
     false,
     {},
     [](avi_file& f) { patch32(f.bytes, f.video_stream_list + 4, static_cast<u32>(-8)); },
     0,
     false,
     0,
     0,
     0,
     -1,
     -1},
    {"a stream list of size 3",
     false,
     {},
     [](avi_file& f) { patch32(f.bytes, f.video_stream_list + 4, 3); },
     0,
     false,
     0,
     0,
     0,
     -1,
     -1},
};

TEST_F(avi_file_and_headers_test, layouts_and_numbers_decide_whether_the_movie_opens) {
    for (const open_case& c : open_cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        avi_movie movie = sample_movie(c.with_sound);
        if (c.change_movie) c.change_movie(movie);
        avi_file file = write_avi(movie);
        if (c.change_bytes) c.change_bytes(file);
        save_movie(file.bytes);
        if (std::string(c.name) == "no slot") mem_write32(chunk_ring::slot_memory_budget, file.record_size - 1);
        register_callbacks();
        const u32 opened_before = open_callback.count();
        EXPECT_EQ(open_movie(), c.result);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(handle_open(mem_read32(avi_header_block::avi_handle)), c.left_open);
        EXPECT_EQ(open_callback.count() - opened_before, c.sound_opened);
        EXPECT_EQ(mem_read32(avi_audio::audio_active), c.audio_active);
        EXPECT_EQ(mem_read32(chunk_ring::fill_pattern), c.fill_pattern);
        EXPECT_EQ(static_cast<i32>(mem_read32(avi_header_block::video_stream_number)), c.video_stream);
        EXPECT_EQ(static_cast<i32>(mem_read32(avi_header_block::audio_stream_number)), c.sound_stream);
        if (c.result == 1) {
            EXPECT_EQ(mem_read8(chunk_ring::slot_flags), c.fill_pattern);
            EXPECT_EQ(read_guest_bytes(mem_read32(chunk_ring::slot_address), file.record_size),
                      file_part(file, file.record(0), file.record_size));
        }
    }
}

TEST_F(avi_file_and_headers_test, a_sound_callback_that_fails_leaves_the_movie_silent_but_open) {
    save_movie(write_avi(sample_movie(true)).bytes);
    register_callbacks();
    open_callback_result = 0;
    EXPECT_EQ(open_movie(), 1u);
    EXPECT_EQ(open_callback.count(), 1u);
    EXPECT_EQ(mem_read32(avi_audio::audio_active), 0u);
    EXPECT_EQ(mem_read32(chunk_ring::fill_pattern), 3u);
    // Without callbacks no sound is started at all.
    TearDown();
    SetUp();
    save_movie(write_avi(sample_movie(true)).bytes);
    EXPECT_EQ(open_movie(), 1u);
    EXPECT_EQ(open_callback.count(), 1u);
    EXPECT_EQ(mem_read32(avi_audio::audio_active), 0u);
}

TEST_F(avi_file_and_headers_test, a_missing_file_fails_with_nothing_to_close) {
    EXPECT_EQ(open_movie("C:\\NONE.AVI"), 0u);
    EXPECT_LT(static_cast<i32>(mem_read32(avi_header_block::avi_handle)), 0);
    EXPECT_EQ(seek.count(), 0u);
}

TEST_F(avi_file_and_headers_test, the_last_of_two_video_streams_is_kept) {
    avi_file file = write_avi(sample_movie(false));
    // A copy of the video stream list at 50 frames a second in front of it.
    const u32 list_size = read32(file.bytes, file.video_stream_list + 4) + 8;
    std::vector<u8> first = file_part(file, file.video_stream_list, list_size);
    patch32(first, 20 + 24, 50);
    insert_bytes(file.bytes, file.video_stream_list, first, {file.header_list});
    save_movie(file.bytes);
    EXPECT_EQ(open_movie(), 1u);
    EXPECT_EQ(mem_read32(avi_header_block::video_stream_number), 1u);
    EXPECT_EQ(mem_read32(avi_header_block::video_stream_header + stream_header_fields::rate), 25u);
}

TEST_F(avi_file_and_headers_test, dw_total_frames_of_one_opens_a_ring_that_reads_no_further) {
    avi_movie movie = sample_movie(false);
    movie.total_frames = 1;
    save_movie(write_avi(movie).bytes);
    EXPECT_EQ(open_movie(), 1u);
    EXPECT_EQ(mem_read32(chunk_ring::ring_write_counter), 1u);
    regs.eax = 0;
    ASSERT_TRUE(call_guest(read_chunks_ahead));
    EXPECT_EQ(regs.eax, 0u);
}

TEST_F(avi_file_and_headers_test, close_avi_ends_the_sound_only_when_it_runs_and_closes_the_file) {
    struct close_case {
        bool with_sound;
        u32 closed_sound;
    };
    for (const close_case& c : {close_case{true, 1}, close_case{false, 0}}) {
        SCOPED_TRACE(c.with_sound ? "with sound" : "without sound");
        TearDown();
        SetUp();
        save_movie(write_avi(sample_movie(c.with_sound)).bytes);
        register_callbacks();
        ASSERT_EQ(open_movie(), 1u);
        const u32 handle = mem_read32(avi_header_block::avi_handle);
        const u32 closed_before = close_callback.count();
        regs.ecx = register_marker(reg_ecx);
        ASSERT_TRUE(call_guest(close_avi));
        EXPECT_EQ(regs.eax, 0u);  // rt_close's result
        EXPECT_TRUE(preserved({reg_ecx}));
        EXPECT_EQ(close_callback.count() - closed_before, c.closed_sound);
        if (c.closed_sound) {
            EXPECT_EQ(close_callback.calls().back().return_address, close_avi_address);
        }
        EXPECT_EQ(mem_read32(avi_audio::audio_active), 0u);
        EXPECT_FALSE(handle_open(handle));
        EXPECT_EQ(mem_read32(avi_header_block::avi_handle), handle);
    }
}

}  // namespace
