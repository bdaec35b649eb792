// The mixer on the fake clock: how many frames each call makes, the mix of
// the OPL2 and the DSP, and the sample ring between the mixer and the audio
// thread's refill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/core/log.h"
#include "host/core/ports.h"
#include "host/devices/opl2.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "tests/host/devices/sound_ports.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_fixture.h"

namespace {

constexpr u64 start_us = 7000000;

i32 constant_opl_sample;
i32 constant_opl() { return constant_opl_sample; }
i32 ramp_opl_step;
i32 ramp_opl() { return ++ramp_opl_step * 50; }

class sound_mixer_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        install_fake_clock(start_us);
        sample_ring = sample_ring_state{};
        reset_sound();
    }
    void TearDown() override {
        set_test_opl_source(nullptr);
        log_level = 0;
        remove_fake_clock();
        guest_fixture::TearDown();
    }
    // Mixes at t microseconds after the reset; the number of frames made.
    static u32 mix_at(u64 t) {
        const u32 before = sample_ring.write;
        fake_clock_now = start_us + t;
        mix_audio();
        return sample_ring.write - before;
    }
    static i16 left(u32 frame) { return sample_ring.frames[frame & (sample_ring_frames - 1)][0]; }
    static i16 right(u32 frame) { return sample_ring.frames[frame & (sample_ring_frames - 1)][1]; }
    // Frames numbered k in both channels, pushed in pieces of at most 2048.
    static void push_numbered(u32 count) {
        static i16 frames[2048][2];
        for (u32 done = 0; done < count;) {
            const u32 n = count - done < 2048 ? count - done : 2048;
            for (u32 i = 0; i < n; ++i) frames[i][0] = frames[i][1] = static_cast<i16>(done + i);
            sample_ring_push(frames[0], n);
            done += n;
        }
    }
};

TEST_F(sound_mixer_test, frames_follow_the_host_clock_at_44100_hz_and_at_most_200_ms_behind) {
    EXPECT_EQ(output_rate(), 44100u);
    EXPECT_EQ(mix_at(0), 0u);
    EXPECT_EQ(mix_at(10000), 441u);            // 10 ms after the reset
    EXPECT_EQ(mix_at(10010), 0u);              // not a whole frame yet
    EXPECT_EQ(mix_at(1010000), 8820u);         // a 1 s stall makes up 200 ms, not 44100 frames
    EXPECT_EQ(mixing_clock.produced, 44541u);  // the gap is skipped: the count is where the clock is
    EXPECT_EQ(mix_at(1020000), 441u);
    // Whole seconds and their remainder add up without drifting: 61 s in 1 s steps.
    for (u64 s = 2; s <= 62; ++s) mix_at(s * 1000000 + 20000);
    EXPECT_EQ(mixing_clock.produced, 62 * 44100u + 882u);
}

TEST_F(sound_mixer_test, a_clock_before_the_reset_makes_nothing) {
    fake_clock_now = start_us - 5000;
    mix_audio();
    EXPECT_EQ(sample_ring.write, 0u);
    EXPECT_EQ(mix_at(5000), 220u);
}

TEST_F(sound_mixer_test, without_sound_activity_every_frame_is_silence) {
    sample_ring.frames[3][0] = 77;  // stale data the mixer has to overwrite
    ASSERT_EQ(mix_at(100000), 4410u);
    for (u32 i = 0; i < 4410; ++i) ASSERT_EQ(left(i) | right(i), 0) << i;
}

TEST_F(sound_mixer_test, opl_samples_are_clamped_before_the_mix_and_the_sum_is_scaled_by_three_quarters) {
    struct {
        i32 opl;
        u8 dac_byte;  // direct output (10h); 80h is silence
        bool speaker;
        i16 mixed;
    } const cases[] = {
        {40000, 0x80, true, 24575},    // 32767 x 3 / 4, not 30000
        {-40000, 0x80, true, -24576},  // -32768 x 3 / 4
        {20032, 0xCE, true, 30000},    // 20032 + 19968 = 40000 is scaled, not clamped first
        {20032, 0xCE, false, 15024},   // the speaker off keeps the DAC out of the mix
        {32767, 0xFF, true, 32767},    // (32767 + 32512) x 3 / 4 = 48959, clamped
        {-32768, 0x00, true, -32768},  // (-65536) x 3 / 4 = -49152, clamped
        {-7, 0x80, true, -5},          // truncated toward zero
    };
    set_test_opl_source(constant_opl);
    for (const auto& c : cases) {
        fake_clock_now = start_us;
        reset_sound();
        sample_ring = sample_ring_state{};
        constant_opl_sample = c.opl;
        dsp_reset();
        if (c.speaker) dsp_write(0xD1);
        dsp_write(0x10);
        dsp_write(c.dac_byte);
        mix_at(1000);
        // Two OPL samples in, the resampler only holds the constant.
        EXPECT_EQ(left(10), c.mixed) << c.opl << " " << int{c.dac_byte};
        EXPECT_EQ(right(10), c.mixed) << c.opl << " " << int{c.dac_byte};
    }
}

