// The decompressor on images from the test-side packer and on the reference
// byte vectors: the token readers, the checksum, round trips, a bad
// checksum, damaged streams kept inside the destination and the image, and
// an output that would pass the end of guest memory refused.
#include <random>
#include <vector>

#include "game/system/entries.h"
#include "game/system/packed_file.h"
#include "game/system/staging_buffer.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/packer.h"
#include "tests/support/runtime_doubles.h"

namespace {

// Lies inside the watched stretch with 200000h bytes up to its end, twice the largest output size
// used with it (100000h), so a write past an output still shows in a snapshot.
constexpr u32 destination = 0x700000;
// The stretch of guest memory the snapshots watch: the game's data, the
// stack and the destination.
constexpr u32 memory_watched_from = 0x400000, memory_watched_end = 0x900000;

// Each test lays an image in the staging buffer, runs the guest's decompress on it and looks at
// registers, memory and recorded messages. An image is the four letters PACK, the checksum, the
// unpacked size and then the token stream.
class decompressor_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Keeps all but bit 31, the bit that marks a back reference in a length token's result:
        // 80000101h becomes a length of 101h.
        mem_write32(packed_file::back_reference_mask, 0x7FFFFFFF);  // from the game's image
    }
    // The image in the staging buffer, then decompress into the destination.
    static void put_image(const std::vector<u8>& image) {
        // Only the image's own bytes are written; the rest of the staging buffer keeps what it
        // held, which matters to a stream that runs past its image.
        write_guest_bytes(staging_buffer::first, image.data(), static_cast<u32>(image.size()));
    }
    static std::vector<u8> image_of(u32 checksum, u32 size, const std::vector<u8>& stream) {
        std::vector<u8> image = {'P', 'A', 'C', 'K'};
        put32(image, checksum);
        put32(image, size);
        image.insert(image.end(), stream.begin(), stream.end());
        return image;
    }
    // For runs that should return: EAX takes the image, EDX the destination, and EAX comes back as
    // the count of bytes unpacked. Runs that end in exit go through run_until_exit instead.
    static bool unpack() {
        regs.eax = staging_buffer::first;
        regs.edx = destination;
        return call_guest(krnx::decompress);
    }

    // Records the calls of printf and exit, so a failed checksum can be counted and its arguments
    // read.
    message_doubles messages;
};

TEST_F(decompressor_test, the_parts_streams_unpack) {
    // Lengths and offsets are stored less one. In the third stream 00h 41h is a literal run of 1,
    // 83h a reference of 3 + 1 = 4 bytes and 00h the offset 1; each copied byte is the one just
    // written, which gives five bytes 41h.
    struct {
        const char* what;
        std::vector<u8> stream;
        std::vector<u8> output;
    } const cases[] = {
        {"nothing", {}, {}},
        {"one literal run", {0x02, 0x41, 0x42, 0x43}, {0x41, 0x42, 0x43}},
        {"a reference at offset 1 repeats one byte", {0x00, 0x41, 0x83, 0x00}, {0x41, 0x41, 0x41, 0x41, 0x41}},
        {"a long token",
         [] {
             std::vector<u8> s = {0x00, 0x5A, 0xA1, 0x00, 0x00};  // 257 bytes back from offset 1
             return s;
         }(),
         std::vector<u8>(258, 0x5A)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put_image(image_of(pack_checksum_of(c.output), static_cast<u32>(c.output.size()), c.stream));
        regs.ebx = register_marker(reg_ebx);
        // Taken after the image is in place, so that only the decompressor's own writes count.
        guest_memory_snapshot snapshot(memory_watched_from, memory_watched_end);
        ASSERT_TRUE(unpack());
        EXPECT_EQ(regs.eax, c.output.size());
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_bytes(destination, static_cast<u32>(c.output.size())), c.output);
        EXPECT_EQ(messages.exit.count(), 0u);
        // Three stretches may change: the output, the low byte of the image's checksum, which
        // decompress clears, and 64 bytes of stack.
        EXPECT_EQ(snapshot.writes_outside({{destination, static_cast<u32>(c.output.size())},
                                           {staging_buffer::first + packed_file::checksum, 1},
                                           {program_.initial_esp - 64, 64}}),
                  "");
    }
}

