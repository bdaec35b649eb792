/*
 * Checks the SHA-1 code at two levels: whole digests as hex text, compared with what the sha1sum
 * tool prints for a file of the same bytes, and a single block compression on a raw state,
 * compared with known words.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/core/sha1.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/iso_fixtures.h"

namespace {

TEST(sha1_hex, equals_sha1sum_over_lengths_around_the_block_and_padding_boundaries) {
    // The padding adds a 0x80 byte and an 8-byte length. 55 bytes still fit in one block, since 55
    // + 1 + 8 = 64, while 56 need a second one; 119 and 120 are the same pair a block later.
    const u64 lengths[] = {0,
                           1,
                           3,
                           55,
                           56,
                           57,
                           63,
                           64,
                           65,
                           119,
                           120,
                           121,
                           127,
                           128,
                           129,
                           183,
                           184,
                           1000,
                           4095,
                           4096,
                           4097,
                           65539,
                           (1u << 20) - 1,
                           (3u << 20) + 17};
    // One pseudo-random buffer; file n holds its first n bytes after a leading
    // byte, so the digests also run over a misaligned start.
    std::vector<u8> buffer((3u << 20) + 18);
    // The fixed seed gives the same bytes on each run. The top byte of the state is used because
    // the low bits of such a generator repeat after short periods.
    u32 seed = 0x12345678;
    for (u8& b : buffer) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<u8>(seed >> 24);
    }
    const u8* data = buffer.data() + 1;

    temp_folders folders;
    for (u64 length : lengths) {
        const std::string path = folders.root + "/len_" + std::to_string(length) + ".bin";
        save_bytes(path, std::vector<u8>(data, data + length));
        const std::string expected = sha1_of(path);
        ASSERT_EQ(expected.size(), 40u) << "sha1sum did not run";
        char digest[42];
        std::memset(digest, 0x7F, sizeof digest);
        sha1_hex(data, length, digest);
        EXPECT_EQ(digest[40], '\0') << length;
        EXPECT_EQ(digest[41], 0x7F) << length;  // nothing written past the 41 bytes
        const std::string text(digest);
        EXPECT_EQ(text, expected) << length;
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    }
}

TEST(sha1_block, compresses_one_block_into_the_state) {
    // The single padded block of "abc" gives the FIPS 180-1 example digest.
    u8 block[64] = {'a', 'b', 'c', 0x80};
    // The last eight bytes hold the message length in bits, big-endian: 3 bytes are 24 bits, which
    // fits in the final byte.
    block[63] = 24;
    u32 state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    sha1_block(state, block);
    const u32 expected[5] = {0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(state[i], expected[i]) << i;
}

}  // namespace
