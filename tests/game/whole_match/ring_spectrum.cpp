#include "tests/game/whole_match/ring_spectrum.h"

#include <cmath>
#include <cstdio>

#include "host/devices/sound_mixer.h"

#if defined(_WIN32)
std::vector<spectrum_bin> ring_spectrum(const std::vector<i16>& left, const std::string&, const std::string&) {
    constexpr u32 n = 4096;
    const double pi = std::acos(-1.0);
    std::vector<double> cosine(n), sine(n), window(n);
    for (u32 i = 0; i < n; ++i) {
        cosine[i] = std::cos(2 * pi * i / n);
        sine[i] = std::sin(2 * pi * i / n);
        window[i] = 0.5 - 0.5 * std::cos(2 * pi * i / n);
    }
    std::vector<double> power(n / 2 + 1, 0.0);
    std::vector<double> x(n);
    for (std::size_t at = 0; at + n <= left.size(); at += n) {
        for (u32 i = 0; i < n; ++i) x[i] = left[at + i] / 32768.0 * window[i];
        for (u32 k = 0; k <= n / 2; ++k) {
            double re = 0, im = 0;
            for (u32 i = 0, phase = 0; i < n; ++i, phase = (phase + k) & (n - 1)) {
                re += x[i] * cosine[phase];
                im -= x[i] * sine[phase];
            }
            power[k] += re * re + im * im;
        }
    }
    std::vector<spectrum_bin> spectrum;
    for (u32 k = 0; k <= n / 2; ++k) spectrum.push_back({static_cast<double>(k) * mix_rate / n, power[k]});
    return spectrum;
}
#else
std::vector<spectrum_bin> ring_spectrum(const std::vector<i16>& left, const std::string& folder,
                                        const std::string& name) {
    const std::string path = folder + "/" + name + ".wav";
    if (!write_wav(path, left, mix_rate)) return {};
    std::vector<spectrum_bin> spectrum = sox_spectrum(path);
    std::remove(path.c_str());
    return spectrum;
}
#endif
