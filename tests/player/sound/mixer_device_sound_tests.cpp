// The Sound-Blaster-side mixer device heard: device 16 started through the
// real interface, mixer instance and Sound Blaster driver on the DSP, 8237
// and interrupt controller models, the time slice on the fake clock
// delivering the card's block interrupts to the driver's handler, which
// refills the half just played through the mixer; the sample ring written
// to a WAV file and measured with sox.
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/time_slice.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "player/sound/entries.h"
#include "player/sound/mixer_instance.h"
#include "player/sound/mixer_voice.h"
#include "player/sound/sound_device_settings.h"
#include "player/sound/sound_interface_state.h"
#include "player/sound/sound_stream_hooks.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/sb_driver_state.h"
#include "tests/player/player_image.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/player/ring_note.h"
#include "tests/support/fake_clock.h"
#include "tests/support/picture_files.h"
#include "tests/support/sound_files.h"

namespace {

using namespace zuzi;
namespace settings = sound_device_settings;

constexpr u32 loop_bytes = 32, tail_bytes = 1024;
constexpr u32 loop_sample = 0x200000;
constexpr u32 card_vector = 0x0F;  // IRQ 7
constexpr u32 refills_per_second = 20;

class mixer_device_sound_test : public player_interrupts_fixture {
protected:
    void SetUp() override {
        player_interrupts_fixture::SetUp();
        write_player_image_data();
        folder_ = make_test_folder("mixer_device_sound");
        mem_write32(settings::sb_port, 0x220);
        mem_write32(settings::sb_dma_channel, 1);
        mem_write32(settings::sb_irq, 7);
        mem_write32(settings::sb_mixer_rate_index, 3);
        mem_write32(settings::sb_mixer_voices, 4);
        fake_clock_read_step = 100;  // the clock moves on while the driver polls
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        player_interrupts_fixture::TearDown();
    }

    std::string folder_;
};

TEST_F(mixer_device_sound_test, a_one_cycle_loop_at_period_428_sounds_at_its_note) {
    // 1. Twenty refills a second (the driver's rate has no default); no
    // BLASTER variable in this machine's environment: the settings stay.
    regs.eax = sound_device::sb_mixer;
    regs.edx = refills_per_second;
    ASSERT_TRUE(call_guest(player_sound_set_refill_rate));
    regs.eax = sound_device::sb_mixer;
    cycle_budget = 1;  // time slices while the driver tests the card's line
    ASSERT_TRUE(call_guest(player_sound_init));
    ASSERT_EQ(regs.eax, 0u) << "device 16 started";
    EXPECT_EQ(mem_read32(settings::sb_rate_in_use), 21739u) << "rate index 3, 22000 Hz, as the card gives it";
    EXPECT_EQ(get_pm_vector(card_vector), player_sb_auto_isr_address);
    EXPECT_EQ(mem_read32(mixer_instance::sb + mixer_instance::voice_count), 4u);
    EXPECT_EQ(mem_read32(mixer_instance::sb + mixer_instance::rate), 21739u);
    EXPECT_EQ(mem_read32(sound_stream_hooks::sb_refill_callback), player_mixer_sb_refill_address);
    EXPECT_EQ(sb_dsp.time_constant, 210);

    // 2. One cycle of a sine in 32 bytes, followed by copies of itself as
    // the mixer's sample loader leaves its loops.
    for (u32 i = 0; i < loop_bytes + tail_bytes; ++i) {
        const double phase = 2 * std::numbers::pi * (i % loop_bytes) / loop_bytes;
        mem_write8(loop_sample + i, static_cast<u8>(static_cast<i32>(std::lround(120 * std::sin(phase)))));
    }
    const u32 voice = mixer_instance::voice(mixer_instance::sb, 0);
    for (u32 s = 0; s < 2; ++s) {
        mem_write32(voice + mixer_voice::segment_start + 4 * s, loop_sample);
        mem_write32(voice + mixer_voice::segment_end + 4 * s, loop_sample + loop_bytes);
    }
    mem_write8(voice + mixer_voice::volume, 64);
    regs.eax = 0;
    regs.edx = 428;
    ASSERT_TRUE(call_guest(player_mixer_sb_set_period));
    EXPECT_EQ(regs.edx, 12607u) << "the step at 21739 Hz";

    // 3. Two seconds of the ring from the second block interrupt on, the
    // halves filled before the voice was set having played.
    std::vector<i16> left;
    const u32 interrupts_before = mem_read32(sb_driver_state::interrupt_count);
    u32 read_at = sample_ring.write;
    ASSERT_TRUE(
        bounded_wait("two seconds of the ring from the second block interrupt on", {.guest_us = 10'000'000}, [&] {
            while (left.size() < 2 * mix_rate) {
                fake_clock_now += 500;
                time_slice();
                for (; read_at != sample_ring.write; ++read_at)
                    if (mem_read32(sb_driver_state::interrupt_count) - interrupts_before >= 2)
                        left.push_back(sample_ring.frames[read_at & (sample_ring_frames - 1)][0]);
            }
        }));
    EXPECT_GE(mem_read32(sb_driver_state::interrupt_count) - interrupts_before, 2 * refills_per_second);

    // 4. sox's rough frequency follows the signal's slope, which the steps
    // of the held samples would raise: the note is taken below 1 kHz.
    const double note = 3579968.0 / 428 / loop_bytes;
    const double heard = low_note_frequency(folder_, left);
    EXPECT_NEAR(heard, note, note / 100);
#if !defined(_WIN32)
    // The Windows side, with no sox, works the note out itself: the same
    // figure (sox prints whole hertz).
    EXPECT_NEAR(worked_out_note_frequency(left), heard, 0.5 + 1e-3);
#endif
    // A quarter of the range, the voice's share of four, at the DSP's
    // three quarters of full scale.
    const std::string path = folder_ + "/device16.wav";
    ASSERT_TRUE(write_wav(path, left, mix_rate));
    const sox_stats whole = sox_stat(path);
    EXPECT_NEAR(whole.maximum_amplitude, 0.75 * 120 / 4 / 128, 0.01);
#if !defined(_WIN32)
    std::vector<double> scaled;
    for (const i16 v : left) scaled.push_back(v / 32768.0);
    const sox_stats worked_out = stat_figures(scaled, mix_rate);
    EXPECT_NEAR(worked_out.maximum_amplitude, whole.maximum_amplitude, 1e-4);
    EXPECT_NEAR(worked_out.rms_amplitude, whole.rms_amplitude, 1e-4);
    EXPECT_NEAR(worked_out.rough_frequency, whole.rough_frequency, 0.5 + 1e-3);
#endif

    regs.eax = register_marker(reg_eax);
    ASSERT_TRUE(call_guest(player_sound_shutdown));
    EXPECT_EQ(get_pm_vector(card_vector), 0u);
    EXPECT_EQ(pic.mask[0] & 0x80, 0x80) << "IRQ 7 masked";
    EXPECT_EQ(mem_read32(sound_stream_hooks::sb_refill_callback), 0u) << "the stream plays silence again";
}

}  // namespace
