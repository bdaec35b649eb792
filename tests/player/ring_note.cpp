/*
 * Collects left-channel frames from the mixer's sample ring while a fake clock drives the player,
 * and estimates the frequency of the note in them. The frequency comes from sox or from a low-pass
 * filter computed here, and in both cases 0 stands for no result.
 */
#include "tests/player/ring_note.h"

#include <cmath>

#include "host/core/guest.h"
#include "host/core/time_slice.h"
#include "host/devices/sound_mixer.h"
#include "player/sound_cards/sb_driver_state.h"
#include "tests/support/fake_clock.h"
#include "tests/support/shell_commands.h"
#include "tests/support/sound_files.h"

double worked_out_note_frequency(const std::vector<i16>& frames) {
    constexpr int half = 500;
    const double pi = std::acos(-1.0), cut = 1000.0 / mix_rate;
    std::vector<double> taps(2 * half + 1);
    double gain = 0;
    for (int i = -half; i <= half; ++i) {
        // At i = 0 the quotient would be 0 / 0, so its limit, 2 x cut, is used.
        const double sinc = i ? std::sin(2 * pi * cut * i) / (pi * i) : 2 * cut;
        const double w = (i + half) / (2.0 * half);
        taps[i + half] = sinc * (0.42 - 0.5 * std::cos(2 * pi * w) + 0.08 * std::cos(4 * pi * w));
        gain += taps[i + half];
    }
    // With 1001 frames or fewer there are not two filtered samples to measure a slope between;
    // 1002 frames give two.
    if (frames.size() <= taps.size()) return 0;
    std::vector<double> note(frames.size() - 2 * half);
    for (std::size_t at = 0; at < note.size(); ++at) {
        double sum = 0;
        for (std::size_t k = 0; k < taps.size(); ++k) sum += taps[k] * frames[at + k];
        // Dividing by the sum of the taps gives the filter unit gain for a constant signal.
        note[at] = sum / gain / 32768.0;
    }
    const sox_stats stats = stat_figures(note, mix_rate);
    return stats.valid ? stats.rough_frequency : 0;
}

#if defined(_WIN32)
double low_note_frequency(const std::string&, const std::vector<i16>& frames) {
    return worked_out_note_frequency(frames);
}
#else
double low_note_frequency(const std::string& folder, const std::vector<i16>& frames) {
    const std::string path = folder + "/ring.wav", note_path = folder + "/note.wav";
    if (!write_wav(path, frames, mix_rate)) return 0;
    if (run_command("sox " + shell_quote(path) + " " + shell_quote(note_path) + " sinc -1000") != 0) return 0;
    const sox_stats stats = sox_stat(note_path);
    return stats.valid ? stats.rough_frequency : 0;
}
#endif

bool ring_from_second_card_interrupt(const std::string& what, std::size_t frames, std::vector<i16>& left) {
    const u32 interrupts_before = mem_read32(sb_driver_state::interrupt_count);
    // Reading starts at the present write position, so older frames in the ring are ignored.
    u32 read_at = sample_ring.write;
    return bounded_wait(what, {.guest_us = 10'000'000}, [&] {
        while (left.size() < frames) {
            fake_clock_now += 500;
            time_slice();
            // Frames before the second interrupt are passed over but still consumed. The position
            // runs on freely and is masked at the access.
            for (; read_at != sample_ring.write; ++read_at)
                if (mem_read32(sb_driver_state::interrupt_count) - interrupts_before >= 2)
                    left.push_back(sample_ring.frames[read_at & (sample_ring_frames - 1)][0]);
        }
    });
}
