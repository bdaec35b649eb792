// The DMA starts on the test image's channel table and the real 8237 model:
// the port writes in order with interrupts off, what the controller holds
// afterwards, the record's fields, the count for the edge lengths, the
// auto-initialise bit, the caller's interrupt flag, the unmask; and the
// Sound Blaster's DSP playing the bytes the channel was pointed at.
#include <vector>

#include "host/devices/sound_blaster.h"
#include "player/sound/dma_channel_record.h"
#include "player/sound/entries.h"
#include "tests/player/player_image.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;
namespace record = dma_channel_record;

// Starts DMA channels through the player's routines and compares three views of each start: the
// recorded port writes, the channel's record in guest memory and the state of the controller
// model. start() empties the recording, passes channel, address and length in EAX, EDX and EBX,
// and checks the registers that come back, so the tests can look at one start at a time. A
// recorded write holds the port, the value and the interrupt flag at that moment. The image data
// has to be in place first, since the ports and mode values come from the channel records.
class dma_programming_test : public player_interrupts_fixture {
protected:
    void SetUp() override {
        player_interrupts_fixture::SetUp();
        write_player_image_data();
    }

    // A start on a channel; the registers checked against the contract.
    void start(recompiled_fn routine, u32 channel, u32 address, u32 length) {
        recorded_port_writes.clear();
        regs.eax = channel;
        regs.edx = address;
        regs.ebx = length;
        ASSERT_TRUE(call_guest(routine));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // The three registers that are not preserved have fixed results as well: the unmask value,
        // the record's address and the mask port. The first and last match the final port write of
        // the sequence.
        EXPECT_EQ(regs.eax, mem_read32(record::at(channel) + record::unmask_value));
        EXPECT_EQ(regs.ebx, record::at(channel));
        EXPECT_EQ(regs.edx, mem_read32(record::at(channel) + record::mask_port));
    }
};

TEST_F(dma_programming_test, a_start_on_channel_1_programs_the_controller_in_order_with_interrupts_off) {
    const u32 channel_1 = record::at(1);
    // The table's own values are checked first, so that a wrong record shows up here and not as a
    // puzzling difference in the write sequence below.
    EXPECT_EQ(mem_read32(channel_1 + record::address_port), 0x02u);
    EXPECT_EQ(mem_read32(channel_1 + record::count_port), 0x03u);
    EXPECT_EQ(mem_read32(channel_1 + record::page_port), 0x83u);
    EXPECT_EQ(mem_read32(channel_1 + record::mask_port), 0x0au);
    EXPECT_EQ(mem_read32(channel_1 + record::mode_port), 0x0bu);
    EXPECT_EQ(mem_read32(channel_1 + record::flip_flop_port), 0x0cu);
    EXPECT_EQ(mem_read32(channel_1 + record::mask_value), 0x05u);
    EXPECT_EQ(mem_read32(channel_1 + record::unmask_value), 0x01u);
    EXPECT_EQ(mem_read32(channel_1 + record::base_mode), 0x49u);
    // A pattern the start has no reason to touch; it is read back at the end to show that the
    // neighbouring fields are written without spilling into this one.
    mem_write32(channel_1 + record::state_flags, 0xa5a5a512);

    start(player_dma_start, 1, 0x12345, 4096);
    // The channel is masked while its registers are half written, and unmasked last. Each
    // flip-flop clear makes the next byte the low one: 0x12345 goes out as 0x45, 0x23 and page
    // 0x01, and 4096 less one, 0x0fff, as 0xff, 0x0f. The third figure of each entry is the
    // interrupt flag, 0 throughout, because an interrupt handler using the controller between two
    // bytes would upset their order.
    EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{0x0a, 0x05, 0},
                                                             {0x0b, 0x49, 0},
                                                             {0x0c, 0x00, 0},
                                                             {0x02, 0x45, 0},
                                                             {0x02, 0x23, 0},
                                                             {0x83, 0x01, 0},
                                                             {0x0c, 0x00, 0},
                                                             {0x03, 0xff, 0},
                                                             {0x03, 0x0f, 0},
                                                             {0x0a, 0x01, 0}}));
    EXPECT_EQ(regs.if_, 1);
    const dma_channel& c = dma.channels[1];
    EXPECT_EQ(c.page, 1);
    EXPECT_EQ(c.base_address, 0x2345);
    EXPECT_EQ(c.current_address, 0x2345);
    EXPECT_EQ(c.base_count, 0x0fff);
    EXPECT_EQ(c.mode, 0x49);
    EXPECT_EQ(c.masked, 0);
    // Address and count are two bytes each, so the flip-flop is back at the low byte after both.
    EXPECT_EQ(dma.flip_flop, 0u);
    EXPECT_EQ(mem_read8(channel_1 + record::mode), 0x49u);
    EXPECT_EQ(mem_read32(channel_1 + record::page), 1u);
    EXPECT_EQ(mem_read32(channel_1 + record::address), 0x12345u);
    EXPECT_EQ(mem_read32(channel_1 + record::state_flags), 0xa5a5a512u);
}