TEST_F(sound_mixer_test, opl_is_resampled_linearly_one_opl_sample_late) {
    ramp_opl_step = 0;
    set_test_opl_source(ramp_opl);
    ASSERT_EQ(mix_at(10000), 441u);
    // Frame i (from 1) falls at OPL time i x 49716 / 44100; the chip's k-th
    // sample (50 k) is ready at time k, and the output interpolates between
    // the two newest, so it follows the ramp one OPL sample late.
    for (u32 i = 1; i <= 441; ++i) {
        const double opl_time = i * 49716.0 / 44100.0;
        const double expected = 50.0 * (opl_time - 1) * 3 / 4;
        EXPECT_NEAR(left(i - 1), expected, 1.5) << i;
    }
}

i32 opl_one_by_one() { return opl_generate(); }

TEST_F(sound_mixer_test, opl_chunks_made_in_one_block_sound_as_samples_made_one_by_one) {
    // A note with vibrato and tremolo on channel 0, mixed in calls of uneven
    // length (whole chunks of 2048 frames and pieces), once as the mixer
    // makes it and once from the synthesiser sample by sample.
    auto play = [&](bool one_by_one) {
        sample_ring = sample_ring_state{};
        fake_clock_now = start_us;
        reset_sound();
        set_test_opl_source(one_by_one ? opl_one_by_one : nullptr);
        const u8 writes[][2] = {{0x20, 0xe1}, {0x23, 0xc2}, {0x40, 0x10}, {0x43, 0x00}, {0x60, 0xf4}, {0x63, 0xa3},
                                {0x80, 0x35}, {0x83, 0x26}, {0xc0, 0x0b}, {0xbd, 0xc0}, {0xa0, 0x98}, {0xb0, 0x31}};
        for (const auto& w : writes) opl_write(w[0], w[1]);
        std::vector<i16> frames;
        u32 at = 0;
        for (u64 t : {1000u, 47000u, 93000u, 93020u, 160000u, 300000u}) {
            const u32 made = mix_at(t);
            for (u32 i = 0; i < made; ++i) frames.push_back(left(at + i));
            at += made;
        }
        return frames;
    };
    const std::vector<i16> block = play(false), single = play(true);
    ASSERT_EQ(block.size(), 13230u);
    ASSERT_EQ(single.size(), 13230u);
    EXPECT_EQ(block, single);
    EXPECT_NE(std::count(block.begin(), block.end(), i16{0}), static_cast<std::ptrdiff_t>(block.size()))
        << "the note sounds";
}

TEST_F(sound_mixer_test, the_ring_keeps_the_newest_32768_frames) {
    push_numbered(40000);
    EXPECT_EQ(sample_ring.write, 40000u);
    EXPECT_EQ(sample_ring.read, 40000u - 32768u);
    EXPECT_EQ(left(sample_ring.read), static_cast<i16>(40000 - 32768));
    EXPECT_EQ(left(39999), static_cast<i16>(39999));
}

TEST_F(sound_mixer_test, refill_drops_a_backlog_over_6144_frames_to_the_newest_2048) {
    static i16 block[audio_block_frames][2];
    push_numbered(7000);
    sample_ring_pull_block(block[0]);
    EXPECT_EQ(block[0][0], 7000 - 2048);
    EXPECT_EQ(block[1023][1], 7000 - 2048 + 1023);
    EXPECT_EQ(sample_ring.read, 7000u - 1024u);
    sample_ring_pull_block(block[0]);
    EXPECT_EQ(block[0][0], 7000 - 1024);
    EXPECT_EQ(block[1023][0], 6999);
    // 6144 waiting are not a backlog yet: they play from the oldest.
    sample_ring = sample_ring_state{};
    push_numbered(6144);
    sample_ring_pull_block(block[0]);
    EXPECT_EQ(block[0][0], 0);
    EXPECT_EQ(sample_ring.read, 1024u);
}

TEST_F(sound_mixer_test, refill_plays_silence_after_the_frames_that_wait) {
    static i16 block[audio_block_frames][2];
    for (auto& frame : block) frame[0] = frame[1] = 99;
    push_numbered(100);
    sample_ring_pull_block(block[0]);
    EXPECT_EQ(block[0][0], 0);
    EXPECT_EQ(block[99][0], 99);
    for (u32 i = 100; i < audio_block_frames; ++i) ASSERT_EQ(block[i][0] | block[i][1], 0) << i;
    EXPECT_EQ(sample_ring.read, 100u);
    sample_ring_pull_block(block[0]);  // an empty ring: a whole block of silence
    for (u32 i = 0; i < audio_block_frames; ++i) ASSERT_EQ(block[i][0] | block[i][1], 0) << i;
    EXPECT_EQ(sample_ring.read, 100u);
}

