// The Sound Blaster DSP and the DMA controller through the port dispatch, the
// way a DOS sound driver programs them, with the DAC values the mixer asks
// for one output frame at a time.
#include <gtest/gtest.h>

#include <vector>

#include "host/core/log.h"
#include "host/core/pic.h"
#include "host/core/ports.h"
#include "host/devices/opl2.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "tests/host/devices/sound_ports.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

constexpr u32 buffer_address = 0x23000;  // page 2, offset 3000h

class sound_blaster_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        install_fake_clock(3000000);
        reset_sound();
        pic = pic_state{};
    }
    void TearDown() override {
        log_level = 0;
        remove_fake_clock();
        guest_fixture::TearDown();
    }
    // Bytes b(i) in guest memory at the DMA buffer.
    template <typename byte_at>
    static void fill_buffer(u32 bytes, byte_at b) {
        for (u32 i = 0; i < bytes; ++i) guest_ptr(buffer_address)[i] = static_cast<u8>(b(i));
    }
    // n DSP samples at one DSP sample per output frame; the interrupts raised.
    static u32 play_samples(u32 n, std::vector<i32>* dac = nullptr) {
        u32 irqs = 0;
        for (u32 i = 0; i < n; ++i) {
            const i32 value = sb_output(1.0);
            if (dac) dac->push_back(value);
            irqs += static_cast<u32>(take_sb_irq());
        }
        return irqs;
    }
    static u16 read_pair(u16 port) {
        const u8 low = port_in8(port);
        return static_cast<u16>(port_in8(port) << 8 | low);
    }
};

TEST_F(sound_blaster_test, reset_puts_aah_in_the_fifo_and_22eh_reports_it) {
    port_out8(0x226, 1);
    EXPECT_EQ(port_in8(0x22E), 0x7F);  // armed only: no data yet
    port_out8(0x226, 0);
    EXPECT_EQ(port_in8(0x22E), 0xFF);
    EXPECT_EQ(port_in8(0x22A), 0xAA);
    EXPECT_EQ(port_in8(0x22A), 0xFF);
    EXPECT_EQ(port_in8(0x22E), 0x7F);
    EXPECT_EQ(port_in8(0x22C), 0x7F);  // always ready for a command
    port_out8(0x226, 0);               // 0 without 1 before it is no reset
    EXPECT_EQ(port_in8(0x22E), 0x7F);
}

TEST_F(sound_blaster_test, commands_answer_through_the_fifo) {
    struct {
        std::vector<u8> bytes;
        std::vector<u8> answer;
    } const cases[] = {
        {{0xE1}, {0x02, 0x01}},        // DSP version 2.01
        {{0xE0, 0x55}, {0xAA}},        // identification: the byte inverted
        {{0xE4, 0x3C, 0xE8}, {0x3C}},  // test register
        {{0xD8}, {0x00}},              // speaker status: off after a reset
        {{0xD1, 0xD8}, {0xFF}},
        {{0xD1, 0xD3, 0xD8}, {0x00}},
        {{0x20}, {0x80}},  // direct input: silence
        {{0xF8}, {0x00}},
        {{0x38, 0x12, 0xE1}, {0x02, 0x01}},  // 38h takes its parameter and does nothing
    };
    for (const auto& c : cases) {
        ASSERT_EQ(dsp_reset(), 0xAA);
        for (u8 b : c.bytes) dsp_write(b);
        for (u8 expected : c.answer) EXPECT_EQ(dsp_read(), expected) << std::hex << int{c.bytes[0]};
        EXPECT_EQ(port_in8(0x22E), 0x7F) << std::hex << int{c.bytes[0]};
    }
}

TEST_F(sound_blaster_test, the_fifo_holds_16_bytes_and_drops_the_rest) {
    dsp_reset();
    dsp_read();
    dsp_write(0xE4);
    dsp_write(0x5A);
    for (int i = 0; i < 20; ++i) dsp_write(0xE8);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(port_in8(0x22A), 0x5A) << i;
    EXPECT_EQ(port_in8(0x22A), 0xFF);
}

