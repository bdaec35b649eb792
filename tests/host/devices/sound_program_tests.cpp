// The sound devices as a DOS game reaches them: SOUND.EXE, a real LE file in
// a game folder, found through the drive mapping and verified by its digest,
// detects the Sound Blaster and the OPL2 through the port dispatch, plays DMA
// blocks with its IRQ 7 handler delivered by the time slice, and its tone is
// measured with sox where it lands, in the sample ring. The game thread's
// start resets the sound devices before the first program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/core/launch_configuration.h"
#include "host/core/log.h"
#include "host/core/pic.h"
#include "host/core/programs.h"
#include "host/devices/keyboard.h"
#include "host/devices/pit.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "host/dos/dos_int21.h"
#include "host/shell/audio_output.h"
#include "tests/host/devices/sound_test_programs.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/le_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/sound_files.h"

namespace {

constexpr u64 start_us = 1000000;

class sound_program_test : public ::testing::Test {
protected:
    temp_folders folders;

    void SetUp() override {
        make_folders(folders.game + "/BIN");
        save_bytes(folders.game + "/BIN/SOUND.EXE", build_plain_program(4096));
        std::snprintf(sound_program_sha1, sizeof sound_program_sha1, "%s",
                      sha1_of(folders.game + "/BIN/SOUND.EXE").c_str());
        map_drives(folders.game, folders.save);
        reset_dos();
        reset_vga();
        reset_pit();
        reset_keyboard();
        install_fake_clock(start_us);
        reset_sound();
        sample_ring = sample_ring_state{};
        pic = pic_state{};
        sound_seen = sound_observation{};
        sound_behaviour = sound_scenario::play_blocks;
    }
    void TearDown() override {
        log_level = 0;
        remove_fake_clock();
        unmap_drives();
    }
};

TEST_F(sound_program_test, a_dos_game_finds_the_sound_blaster_and_gets_one_irq_7_per_block) {
    log_level = 3;
    log_capture log;
    EXPECT_EQ(exec_command("C:\\BIN\\SOUND.EXE"), 0u);
    ASSERT_TRUE(sound_seen.ran);

    // Reset (226h 1, then 0), 22Eh bit 7, AAh at 22Ah; then nothing waits.
    EXPECT_EQ(sound_seen.reset_status, 0xFF);
    EXPECT_EQ(sound_seen.reset_data, 0xAA);
    EXPECT_EQ(sound_seen.empty_data, 0xFF);
    EXPECT_EQ(sound_seen.empty_status, 0x7F);
    EXPECT_EQ(sound_seen.version_major, 2);
    EXPECT_EQ(sound_seen.version_minor, 1);

    // The DMA buffer from DOS memory, inside one 64 KiB page.
    EXPECT_LT(sound_seen.dma_buffer + tone_bytes, 0x100000u);
    EXPECT_EQ(sound_seen.dma_buffer >> 16, (sound_seen.dma_buffer + tone_bytes - 1) >> 16);

    // 4000 samples at 22222 Hz last 180 ms; the IRQ comes with the slice after.
    EXPECT_GE(sound_seen.single_cycle_slices, 180u);
    EXPECT_LE(sound_seen.single_cycle_slices, 182u);
    EXPECT_EQ(sound_seen.single_cycle_irqs, 1u);

    // Auto-init: one IRQ per DSP block; the DMA channel reaches its terminal
    // count at the end of its buffer, after the fourth block; after DAh the
    // block under way is the last.
    EXPECT_EQ(sound_seen.auto_init_irqs, 4u);
    EXPECT_EQ(sound_seen.dma_status_before_wrap, 0x00);
    EXPECT_EQ(sound_seen.dma_status_at_wrap, 0x02);
    EXPECT_EQ(sound_seen.dma_status_read_again, 0x00);
    EXPECT_EQ(sound_seen.irqs_after_exit_command, 1u);

    // A request while IRQ 7 is masked shows at port 20h, is logged as masked
    // and is lost, also once the mask is cleared.
    EXPECT_EQ(sound_seen.masked_request_bits & 0x80, 0x80);
    EXPECT_EQ(sound_seen.masked_irqs, 0u);
    EXPECT_TRUE(log.contains("sb irq: masked 1 vector 00401100 if 1"));
    EXPECT_TRUE(log.contains("sb irq: masked 0 vector 00401100 if 1"));
    EXPECT_TRUE(log.contains("sb: block done, irq"));

    // The handler ran as an interrupt: IF clear, depth 1, IRQ 7 in service.
    EXPECT_EQ(sound_seen.handler_calls, 6u);
    EXPECT_EQ(sound_seen.handler_if, 0);
    EXPECT_EQ(sound_seen.handler_depth, 1);
    EXPECT_EQ(sound_seen.handler_in_service, 0x80);
    EXPECT_EQ(pic.in_service[0], 0);  // every IRQ was ended
}

TEST_F(sound_program_test, the_tone_block_reaches_the_sample_ring_at_1_khz) {
    EXPECT_EQ(exec_command("C:\\BIN\\SOUND.EXE"), 0u);
    // 180 ms of 44100 Hz, and the slice that delivered the IRQ.
    ASSERT_GE(tone_frames.size(), 7938u);
    ASSERT_LE(tone_frames.size(), 7938u + 2 * 45u);
    const std::string wav = folders.root + "/tone.wav";
    ASSERT_TRUE(write_wav(wav, tone_frames, 44100));
    const sox_stats stat = sox_stat(wav);
    ASSERT_TRUE(stat.valid);
    EXPECT_NEAR(peak_frequency(sox_spectrum(wav)), 1000, 11);  // within one line of the spectrum
    EXPECT_NEAR(stat.rough_frequency, 1000, 10);
    // Amplitude 100 of 128 becomes 25600 at the DAC and 19200 in the mix.
    EXPECT_NEAR(stat.maximum_amplitude, 19200.0 / 32768, 0.01);
    EXPECT_NEAR(stat.minimum_amplitude, -19200.0 / 32768, 0.01);
    EXPECT_NEAR(stat.rms_amplitude, 19200.0 / 32768 / std::sqrt(2.0), 0.01);
}

TEST_F(sound_program_test, an_adlib_detection_sees_the_opl2_timer_run_out) {
    sound_behaviour = sound_scenario::opl_detection;
    EXPECT_EQ(exec_command("C:\\BIN\\SOUND.EXE"), 0u);
    ASSERT_TRUE(sound_seen.ran);
    EXPECT_EQ(sound_seen.opl_status_reset, 0x06);
    // Timer 1 flag and IRQ flag: C0h | 06h. A detection tests
    // (status AND E0h) = C0h, so bit 5 must stay clear.
    EXPECT_EQ(sound_seen.opl_status_expired, 0xC6);
}

TEST_F(sound_program_test, the_game_thread_resets_the_sound_before_the_first_program) {
    make_folders(folders.root + "/cd/DATA");
    write_file(folders.root + "/cd/DATA/README.TXT", "disc");
    make_iso_genisoimage(folders.root + "/cd", folders.game + "/KRANX.ISO");
    // What a program before left behind.
    sb_dsp.speaker = 1;
    sb_dsp.dma_active = 1;
    sb_dsp.time_constant = 0xA6;
    dma.channels[1].masked = 0;
    mixing_clock.produced = 12345;
    fake_clock_now = start_us + 400000;

    launch_configuration configuration{};
    std::snprintf(configuration.game_folder, sizeof configuration.game_folder, "%s", folders.game.c_str());
    std::snprintf(configuration.save_folder, sizeof configuration.save_folder, "%s", folders.save.c_str());
    std::snprintf(configuration.start_command, sizeof configuration.start_command, "C:\\BIN\\SOUND.EXE");
    sound_behaviour = sound_scenario::observe_reset;
    EXPECT_EQ(game_main(configuration), 0u);
    ASSERT_TRUE(sound_seen.ran);
    EXPECT_TRUE(sound_seen.all_dma_masked);
    EXPECT_EQ(sound_seen.speaker, 0);
    EXPECT_EQ(sound_seen.dma_active, 0);
    EXPECT_EQ(sound_seen.time_constant, 0);
    EXPECT_EQ(sound_seen.mixing_start_us, start_us + 400000);
    EXPECT_EQ(sound_seen.mixing_produced, 0u);
}

TEST(posix_audio_output, opens_no_device_and_the_mixer_fills_the_ring_alone) {
    log_capture log;
    open_audio_output();
    EXPECT_TRUE(log.contains("sound: no output device"));
    install_fake_clock(start_us);
    reset_sound();
    sample_ring = sample_ring_state{};
    fake_clock_now += 1000000;
    mix_audio();
    EXPECT_EQ(sample_ring.write, 8820u);
    close_audio_output();
    remove_fake_clock();
}

}  // namespace