TEST_F(dma_programming_test, the_count_register_holds_the_length_less_one_in_16_bits) {
    struct {
        u32 length;
        u8 low, high;
    } const cases[] = {
        {0, 0xff, 0xff}, {1, 0x00, 0x00}, {2, 0x01, 0x00}, {4096, 0xff, 0x0f}, {65536, 0xff, 0xff}, {65537, 0x00, 0x00},
    };
    // The 8237 moves one byte more than its count. Length 0 wraps to 0xffff and so asks for 65536
    // bytes, the same as length 65536, while 65537 loses its top bit and asks for a single byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        start(player_dma_start, 1, 0x30000, c.length);
        EXPECT_EQ(writes_to(0x03), (std::vector<port_write>{{0x03, c.low, 0}, {0x03, c.high, 0}}));
        EXPECT_EQ(dma.channels[1].base_count, c.low | c.high << 8);
    }
}

TEST_F(dma_programming_test, the_page_is_the_address_shifted_arithmetically) {
    struct {
        u32 address, page;
        u8 page_byte;
    } const cases[] = {{0x0ffff, 0, 0x00}, {0x9fff0, 9, 0x09}, {0x9abcdef0, 0xffff9abc, 0xbc}};
    // With bit 31 set the shift brings in ones: 0x9abcdef0 gives 0xffff9abc. The record keeps all
    // 32 bits, the page port gets only the low byte, 0xbc. The first row's 16 bytes run over a 64
    // KiB boundary, yet the page follows from the start address alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        start(player_dma_start, 3, c.address, 16);
        EXPECT_EQ(mem_read32(record::at(3) + record::page), c.page);
        EXPECT_EQ(mem_read32(record::at(3) + record::address), c.address);
        EXPECT_EQ(writes_to(0x82), (std::vector<port_write>{{0x82, c.page_byte, 0}}));
        EXPECT_EQ(dma.channels[3].page, c.page_byte);
        EXPECT_EQ(dma.channels[3].base_address, c.address & 0xffff);
    }
}

TEST_F(dma_programming_test, the_auto_start_sets_the_auto_initialise_bit_of_the_mode) {
    struct {
        u8 base_mode, mode;
    } const cases[] = {{0x49, 0x59}, {0x59, 0x59}};
    // 0x49 with bit 0x10 set is 0x59. The second row has the bit already and must stay the same,
    // which tells setting the bit from adding it: that would give 0x69.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base_mode);
        mem_write8(record::at(1) + record::base_mode, c.base_mode);
        start(player_dma_start_auto, 1, 0x12345, 4096);
        EXPECT_EQ(writes_to(0x0b), (std::vector<port_write>{{0x0b, c.mode, 0}}));
        EXPECT_EQ(mem_read8(record::at(1) + record::mode), c.mode);
        // The bit goes into the mode field and the port, not into the base mode, so a later plain
        // start on the channel is not turned into an auto-initialised one.
        EXPECT_EQ(mem_read8(record::at(1) + record::base_mode), c.base_mode);
        EXPECT_EQ(dma.channels[1].mode & dma_mode_auto_init, dma_mode_auto_init);
        EXPECT_EQ(recorded_port_writes.size(), 10u);
    }
}