TEST_F(sound_blaster_test, reset_keeps_time_constant_block_length_and_test_register) {
    dsp_reset();
    for (u8 b : {0x40, 0xA6, 0x48, 0x10, 0x02, 0xE4, 0x77, 0xD1, 0x10, 0xF0}) dsp_write(b);
    dsp_reset();
    EXPECT_EQ(sb_dsp.time_constant, 0xA6);
    EXPECT_EQ(sb_dsp.block_length, 0x210u);
    EXPECT_EQ(sb_dsp.test_register, 0x77);
    EXPECT_EQ(sb_dsp.speaker, 0);
    EXPECT_EQ(sb_dsp.current_sample, 0);
    EXPECT_EQ(sb_output(1.0), 0);
}

TEST_F(sound_blaster_test, unknown_commands_are_logged_at_trace_level) {
    log_level = 2;
    log_capture log;
    dsp_write(0x38);
    dsp_write(0x00);
    dsp_write(0x99);
    EXPECT_TRUE(log.contains("sb: command 38"));
    EXPECT_TRUE(log.contains("sb: command 99"));
}

TEST_F(sound_blaster_test, port_traces_at_log_level_3) {
    log_level = 3;
    log_capture log;
    port_out8(0x22C, 0xE1);
    port_in8(0x22A);
    EXPECT_TRUE(log.contains("audio out 22c <- e1"));
    EXPECT_TRUE(log.contains("audio in  22a -> 02"));
}

TEST_F(sound_blaster_test, direct_output_holds_the_dac_until_another_command) {
    dsp_write(0x10);
    dsp_write(0xC0);
    EXPECT_EQ(sb_output(1.0), 0x4000);
    EXPECT_EQ(sb_output(0.0), 0x4000);
    dsp_write(0xD1);  // the last command is no longer 10h
    EXPECT_EQ(sb_output(1.0), 0);
}

TEST_F(sound_blaster_test, single_cycle_block_plays_its_samples_then_raises_one_irq) {
    fill_buffer(4096, [](u32 i) { return i & 0xFF; });
    program_dma_channel1(buffer_address, 4096, false);
    dsp_write(0x40);
    dsp_write(0xA6);
    dsp_write(0x14);
    dsp_write(0xFF);
    dsp_write(0x0F);
    EXPECT_NEAR(sb_dsp.sample_rate, 11111.1, 0.05);  // 1000000 / 90
    std::vector<i32> dac;
    EXPECT_EQ(play_samples(4095, &dac), 0u);
    EXPECT_EQ(play_samples(1, &dac), 1u);
    EXPECT_FALSE(sb_dsp.dma_active);
    EXPECT_EQ(play_samples(100), 0u);
    // With a step of one sample the phase is 0 after each fetch: the value is
    // the byte before the one just fetched.
    EXPECT_EQ(dac[0], 0);
    EXPECT_EQ(dac[1], -0x8000);
    EXPECT_EQ(dac[0x80], -0x100);
    EXPECT_EQ(dac[4095], 0x7E00);
    EXPECT_EQ(sb_output(1.0), 0);  // inactive after 14h: silence
    // The channel reached its terminal count and masked itself.
    EXPECT_EQ(dma.channels[1].masked, 1);
    EXPECT_EQ(port_in8(0x08), 0x02);
    EXPECT_EQ(port_in8(0x08), 0x00);
}

TEST_F(sound_blaster_test, dsp_samples_are_interpolated_by_the_step) {
    fill_buffer(8, [](u32 i) { return i % 2 ? 0xC0 : 0x80; });  // 0, 4000h, 0, ...
    program_dma_channel1(buffer_address, 8, false);
    dsp_write(0x40);
    dsp_write(0x9C);  // 10000 Hz
    dsp_write(0x14);
    dsp_write(0x07);
    dsp_write(0x00);
    // A step of 0.25: previous + (current - previous) x phase.
    const i32 expected[] = {0, 0, 0, 0, 0, 0, 0, 0, 0x1000, 0x2000, 0x3000, 0x4000, 0x3000};
    for (u32 i = 0; i < sizeof expected / sizeof expected[0]; ++i) EXPECT_EQ(sb_output(0.25), expected[i]) << i;
}

