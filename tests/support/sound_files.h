#pragma once
// Sound for tests: a small WAV writer and sox run from the test to measure what
// a device produced (level, rough frequency, spectrum).
#include <string>
#include <vector>

#include "host/core/types.h"

// Writes 16-bit PCM frames (channels interleaved) as a WAV file. Returns false
// when the file cannot be written.
bool write_wav(const std::string& path, const std::vector<i16>& samples, u32 rate, u32 channels = 1);

// What `sox FILE -n stat` prints, amplitudes scaled to -1..1.
struct sox_stats {
    bool valid = false;  // false when sox failed or printed no figures
    double maximum_amplitude = 0;
    double minimum_amplitude = 0;
    double rms_amplitude = 0;
    double rough_frequency = 0;  // Hz, from the zero crossings
};
// channel 0 measures the whole file, 1 its left and 2 its right channel.
// Where no sox runs (the Windows side) the figures are worked out here from
// a file write_wav wrote, as sox works them out.
sox_stats sox_stat(const std::string& path, u32 channel = 0);
// sox's figures of mono samples scaled to -1..1 at a rate: its rough
// frequency is the RMS of the differences over the RMS of the samples,
// times rate / 2 pi.
sox_stats stat_figures(const std::vector<double>& samples, u32 rate);

// The power spectrum of `sox FILE -n stat -freq`: its 4096-point windows summed
// per frequency bin, in ascending frequency. Empty when sox failed.
struct spectrum_bin {
    double frequency;  // Hz
    double power;
};
std::vector<spectrum_bin> sox_spectrum(const std::string& path);
// The same figures worked out here, for where no sox runs (Wine): Hann
// windows of 4096 points, one after the other, their power summed per bin;
// `rate` the samples' rate.
std::vector<spectrum_bin> computed_spectrum(const std::vector<i16>& samples, u32 rate);
// The summed power of the bins from low to high Hz, inclusive.
double band_power(const std::vector<spectrum_bin>& spectrum, double low, double high);
// The frequency of the strongest bin (0 for an empty spectrum).
double peak_frequency(const std::vector<spectrum_bin>& spectrum);
