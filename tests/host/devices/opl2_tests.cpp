// The OPL2 through its ports: tables, status and timers, register decoding,
// key-on, envelopes, waveforms and the modulations, measured on the samples
// the chip generates. These hold on both sides; opl2_sound_tests.cpp measures
// whole notes with sox.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/devices/opl2.h"
#include "tests/host/devices/opl2_voices.h"
#include "tests/support/fake_clock.h"

namespace {

class opl2_test : public ::testing::Test {
protected:
    void SetUp() override {
        install_fake_clock(7000000);
        opl_reset();
    }
    void TearDown() override { remove_fake_clock(); }
};

// F-number 512 in block 1 moves the waveform index by exactly 1 per sample:
// sample k (from 1) after key-on is the waveform at index k.
constexpr u16 unit_f_number = 512;
constexpr u8 unit_block = 1;

TEST_F(opl2_test, tables_hold_their_pinned_values_and_fall_monotonically) {
    ASSERT_TRUE(opl_tables_built());
    EXPECT_EQ(opl_log_sine[0], 2137);
    EXPECT_EQ(opl_log_sine[255], 0);
    EXPECT_EQ(opl_exponent[0], 1018);
    EXPECT_EQ(opl_exponent[255], 0);
    for (int i = 1; i < 256; ++i) {
        EXPECT_LE(opl_log_sine[i], opl_log_sine[i - 1]) << i;
        EXPECT_LE(opl_exponent[i], opl_exponent[i - 1]) << i;
    }
}

// The status after timer 1 runs out is C0h | 06h = C6h: a driver's detection
// masks it with E0h and expects C0h, with timer 2's flag clear.
TEST_F(opl2_test, detection_sequence_reads_06h_then_c6h) {
    opl_register(0x04, 0x60);
    opl_register(0x04, 0x80);
    EXPECT_EQ(opl_status(), 0x06);
    opl_register(0x02, 0xFF);
    opl_register(0x04, 0x21);
    fake_clock_now += 80;
    EXPECT_EQ(opl_status(), 0xC6);

    // E6h takes both timers run out.
    opl_register(0x03, 0xFF);
    opl_register(0x04, 0x03);
    fake_clock_now += 320;
    EXPECT_EQ(opl_status(), 0xE6);
}

TEST_F(opl2_test, timers_flag_the_status_after_their_period) {
    // Each case: reset the flags, load a timer, start it, wait, read the status.
    // The four address writes and the read itself each add 1 us.
    struct {
        u8 timer_register, value, control;
        u64 wait_us;
        u8 status;
    } const cases[] = {
        {0x02, 0xFF, 0x21, 0, 0x06},      {0x02, 0xFF, 0x21, 78, 0x06},
        {0x02, 0xFF, 0x21, 79, 0xC6},                                       // the read's own microsecond makes 80
        {0x02, 0x00, 0x01, 20478, 0x06},  {0x02, 0x00, 0x01, 20479, 0xC6},  // 256 x 80 us
        {0x02, 0xFF, 0x61, 100000, 0x06},                                   // masked
        {0x03, 0xFE, 0x42, 638, 0x06},    {0x03, 0xFE, 0x42, 639, 0xA6},    // 2 x 320 us
        {0x03, 0xFF, 0x22, 100000, 0x06},                                   // masked
        {0x03, 0xFF, 0x03, 319, 0xA6},                                      // timer 1 at value 0 is still running
        {0x02, 0xFF, 0x20, 100000, 0x06},                                   // not started
    };
    for (const auto& c : cases) {
        opl_reset();
        opl_register(0x04, 0x60);
        opl_register(0x04, 0x80);
        opl_register(c.timer_register, c.value);
        opl_register(0x04, c.control);
        fake_clock_now += c.wait_us;
        EXPECT_EQ(opl_status(), c.status) << std::hex << "timer " << int(c.timer_register) << " control "
                                          << int(c.control) << std::dec << " after " << c.wait_us;
    }
}

TEST_F(opl2_test, status_keeps_its_flags_until_reset_and_a_timer_restarts_only_from_stopped) {
    opl_register(0x02, 0xFF);
    opl_register(0x04, 0x21);
    fake_clock_now += 100;
    EXPECT_EQ(opl_status(), 0xC6);
    opl_register(0x04, 0x01);  // masking afterwards does not take the flag back
    EXPECT_EQ(opl_status(), 0xC6);
    opl_register(0x04, 0x80);
    EXPECT_EQ(opl_status(), 0xC6) << "the timer was never stopped, so it has still run out";
    opl_register(0x04, 0x21);  // already running: no restart
    opl_register(0x04, 0x80);
    EXPECT_EQ(opl_status(), 0xC6);
    opl_register(0x04, 0x20);  // stopped ...
    opl_register(0x04, 0x80);
    opl_register(0x04, 0x21);  // ... and started again
    EXPECT_EQ(opl_status(), 0x06);
    fake_clock_now += 80;
    EXPECT_EQ(opl_status(), 0xC6);
}

TEST_F(opl2_test, operator_registers_follow_the_slot_table) {
    // Every 20h register gets its own multiplier; only the 18 slots take one.
    for (u32 offset = 0; offset < 0x20; ++offset)
        opl_register(static_cast<u8>(0x20 + offset), static_cast<u8>(0xC0 | (offset & 0x0F)));
    for (u32 op = 0; op < opl_operator_count; ++op) {
        const u32 offset = opl_operator_offset(op);
        EXPECT_EQ(opl.operators[op].multiplier, offset & 0x0F) << op;
        EXPECT_EQ(opl.operators[op].tremolo, 1) << op;
        EXPECT_EQ(opl.operators[op].vibrato, 1) << op;
    }
    opl_reset();
    for (u8 reg : {0x26, 0x27, 0x2E, 0x2F, 0x36, 0x3F, 0x46, 0x76, 0x96, 0xF6, 0xFF}) opl_register(reg, 0xFF);
    opl_register(0xA9, 0xFF);
    opl_register(0xB9, 0x3F);
    opl_register(0xC9, 0xFF);
    for (const opl_operator& op : opl.operators) {
        EXPECT_EQ(op.multiplier | op.total_level | op.attack_rate | op.sustain_level | op.waveform, 0);
        EXPECT_EQ(op.envelope_state, opl_release);
    }
    for (const opl_channel& ch : opl.channels) EXPECT_EQ(ch.f_number | ch.block | ch.key_on | ch.feedback, 0);

    opl_register(0x55, 0xBF);  // operator 17
    opl_register(0x75, 0xA5);
    opl_register(0x95, 0x3C);
    opl_register(0xF5, 0xFE);
    const opl_operator& last = opl.operators[17];
    EXPECT_EQ(last.key_scale_level, 2);
    EXPECT_EQ(last.total_level, 0x3F);
    EXPECT_EQ(last.attack_rate, 0x0A);
    EXPECT_EQ(last.decay_rate, 0x05);
    EXPECT_EQ(last.sustain_level, 0x03);
    EXPECT_EQ(last.release_rate, 0x0C);
    EXPECT_EQ(last.waveform, 2);

    opl_register(0xA8, 0x59);
    opl_register(0xB8, 0x1E);  // block 7, F-number bits 8-9 = 2, key off
    opl_register(0xC8, 0x0F);
    EXPECT_EQ(opl.channels[8].f_number, 0x259);
    EXPECT_EQ(opl.channels[8].block, 7);
    EXPECT_EQ(opl.channels[8].feedback, 7);
    EXPECT_EQ(opl.channels[8].connection, 1);
}

TEST_F(opl2_test, key_on_restarts_phase_and_attack_only_on_a_change) {
    set_carrier_tone(4, {});
    key_channel(4, 345, 4, true);
    opl_operator& modulator = opl.operators[7];
    opl_operator& carrier = opl.operators[10];
    EXPECT_EQ(carrier.envelope_state, opl_attack);
    EXPECT_EQ(modulator.envelope_state, opl_attack);
    generate_opl(10);
    EXPECT_EQ(carrier.phase, 10u * 345 * 16);
    key_channel(4, 345, 4, true);  // still on: nothing restarts
    EXPECT_EQ(carrier.phase, 10u * 345 * 16);
    key_channel(4, 345, 4, false);
    EXPECT_EQ(carrier.envelope_state, opl_release);
    EXPECT_EQ(modulator.envelope_state, opl_release);
    EXPECT_EQ(carrier.phase, 10u * 345 * 16);
    key_channel(4, 345, 4, true);
    EXPECT_EQ(carrier.phase, 0u);
    EXPECT_EQ(carrier.envelope_state, opl_attack);
}

TEST_F(opl2_test, percussion_bits_key_their_operators_on_each_change) {
    auto states = [] {
        u32 on = 0;
        for (u32 op = 12; op < 18; ++op)
            if (opl.operators[op].envelope_state == opl_attack) on |= 1u << op;
        return on;
    };
    constexpr u32 bass = 1u << 12 | 1u << 15, snare = 1u << 16, tom = 1u << 14, cymbal = 1u << 17, hi_hat = 1u << 13;
    opl_register(0xBD, 0x10);  // drum bits without percussion mode do nothing
    EXPECT_EQ(states(), 0u);
    opl_register(0xBD, 0x30);
    EXPECT_EQ(states(), bass);
    opl.operators[12].phase = 1234;
    opl_register(0xBD, 0x31);  // the bass drum stays on without a restart
    EXPECT_EQ(opl.operators[12].phase, 1234u);
    EXPECT_EQ(states(), bass | hi_hat);
    opl_register(0xBD, 0x2E);
    EXPECT_EQ(states(), snare | tom | cymbal);
    EXPECT_EQ(opl.operators[12].envelope_state, opl_release);
    EXPECT_EQ(opl.operators[13].envelope_state, opl_release);
    opl_register(0xBD, 0x0E);  // percussion mode off: the drums keep their states
    EXPECT_EQ(states(), snare | tom | cymbal);
    opl.operators[16].phase = 99;
    opl_register(0xBD, 0x3F);  // back on: every set bit counts as a new key-on
    EXPECT_EQ(states(), bass | snare | tom | cymbal | hi_hat);
    EXPECT_EQ(opl.operators[16].phase, 0u);
    EXPECT_EQ(opl.tremolo_depth, 0);
    opl_register(0xBD, 0xE0);
    EXPECT_EQ(opl.tremolo_depth, 1);
    EXPECT_EQ(opl.vibrato_depth, 1);
    EXPECT_EQ(states(), 0u);
}

TEST_F(opl2_test, attack_rate_15_is_instant_and_attack_rate_0_stays_silent) {
    opl_operator_setting fast;
    set_carrier_tone(0, fast);
    key_channel(0, 345, 4, true);
    generate_opl(1);
    EXPECT_EQ(opl.operators[3].envelope_level, 0);
    EXPECT_EQ(opl.operators[3].envelope_state, opl_decay);
    generate_opl(1);
    EXPECT_EQ(opl.operators[3].envelope_state, opl_sustain);  // sustain level 0 is reached at once

    opl_reset();
    opl_operator_setting never;
    never.attack_decay = 0x0F;
    set_carrier_tone(0, never);
    key_channel(0, 345, 4, true);
    const std::vector<i32> out = generate_opl(20000);
    EXPECT_EQ(opl.operators[3].envelope_state, opl_attack);
    EXPECT_EQ(opl.operators[3].envelope_level, opl_silent_level);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
    EXPECT_GE(*std::min_element(out.begin(), out.end()), -1) << "nothing below the inverted zero of a silent sine";
}

TEST_F(opl2_test, decay_stops_at_the_sustain_level_and_sustain_type_decides_what_follows) {
    struct {
        u8 sustain_level;
        i32 target;
    } const cases[] = {{0, 0}, {1, 16}, {8, 128}, {14, 224}, {15, 496}};
    for (const auto& c : cases) {
        opl_reset();
        opl_operator_setting held;
        held.attack_decay = 0xFC;
        held.sustain_release = static_cast<u8>(c.sustain_level << 4 | 0x0C);
        set_carrier_tone(0, held);
        key_channel(0, 345, 4, true);
        u32 samples = 0;
        while (opl.operators[3].envelope_state != opl_sustain && samples < 100000) {
            opl_generate();
            ++samples;
        }
        EXPECT_EQ(opl.operators[3].envelope_level, c.target) << int(c.sustain_level);
        generate_opl(5000);
        EXPECT_EQ(opl.operators[3].envelope_level, c.target) << "held at " << int(c.sustain_level);

        opl_register(0x23, 0x01);  // sustain type 0: goes on at the release rate
        generate_opl(5000);
        EXPECT_EQ(opl.operators[3].envelope_level, opl_silent_level) << int(c.sustain_level);
        EXPECT_EQ(opl.operators[3].envelope_state, opl_sustain);
    }
}

TEST_F(opl2_test, key_on_attacks_from_the_current_level) {
    opl_operator_setting setting;
    setting.attack_decay = 0xFF;
    setting.sustain_release = 0xF0;  // sustain level 15, no release
    set_carrier_tone(0, setting);
    key_channel(0, 345, 4, true);
    generate_opl(2000);
    ASSERT_EQ(opl.operators[3].envelope_level, 496);
    key_channel(0, 345, 4, false);
    opl_register(0x63, 0x0F);  // attack 0 now
    key_channel(0, 345, 4, true);
    generate_opl(100);
    EXPECT_EQ(opl.operators[3].envelope_state, opl_attack);
    EXPECT_EQ(opl.operators[3].envelope_level, 496);
}

// Samples from key-on until the envelope has moved from the start to the end level.
u32 envelope_time(u8 attack_decay, u8 sustain_release, bool release, u8 block, u8 characteristic = 0x21) {
    opl_reset();
    opl_operator_setting setting;
    setting.characteristic = characteristic;
    setting.attack_decay = attack_decay;
    setting.sustain_release = sustain_release;
    set_carrier_tone(0, setting);
    key_channel(0, 345, block, true);
    if (release) {
        generate_opl(10);
        key_channel(0, 345, block, false);
    }
    const opl_operator& op = opl.operators[3];
    u32 samples = 0;
    while (samples < 4000000) {
        opl_generate();
        ++samples;
        if (release ? op.envelope_level == opl_silent_level : op.envelope_state == opl_sustain) break;
    }
    return samples;
}

TEST_F(opl2_test, every_rate_step_halves_the_envelope_time) {
    struct {
        const char* what;
        u8 low_rate[2], high_rate[2];  // attack/decay and sustain/release registers
        bool release;
    } const cases[] = {
        {"attack", {0x80, 0x00}, {0x90, 0x00}, false},
        {"decay", {0xF5, 0xF0}, {0xF6, 0xF0}, false},
        {"release", {0xF0, 0x05}, {0xF0, 0x06}, true},
    };
    for (const auto& c : cases) {
        const double slow = envelope_time(c.low_rate[0], c.low_rate[1], c.release, 4);
        const double fast = envelope_time(c.high_rate[0], c.high_rate[1], c.release, 4);
        EXPECT_NEAR(slow / fast, 2.0, 0.15) << c.what << " " << slow << " " << fast;
    }
    // Key scale rate: seven octaves up, the decay runs 12 times as fast with it
    // (rate offset 0 against 14) and 1.75 times without (offset 0 against 3).
    const double plain = envelope_time(0xF5, 0xF0, false, 0) / double(envelope_time(0xF5, 0xF0, false, 7));
    EXPECT_NEAR(plain, 1.75, 0.1);
    const double scaled = envelope_time(0xF5, 0xF0, false, 0, 0x31) / double(envelope_time(0xF5, 0xF0, false, 7, 0x31));
    EXPECT_NEAR(scaled, 12.0, 0.6);
}

// One cycle of the carrier at one index step per sample: out[k - 1] is index k.
std::vector<i32> one_cycle(u8 waveform) {
    opl_reset();
    opl_operator_setting carrier;
    carrier.waveform = waveform;
    set_carrier_tone(0, carrier);
    key_channel(0, unit_f_number, unit_block, true);
    return generate_opl(1024);
}

TEST_F(opl2_test, waveforms_shape_each_cycle) {
    const std::vector<i32> sine = one_cycle(0), half = one_cycle(1), absolute = one_cycle(2), pulse = one_cycle(3);
    auto at = [](const std::vector<i32>& out, u32 index) { return out[(index + 1023) % 1024]; };
    EXPECT_EQ(at(sine, 0x100), 4084);  // the peak at attenuation 0
    EXPECT_EQ(at(sine, 0x300), ~4084);
    for (u32 x = 0; x < 1024; ++x) {
        const bool second_half = x >= 512;
        const bool falling_quarter = x & 0x100;
        if (second_half) {
            EXPECT_LT(at(sine, x), 0) << x;
        } else {
            EXPECT_GT(at(sine, x), 0) << x;
        }
        EXPECT_EQ(at(half, x), second_half ? 0 : at(sine, x)) << x;
        EXPECT_EQ(at(absolute, x), second_half ? ~at(sine, x) : at(sine, x)) << x;
        // The pulse sine repeats the rising quarter and is silent in between.
        EXPECT_EQ(at(pulse, x), falling_quarter ? 0 : at(sine, x & 0xFF)) << x;
    }
}

TEST_F(opl2_test, waveforms_need_waveform_select) {
    // With select off, waveform 3 on the carrier and 1 on the modulator both play the sine.
    opl_operator_setting pulse;
    pulse.waveform = 3;
    set_carrier_tone(0, pulse);
    opl_register(0x01, 0x00);
    key_channel(0, unit_f_number, unit_block, true);
    const std::vector<i32> unselected = generate_opl(2048);

    opl_reset();
    set_carrier_tone(0, {});
    opl_register(0xE0, 0x00);
    key_channel(0, unit_f_number, unit_block, true);
    EXPECT_EQ(unselected, generate_opl(2048));
    EXPECT_NE(unselected, one_cycle(3));
}

// The loudest sample of each cycle of 128 samples (index step 8).
std::vector<i32> cycle_peaks(const std::vector<i32>& out) {
    std::vector<i32> peaks;
    for (std::size_t at = 0; at + 128 <= out.size(); at += 128)
        peaks.push_back(*std::max_element(out.begin() + at, out.begin() + at + 128));
    return peaks;
}

TEST_F(opl2_test, key_scale_level_attenuates_high_notes_by_its_slope) {
    // F-number 512 in block 4 lies 18 dB above the key scale's zero; block 0 lies below it.
    struct {
        u8 block, key_scale_level;
        double ratio;
    } const cases[] = {
        {4, 0, 1.0}, {4, 1, 0.3536}, {4, 2, 0.5946}, {4, 3, 0.125}, {0, 3, 1.0}, {0, 1, 1.0},
    };
    for (const auto& c : cases) {
        opl_reset();
        opl_operator_setting carrier;
        carrier.levels = static_cast<u8>(c.key_scale_level << 6);
        set_carrier_tone(0, carrier);
        key_channel(0, 512, c.block, true);
        const u32 samples = c.block == 4 ? 128 : 8192;
        const std::vector<i32> out = generate_opl(samples);
        const double peak = *std::max_element(out.begin(), out.end());
        EXPECT_NEAR(peak / 4084.0, c.ratio, 0.01) << "block " << int(c.block) << " KSL " << int(c.key_scale_level);
    }
}

// A fresh chip playing the carrier of channel 0 with the tremolo and vibrato
// bits of `characteristic` (20h) and the depths of `rhythm` (BDh).
void key_modulated_tone(u8 characteristic, u8 rhythm, u16 f_number, u8 block) {
    opl_reset();
    opl_operator_setting carrier;
    carrier.characteristic = characteristic;
    set_carrier_tone(0, carrier);
    opl_register(0xBD, rhythm);
    key_channel(0, f_number, block, true);
}

TEST_F(opl2_test, tremolo_swings_the_level_by_its_depth) {
    struct {
        u8 characteristic, rhythm;
        double lowest;  // quietest cycle against the loudest
    } const cases[] = {
        {0xA1, 0x80, 0.570},  // 4.9 dB
        {0xA1, 0x00, 0.878},  // 1.1 dB
        {0x21, 0x80, 1.0},    // tremolo off for this operator
    };
    for (const auto& c : cases) {
        key_modulated_tone(c.characteristic, c.rhythm, 512, 4);
        const std::vector<i32> peaks = cycle_peaks(generate_opl(2 * 13440));  // two tremolo periods
        const auto [low, high] = std::minmax_element(peaks.begin(), peaks.end());
        EXPECT_EQ(*high, 4084);
        EXPECT_NEAR(*low / 4084.0, c.lowest, 0.005) << std::hex << int(c.characteristic) << " " << int(c.rhythm);
    }
}

// Cycles per sample from the first to the last rising zero crossing, with the
// crossings interpolated between samples.
double measured_frequency(const std::vector<i32>& out, std::size_t begin, std::size_t end) {
    double first = -1, last = -1;
    u32 crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (out[i - 1] < 0 && out[i] >= 0) {
            const double at = double(i - 1) + double(-out[i - 1]) / double(out[i] - out[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) / (last - first) : 0;
}

TEST_F(opl2_test, vibrato_bends_the_pitch_in_eight_steps) {
    // F-number 1023: the deep vibrato moves it by up to 7, the shallow one by up to 3.
    struct {
        u8 characteristic, rhythm;
        i32 deltas[8];
    } const cases[] = {
        {0x61, 0x40, {0, 3, 7, 3, 0, -3, -7, -3}},
        {0x61, 0x00, {0, 1, 3, 1, 0, -1, -3, -1}},
        {0x21, 0x40, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        key_modulated_tone(c.characteristic, c.rhythm, 1023, 7);
        const std::vector<i32> out = generate_opl(8 * 1024);
        const double base = measured_frequency(out, 0, 1024);
        EXPECT_NEAR(base * 1048576.0, 1023 * 128, 1023 * 128 * 2e-4);
        for (u32 position = 1; position < 8; ++position) {
            const double ratio = measured_frequency(out, position * 1024, position * 1024 + 1024) / base;
            EXPECT_NEAR(ratio, (1023.0 + c.deltas[position]) / 1023.0, 3e-4)
                << std::hex << int(c.characteristic) << " " << int(c.rhythm) << std::dec << " position " << position;
        }
    }
}

}  // namespace
