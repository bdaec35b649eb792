// The bit reader on its own: the first flag byte, the order in which flag
// bytes and whole bytes come out of one sequence, and what each call leaves
// in EAX and keeps.
#include "player/codec/entries.h"
#include "tests/player/codec/codec_fixture.h"

namespace {

using namespace zuzi;

class bit_reader_test : public codec_fixture {};

// The buffer becomes the byte shifted left with a 1 put in below: 5Ah has bit 7 clear and leaves
// B5h. That 1 is the end marker.
TEST_F(bit_reader_test, bits_init_takes_bit_7_as_the_current_bit_and_the_rest_with_the_end_marker) {
    struct row {
        u8 first, bit, buffer;
    };
    for (const row& r : {row{0x80, 1, 0x01}, row{0x00, 0, 0x01}, row{0xFF, 1, 0xFF}, row{0x5A, 0, 0xB5}}) {
        write_bytes(stream_address + 0x40, {r.first});
        regs.eax = stream_address + 0x40;
        ASSERT_TRUE(call_guest(bits_init));
        EXPECT_EQ(current_bit(), r.bit) << int(r.first);
        EXPECT_EQ(bit_buffer(), r.buffer) << int(r.first);
        EXPECT_EQ(mem_read32(codec_state::next_byte), stream_address + 0x41);
        // AL holds the buffer, while the upper 24 bits are still those of the address passed in.
        EXPECT_EQ(regs.eax, (stream_address & 0xFFFFFF00u) | r.buffer);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(bit_reader_test, the_eighth_bit_consumed_takes_the_next_flag_byte) {
    // 80h gives the current bit 1 and leaves 01h, the marker alone. Seven shifts bring out zeros
    // and move the marker up to bit 7. The eighth empties the buffer, so 3Ch is fetched: its bit 7
    // is 0, and 3Ch * 2 + 1 = 79h remains.
    start_reader({0x80, 0x3C});
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(call_guest(bits_next_bit));
        EXPECT_EQ(current_bit(), 0) << i;
        EXPECT_EQ(consumed(), 1u) << i;
    }
    ASSERT_TRUE(call_guest(bits_next_bit));  // the end marker goes out
    EXPECT_EQ(consumed(), 2u);
    EXPECT_EQ(current_bit(), 0);
    EXPECT_EQ(bit_buffer(), 0x79);
    EXPECT_EQ(regs.eax, ((stream_address + 1) & 0xFFFFFF00u) | 0x79);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(bit_reader_test, a_byte_taken_before_the_eighth_bit_comes_before_the_next_flag_byte) {
    start_reader({0xA5, 0x10, 0x20});
    std::vector<int> bits{current_bit()};
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(call_guest(bits_next_bit));
        bits.push_back(current_bit());
    }
    EXPECT_EQ(bits, (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1}));
    // All eight bits of A5h are used, but the next flag byte is fetched only when another bit is
    // asked for. So 10h comes out as a whole byte, and 20h becomes the flag byte.
    ASSERT_TRUE(call_guest(bits_next_byte));
    EXPECT_EQ(lo8(regs.eax), 0x10);
    ASSERT_TRUE(call_guest(bits_next_bit));
    EXPECT_EQ(current_bit(), 0);  // bit 7 of 20h
    EXPECT_EQ(bit_buffer(), 0x41);
    EXPECT_EQ(consumed(), 3u);
}

TEST_F(bit_reader_test, bits_next_byte_keeps_edx_and_returns_the_address_bits_above_al) {
    write_bytes(0x6123fe, {0xC7});
    // The reader is placed by hand, without bits_init, because whole bytes do not depend on the
    // bit buffer.
    mem_write32(codec_state::next_byte, 0x6123fe);
    ASSERT_TRUE(call_guest(bits_next_byte));
    EXPECT_EQ(regs.eax, 0x612300u | 0xC7);
    EXPECT_EQ(mem_read32(codec_state::next_byte), 0x6123ffu);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(bit_reader_test, without_a_fetch_bits_next_bit_leaves_the_new_buffer_in_ah_only) {
    // C0h leaves 81h after bits_init. The next shift brings out a 1 and leaves 02h, which goes
    // into AH, while AL and the upper half of EAX stay.
    start_reader({0xC0});
    regs.eax = 0x12345678;
    ASSERT_TRUE(call_guest(bits_next_bit));
    EXPECT_EQ(current_bit(), 1);
    EXPECT_EQ(bit_buffer(), 0x02);
    EXPECT_EQ(regs.eax, 0x12340278u);
}

}  // namespace
