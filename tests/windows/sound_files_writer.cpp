// Writes what the Windows-side tests of game/sound need made by tools on the
// Linux side before the run: the list of their tones (one line each, its file
// name and its sox effects) and the folder tree of the sound scene's
// disc, for sox, oggenc and xorriso; and the player's CD-ROM disc: its tree
// and its tracks (file name, rate, channels, sox effects); and the whole game's
// disc: its tree and its tracks, listed alike; and the whole game's level
// picture as drawn, with the list of what convert makes of it (the drawn
// file and the PCX, one line each).
//   kranx_sound_files_writer <folder>
#include <cstdio>
#include <string>

#include "tests/game/sound/bank_files.h"
#include "tests/game/sound/sound_scene_disc.h"
#include "tests/game/whole_game/game_disc.h"
#include "tests/game/whole_game/level_picture.h"
#include "tests/player/sound/player_disc.h"
#include "tests/support/dos_fixtures.h"

namespace {
// One line per track: its file name, rate, channels and sox effects.
template <std::size_t n>
std::string track_list(const disc_track (&tracks)[n]) {
    std::string list;
    for (const disc_track& track : tracks)
        list += std::string(track.file) + " " + std::to_string(track.tone.rate) + " " +
                std::to_string(track.tone.channels) + " " + tone_synth_effects(track.tone) + "\n";
    return list;
}
}  // namespace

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
    const std::string tracks = track_list(player_disc_tracks);
    write_file(folder + "/player_tracks.txt", tracks);
    write_player_disc_tree(folder + "/player_disc");
    const std::string game_tracks = track_list(game_disc_tracks);
    write_file(folder + "/game_tracks.txt", game_tracks);
    write_game_disc_tree(folder + "/game_disc");
    make_folders(folder + "/level");
    save_bytes(folder + "/level/" + level_picture::drawn_file, level_picture::drawn_bmp());
    const std::string pictures =
        std::string("level/") + level_picture::drawn_file + " level/" + level_picture::picture_file + "\n";
    write_file(folder + "/level_pictures.txt", pictures);
    return read_file(folder + "/tones.txt") == list && file_exists(folder + "/disc/FMV/ZUZI.EXE") &&
                   read_file(folder + "/player_tracks.txt") == tracks &&
                   read_file(folder + "/game_tracks.txt") == game_tracks &&
                   read_file(folder + "/level_pictures.txt") == pictures
               ? 0
               : 1;
}
