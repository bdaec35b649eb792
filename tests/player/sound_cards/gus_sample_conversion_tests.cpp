// Sample data from a file into GUS card memory in pieces of the transfer
// buffer, 4-bit delta data expanded in place, and the fades at either end.
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_data.h"
#include "player/sound_cards/gus_driver_state.h"
#include "tests/player/sound_cards/gus_samples_fixture.h"

namespace {

using namespace zuzi;

// Loads go through the real driver routine, with the file and the delta decoder played by the
// doubles of the base fixture and the result read back from the card's memory.
class gus_sample_conversion_test : public gus_samples_fixture {
protected:
    void SetUp() override {
        gus_samples_fixture::SetUp();
        mem_write32(gus_driver_state::sample_buffer, buffer);
    }
    void load(u32 card_address, u32 count, u32 packed) {
        call(player_gus_load_samples, sound_stream, card_address, count, packed);
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }
    static constexpr u32 buffer = 0x60000;
};

TEST_F(gus_sample_conversion_test, eight_bit_data_goes_in_pieces_of_the_buffer) {
    // 13 is odd, so any 256 bytes in a row are all different and data shifted by less than that
    // would show.
    for (u32 i = 0; i < 10000; ++i) file.push_back(static_cast<u8>(i * 13));
    load(0x1000, 10000, 0);
    EXPECT_EQ(read_sizes, (std::vector<u32>{4096, 4096, 1808}));
    for (u32 i = 0; i < 10000; ++i) ASSERT_EQ(card->dram(0x1000 + i), file[i]) << i;
    EXPECT_EQ(card->dram(0x1000 + 10000), 0);
}

TEST_F(gus_sample_conversion_test, a_short_read_ends_the_load_after_the_whole_pieces) {
    for (u32 i = 0; i < 5000; ++i) file.push_back(0x11);
    card->fill_dram(0xEE);
    load(0, 10000, 0);
    // After the first piece 904 bytes are left, less than the 4096 asked for, so the read returns
    // 0 and the load stops. None of the second piece may reach the card, whose filler is still at
    // 4096.
    EXPECT_EQ(read_sizes, (std::vector<u32>{4096, 4096}));
    EXPECT_EQ(card->dram(4095), 0x11);
    EXPECT_EQ(card->dram(4096), 0xEE);
}

TEST_F(gus_sample_conversion_test, delta_data_expands_in_place_and_runs_on_across_pieces) {
    // An odd size makes a piece end within a byte: 5 samples need 3 bytes, and the upper half of
    // the third is dropped. The next piece starts with a fresh byte.
    mem_write32(gus_driver_data::sample_buffer_size, 5);
    file = {0x21, 0x43, 0x65, 0xF8, 0x9A, 0x0C, 0x05};  // 11 samples: pieces of 5, 5 and 1
    load(0x200, 11, 1);
    EXPECT_EQ(read_sizes, (std::vector<u32>{3, 3, 1}));
    // Sample 3 is written over the packed byte at buffer + 3 only after samples 0 and 1 have used
    // it, so expanding upward never destroys codes still to be read.
    EXPECT_EQ(decode->calls()[0].registers.edx, buffer + 3) << "packed bytes behind the samples";
    EXPECT_EQ(decode->calls()[0].registers.eax, buffer);
    // Each piece's codes from its own bytes; the running value carried over.
    std::vector<u8> expected;
    u8 value = 0;
    const std::vector<std::vector<u8>> pieces = {{0x21, 0x43, 0x65}, {0xF8, 0x9A, 0x0C}, {0x05}};
    const u32 counts[3] = {5, 5, 1};
    for (u32 p = 0; p < 3; ++p)
        for (u32 i = 0; i < counts[p]; ++i) {
            const u8 packed = pieces[p][i / 2];
            // Even samples take the low four bits and odd ones the high four.
            value = static_cast<u8>(value + deltas[i & 1 ? packed >> 4 : packed & 15]);
            expected.push_back(value);
        }
    for (u32 i = 0; i < 11; ++i) EXPECT_EQ(card->dram(0x200 + i), expected[i]) << i;
    // Rewinds the file double, which would otherwise carry on behind the first load.
    position = 0;
    read_sizes.clear();
    file = {0x21, 0x43, 0x65};
    mem_write32(gus_driver_data::sample_buffer_size, 4096);
    load(0x300, 5, 1);
    EXPECT_EQ(read_sizes, std::vector<u32>{3});
    EXPECT_EQ(card->dram(0x300), deltas[1]) << "a new load starts from 0";
}

TEST_F(gus_sample_conversion_test, the_fades_scale_at_most_128_bytes_toward_zero) {
    for (u32 i = 0; i < 1000; ++i) {
        regs.eax = 0x10000 + i;
        // Chosen for rounding and sign: the largest positive value near the start, the most
        // negative halfway and -1 at the last faded byte. All the rest is 100.
        regs.edx = i == 1 ? 127 : i == 64 ? 0x80 : i == 127 ? 0xFF : 100;
        call(player_gus_poke, regs.eax, regs.edx);
    }
    call(player_gus_fade_in, 0x10000, 0x10000 + 1000);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(card->dram(0x10000), 0);
    EXPECT_EQ(card->dram(0x10001), 0) << "127 / 128";
    EXPECT_EQ(card->dram(0x10040), 0xC0) << "-128 at 64 gives -64";
    // -127 / 128 is 0 when rounded toward zero; an arithmetic shift would leave -1.
    EXPECT_EQ(card->dram(0x1007F), 0) << "-1 at 127";
    EXPECT_EQ(card->dram(0x10080), 100);
    call(player_gus_fade_out, 0x10000, 0x10000 + 1000);
    EXPECT_EQ(card->dram(0x10000 + 999), 0);
    // The last 128 bytes mirror the fade in: the first of them keeps 127/128 of 100, which is 99,
    // and the byte before it is untouched.
    EXPECT_EQ(card->dram(0x10000 + 1000 - 128), 100 * 127 / 128);
    EXPECT_EQ(card->dram(0x10000 + 1000 - 129), 100);

    for (u32 i = 0; i < 50; ++i) call(player_gus_poke, 0x20000 + i, 100);
    call(player_gus_fade_in, 0x20000, 0x20000 + 50);
    // A range below 128 bytes is faded over its own length: 100 * 25 / 50 = 50, and 100 * 49 / 50
    // = 98 at the end.
    EXPECT_EQ(card->dram(0x20000 + 25), 50);
    EXPECT_EQ(card->dram(0x20000 + 49), 98);
    card->clear_log();
    call(player_gus_fade_in, 0x20000, 0x20000);
    call(player_gus_fade_out, 0x20010, 0x20000);
    EXPECT_TRUE(card->port_writes().empty()) << "an empty or reversed range";
}

}  // namespace