TEST_F(sound_blaster_test, auto_init_repeats_blocks_with_an_irq_each_until_dah) {
    fill_buffer(2048, [](u32 i) { return 0x80 + (i & 0x3F); });
    program_dma_channel1(buffer_address, 2048, true);
    dsp_write(0x40);
    dsp_write(0xD3);
    dsp_write(0x48);
    dsp_write(0xFF);  // 1023: blocks of 1024
    dsp_write(0x03);
    dsp_write(0x1C);
    for (int block = 0; block < 5; ++block) {
        EXPECT_EQ(play_samples(1023), 0u) << block;
        EXPECT_EQ(play_samples(1), 1u) << block;
    }
    play_samples(100);
    dsp_write(0xDA);  // the block under way is the last
    EXPECT_EQ(play_samples(923), 0u);
    EXPECT_EQ(play_samples(1), 1u);
    EXPECT_FALSE(sb_dsp.dma_active);
    EXPECT_EQ(play_samples(4096), 0u);
}

TEST_F(sound_blaster_test, an_auto_init_channel_wraps_to_its_base_and_flags_terminal_count_until_read) {
    fill_buffer(1024, [](u32 i) { return i < 1023 ? 0x90 : 0xF0; });
    program_dma_channel1(buffer_address, 1024, true);
    dsp_write(0x40);
    dsp_write(0xD3);
    dsp_write(0x48);
    dsp_write(0xFF);
    dsp_write(0x0F);  // a DSP block longer than the DMA buffer
    dsp_write(0x1C);
    play_samples(1023);
    EXPECT_EQ(read_pair(0x02), (buffer_address + 1023) & 0xFFFF);
    EXPECT_EQ(read_pair(0x03), 0);
    std::vector<i32> dac;
    play_samples(2, &dac);
    EXPECT_EQ(dac[1], 0x7000);                 // the buffer's last byte,
    EXPECT_EQ(sb_dsp.current_sample, 0x1000);  // then its first again
    EXPECT_EQ(read_pair(0x02), (buffer_address + 1) & 0xFFFF);
    EXPECT_EQ(read_pair(0x03), 1022);
    EXPECT_EQ(dma.channels[1].masked, 0);
    EXPECT_EQ(port_in8(0x08), 0x02);
    EXPECT_EQ(port_in8(0x08), 0x00);
}

TEST_F(sound_blaster_test, masking_channel_1_freezes_the_dac_and_the_block) {
    fill_buffer(64, [](u32 i) { return 0x81 + i; });
    program_dma_channel1(buffer_address, 64, false);
    dsp_write(0x40);
    dsp_write(0xD3);
    dsp_write(0x14);
    dsp_write(0x3F);
    dsp_write(0x00);
    std::vector<i32> dac;
    play_samples(10, &dac);
    port_out8(0x0A, 0x05);
    EXPECT_EQ(play_samples(500, &dac), 0u);
    for (u32 i = 10; i < dac.size(); ++i) ASSERT_EQ(dac[i], 0x0A00) << i;  // byte 9, the last one fetched
    EXPECT_EQ(sb_dsp.remaining, 54u);
    port_out8(0x0A, 0x01);
    EXPECT_EQ(play_samples(53), 0u);
    EXPECT_EQ(play_samples(1), 1u);
}

