#pragma once
// Sound fixtures made and measured with the real tools (POSIX side): WAV
// files of 16-bit samples as the mixer makes them, measured by `sox stat`.
#include <string>
#include <vector>

#include "host/core/types.h"

// A PCM WAV file of interleaved 16-bit samples.
void save_wav(const std::string& path, const std::vector<i16>& samples, u32 channels, u32 rate);

// What `sox <file> -n stat` and `stat -freq` report; amplitudes are
// fractions of full scale.
struct sox_stat {
    bool measured = false;
    double maximum_amplitude = 0;
    double minimum_amplitude = 0;
    double rms_amplitude = 0;
    double rough_frequency = 0;
    double peak_frequency = 0;  // the strongest line of the spectrum
};
sox_stat measure_with_sox(const std::string& path);
