// Writes what the Windows-side tests of game/sound need made by tools on the
// Linux side before the run: the list of their tones (one line each, its file
// name and its sox effects) and the folder tree of the sound scene's
// disc, for sox, oggenc and xorriso; and the player's CD-ROM disc: its tree
// and its tracks (file name, rate, channels, sox effects).
//   kranx_sound_files_writer <folder>
#include <cstdio>
#include <string>

#include "tests/game/sound/bank_files.h"
#include "tests/game/sound/sound_scene_disc.h"
#include "tests/player/sound/player_disc.h"
#include "tests/support/dos_fixtures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kranx_sound_files_writer <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::string list;
    for (u32 i = 0; i < test_tone_effect_count; ++i)
        list += tone_file_name(test_tone_effects[i]) + " " + test_tone_effects[i] + "\n";
    write_file(folder + "/tones.txt", list);
    write_scene_disc_tree(folder + "/disc");
    std::string tracks;
    for (const player_disc_track& track : player_disc_tracks)
        tracks += std::string(track.file) + " " + std::to_string(track.tone.rate) + " " +
                  std::to_string(track.tone.channels) + " " + tone_synth_effects(track.tone) + "\n";
    write_file(folder + "/player_tracks.txt", tracks);
    write_player_disc_tree(folder + "/player_disc");
    return read_file(folder + "/tones.txt") == list && file_exists(folder + "/disc/FMV/ZUZI.EXE") &&
                   read_file(folder + "/player_tracks.txt") == tracks
               ? 0
               : 1;
}
