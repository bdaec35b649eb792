// The GUS driver's lowest layer on the test card and on the bare machine:
// the delay's reads, card memory byte by byte through registers 43h/44h and
// the DRAM port, the control-register writers, the interrupt flag kept.
#include "host/core/interrupts.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_state.h"
#include "tests/player/sound_cards/gus_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;
using port_write = gus_card::port_write;

class gus_card_access_test : public gus_fixture {};

TEST_F(gus_card_access_test, without_a_card_every_read_gives_ff_and_a_poke_changes_nothing) {
    call(player_gus_delay);
    EXPECT_EQ(regs.eax, 0xFFu);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The first two bytes, then the last byte of a 256 KB and of a 1 MB card, each poked first so
    // that the FFh read back shows that the write went nowhere.
    for (u32 address : {0u, 1u, 0x3FFFFu, 0xFFFFFu}) {
        call(player_gus_poke, address, 0x12);
        call(player_gus_peek, address, 0xDEADBEEF);
        EXPECT_EQ(regs.eax, 0xFFu) << address;
        EXPECT_EQ(regs.edx, 0xDEADBEEFu) << "the peek keeps EDX";
    }
}

TEST_F(gus_card_access_test, the_delay_is_seven_reads_of_the_dram_port_copy) {
    gus_card& c = plug_card();
    // Only this port word is set, so the seven reads must go through it. They land on card memory
    // filled with 0x5A, and EAX is left with the byte read.
    mem_write32(gus_driver_state::delay_port, gus_base + 0x107);
    c.fill_dram(0x5A);
    call(player_gus_delay);
    EXPECT_EQ(c.reads(), 7u);
    EXPECT_EQ(regs.eax, 0x5Au);
    EXPECT_TRUE(c.port_writes().empty());
}

TEST_F(gus_card_access_test, poke_and_peek_send_the_address_in_two_registers_with_interrupts_off) {
    gus_card& c = plug_card();
    struct row {
        u32 address;
        u32 edx;
        u32 low, high;
    };
    // The address splits at bit 16: 0x123456 sends 0x3456 as a 16-bit value through register 43h
    // and 0x12 as a byte through 44h.
    const row rows[] = {
        {0x123456, 0xFFFFFF5A, 0x3456, 0x12},  // bits 24-31 never sent; only DL counts
        {0x0FFFF, 0x00000001, 0xFFFF, 0x00},
        {0x40000, 0x12345680, 0x0000, 0x04},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.address);
        // Run with the flag clear and set, because a routine that ended by simply enabling
        // interrupts would pass with 1 and fail with 0.
        for (u8 interrupts : {0, 1}) {
            c.clear_log();
            regs.if_ = interrupts;
            call(player_gus_poke, r.address, r.edx);
            EXPECT_EQ(regs.if_, interrupts);
            // Each entry is width in bytes, port and value. The list is compared before the peek,
            // which selects the address registers too and would add its own writes.
            const std::vector<port_write> expected = {{1, gus_base + 0x103, 0x43},
                                                      {2, gus_base + 0x104, r.low},
                                                      {1, gus_base + 0x103, 0x44},
                                                      {1, gus_base + 0x105, r.high},
                                                      {1, gus_base + 0x107, r.edx & 0xFF}};
            EXPECT_EQ(c.port_writes(), expected);
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
            call(player_gus_peek, r.address, 0);
            EXPECT_EQ(regs.eax, r.edx & 0xFF);
            EXPECT_EQ(regs.if_, interrupts);
        }
    }
    EXPECT_EQ(c.dram(0x23456), 0x5A) << "a 1 MB card holds 20 address bits";
}

