#include "tests/support/ogg_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/dos_fixtures.h"
#include "tests/support/shell_commands.h"

namespace {

// The number after a label of sox stat's report, or -1.
double stat_value(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    const std::size_t colon = report.find(':', at);
    return colon == std::string::npos ? -1 : std::atof(report.c_str() + colon + 1);
}

}  // namespace

void make_tone_ogg(const std::string& path, const tone_spec& tone) {
    const std::string wav = path + ".wav";
    std::string synth = "synth " + std::to_string(tone.frames) + "s sine " + std::to_string(tone.left_hz);
    if (tone.channels == 2) synth += " sine " + std::to_string(tone.right_hz);
    // The rate and channels are the null input's, so that a length in samples counts output frames.
    ASSERT_EQ(
        run_command("sox -r " + std::to_string(tone.rate) + " -c " + std::to_string(tone.channels) + " -n -b 16 " +
                    shell_quote(wav) + " " + synth + " vol " + std::to_string(tone.amplitude) + " 2>/dev/null"),
        0);
    ASSERT_EQ(run_command("oggenc -Q -o " + shell_quote(path) + " " + shell_quote(wav)), 0);
    std::remove(wav.c_str());
}

u64 soxi_samples(const std::string& path) {
    return std::strtoull(command_output("soxi -s " + shell_quote(path) + " 2>/dev/null").c_str(), nullptr, 10);
}

std::vector<i16> sox_decode(const std::string& path) {
    const std::string raw =
        command_output("sox -D " + shell_quote(path) + " -t raw -e signed -b 16 -L -c 2 - 2>/dev/null");
    std::vector<i16> frames(raw.size() / 2);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<i16>(static_cast<u8>(raw[2 * i]) | static_cast<u8>(raw[2 * i + 1]) << 8);
    return frames;
}

void save_wav(const std::string& path, const std::vector<i16>& frames, u32 rate) {
    const u32 data_bytes = static_cast<u32>(frames.size() * 2);
    std::vector<u8> out = {'R', 'I', 'F', 'F'};
    put32(out, 36 + data_bytes);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<u8>(c));
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 2);
    put32(out, rate);
    put32(out, rate * 4);
    put16(out, 4);
    put16(out, 16);
    for (char c : std::string("data")) out.push_back(static_cast<u8>(c));
    put32(out, data_bytes);
    for (i16 s : frames) put16(out, static_cast<u16>(s));
    save_bytes(path, out);
}

sox_measurement sox_stat(const std::string& path, u32 channel) {
    const std::string report =
        command_output("sox " + shell_quote(path) + " -n remix " + std::to_string(channel) + " stat 2>&1");
    return {stat_value(report, "Rough   frequency"), stat_value(report, "RMS     amplitude"),
            stat_value(report, "Maximum amplitude")};
}
