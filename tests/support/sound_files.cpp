#include "tests/support/sound_files.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/shell_commands.h"

namespace {

void put_u16(std::string& out, u32 v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put_u32(std::string& out, u32 v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// The number after "label:" on a line of sox's statistics, or false.
bool stat_value(const std::string& text, const char* label, double& value) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return false;
    const std::size_t colon = text.find(':', at);
    if (colon == std::string::npos) return false;
    return std::sscanf(text.c_str() + colon + 1, "%lf", &value) == 1;
}

}  // namespace

bool write_wav(const std::string& path, const std::vector<i16>& samples, u32 rate, u32 channels) {
    const u32 data_bytes = static_cast<u32>(samples.size() * 2);
    std::string out = "RIFF";
    put_u32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, channels);
    put_u32(out, rate);
    put_u32(out, rate * channels * 2);
    put_u16(out, channels * 2);
    put_u16(out, 16);
    out += "data";
    put_u32(out, data_bytes);
    for (i16 s : samples) put_u16(out, static_cast<u16>(s));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

sox_stats sox_stat(const std::string& path, u32 channel) {
    const std::string remix = channel ? " remix " + std::to_string(channel) : "";
    const std::string text = command_output("sox " + shell_quote(path) + " -n" + remix + " stat 2>&1");
    sox_stats s;
    s.valid = stat_value(text, "Maximum amplitude", s.maximum_amplitude) &&
              stat_value(text, "Minimum amplitude", s.minimum_amplitude) &&
              stat_value(text, "RMS     amplitude", s.rms_amplitude) &&
              stat_value(text, "Rough   frequency", s.rough_frequency);
    return s;
}

std::vector<spectrum_bin> sox_spectrum(const std::string& path) {
    std::istringstream lines(command_output("sox " + shell_quote(path) + " -n stat -freq 2>&1"));
    std::map<double, double> bins;
    std::string line;
    while (std::getline(lines, line)) {
        double frequency, power;
        char rest;
        // The statistics lines carry a label; the spectrum lines are two numbers.
        if (std::sscanf(line.c_str(), "%lf %lf %c", &frequency, &power, &rest) == 2) bins[frequency] += power;
    }
    std::vector<spectrum_bin> spectrum;
    for (const auto& [frequency, power] : bins) spectrum.push_back({frequency, power});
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
    for (const spectrum_bin& bin : spectrum)
        if (!peak || bin.power > peak->power) peak = &bin;
    return peak ? peak->frequency : 0;
}