TEST_F(gus_card_access_test, a_block_is_one_poke_per_byte_and_a_count_of_0_writes_nothing) {
    gus_card& c = plug_card();
    write_guest_bytes(0x300000, std::string("\x01\x02\xFE\x80", 4));
    // EAX is the card address, EDX the guest source and EBX the count. The four bytes straddle
    // 0x40000, so the high address byte must go from 3 to 4 in mid-block.
    call(player_gus_poke_block, 0x3FFFE, 0x300000, 4);
    // The count is left one below zero, as after a loop that tests before it decrements; a count
    // of 0 ends the same way with no byte sent.
    EXPECT_EQ(regs.ebx, 0xFFFFFFFFu);
    EXPECT_EQ(c.dram(0x3FFFE), 0x01);
    EXPECT_EQ(c.dram(0x3FFFF), 0x02);
    EXPECT_EQ(c.dram(0x40000), 0xFE);
    EXPECT_EQ(c.dram(0x40001), 0x80);
    EXPECT_EQ(c.port_writes().size(), 4u * 5);
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    c.clear_log();
    call(player_gus_poke_block, 0, 0x300000, 0);
    EXPECT_EQ(regs.ebx, 0xFFFFFFFFu);
    EXPECT_TRUE(c.port_writes().empty());
}

TEST_F(gus_card_access_test, the_control_writers_keep_their_bits_and_mark_16_bit_channels) {
    gus_card& c = plug_card();
    struct row {
        recompiled_fn* fn;
        // Guest address of the word the writer takes its channel from; the channel is not an
        // argument.
        u32 channel_word;
        u8 number;
        u32 channel;
        u8 in, out;
    };
    // The DMA rows fit out = (in & 0xC2) | 0x21, with 4 added for channel 4 and up: 0xFF on
    // channel 3 gives 0xC2 | 0x21 = 0xE3. The sampling rows keep 0x82 instead, so 0xFF on channel
    // 1 gives 0xA3, without bit 6.
    const row rows[] = {
        {&player_gus_set_dma_control, gus_driver_state::transfer_channel, 0x41, 1, 0x80, 0xA1},
        {&player_gus_set_dma_control, gus_driver_state::transfer_channel, 0x41, 3, 0xFF, 0xE3},
        {&player_gus_set_dma_control, gus_driver_state::transfer_channel, 0x41, 4, 0x80, 0xA5},  // 4 and up: 16-bit
        {&player_gus_set_dma_control, gus_driver_state::transfer_channel, 0x41, 5, 0x80, 0xA5},
        {&player_gus_set_dma_control, gus_driver_state::transfer_channel, 0x41, 7, 0x00, 0x25},
        // -1 is below 4: a signed compare.
        {&player_gus_set_dma_control, gus_driver_state::transfer_channel, 0x41, 0xFFFFFFFF, 0x00, 0x21},
        {&player_gus_set_sampling_control, gus_driver_state::sampling_channel, 0x49, 1, 0xFF, 0xA3},
        {&player_gus_set_sampling_control, gus_driver_state::sampling_channel, 0x49, 3, 0x80, 0xA1},
        {&player_gus_set_sampling_control, gus_driver_state::sampling_channel, 0x49, 4, 0x80, 0xA5},
        {&player_gus_set_sampling_control, gus_driver_state::sampling_channel, 0x49, 5, 0xFF, 0xA7},
        {&player_gus_set_sampling_control, gus_driver_state::sampling_channel, 0x49, 7, 0x00, 0x25},
        {&player_gus_set_sampling_control, gus_driver_state::sampling_channel, 0x49, 0xFFFFFFFF, 0x00, 0x21},
    };
    for (const row& r : rows) {
        // The unary plus widens the u8, which a stream would otherwise print as a character.
        SCOPED_TRACE(::testing::Message()
                     << "register " << std::hex << +r.number << ", channel " << static_cast<i32>(r.channel));
        c.clear_log();
        mem_write32(r.channel_word, r.channel);
        regs.if_ = 1;
        call(*r.fn, 0xABCD0000u | r.in);
        EXPECT_EQ(regs.eax, 0xABCD0000u | r.out) << "AL only";
        EXPECT_EQ(c.values_written(r.number), std::vector<u32>{r.out});
        EXPECT_EQ(regs.if_, 1);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

}  // namespace