TEST_F(decompressor_test, token_readers_and_the_checksum) {
    // A reader gets the address of a pointer, not of the stream: it reads at the pointer and moves
    // it past the token, so the next read goes on from there.
    constexpr u32 pointer = 0x600000, stream = 0x600100;
    // In a length token bit 7 is the kind, bits 6-5 the count n of further bytes and the low 5
    // bits the top of the value; the result is the value plus 1, with bit 31 set for a reference.
    // An offset token has no kind bit: n is in bits 7-6 and 6 bits begin the value, so 3Fh gives
    // 63 + 1 = 64.
    struct {
        recompiled_fn* reader;
        std::vector<u8> bytes;
        u32 result;
    } const cases[] = {
        {&krnx::read_length_token, {0xA1, 0x00}, 0x80000101},  // kind 1, n 1, value 100h
        {&krnx::read_length_token, {0x1F}, 32},
        {&krnx::read_length_token, {0x7F, 0xFF, 0xFF, 0xFF}, 0x20000000},  // the longest run
        {&krnx::read_offset_token, {0x40, 0x00}, 1},
        {&krnx::read_offset_token, {0xFF, 0xFF, 0xFF, 0xFF}, 0x40000000},
        {&krnx::read_offset_token, {0x3F}, 64},
    };
    for (const auto& c : cases) {
        write_guest_bytes(stream, c.bytes.data(), static_cast<u32>(c.bytes.size()));
        mem_write32(pointer, stream);
        regs.eax = pointer;
        regs.edi = register_marker(reg_edi);
        ASSERT_TRUE(call_guest(*c.reader));
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_EQ(mem_read32(pointer), stream + c.bytes.size());
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    const u8 bytes[] = {0x01, 0x02, 0x80};
    write_guest_bytes(stream, bytes, 3);
    struct {
        u32 count;
        u32 checksum;
    } const sums[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0x80}};
    for (const auto& s : sums) {
        regs.eax = stream;
        regs.edx = s.count;
        ASSERT_TRUE(call_guest(krnx::pack_checksum));
        EXPECT_EQ(regs.eax, s.checksum);
        EXPECT_EQ(regs.edx, s.checksum);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(decompressor_test, packed_data_comes_back_whole) {
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 random(1995);
    auto noise = [&](std::size_t n) {
        std::vector<u8> v(n);
        for (u8& b : v) b = static_cast<u8>(random());
        return v;
    };
    auto picture = [&](std::size_t n) {  // runs and repeated rows, as the game's pictures
        std::vector<u8> v;
        while (v.size() < n) {
            const std::size_t run = 1 + random() % 90;
            v.insert(v.end(), run, static_cast<u8>(random() % 16));
            if (v.size() > 320 && random() % 4 == 0) v.insert(v.end(), v.end() - 320, v.end() - 320 + 200);
        }
        // The last run can overshoot by up to 89 bytes or more, so the picture is cut to its exact
        // size.
        v.resize(n);
        return v;
    };
    // 33 bytes of noise is one more than a one-byte length token can hold (1Fh, 32 bytes); the
    // 70000 equal bytes call for long references.
    const std::vector<std::vector<u8>> inputs = {noise(1),       noise(33),    noise(9000),
                                                 picture(64000), picture(300), std::vector<u8>(70000, 7)};
    for (const std::vector<u8>& data : inputs) {
        SCOPED_TRACE(data.size());
        const std::vector<u8> image = pack_bytes(data, "PACK");
        // Checked before the image is written, because put_image itself sets no limit.
        ASSERT_LE(image.size(), staging_buffer::size);
        put_image(image);
        ASSERT_TRUE(unpack());
        EXPECT_EQ(regs.eax, data.size());
        EXPECT_EQ(read_guest_bytes(destination, static_cast<u32>(data.size())), data);
        EXPECT_EQ(messages.exit.count(), 0u);
    }
}

TEST_F(decompressor_test, a_stored_checksum_is_read_whole_before_its_low_byte_is_cleared) {
    // 41h 42h 43h: checksum ((41h << 1 ^ 42h) << 1 ^ 43h) = 1C3h, a low byte of C3h.
    const std::vector<u8> output = {0x41, 0x42, 0x43};
    ASSERT_EQ(pack_checksum_of(output), 0x1C3u);
    // The sum has to exceed FFh for this test: a decompressor that cleared the low byte first
    // would compare 100h with 1C3h and end with the mismatch message.
    put_image(image_of(0x1C3, 3, {0x02, 0x41, 0x42, 0x43}));
    ASSERT_TRUE(unpack());
    EXPECT_EQ(messages.exit.count(), 0u);
    EXPECT_EQ(mem_read8(staging_buffer::first + packed_file::checksum), 0u) << "the image's byte is cleared";
}

TEST_F(decompressor_test, a_checksum_mismatch_prints_both_sums_once_and_ends_with_1) {
    const std::vector<u8> data(5000, 0x33);
    std::vector<u8> image = pack_bytes(data, "PACK");
    // Byte 4 is the lowest of the stored checksum. Size and stream stay intact, so the data
    // unpacks in full and only the comparison fails.
    image[4] ^= 0x10;
    put_image(image);
    regs.eax = staging_buffer::first;
    regs.edx = destination;
    EXPECT_EQ(run_until_exit(krnx::decompress), 1u);
    ASSERT_EQ(messages.printf.count(), 1u);
    const recorded_call& message = messages.printf.calls()[0];
    EXPECT_EQ(message.arguments[0], packed_file::checksum_message);
    EXPECT_EQ(message.arguments[1], pack_checksum_of(data) ^ 0x10) << "stored";
    EXPECT_EQ(message.arguments[2], pack_checksum_of(data)) << "computed";
    EXPECT_EQ(message.return_address, krnx::decompress_address);
    // The sum is checked after unpacking, so the output is already in place when the program ends.
    EXPECT_EQ(read_guest_bytes(destination, 5000), data) << "the bytes that failed stay";
}

// Lengths in a stream are not to be believed: a run or reference is cut at the size in the header,
// and a literal run also at the end of the staging buffer. What is left then fails the checksum.
TEST_F(decompressor_test, damaged_streams_stay_inside_the_destination_and_the_image_and_fail_the_checksum) {
    std::vector<u8> past_the_end;  // a literal run of 6 into 4 bytes
    put_length_token(past_the_end, 6, false);
    past_the_end.insert(past_the_end.end(), {1, 2, 3, 4, 5, 6});
    std::vector<u8> long_reference = {0x00, 0x09};  // then 100000 bytes back at offset 1
    put_length_token(long_reference, 100000, true);
    put_offset_token(long_reference, 1);
    std::vector<u8> endless_run;  // a run claiming more than the staging buffer holds
    put_length_token(endless_run, 0x100000, false);
    struct {
        const char* what;
        std::vector<u8> stream;
        // The size written in the header, which limits the output whatever the tokens claim. The
        // 100000-byte reference, for one, adds just 15 bytes to its literal 09h to reach 16.
        u32 size;
        std::vector<u8> written;
    } const cases[] = {
        {"run past the output end", past_the_end, 4, {1, 2, 3, 4}},
        {"reference past the output end", long_reference, 16, std::vector<u8>(16, 9)},
        {"run past the image", endless_run, 0x100000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two fills tell the bytes apart: EEh in the output was read from behind the image, CCh
        // was never written. Both come before the snapshot, so they don't count as writes.
        fill_guest_memory(0xEE, staging_buffer::first, staging_buffer::size);
        put_image(image_of(0x12345678, c.size, c.stream));
        fill_guest_memory(0xCC, destination, c.size + 64);
        guest_memory_snapshot snapshot(memory_watched_from, memory_watched_end);
        regs.eax = staging_buffer::first;
        regs.edx = destination;
        EXPECT_EQ(run_until_exit(krnx::decompress), 1u);
        EXPECT_EQ(read_guest_bytes(destination, static_cast<u32>(c.written.size())), c.written);
        // The stack's share is 128 bytes here, as these runs also go through printf and exit.
        EXPECT_EQ(snapshot.writes_outside({{destination, c.size},
                                           {staging_buffer::first + packed_file::checksum, 1},
                                           {program_.initial_esp - 128, 128}}),
                  "");
        // Just the endless run has this size; its expected bytes are checked here because its list
        // in the table is empty.
        if (c.size == 0x100000) {
            // The run reads the staging buffer to its end and no further.
            const u32 run = staging_buffer::size - packed_file::stream - static_cast<u32>(c.stream.size());
            // The last four bytes copied are the staging buffer's fill, and the byte after them
            // still has the destination's.
            EXPECT_EQ(read_guest_bytes(destination + run - 4, 4), std::vector<u8>(4, 0xEE));
            EXPECT_EQ(mem_read8(destination + run), 0xCC);
        }
        // The run ended in exit, not in a return, so the stack pointer is put back for the next
        // case.
        regs.esp = program_.initial_esp;
    }
    EXPECT_EQ(messages.printf.count(), 3u);
}

TEST_F(decompressor_test, an_output_that_would_pass_the_end_of_guest_memory_is_not_unpacked) {
    // A literal 41h and a reference repeating it: `size` bytes 41h, from 4096
    // bytes below the end of guest memory.
    constexpr u32 top = guest_memory_size - 0x1000;
    auto image = [](u32 size) {
        std::vector<u8> stream = {0x00, 0x41};
        put_length_token(stream, size - 1, true);
        put_offset_token(stream, 1);
        return image_of(pack_checksum_of(std::vector<u8>(size, 0x41)), size, stream);
    };
    // From the start address 1000h bytes end exactly at the end of guest memory and must unpack;
    // 1001h is one byte too many and must be refused.
    for (const u32 size : {0x1001u, 0x1000u}) {
        SCOPED_TRACE(size);
        const bool fits = size == 0x1000;
        put_image(image(size));
        guest_memory_snapshot snapshot;
        regs.eax = staging_buffer::first;
        regs.edx = top;
        // No exit in either case: a refusal is an ordinary return with 0 in EAX and no message.
        EXPECT_EQ(run_until_exit(krnx::decompress), std::nullopt);
        EXPECT_EQ(regs.eax, fits ? size : 0u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        std::vector<guest_range> written = {{staging_buffer::first + packed_file::checksum, 1},
                                            {program_.initial_esp - 64, 64}};
        // For the refused size the destination stays off the list, so even a partial output would
        // be reported.
        if (fits) written.push_back({top, size});
        EXPECT_EQ(snapshot.writes_outside(written), "");
        if (fits) {
            EXPECT_EQ(read_guest_bytes(top, size), std::vector<u8>(size, 0x41));
        }
        reset_register_markers();
    }
    EXPECT_EQ(messages.printf.count(), 0u);
}

}  // namespace
