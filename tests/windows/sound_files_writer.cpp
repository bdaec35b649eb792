// Writes what the Windows-side tests of game/sound need made by tools on the
// Linux side before the run: the list of their tones (one line each, its file
// name and its sox effects), and for sox, oggenc and xorriso the folder tree
// and the tracks (file name, rate, channels, sox effects) of the sound
// scene's disc, of the player's CD-ROM disc and of the whole game's disc;
// and the whole game's level picture as drawn, with the list of what convert
// makes of it (the drawn file and the PCX, one line each).
//   kranx_sound_files_writer <folder>
#include <cstdio>
#include <string>

#include "tests/game/sound/bank_files.h"
#include "tests/game/sound/sound_scene_disc.h"
#include "tests/game/whole_game/game_disc.h"
#include "tests/game/whole_game/level_picture.h"
#include "tests/player/sound/player_disc.h"
#include "tests/support/dos_fixtures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kranx_sound_files_writer <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Each list written and read back.
    bool written = true;
    const auto write_list = [&](const std::string& name, const std::string& text) {
        write_file(folder + "/" + name, text);
        written = written && read_file(folder + "/" + name) == text;
    };
    write_list("tones.txt", test_tone_list());
    write_scene_disc_tree(folder + "/disc");
    write_list("scene_tracks.txt", track_list(scene_disc_tracks));
    write_player_disc_tree(folder + "/player_disc");
    write_list("player_tracks.txt", track_list(player_disc_tracks));
    write_game_disc_tree(folder + "/game_disc");
    write_list("game_tracks.txt", track_list(game_disc_tracks));
    make_folders(folder + "/level");
    save_bytes(folder + "/level/" + level_picture::drawn_file, level_picture::drawn_bmp());
    write_list("level_pictures.txt",
               std::string("level/") + level_picture::drawn_file + " level/" + level_picture::picture_file + "\n");
    return written && file_exists(folder + "/disc/FMV/ZUZI.EXE") ? 0 : 1;
}
