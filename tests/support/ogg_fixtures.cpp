/*
 * Runs sox, soxi and oggenc as shell commands to make Ogg tones and to read back their length and
 * frames; a tone passes through a temporary WAV file beside the Ogg.
 */
#include "tests/support/ogg_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/dos_fixtures.h"
#include "tests/support/shell_commands.h"

void make_tone_ogg(const std::string& path, const tone_spec& tone) {
    const std::string wav = path + ".wav";
    ASSERT_EQ(run_command("sox -R -r " + std::to_string(tone.rate) + " -c " + std::to_string(tone.channels) +
                          " -n -b 16 " + shell_quote(wav) + " " + tone_synth_effects(tone) + " 2>/dev/null"),
              0);
    ASSERT_EQ(run_command("oggenc -Q -s 1 -o " + shell_quote(path) + " " + shell_quote(wav)), 0);
    std::remove(wav.c_str());
}

u64 soxi_samples(const std::string& path) {
    return std::strtoull(command_output("soxi -s " + shell_quote(path) + " 2>/dev/null").c_str(), nullptr, 10);
}

std::vector<i16> sox_decode(const std::string& path) {
    const std::string raw =
        command_output("sox -D " + shell_quote(path) + " -t raw -e signed -b 16 -L -c 2 - 2>/dev/null");
    std::vector<i16> frames(raw.size() / 2);
    // Low byte first, as -L asks; the u8 casts keep a byte of 80h or more from sign-extending over
    // its neighbour. An odd last byte is dropped.
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<i16>(static_cast<u8>(raw[2 * i]) | static_cast<u8>(raw[2 * i + 1]) << 8);
    return frames;
}
