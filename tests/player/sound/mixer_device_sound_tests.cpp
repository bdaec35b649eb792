// The Sound-Blaster-side mixer device heard: device 16 started through the
// real interface and mixer instance, the card played by the real DSP and
// 8237 models (a test card in place of the driver: the DSP at its time
// constant, an auto-initialised double buffer on channel 1, and each
// block's end answered by refilling the half just played through the stream's
// refill routine), the sample ring written to a WAV file and measured with
// sox.
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "host/core/ports.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "player/sound/entries.h"
#include "player/sound/mixer_instance.h"
#include "player/sound/mixer_voice.h"
#include "player/sound/sound_device_settings.h"
#include "player/sound/sound_interface_state.h"
#include "player/sound/sound_stream_hooks.h"
#include "player/sound_cards/entries.h"
#include "tests/player/player_image.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/player/sound/test_sb_card.h"
#include "tests/support/picture_files.h"
#include "tests/support/shell_commands.h"
#include "tests/support/sound_files.h"

namespace {

using namespace zuzi;
namespace settings = sound_device_settings;

constexpr u32 loop_bytes = 32, tail_bytes = 1024;
constexpr u32 loop_sample = 0x200000;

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
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        player_interrupts_fixture::TearDown();
    }

    test_sb_card card;
    recording_double parse_env{player_sb_parse_env};  // no BLASTER variable: the settings stay
    recording_double init{player_sb_init, 0, [this](const recorded_call& call) { card.start(call.registers.eax); }};
    recording_double set_callback{player_sb_set_refill_callback, 0, [](const recorded_call& call) {
                                      mem_write32(sound_stream_hooks::sb_refill_callback, call.registers.eax);
                                  }};
    recording_double shutdown{player_sb_shutdown};
    std::string folder_;
};

TEST_F(mixer_device_sound_test, a_one_cycle_loop_at_period_428_sounds_at_its_note) {
    // 1.
    regs.eax = sound_device::sb_mixer;
    ASSERT_TRUE(call_guest(player_sound_init));
    ASSERT_EQ(regs.eax, 0u) << "device 16 started";
    ASSERT_EQ(init.count(), 1u);
    EXPECT_EQ(init.calls()[0].registers.eax, 22000u) << "rate index 3";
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

    // 3. Two seconds of the ring, from the first half the mixer filled.
    std::vector<i16> left;
    while (left.size() < 2 * mix_rate) {
        const std::vector<i16> frames = mix_frames(64);
        if (card.refills >= 2)
            for (std::size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
        card.serve_interrupt();
    }
    EXPECT_GT(card.refills, 40u);

    // 4. sox's rough frequency follows the signal's slope, which the steps
    // of the held samples would raise: the note is taken below 1 kHz.
    const double note = 3579968.0 / 428 / loop_bytes;
    EXPECT_NEAR(low_note_frequency(folder_, left), note, note / 100);
    // A quarter of the range, the voice's share of four, at the DSP's
    // three quarters of full scale.
    const std::string path = folder_ + "/device16.wav";
    ASSERT_TRUE(write_wav(path, left, mix_rate));
    const sox_stats whole = sox_stat(path);
    EXPECT_NEAR(whole.maximum_amplitude, 0.75 * 120 / 4 / 128, 0.01);

    regs.eax = register_marker(reg_eax);
    ASSERT_TRUE(call_guest(player_sound_shutdown));
    EXPECT_EQ(shutdown.count(), 1u);
    EXPECT_EQ(mem_read32(sound_stream_hooks::sb_refill_callback), 0u) << "the stream plays silence again";
}

}  // namespace