TEST_F(dma_programming_test, a_start_gives_the_caller_its_interrupt_flag_back) {
    // With the flag at 0 on entry, a routine that simply enabled interrupts at its end would fail
    // here; the flag has to be put back as it was found.
    for (const u8 flag : {0, 1}) {
        for (recompiled_fn routine : {player_dma_start, player_dma_start_auto}) {
            SCOPED_TRACE(flag);
            regs.if_ = flag;
            start(routine, 1, 0x20000, 512);
            EXPECT_EQ(regs.if_, flag);
            for (const port_write& w : recorded_port_writes) EXPECT_EQ(w.interrupt_flag, 0);
        }
    }
}

TEST_F(dma_programming_test, the_second_controllers_channels_use_their_own_ports) {
    start(player_dma_start, 5, 0x40000, 0x2000);
    // The sequence is the same as on channel 1, only the ports differ. The mask values count
    // within the second controller: channel 5 is its number 1, so 0x05 masks (1 with bit 2 set)
    // and 0x01 unmasks. Length 0x2000 less one is 0x1fff, sent as 0xff, 0x1f.
    EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{0xd4, 0x05, 0},
                                                             {0xd6, 0x49, 0},
                                                             {0xd8, 0x00, 0},
                                                             {0xc4, 0x00, 0},
                                                             {0xc4, 0x00, 0},
                                                             {0x8b, 0x04, 0},
                                                             {0xd8, 0x00, 0},
                                                             {0xc6, 0xff, 0},
                                                             {0xc6, 0x1f, 0},
                                                             {0xd4, 0x01, 0}}));
}

TEST_F(dma_programming_test, unmask_writes_the_unmask_value_and_keeps_the_other_registers) {
    struct {
        u32 channel;
        u16 port;
        u8 value;
    } const cases[] = {{1, 0x0a, 0x01}, {3, 0x0a, 0x03}, {6, 0xd4, 0x02}};
    // Channel 6 is number 2 on the second controller, hence the value 2 at port 0xd4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        recorded_port_writes.clear();
        const u8 flag = regs.if_;
        regs.eax = c.channel;
        ASSERT_TRUE(call_guest(player_dma_unmask));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, c.value);
        EXPECT_EQ(regs.if_, flag);
        // One single write cannot be split by an interrupt, so unmask leaves the flag alone and
        // the write is recorded with the caller's own flag.
        EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{c.port, c.value, flag}}));
    }
    EXPECT_EQ(dma.channels[1].masked, 0);
    EXPECT_EQ(dma.channels[3].masked, 0);
}

// The DSP's 8-bit single-cycle output through channel 1: what it plays is
// the block the start pointed the channel at.
TEST_F(dma_programming_test, the_dsp_plays_the_bytes_the_channel_was_started_on) {
    constexpr u32 buffer = 0x2fff0;  // crosses no page: 16 bytes before 30000h
    const u8 samples[] = {0x80, 0x90, 0xa0, 0x10, 0xff, 0x00, 0x7f, 0x81};
    for (u32 i = 0; i < std::size(samples); ++i) mem_write8(buffer + i, samples[i]);
    // A marker right behind the block: a channel started one byte too far on would play it as the
    // last sample.
    mem_write8(buffer + std::size(samples), 0x55);
    start(player_dma_start, 1, buffer, std::size(samples));
    // The DSP too takes its length less one, so 8 samples are sent as 7, low byte first.
    const u32 length = std::size(samples) - 1;
    for (const u8 b : {u8{0x14}, static_cast<u8>(length), static_cast<u8>(length >> 8)}) port_out8(0x22c, b);
    std::vector<i32> played;
    for (u32 i = 0; i < std::size(samples); ++i) {
        sb_output(1.0);
        played.push_back(sb_dsp.current_sample);
    }
    std::vector<i32> expected;
    // Unsigned bytes centred on 0x80 become signed 16-bit values: 0x80 gives 0, 0xff gives 32512
    // and 0x00 gives -32768.
    for (const u8 b : samples) expected.push_back((b << 8) - 0x8000);
    EXPECT_EQ(played, expected);
    // Mode 0x49 has no auto-initialise bit, so the controller masks the channel at the end of the
    // block instead of reloading it.
    EXPECT_EQ(dma.channels[1].masked, 1);  // the count ran out
    EXPECT_TRUE(sb_irq_pending());
}

}  // namespace
