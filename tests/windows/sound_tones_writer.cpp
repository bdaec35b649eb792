// Writes the list of the tones that the Windows-side tests of game/sound
// read: one line per tone, its file name and its sox specification, for sox
// on the Linux side to make them before the run.
//   kranx_sound_tones_writer <folder>
#include <cstdio>
#include <string>

#include "tests/game/sound/bank_files.h"
#include "tests/support/dos_fixtures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kranx_sound_tones_writer <folder>\n");
        return 2;
    }
    std::string list;
    for (u32 i = 0; i < test_tone_spec_count; ++i)
        list += tone_file_name(test_tone_specs[i]) + " " + test_tone_specs[i] + "\n";
    const std::string path = std::string(argv[1]) + "/tones.txt";
    write_file(path, list);
    return read_file(path) == list ? 0 : 1;
}
