// Uploads into GUS card memory: the 8237 programmed through the channel
// record (the machine's controller for channels 0-3), a PC buffer split at
// its 64 KB page, the card's start address and DMA control, a 16-bit
// channel's word addressing, and an upload across a 256 KB bank of card
// memory carried by the test card's DMA and interrupt.
#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/devices/sound_blaster.h"
#include "player/sound/dma_channel_record.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_state.h"
#include "tests/player/player_image.h"
#include "tests/player/sound_cards/gus_fixture.h"

namespace {

using namespace zuzi;
using namespace gus_driver_state;
namespace dma_record = dma_channel_record;

class gus_dma_upload_test : public gus_fixture {
protected:
    void SetUp() override {
        gus_fixture::SetUp();
        plug_card();
        // The upload routines take their channel from this word; the word-addressing test changes
        // it to 5.
        mem_write32(transfer_channel, 1);
    }
    u32 start_pc(u32 address, u32 mode, u32 length, u32 channel) {
        call(player_gus_start_pc_dma, address, mode, length, channel);
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    u32 field(u32 channel, u32 offset) { return mem_read32(dma_record::at(channel) + offset); }
    // The card's interrupt served as it comes: the driver's lines hooked
    // and unmasked on line 5.
    void hook_line_5() {
        mem_write32(first_line, 5);
        mem_write32(second_line, 5);
        call(player_gus_hook_vectors, 5, 5);
        call(player_gus_unmask_irqs, 5, 5);
    }
};

TEST_F(gus_dma_upload_test, one_page_is_one_part_on_the_8237) {
    // 0x12345 splits into page 1 and offset 0x2345, and the controller counts one less than the
    // length, 0xFF for 0x100 bytes. The record and the controller are checked separately, because
    // a right record does not prove that the ports were written.
    EXPECT_EQ(start_pc(0x12345, 2, 0x100, 1), 1u);
    EXPECT_EQ(field(1, dma_record::page), 1u);
    EXPECT_EQ(field(1, dma_record::address), 0x2345u);
    EXPECT_EQ(field(1, dma_record::part_length), 0x100u);
    EXPECT_EQ(field(1, dma_record::done_length), 0u);
    EXPECT_EQ(mem_read8(dma_record::at(1) + dma_record::state_flags), 0x12);
    EXPECT_EQ(mem_read8(dma_record::at(1) + dma_record::mode), player_image::dma_channels[1].base_mode);
    const ::dma_channel& c = dma.channels[1];
    EXPECT_EQ(c.base_address, 0x2345);
    EXPECT_EQ(c.base_count, 0xFF);
    EXPECT_EQ(c.page, 1);
    EXPECT_EQ(c.mode, player_image::dma_channels[1].base_mode);
    EXPECT_EQ(c.masked, 0);
}

TEST_F(gus_dma_upload_test, a_page_crossing_leaves_its_second_part_in_the_record) {
    // 0x1FF00 has 0x100 bytes left in page 1, so the other 0x100 wait in the record as page 2,
    // offset 0, count 0xFF. The split also shows in the flags, 0x16 against 0x12 for a single
    // part.
    EXPECT_EQ(start_pc(0x1FF00, 2, 0x200, 1), 1u);
    EXPECT_EQ(field(1, dma_record::part_length), 0x100u);
    EXPECT_EQ(field(1, dma_record::next_page), 2u);
    EXPECT_EQ(field(1, dma_record::next_address), 0u);
    EXPECT_EQ(field(1, dma_record::next_count), 0xFFu);
    EXPECT_EQ(mem_read8(dma_record::at(1) + dma_record::state_flags), 0x16);
    EXPECT_EQ(dma.channels[1].base_count, 0xFF);

    mem_write8(dma_record::at(3) + dma_record::state_flags, 0);
    EXPECT_EQ(start_pc(0x1FF00, 3, 0x200, 3), 7u) << "an auto-initialised transfer would need a split";
    EXPECT_EQ(mem_read8(dma_record::at(3) + dma_record::state_flags), 0x16) << "and leaves its channel busy";
    EXPECT_EQ(dma.channels[3].masked, 1) << "the controller untouched";
    // Nothing here crosses a page; the 6 comes from the busy mark that the refused request left on
    // channel 3, so this call has to follow it.
    EXPECT_EQ(start_pc(0x30000, 2, 0x10, 3), 6u);
}

TEST_F(gus_dma_upload_test, a_16_bit_second_part_starts_in_the_upper_half_of_an_odd_page_only) {
    struct row {
        u32 address;
        u32 next_page, next_address;
        u32 first_offset;
    };
    // A 16-bit channel's offset is the address within 128 KB, halved, so address bit 16 becomes
    // the offset's top bit: 0x30000 gives 0x8000 and 0x20000 gives 0. The split still falls at 64
    // KB, with 0x100 bytes, or 0x80 words, on each side.
    const row rows[] = {
        {0x1FF00, 2, 0x0000, 0xFF80},  // into an even page: its lower half
        {0x2FF00, 3, 0x8000, 0x7F80},  // into an odd page: its upper half
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.next_page);
        // The row before left channel 5 busy, and a busy channel would be refused.
        mem_write8(dma_record::at(5) + dma_record::state_flags, 0);
        EXPECT_EQ(start_pc(r.address, 2, 0x200, 5), 1u);
        EXPECT_EQ(mem_read8(dma_record::at(5) + dma_record::state_flags), 0x16);
        EXPECT_EQ(field(5, dma_record::page), r.next_page - 1);
        EXPECT_EQ(field(5, dma_record::address), r.first_offset) << "in words";
        EXPECT_EQ(field(5, dma_record::part_length), 0x80u) << "0x80 words below the page boundary";
        EXPECT_EQ(field(5, dma_record::next_page), r.next_page);
        EXPECT_EQ(field(5, dma_record::next_address), r.next_address);
        EXPECT_EQ(field(5, dma_record::next_count), 0x7Fu) << "and 0x80 words above it";
    }
}

TEST_F(gus_dma_upload_test, a_busy_channel_refuses_and_changes_nothing) {
    // Bit 1 alone is enough to mark the channel busy; a started transfer has it set too, in 0x12
    // and 0x16.
    mem_write8(dma_record::at(1) + dma_record::state_flags, 0x02);
    card->clear_log();
    guest_memory_snapshot snapshot;
    push_arguments({0});
    regs.eax = 0x30000;
    regs.edx = 0x80;
    regs.ebx = 0x1000;
    regs.ecx = 0x100;
    ASSERT_TRUE(call_guest(player_gus_upload, 4));
    EXPECT_EQ(regs.eax, 6u);
    EXPECT_TRUE(card->port_writes().empty());
    // Only the 64 bytes of stack below ESP may change, which takes in the pushed argument, by now
    // popped again.
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(gus_dma_upload_test, a_16_bit_channel_counts_words_and_addresses_the_card_by_words) {
    mem_write32(transfer_channel, 5);
    push_arguments({0});
    // Here EDX is the length and ECX the control value, the other way round from player_gus_upload
    // in the tests around this one.
    regs.eax = 0x20000;
    regs.edx = 0x200;
    regs.ebx = 0x40100;
    regs.ecx = 0x80;
    ASSERT_TRUE(call_guest(player_gus_start_dma, 4));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(field(5, dma_record::page), 2u);
    EXPECT_EQ(field(5, dma_record::address), 0u);
    EXPECT_EQ(field(5, dma_record::part_length), 0x100u);
    // The bank bits stay and the offset within the bank is halved: 0x40100 becomes 0x40000 + 0x80,
    // and the register takes that divided by 16, 0x4008. A byte channel would send 0x4010.
    EXPECT_EQ(card->values_written(0x42), std::vector<u32>{0x4008});
    EXPECT_EQ(card->values_written(0x41), std::vector<u32>{0xA5});
    EXPECT_EQ(mem_read8(dma_record::at(5) + dma_record::gus_dma_control), 0x80);
    EXPECT_EQ(mem_read32(dma_state), upload_running) << "no wait: the transfer runs on";
}

TEST_F(gus_dma_upload_test, an_upload_across_a_bank_goes_in_two_parts_one_after_the_other) {
    hook_line_5();
    for (u32 i = 0; i < 0x200; ++i) mem_write8(0x30000 + i, static_cast<u8>(i * 7));
    // The wait lets the card run and its interrupt come.
    recording_double wait(player_gus_wait_dma, 0, [this](const recorded_call&) {
        card->run(1);
        regs.if_ = 1;
        EXPECT_TRUE(card->deliver());
        EXPECT_EQ(mem_read32(dma_state) & upload_running, 0u);
    });
    push_arguments({0});
    regs.eax = 0x30000;
    regs.edx = 0x80;
    regs.ebx = 0x3FF00;
    regs.ecx = 0x200;
    ASSERT_TRUE(call_guest(player_gus_upload, 4));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(wait.count(), 1u) << "between the parts, whatever the wait flag";
    // 0x3FF00 + 0x200 passes 0x40000, so each part is 0x100 bytes; the register holds the card
    // address divided by 16.
    EXPECT_EQ(card->values_written(0x42), (std::vector<u32>{0x3FF0, 0x4000}));
    EXPECT_EQ(card->values_written(0x41), (std::vector<u32>{0xA1, 0xA1}));
    // The wait flag was 0, so the upload returned with its second part still under way; it is run
    // and its interrupt delivered here.
    card->run(1);
    regs.if_ = 1;
    EXPECT_TRUE(card->deliver());
    // Control bit 7 makes the card flip the top bit of each byte it stores, so 7 arrives as 0x87.
    for (u32 i = 0; i < 0x200; ++i) ASSERT_EQ(card->dram(0x3FF00 + i), static_cast<u8>(i * 7) ^ 0x80) << i;
    EXPECT_EQ(card->dma_bytes(), 0x200u);
    EXPECT_EQ(mem_read32(dma_state), 0u);
}

TEST_F(gus_dma_upload_test, the_direction_is_forced_to_the_card_and_the_wait_flag_waits) {
    recording_double wait(player_gus_wait_dma);
    push_arguments({1});
    regs.eax = 0x30000;
    regs.edx = 0x83;  // card to PC, auto-initialise: mode 4 once forced
    regs.ebx = 0x100;
    // 0x40 bytes from here cross neither a page nor a bank, so the one wait counted comes from the
    // flag.
    regs.ecx = 0x40;
    ASSERT_TRUE(call_guest(player_gus_upload, 4));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(wait.count(), 1u);
    EXPECT_EQ(mem_read8(dma_record::at(1) + dma_record::mode),
              player_image::dma_channels[1].base_mode | dma_record::auto_initialise);
    // 0x83 without the direction bit 1 is 0x81, and the control writer turns that into 0x80 | 0x21
    // = 0xA1; had bit 1 stayed, the value would be 0xA3.
    EXPECT_EQ(card->values_written(0x41), std::vector<u32>{0xA1});
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
