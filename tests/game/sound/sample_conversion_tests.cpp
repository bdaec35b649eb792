// The bank conversion for the GUS: the 8.8 step through the source data, the
// offset tables rescaled by it, only whole seconds converted and the rest of
// the data area cleared, the new rate recorded.
#include <vector>

#include "game/sound/entries.h"
#include "game/sound/sound_bank.h"
#include "game/sound/sound_driver_state.h"
#include "tests/support/game_fixture.h"

namespace {
using namespace krnx;

constexpr u32 source = 0x600000, destination = 0x700000;

class conversion_test : public game_fixture {};

TEST_F(conversion_test, a_bank_of_15360_hz_becomes_10240_hz) {
    // The pattern shifts by one every 256 bytes, so a read that is off by a whole block gives a
    // different byte.
    for (u32 i = 0; i < sound_bank::converted_data_bytes; ++i)
        mem_write8(source + sound_bank::data + i, (i * 7 + i / 256) & 0xFF);
    // The step is 15360 / 10240 = 1.5, or 384 in 8.8, and each offset is divided by it and cut: 1
    // becomes 0, 3 becomes 2 and 778239 becomes 518826. The largest offset would overflow 32 bits
    // if it were multiplied by 256 without a wider product.
    const u32 offsets[] = {0, 1, 3, 15360, 778239, 0x7FFFFF};
    for (u32 i = 0; i < std::size(offsets); ++i) mem_write32(source + 4 * i, offsets[i]);
    mem_write32(source + sound_bank::end_table, 38400);
    fill_guest_memory(0xCC, destination, 0xC0000);
    guest_memory_snapshot snapshot;
    // The new rate goes on the stack; the other four arguments are in registers.
    push_arguments({10240});
    regs.eax = source;
    regs.edx = destination;
    regs.ebx = sound_bank::converted_source_bytes;
    regs.ecx = 15360;
    ASSERT_TRUE(call_guest(convert_sound_bank, 4));
    EXPECT_EQ(regs.eax, 10240u);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(sound_driver_state::bank_sample_rate), 10240u);

    const u32 converted[] = {0, 0, 2, 10240, 518826, 0x555554};
    for (u32 i = 0; i < std::size(converted); ++i) EXPECT_EQ(mem_read32(destination + 4 * i), converted[i]) << i;
    EXPECT_EQ(mem_read32(destination + sound_bank::end_table), 25600u);
    EXPECT_EQ(mem_read32(destination + 4 * 100), 0u) << "a zero offset stays";

    const auto source_byte = [](u32 i) { return mem_read8(source + sound_bank::data + i); };
    // The source index is k x 1.5 cut to a whole number, so every third source byte is skipped.
    const u32 taken[] = {0, 1, 3, 4, 6, 7, 9};
    for (u32 k = 0; k < std::size(taken); ++k)
        EXPECT_EQ(mem_read8(destination + sound_bank::data + k), source_byte(taken[k])) << k;
    // The data area holds 50 full seconds at 15360 Hz and part of another, and the part is
    // dropped.
    const u32 count = 50 * 10240;
    EXPECT_EQ(mem_read8(destination + sound_bank::data + count - 1), source_byte((count - 1) * 3 / 2));
    EXPECT_EQ(read_guest_bytes(destination + sound_bank::data + count, sound_bank::converted_data_bytes - count),
              std::vector<u8>(sound_bank::converted_data_bytes - count, 0))
        << "the part beyond the whole seconds is silence";
    EXPECT_EQ(mem_read8(destination + sound_bank::data + sound_bank::converted_data_bytes), 0xCC);
    EXPECT_EQ(snapshot.writes_outside({{destination, sound_bank::data + sound_bank::converted_data_bytes},
                                       {sound_driver_state::bank_sample_rate, 4},
                                       {program_.initial_esp - 8, 8}}),
              "");
}

TEST_F(conversion_test, a_count_off_the_dword_grid_clears_up_to_three_bytes_past_the_area) {
    // 2048 + 3 seconds of 1000 Hz to 333 Hz: 999 bytes, then dwords from 999
    // while below 0xbe000.
    fill_guest_memory(0xCC, destination, 0xC0000);
    // 1000 x 256 / 333 is 768.77, cut to 768, so the step is exactly 3 and output byte 998 comes
    // from source byte 2994.
    push_arguments({333});
    regs.eax = source;
    regs.edx = destination;
    // The size counts the tables ahead of the data, so they are added to the 3000 sample bytes.
    regs.ebx = sound_bank::data + 3000;
    regs.ecx = 1000;
    ASSERT_TRUE(call_guest(convert_sound_bank, 4));
    const u32 data = destination + sound_bank::data;
    EXPECT_EQ(mem_read8(data + 998), mem_read8(source + sound_bank::data + 998 * 768 / 256));
    EXPECT_EQ(mem_read8(data + 999), 0);
    // Clearing in dwords from 999 puts the last one at 778239, the final byte of the area, and so
    // covers three bytes beyond it; the fifth byte read here keeps its fill.
    EXPECT_EQ(read_guest_bytes(data + sound_bank::converted_data_bytes - 1, 5), (std::vector<u8>{0, 0, 0, 0, 0xCC}));
}

}  // namespace
