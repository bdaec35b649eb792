#include "tests/support/sound_files.h"

#include <cstdio>
#include <sstream>

#include "tests/support/dos_fixtures.h"
#include "tests/support/shell_commands.h"

namespace {
void put_le(std::vector<u8>& out, u32 value, u32 bytes) {
    for (u32 i = 0; i < bytes; ++i) out.push_back(static_cast<u8>(value >> (8 * i)));
}

void put_tag(std::vector<u8>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The number after "label:" on the line that starts with it; false when none.
bool read_field(const std::string& report, const std::string& label, double& value) {
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(label, 0) != 0) continue;
        return std::sscanf(line.c_str() + label.size(), " : %lf", &value) == 1;
    }
    return false;
}
}  // namespace

void save_wav(const std::string& path, const std::vector<i16>& samples, u32 channels, u32 rate) {
    const u32 data_bytes = static_cast<u32>(samples.size() * 2);
    std::vector<u8> file;
    put_tag(file, "RIFF");
    put_le(file, 36 + data_bytes, 4);
    put_tag(file, "WAVE");
    put_tag(file, "fmt ");
    put_le(file, 16, 4);
    put_le(file, 1, 2);  // PCM
    put_le(file, channels, 2);
    put_le(file, rate, 4);
    put_le(file, rate * channels * 2, 4);
    put_le(file, channels * 2, 2);
    put_le(file, 16, 2);
    put_tag(file, "data");
    put_le(file, data_bytes, 4);
    for (i16 s : samples) put_le(file, static_cast<u16>(s), 2);
    save_bytes(path, file);
}

sox_stat measure_with_sox(const std::string& path) {
    sox_stat stat;
    const std::string report = command_output("sox " + shell_quote(path) + " -n stat 2>&1");
    stat.measured = read_field(report, "Maximum amplitude", stat.maximum_amplitude) &&
                    read_field(report, "Minimum amplitude", stat.minimum_amplitude) &&
                    read_field(report, "RMS     amplitude", stat.rms_amplitude) &&
                    read_field(report, "Rough   frequency", stat.rough_frequency);
    // The spectrum: one "frequency power" pair a line.
    std::istringstream lines(command_output("sox " + shell_quote(path) + " -n stat -freq 2>&1"));
    std::string line;
    double strongest = -1;
    while (std::getline(lines, line)) {
        double frequency, power;
        char rest;
        if (std::sscanf(line.c_str(), "%lf %lf %c", &frequency, &power, &rest) != 2) continue;
        if (power > strongest) {
            strongest = power;
            stat.peak_frequency = frequency;
        }
    }
    stat.measured = stat.measured && strongest >= 0;
    return stat;
}
