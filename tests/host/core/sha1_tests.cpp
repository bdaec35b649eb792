#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/core/sha1.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder removed again at the end of the test.
struct temp_folder {
    fs::path path;
    temp_folder() {
        std::string pattern = (fs::temp_directory_path() / "kranx_sha1_XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~temp_folder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// Digests printed by sha1sum for every file of the folder, by file name.
std::map<std::string, std::string> run_sha1sum(const fs::path& folder) {
    std::map<std::string, std::string> digests;
    const std::string command = "cd '" + folder.string() + "' && sha1sum -- *.bin";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return digests;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const size_t gap = text.find("  ");
        if (gap != std::string::npos) digests[text.substr(gap + 2)] = text.substr(0, gap);
    }
    pclose(pipe);
    return digests;
}

TEST(sha1_hex, equals_sha1sum_over_lengths_around_the_block_and_padding_boundaries) {
    const u64 lengths[] = {0,    1,    3,    55,   56,   57,   63,   64,    65,          119,
                           120,  121,  127,  128,  129,  183,  184,  1000,  4095,        4096,
                           4097, 65539, (1u << 20) - 1, (3u << 20) + 17};
    // One pseudo-random buffer; file n holds its first n bytes after a leading
    // byte, so the digests also run over a misaligned start.
    std::vector<u8> buffer((3u << 20) + 18);
    u32 seed = 0x12345678;
    for (u8& b : buffer) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<u8>(seed >> 24);
    }
    const u8* data = buffer.data() + 1;

    temp_folder folder;
    ASSERT_FALSE(folder.path.empty());
    for (u64 length : lengths) {
        std::ofstream out(folder.path / ("len_" + std::to_string(length) + ".bin"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
        ASSERT_TRUE(out.good());
    }
    const std::map<std::string, std::string> expected = run_sha1sum(folder.path);
    ASSERT_EQ(expected.size(), std::size(lengths)) << "sha1sum did not run";

    for (u64 length : lengths) {
        char digest[42];
        std::memset(digest, 0x7F, sizeof digest);
        sha1_hex(data, length, digest);
        EXPECT_EQ(digest[40], '\0') << length;
        EXPECT_EQ(digest[41], 0x7F) << length;  // nothing written past the 41 bytes
        const std::string text(digest);
        EXPECT_EQ(text, expected.at("len_" + std::to_string(length) + ".bin")) << length;
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    }
}

TEST(sha1_block, compresses_one_block_into_the_state) {
    // The single padded block of "abc" gives the FIPS 180-1 example digest.
    u8 block[64] = {'a', 'b', 'c', 0x80};
    block[63] = 24;
    u32 state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    sha1_block(state, block);
    const u32 expected[5] = {0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(state[i], expected[i]) << i;
}

}  // namespace
