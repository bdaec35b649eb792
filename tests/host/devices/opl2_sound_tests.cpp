// Whole notes of the OPL2 written to WAV files at its 49716 Hz and measured
// with sox: pitch, level, release, connection, feedback and the drums.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/devices/opl2.h"
#include "tests/host/devices/opl2_voices.h"
#include "tests/support/fake_clock.h"
#include "tests/support/picture_files.h"
#include "tests/support/sound_files.h"

namespace {

constexpr double full_scale = 32768.0;

class opl2_sound_test : public ::testing::Test {
protected:
    void SetUp() override {
        install_fake_clock(1000000);
        opl_reset();
        folder_ = make_test_folder("opl2_sound");
    }
    void TearDown() override {
        remove_fake_clock();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    std::string save(const std::vector<i32>& out, const std::string& name) const {
        const std::string path = folder_ + "/" + name + ".wav";
        EXPECT_TRUE(write_wav(path, to_pcm(out), opl_sample_rate)) << path;
        return path;
    }
    sox_stats stat(const std::vector<i32>& out, const std::string& name) const {
        const sox_stats s = sox_stat(save(out, name));
        EXPECT_TRUE(s.valid) << name;
        return s;
    }
    std::vector<spectrum_bin> spectrum(const std::vector<i32>& out, const std::string& name) const {
        const std::vector<spectrum_bin> s = sox_spectrum(save(out, name));
        EXPECT_FALSE(s.empty()) << name;
        return s;
    }

    std::string folder_;
};

constexpr u32 half_second = opl_sample_rate / 2;

// Hz of F-number and block at multiplier 1.
double note_hz(u16 f_number, u8 block) { return opl_sample_rate * double(f_number << block) / 1048576.0; }

TEST_F(opl2_sound_test, notes_sound_at_their_f_number_and_block) {
    struct {
        const char* name;
        u16 f_number;
        u8 block, multiplier;
        double hz;
    } const cases[] = {
        {"c4", 345, 4, 1, 261.6},
        {"a4", 580, 4, 1, 440.0},
        {"c5_block", 345, 5, 1, 523.3},
        {"c5_multiplier", 345, 4, 2, 523.3},
        {"a4_half_multiplier", 580, 5, 0, 440.0},
    };
    for (const auto& c : cases) {
        opl_reset();
        opl_operator_setting carrier;
        carrier.characteristic = static_cast<u8>(0x20 | c.multiplier);
        set_carrier_tone(2, carrier);
        key_channel(2, c.f_number, c.block, true);
        const sox_stats s = stat(generate_opl(half_second), c.name);
        EXPECT_NEAR(s.rough_frequency, c.hz, c.hz * 0.01) << c.name;
        EXPECT_NEAR(s.maximum_amplitude * full_scale, 4084, 2) << c.name;
    }
}

TEST_F(opl2_sound_test, total_level_steps_by_three_quarters_of_a_decibel) {
    double reference = 0;
    for (u8 total_level : {0, 8, 16, 32, 40}) {
        opl_reset();
        opl_operator_setting carrier;
        carrier.levels = total_level;
        set_carrier_tone(0, carrier);
        key_channel(0, 580, 4, true);
        const sox_stats s = stat(generate_opl(half_second), "tl" + std::to_string(total_level));
        if (total_level == 0) reference = s.rms_amplitude;
        const double decibels = 20 * std::log10(s.rms_amplitude / reference);
        EXPECT_NEAR(decibels, -0.75 * total_level, 0.2) << int(total_level);
    }
}

TEST_F(opl2_sound_test, key_off_releases_to_silence) {
    opl_operator_setting carrier;
    carrier.sustain_release = 0x08;  // release 8: about a fifth of a second from full level
    set_carrier_tone(0, carrier);
    key_channel(0, 345, 4, true);
    const sox_stats held = stat(generate_opl(opl_sample_rate / 5), "held");
    key_channel(0, 345, 4, false);
    double previous = held.rms_amplitude;
    for (int part = 0; part < 4; ++part) {
        const sox_stats s = stat(generate_opl(opl_sample_rate / 20), "release" + std::to_string(part));
        EXPECT_LT(s.rms_amplitude, previous * 0.8) << part;
        previous = s.rms_amplitude;
    }
    const sox_stats after = stat(generate_opl(half_second), "after");
    // A silent sine still gives the inverted zero, -1, in its negative half.
    EXPECT_LE(after.maximum_amplitude * full_scale, 0.0);
    EXPECT_GE(after.minimum_amplitude * full_scale, -1.5);
}

// Two operators on channel 1 at 261.6 Hz (carrier) and twice that (modulator).
std::vector<i32> two_operator_note(u8 connection, u8 feedback, u8 modulator_characteristic, u8 carrier_attack,
                                   u8 modulator_level = 0) {
    opl_reset();
    opl_register(0x01, 0x20);
    opl_operator_setting modulator;
    modulator.characteristic = modulator_characteristic;
    modulator.levels = modulator_level;
    set_opl_operator(1, modulator);
    opl_operator_setting carrier;
    carrier.attack_decay = carrier_attack;
    set_opl_operator(4, carrier);
    opl_register(0xC1, static_cast<u8>(feedback << 1 | connection));
    key_channel(1, 345, 4, true);
    return generate_opl(half_second);
}

TEST_F(opl2_sound_test, additive_connection_sounds_both_operators_and_fm_makes_sidebands) {
    const double f = note_hz(345, 4);
    const std::vector<spectrum_bin> additive = spectrum(two_operator_note(1, 0, 0x22, 0xF0), "additive");
    const double first = band_power(additive, f - 60, f + 60);
    const double second = band_power(additive, 2 * f - 60, 2 * f + 60);
    const double total = band_power(additive, 0, 25000);
    EXPECT_NEAR(first / second, 1.0, 0.2);
    EXPECT_GT((first + second) / total, 0.97);

    // The same operators in FM, the modulator 24 dB down (a modulation index of
    // about 1.6): the modulator is no longer heard by itself and spreads the
    // carrier over its odd harmonics (f plus and minus multiples of 2f).
    const std::vector<spectrum_bin> fm = spectrum(two_operator_note(0, 0, 0x22, 0xF0, 32), "fm");
    const double fm_total = band_power(fm, 0, 25000);
    const double fm_even = band_power(fm, 2 * f - 60, 2 * f + 60) + band_power(fm, 4 * f - 60, 4 * f + 60);
    const double fm_odd = band_power(fm, 3 * f - 60, 3 * f + 60) + band_power(fm, 5 * f - 60, 5 * f + 60);
    EXPECT_LT(fm_even / fm_total, 0.01);
    EXPECT_GT(fm_odd / fm_total, 0.1);
}

TEST_F(opl2_sound_test, feedback_adds_harmonics_to_the_modulator) {
    const double f = note_hz(345, 4);
    double previous = -1;
    for (u8 feedback : {0, 3, 5, 7}) {
        // Additive with a silent carrier: the modulator alone is heard.
        const std::vector<spectrum_bin> s =
            spectrum(two_operator_note(1, feedback, 0x21, 0x00), "feedback" + std::to_string(feedback));
        const double fundamental = band_power(s, f - 25, f + 25);
        const double harmonics = band_power(s, 2 * f - 25, 12 * f);
        const double share = harmonics / (fundamental + harmonics);
        if (feedback == 0) {
            EXPECT_LT(share, 0.01);
        } else {
            EXPECT_GT(share, previous) << int(feedback);
        }
        previous = share;
    }
    EXPECT_GT(previous, 0.2);
}

// Percussion mode with the drums of `bits` keyed; channel 6 at 261.6 Hz, 7 at 587 Hz, 8 at 220 Hz.
std::vector<i32> drum(u8 bits, u32 samples) {
    opl_reset();
    opl_register(0x01, 0x20);
    for (u32 op = 12; op < 18; ++op) set_opl_operator(op, {});
    opl_operator_setting silent;
    silent.attack_decay = 0x00;
    silent.waveform = 1;
    set_opl_operator(12, silent);  // the bass drum's modulator
    opl_register(0xC6, 0x00);
    key_channel(6, 345, 4, false);
    key_channel(7, 388, 5, false);
    key_channel(8, 580, 3, false);
    opl_register(0xBD, static_cast<u8>(0x20 | bits));
    return generate_opl(samples);
}

TEST_F(opl2_sound_test, bass_drum_and_tom_tom_are_tones_at_twice_the_level) {
    struct {
        const char* name;
        u8 bit;
        double hz;
    } const cases[] = {{"bass_drum", 0x10, note_hz(345, 4)}, {"tom_tom", 0x04, note_hz(580, 3)}};
    for (const auto& c : cases) {
        const sox_stats s = stat(drum(c.bit, half_second), c.name);
        EXPECT_NEAR(s.rough_frequency, c.hz, c.hz * 0.01) << c.name;
        EXPECT_NEAR(s.maximum_amplitude * full_scale, 2 * 4084, 4) << c.name;
    }
}

TEST_F(opl2_sound_test, hi_hat_snare_and_cymbal_are_noise) {
    const double pitch = note_hz(388, 5);
    for (const auto& [name, bit] : {std::pair{"hi_hat", u8{0x01}}, {"snare", u8{0x08}}, {"cymbal", u8{0x02}}}) {
        const std::vector<i32> out = drum(bit, half_second);
        const sox_stats level = stat(out, name);
        EXPECT_GT(level.rms_amplitude, 0.01) << name;
        const std::vector<spectrum_bin> s = spectrum(out, std::string(name) + "_spectrum");
        // Spread over the whole band, not gathered at a pitch. The hi-hat and the
        // cymbal are negative most of the time, so their direct current stays out.
        const double total = band_power(s, 20, 25000);
        EXPECT_GT(band_power(s, 2000, 25000) / total, 0.5) << name;
        EXPECT_LT(band_power(s, pitch - 25, pitch + 25) / total, 0.1) << name;
    }
}

TEST_F(opl2_sound_test, drums_key_off_to_silence_and_leave_six_melodic_channels) {
    // All five drums with release 8, and a note on channel 0 that keeps playing.
    drum(0x1F, opl_sample_rate / 10);
    for (u32 op = 12; op < 18; ++op) opl_register(static_cast<u8>(0x80 + opl_operator_offset(op)), 0x08);
    opl_register(0xBD, 0x20);
    generate_opl(opl_sample_rate / 2);
    const sox_stats drums_off = stat(generate_opl(opl_sample_rate / 10), "drums_off");
    EXPECT_LT(std::max(drums_off.maximum_amplitude, -drums_off.minimum_amplitude) * full_scale, 16);

    set_carrier_tone(0, {});
    key_channel(0, 580, 4, true);
    const sox_stats melody = stat(generate_opl(half_second), "melody_with_percussion");
    EXPECT_NEAR(melody.rough_frequency, 440, 4.4);
}

}  // namespace
