/*
 * Turns samples into a spectrum, directly on Windows and elsewhere through a short-lived WAV file
 * that sox reads.
 */
#include "tests/game/whole_match/ring_spectrum.h"

#include <cstdio>

#include "host/devices/sound_mixer.h"

#if defined(_WIN32)
std::vector<spectrum_bin> ring_spectrum(const std::vector<i16>& left, const std::string&, const std::string&) {
    return computed_spectrum(left, mix_rate);
}
#else
std::vector<spectrum_bin> ring_spectrum(const std::vector<i16>& left, const std::string& folder,
                                        const std::string& name) {
    const std::string path = folder + "/" + name + ".wav";
    // A file that cannot be written gives an empty spectrum.
    if (!write_wav(path, left, mix_rate)) return {};
    std::vector<spectrum_bin> spectrum = sox_spectrum(path);
    // Removed only after sox_spectrum has read it.
    std::remove(path.c_str());
    return spectrum;
}
#endif
