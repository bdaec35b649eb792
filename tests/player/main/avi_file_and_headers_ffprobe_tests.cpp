// The tests' movie files checked by ffprobe, and a file muxed by ffmpeg
// itself, which has an AVI layout the player does not read.
#include <algorithm>
#include <random>
#include <sstream>

#include "player/main/avi_codes.h"
#include "player/main/avi_header_block.h"
#include "tests/player/main/avi_read_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/shell_commands.h"

namespace {

using namespace zuzi;

// The lines of ffprobe's CSV output, each cut to its first `fields` fields
// (packets may carry side data after them).
std::vector<std::string> lines_of(const std::string& text, int fields = 3) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        std::size_t end = 0;
        for (int f = 0; f < fields && end != std::string::npos; ++f) end = line.find(',', end ? end + 1 : 0);
        lines.push_back(line.substr(0, end));
    }
    return lines;
}

std::vector<u8> noise(u32 size, u32 seed) {
    std::mt19937 random(seed);
    std::vector<u8> bytes(size);
    for (u8& b : bytes) b = static_cast<u8>(random());
    return bytes;
}

using avi_file_and_headers_ffprobe_test = avi_read_fixture;

TEST_F(avi_file_and_headers_ffprobe_test, ffprobe_reads_every_packet_of_the_written_movies) {
    struct probe_case {
        const char* name;
        bool with_sound, stream_names, index;
    };
    const probe_case cases[] = {
        {"picture and sound", true, false, true},
        {"picture only", false, false, true},
        {"stream names, no index", true, true, false},
    };
    for (const probe_case& c : cases) {
        SCOPED_TRACE(c.name);
        avi_movie movie;
        movie.with_sound = c.with_sound;
        movie.stream_names = c.stream_names;
        movie.index = c.index;
        for (u32 n = 0; n < 5; ++n) {
            movie.frames.push_back(noise(100 + 51 * n, n));
            movie.sound.push_back(noise(441 + n, 10 + n));
        }
        const avi_file file = write_avi(movie);
        const std::string path = folders.root + "/probe.avi";
        save_bytes(path, file.bytes);
        const std::string packets = command_output(
            "ffprobe -v error -show_packets -of csv=p=0 -show_entries "
            "packet=stream_index,size " +
            shell_quote(path) + " 2>&1");
        std::vector<std::string> expected;
        for (u32 n = 0; n < 5; ++n) {
            if (c.with_sound) expected.push_back("1," + std::to_string(movie.sound[n].size()));
            expected.push_back("0," + std::to_string(movie.frames[n].size()));
        }
        std::vector<std::string> got = lines_of(packets, 2);
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << packets;
        const std::string streams = command_output(
            "ffprobe -v error -show_entries stream=codec_type,width,height,sample_rate,channels -of csv=p=0 " +
            shell_quote(path) + " 2>&1");
        std::vector<std::string> stream_lines{"video,64,48"};
        if (c.with_sound) stream_lines.push_back("audio,11025,1");
        EXPECT_EQ(lines_of(streams), stream_lines) << streams;
    }
}

TEST_F(avi_file_and_headers_ffprobe_test, a_file_muxed_by_ffmpeg_is_refused_for_its_layout) {
    const std::string path = folders.game + "/FFMPEG.AVI";
    ASSERT_EQ(run_command("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=5 -f lavfi -i sine=sample_rate=11025 "
                          "-t 1 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_u8 " +
                          shell_quote(path)),
              0);
    std::vector<u8> bytes = load_bytes(path);
    ASSERT_GT(bytes.size(), 512u);
    // Its main header asks for 1 MiB buffers: one frame's worth instead, so
    // that the numbers pass.
    ASSERT_EQ(std::string(bytes.begin() + 24, bytes.begin() + 28), "avih");
    patch32(bytes, 32 + 28, 64 * 48 * 3 + 8);
    save_bytes(path, bytes);
    // The codec codes as ffmpeg wrote them, so that only the layout differs.
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t strh = text.find("strh"), strf = text.find("strf");
    ASSERT_NE(strh, std::string::npos);
    ASSERT_NE(strf, std::string::npos);
    write_guest_bytes(avi_codes::video_handler, text.substr(strh + 12, 4));
    write_guest_bytes(avi_codes::video_compression, text.substr(strf + 8 + 16, 4));
    EXPECT_EQ(open_movie("C:\\FFMPEG.AVI"), 0u);
    // Both stream lists were read; what follows them is not a stream list.
    EXPECT_EQ(mem_read32(avi_header_block::video_stream_number), 0u);
    EXPECT_EQ(mem_read32(avi_header_block::audio_stream_number), 1u);
    EXPECT_FALSE(handle_open(mem_read32(avi_header_block::avi_handle)));
    EXPECT_EQ(seek.count(), 0u);
}

}  // namespace