TEST_F(sound_mixer_test, the_ring_wraps_around_its_end) {
    static i16 block[audio_block_frames][2];
    sample_ring.read = sample_ring.write = 0xFFFFFF00u;  // free-running indices near their own wrap too
    push_numbered(1024);
    EXPECT_EQ(left(0xFFFFFF00u), 0);
    EXPECT_EQ(left(0), 256);
    sample_ring_pull_block(block[0]);
    for (u32 i = 0; i < audio_block_frames; ++i) ASSERT_EQ(block[i][0], static_cast<i16>(i)) << i;
    EXPECT_EQ(sample_ring.read, 0x300u);
}

TEST_F(sound_mixer_test, reset_sound_restarts_the_clock_and_quiets_the_sound_blaster) {
    dsp_reset();
    dsp_write(0xD1);
    dsp_write(0x40);
    dsp_write(0xA6);
    program_dma_channel1(0x20000, 16, false);
    mix_at(50000);
    fake_clock_now = start_us + 90000;
    reset_sound();
    EXPECT_EQ(mixing_clock.start_us, start_us + 90000);
    EXPECT_EQ(mixing_clock.produced, 0u);
    EXPECT_EQ(sb_dsp.speaker, 0);
    EXPECT_EQ(sb_dsp.time_constant, 0);
    for (const dma_channel& c : dma.channels) {
        EXPECT_EQ(c.masked, 1);
        EXPECT_EQ(c.base_address | c.current_count | c.page | c.mode, 0);
    }
    EXPECT_EQ(mix_at(100000), 441u);
}

// The time a wait is given for the Sound Blaster's interrupt: the mixer has
// not raised it when the clock stands there, and has one output frame (23 us)
// later, for blocks started between two mixes (a phase under way) and the
// next block of an auto-init transfer.
TEST_F(sound_mixer_test, the_next_sound_event_lies_one_frame_before_the_blocks_interrupt) {
    struct {
        u8 time_constant;
        u32 samples;
        bool auto_init;
        u64 started_at, mixed_to;  // us after the reset
    } const cases[] = {
        {0xA6, 2048, false, 0, 0},           // 11111 Hz
        {0xA6, 2048, false, 3001, 40000},    // partly played when asked
        {0xD3, 777, false, 12345, 12345},    // 23256 Hz, above half the output rate
        {0x83, 4096, true, 999, 250000},     // 8000 Hz, the second block under way
        {0x06, 1, false, 100, 100},          // 4000 Hz, one sample
        {0xE9, 65536, true, 77777, 900000},  // 43478 Hz, a whole 64 KiB block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.time_constant} << std::dec << " " << c.samples);
        reset_sound();
        EXPECT_EQ(next_sound_event_us(), ~u64{0}) << "no block";
        program_dma_channel1(0x20000, c.auto_init ? c.samples : 65536, c.auto_init);
        dsp_write(0x40);
        dsp_write(c.time_constant);
        mix_at(c.started_at);
        const u32 length = c.samples - 1;
        if (c.auto_init) {
            dsp_write(0x48);
            dsp_write(static_cast<u8>(length));
            dsp_write(static_cast<u8>(length >> 8));
            dsp_write(0x1C);
        } else {
            dsp_write(0x14);
            dsp_write(static_cast<u8>(length));
            dsp_write(static_cast<u8>(length >> 8));
        }
        mix_at(c.mixed_to);
        ASSERT_FALSE(take_sb_irq());
        for (int block = 0; block < (c.auto_init ? 2 : 1); ++block) {
            const u64 at = next_sound_event_us();
            ASSERT_NE(at, ~u64{0}) << block;
            ASSERT_GE(at, fake_clock_now) << block;
            // There a tenth of a second at a time, as the time slices mix (the
            // mixer drops what lies 200 ms behind).
            while (fake_clock_now < at) {
                fake_clock_now = at - fake_clock_now > 100000 ? fake_clock_now + 100000 : at;
                mix_audio();
            }
            EXPECT_FALSE(take_sb_irq()) << block << ": raised before " << at;
            fake_clock_now = at + 23;
            mix_audio();
            EXPECT_TRUE(take_sb_irq()) << block << ": not raised by " << at + 23;
        }
        if (!c.auto_init) {
            EXPECT_EQ(next_sound_event_us(), ~u64{0}) << "the single block is over";
        }
    }
}

// No event while the block cannot end: paused, or its channel masked.
TEST_F(sound_mixer_test, a_paused_or_masked_block_has_no_next_sound_event) {
    for (const bool pause : {true, false}) {
        reset_sound();
        program_dma_channel1(0x20000, 65536, false);
        dsp_write(0x40);
        dsp_write(0xA6);
        dsp_write(0x14);
        dsp_write(0xFF);
        dsp_write(0x0F);
        ASSERT_NE(next_sound_event_us(), ~u64{0});
        if (pause)
            dsp_write(0xD0);
        else
            port_out8(0x0A, 0x05);
        EXPECT_EQ(next_sound_event_us(), ~u64{0}) << (pause ? "paused" : "masked");
    }
}

}  // namespace
