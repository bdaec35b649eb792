/*
 * Supplies raw sample bytes for test tones and packs samples into a bank image. An effects line
 * identifies a tone throughout: sox_tone synthesises it on the native side or, on Windows, loads
 * the file that tone_file_name derives from it. Both sides thus depend on the one list, which
 * test_tone_list prints for making those files beforehand.
 */
#include "tests/game/sound/bank_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/dos_fixtures.h"
#include "tests/support/shell_commands.h"

const char* const test_tone_effects[] = {
    // The bank tests.
    "0.05 sine 440", "0.02 square 1000", "0.03 sine 300", "0.01 sine 2000", "0.04 sine 440", "0.03 sine 880",
    "0.01 sine 100", "0.02 square 600", "1.2 sine 500", "0.5 sine 700",
    // The scene: a second of 1000 Hz at full scale and the other banks' samples.
    "1 sine 1000 gain -n", "0.1 square 300", "0.2 sine 500", "0.2 sine 700", "0.2 sine 900",
    // The test copy's effect.
    "1 sine 1000 gain -n -1"};
// Counted here because the header declares the array without a size.
const u32 test_tone_effect_count = sizeof test_tone_effects / sizeof test_tone_effects[0];

// "0.05 sine 440" becomes "0.05_sine_440.raw". With no space in the name, the first space of a
// list line ends it.
std::string tone_file_name(const std::string& effects) {
    std::string name = effects;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + ".raw";
}

std::string test_tone_list() {
    std::string list;
    for (u32 i = 0; i < test_tone_effect_count; ++i)
        list += tone_file_name(test_tone_effects[i]) + " " + test_tone_effects[i] + "\n";
    return list;
}

std::vector<u8> sox_tone(const std::string& folder, const std::string& effects) {
#if defined(_WIN32)
    static_cast<void>(folder);
    const char* tones = std::getenv("KRANX_SOUND_TONES");
    EXPECT_NE(tones, nullptr) << "no folder of tones made before the run";
    // The check above does not stop the test, so a missing variable must not reach std::string as
    // a null pointer; the result is then empty.
    const std::vector<u8> samples =
        tones ? load_bytes(std::string(tones) + "/" + tone_file_name(effects)) : std::vector<u8>{};
    EXPECT_FALSE(samples.empty()) << effects;
    return samples;
#else
    EXPECT_NE(std::find(test_tone_effects, test_tone_effects + test_tone_effect_count, effects),
              test_tone_effects + test_tone_effect_count)
        << effects << " is not among the tones the Windows side gets";
    const std::string path = folder + "/tone.raw";
    const int status =
        run_command("sox -R -n -r 15360 -e signed-integer -b 8 -c 1 -t raw " + shell_quote(path) + " synth " + effects);
    EXPECT_EQ(status, 0) << effects;
    return load_bytes(path);
#endif
}

std::vector<u8> bank_image(const std::vector<std::vector<u8>>& samples) {
    std::vector<u8> starts, ends, data;
    // Offsets count from the start of the sample data, not of the image. Samples of 3 and 5 bytes
    // give starts 0, 3, 8 and ends 3, 8, 8; from there on start equals end, which marks an empty
    // sample. Entries of the list past 256 are left out.
    for (u32 n = 0; n < 256; ++n) {
        const u32 start = static_cast<u32>(data.size());
        if (n < samples.size()) data.insert(data.end(), samples[n].begin(), samples[n].end());
        put32(starts, start);
        put32(ends, static_cast<u32>(data.size()));
    }
    std::vector<u8> image = starts;
    image.insert(image.end(), ends.begin(), ends.end());
    image.insert(image.end(), data.begin(), data.end());
    return image;
}
