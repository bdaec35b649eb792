#include "tests/game/sound/bank_files.h"

#include <gtest/gtest.h>

#include "tests/support/dos_fixtures.h"
#include "tests/support/shell_commands.h"

std::vector<u8> sox_tone(const std::string& folder, const std::string& spec) {
    const std::string path = folder + "/tone.raw";
    const int status =
        run_command("sox -n -r 15360 -e signed-integer -b 8 -c 1 -t raw " + shell_quote(path) + " synth " + spec);
    EXPECT_EQ(status, 0) << spec;
    return load_bytes(path);
}

std::vector<u8> bank_image(const std::vector<std::vector<u8>>& samples) {
    std::vector<u8> starts, ends, data;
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