TEST_F(sound_blaster_test, irq_commands_raise_the_interrupt_at_once_and_22eh_acknowledges_it) {
    for (u8 command : {0x80, 0x24, 0xF2}) {
        dsp_reset();
        dsp_read();
        dsp_write(command);
        if (command != 0xF2) {
            EXPECT_FALSE(sb_irq_pending());  // the two parameters first
            dsp_write(0x10);
            dsp_write(0x00);
        }
        EXPECT_TRUE(sb_irq_pending()) << std::hex << int{command};
        EXPECT_FALSE(sb_dsp.dma_active);
        // The request shows at the master's port 20h as bit 7.
        EXPECT_EQ(port_in8(0x20), 0x80);
        EXPECT_EQ(port_in8(0xA0), 0x00);
        port_in8(0x22E);
        EXPECT_FALSE(sb_irq_pending());
        EXPECT_EQ(port_in8(0x20), 0x00);
    }
    dsp_write(0xF2);
    EXPECT_EQ(take_sb_irq(), 1);
    EXPECT_EQ(take_sb_irq(), 0);
    EXPECT_EQ(sb_irq_line(), 7u);
}

TEST_F(sound_blaster_test, decrement_mode_walks_the_buffer_down) {
    fill_buffer(4, [](u32 i) { return 0x80 + 0x10 * i; });
    program_dma_channel1(buffer_address + 3, 4, false);
    port_out8(0x0B, 0x69);  // single, address decrement, channel 1
    dsp_write(0x40);
    dsp_write(0xD3);
    dsp_write(0x14);
    dsp_write(0x03);
    dsp_write(0x00);
    std::vector<i32> dac;
    EXPECT_EQ(play_samples(4, &dac), 1u);
    EXPECT_EQ(dac, (std::vector<i32>{0, 0x3000, 0x2000, 0x1000}));
}

TEST_F(sound_blaster_test, dma_registers_read_back_by_the_flip_flop) {
    port_out8(0x0C, 0);
    port_out8(0x06, 0x34);  // channel 3 address
    port_out8(0x06, 0x12);
    port_out8(0x81, 0x07);  // channel 2 page
    EXPECT_EQ(read_pair(0x06), 0x1234);
    EXPECT_EQ(dma.channels[3].base_address, 0x1234);
    EXPECT_EQ(port_in8(0x81), 0x07);
    EXPECT_EQ(port_in8(0x80), 0xFF);  // not a page register
    // A read toggles the flip-flop too: after one write and one read the
    // next write is a low byte again.
    port_out8(0x06, 0x78);
    port_in8(0x06);
    port_out8(0x06, 0x9A);
    EXPECT_EQ(dma.channels[3].base_address, 0x129A);
    // Masks: single, all, none, by bits.
    port_out8(0x0E, 0);
    for (const dma_channel& c : dma.channels) EXPECT_EQ(c.masked, 0);
    port_out8(0x0F, 0x05);
    EXPECT_EQ(dma.channels[0].masked + dma.channels[2].masked, 2);
    EXPECT_EQ(dma.channels[1].masked + dma.channels[3].masked, 0);
    port_out8(0x0D, 0);
    for (const dma_channel& c : dma.channels) EXPECT_EQ(c.masked, 1);
    for (u16 port : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}) EXPECT_EQ(port_in8(port), 0xFF) << port;
}

TEST_F(sound_blaster_test, other_cards_and_ports_read_ffh_and_opl_ports_reach_the_chip) {
    for (u16 port :
         {0x221, 0x223, 0x226, 0x22B, 0x22F, 0x240, 0x24E, 0x26A, 0x28C, 0xC0, 0xDF, 0x330, 0x331, 0x389, 0x38A, 0x38B})
        EXPECT_EQ(port_in8(port), 0xFF) << std::hex << port;
    for (u16 port : {0x388, 0x228, 0x220}) {
        port_out8(port, static_cast<u8>(port));
        EXPECT_EQ(opl_latched_address(), static_cast<u8>(port)) << std::hex << port;
    }
    port_out8(0x24C, 0xE1);  // another base: nothing reaches the DSP
    EXPECT_EQ(port_in8(0x22E), 0x7F);
    // The sound ports are not unknown ports: no trace at level 2.
    log_level = 2;
    log_capture log;
    port_in8(0x240);
    port_out8(0x38A, 1);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
