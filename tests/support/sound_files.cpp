/*
 * Writes test sounds and measures them in two ways. Where sox runs, its printed statistics and
 * spectrum are parsed; elsewhere sox_stat reads the WAV bytes itself and hands the samples to
 * stat_figures. computed_spectrum works from samples in memory and gives the same kind of bins as
 * sox_spectrum, so band_power and peak_frequency take either one. Failures show as valid = false
 * or an empty spectrum, not as exceptions.
 */
#include "tests/support/sound_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/support/shell_commands.h"

namespace {

// Low byte first whatever the host's byte order, as WAV fields require.
void put_u16(std::string& out, u32 v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put_u32(std::string& out, u32 v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

#if !defined(_WIN32)
// The number after "label:" on a line of sox's statistics, or false.
bool stat_value(const std::string& text, const char* label, double& value) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return false;
    const std::size_t colon = text.find(':', at);
    if (colon == std::string::npos) return false;
    return std::sscanf(text.c_str() + colon + 1, "%lf", &value) == 1;
}
#endif

}  // namespace

bool write_wav(const std::string& path, const std::vector<i16>& samples, u32 rate, u32 channels) {
    const u32 data_bytes = static_cast<u32>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    put_u32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, channels);
    put_u32(out, rate);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put_u32(out, rate * channels * 2);
    put_u16(out, channels * 2);
    put_u16(out, 16);
    out += "data";
    put_u32(out, data_bytes);
    for (i16 s : samples) put_u16(out, static_cast<u16>(s));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // A failed open also makes the write fail, so this one test covers both.
    return static_cast<bool>(file);
}

sox_stats stat_figures(const std::vector<double>& samples, u32 rate) {
    sox_stats s;
    // Without samples, valid stays false; this also keeps samples[0] and the division by the size
    // below from an empty vector.
    if (samples.empty()) return s;
    double sum2 = 0, dsum2 = 0;
    s.maximum_amplitude = s.minimum_amplitude = samples[0];
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double x = samples[i];
        s.maximum_amplitude = std::max(s.maximum_amplitude, x);
        s.minimum_amplitude = std::min(s.minimum_amplitude, x);
        sum2 += x * x;
        // The first sample has no predecessor and adds no difference.
        if (i) dsum2 += (x - samples[i - 1]) * (x - samples[i - 1]);
    }
    s.rms_amplitude = std::sqrt(sum2 / static_cast<double>(samples.size()));
    // Silence leaves the frequency at 0 instead of dividing by zero. The figure is an estimate
    // that falls below the true pitch as it nears half the rate: a 1000 Hz sine at 8000 Hz gives
    // about 974.
    if (sum2 > 0) s.rough_frequency = std::sqrt(dsum2 / sum2) * rate / (2 * std::acos(-1.0));
    s.valid = true;
    return s;
}

#if defined(_WIN32)
// The samples of a file write_wav wrote: channel 0 the channels' mean, else
// the one channel.
sox_stats sox_stat(const std::string& path, u32 channel) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // 44 bytes is the header write_wav produces; the fixed offsets below hold for that layout
    // only, without further chunks.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return {};
    const auto u16_at = [&](std::size_t at) {
        return static_cast<u32>(static_cast<u8>(bytes[at]) | static_cast<u8>(bytes[at + 1]) << 8);
    };
    const u32 channels = u16_at(22), rate = u16_at(24) | u16_at(26) << 16;
    if (channels == 0 || channel > channels) return {};
    std::vector<double> samples;
    // A last frame that is cut short is left out.
    for (std::size_t at = 44; at + 2 * channels <= bytes.size(); at += 2 * channels) {
        double sum = 0;
        for (u32 c = 0; c < channels; ++c)
            if (channel == 0 || channel == c + 1) sum += static_cast<i16>(u16_at(at + 2 * c)) / 32768.0;
        // A chosen channel is its own sum; only the mean of all channels needs the division.
        samples.push_back(channel ? sum : sum / channels);
    }
    return stat_figures(samples, rate);
}
#else
sox_stats sox_stat(const std::string& path, u32 channel) {
    const std::string remix = channel ? " remix " + std::to_string(channel) : "";
    // sox prints its statistics on standard error, so that is joined to the output read here.
    const std::string text = command_output("sox " + shell_quote(path) + " -n" + remix + " stat 2>&1");
    sox_stats s;
    // Stops at the first missing figure, so the amplitudes may be partly filled in when valid is
    // false.
    s.valid = stat_value(text, "Maximum amplitude", s.maximum_amplitude) &&
              stat_value(text, "Minimum amplitude", s.minimum_amplitude) &&
              stat_value(text, "RMS     amplitude", s.rms_amplitude) &&
              stat_value(text, "Rough   frequency", s.rough_frequency);
    return s;
}
#endif

std::vector<spectrum_bin> sox_spectrum(const std::string& path) {
    std::istringstream lines(command_output("sox " + shell_quote(path) + " -n stat -freq 2>&1"));
    // The same frequency comes once per window; the map adds those powers up and keeps the bins in
    // ascending order.
    std::map<double, double> bins;
    std::string line;
    while (std::getline(lines, line)) {
        double frequency, power;
        // Catches text after the second number: sscanf then returns 3 and the line is not taken
        // for a spectrum line.
        char rest;
        // The statistics lines carry a label; the spectrum lines are two numbers.
        if (std::sscanf(line.c_str(), "%lf %lf %c", &frequency, &power, &rest) == 2) bins[frequency] += power;
    }
    std::vector<spectrum_bin> spectrum;
    for (const auto& [frequency, power] : bins) spectrum.push_back({frequency, power});
    return spectrum;
}

std::vector<spectrum_bin> computed_spectrum(const std::vector<i16>& samples, u32 rate) {
    // Has to stay a power of two, because the phase below wraps with the mask n - 1.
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
    // Samples after the last full window are ignored; fewer than 4096 samples give bins that all
    // have power 0.
    for (std::size_t at = 0; at + n <= samples.size(); at += n) {
        for (u32 i = 0; i < n; ++i) x[i] = samples[at + i] / 32768.0 * window[i];
        for (u32 k = 0; k <= n / 2; ++k) {
            double re = 0, im = 0;
            // The phase is i * k modulo n, kept by addition so that the tables replace a cosine
            // and sine per step. For k = 3 it runs 0, 3, 6 up to 4095, then 4098 wraps to 2.
            for (u32 i = 0, phase = 0; i < n; ++i, phase = (phase + k) & (n - 1)) {
                re += x[i] * cosine[phase];
                im -= x[i] * sine[phase];
            }
            power[k] += re * re + im * im;
        }
    }
    std::vector<spectrum_bin> spectrum;
    // Bins lie rate / 4096 apart, from 0 to half the rate: at 40960 Hz, bin 1 is 10 Hz and bin
    // 2048 is 20480 Hz.
    for (u32 k = 0; k <= n / 2; ++k) spectrum.push_back({static_cast<double>(k) * rate / n, power[k]});
    return spectrum;
}

double band_power(const std::vector<spectrum_bin>& spectrum, double low, double high) {
    double sum = 0;
    for (const spectrum_bin& bin : spectrum)
        if (bin.frequency >= low && bin.frequency <= high) sum += bin.power;
    return sum;
}

double peak_frequency(const std::vector<spectrum_bin>& spectrum) {
    const spectrum_bin* peak = nullptr;
    // The strict comparison keeps the first of equally strong bins, the lowest one in an ascending
    // spectrum.
    for (const spectrum_bin& bin : spectrum)
        if (!peak || bin.power > peak->power) peak = &bin;
    return peak ? peak->frequency : 0;
}
