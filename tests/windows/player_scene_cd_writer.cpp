// Writes the folder tree of the video player scene's CD: FMV/ZUZI.EXE (the
// test image of the player) and the scene's movies, for xorriso on the Linux
// side to make the image that the Windows-side scene plays from.
//   kranx_player_scene_cd_writer <folder>
#include <cstdio>
#include <string>

#include "tests/player/main/scene_movie.h"
#include "tests/player/player_image.h"
#include "tests/support/dos_fixtures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kranx_player_scene_cd_writer <folder>\n");
        return 2;
    }
    const std::string tree = argv[1];
    make_folders(tree + "/FMV");
    save_bytes(tree + "/FMV/ZUZI.EXE", build_player_image());
    for (const auto& [path, bytes] : scene_disc_files(make_scene_movie())) write_file(tree + "/" + path, bytes);
    return file_exists(tree + "/FMV/CUT.AVI") ? 0 : 1;
}
