// Writes the folder tree of the video player scene's CD: FMV/ZUZI.EXE (the
// test image of the player) and the scene's movies, for xorriso on the Linux
// side to make the image that the Windows-side scenes play from; given the
// tone sox made, the movies with sound instead.
//   kranx_player_scene_cd_writer <folder> [<tone.raw>]
#include <cstdio>
#include <string>
#include <vector>

#include "tests/player/main/scene_movie.h"
#include "tests/player/player_image.h"
#include "tests/support/dos_fixtures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kranx_player_scene_cd_writer <folder> [<tone.raw>]\n");
        return 2;
    }
    const std::string tree = argv[1];
    if (argc > 2) {
        const std::vector<u8> tone = load_bytes(argv[2]);
        if (tone.size() != sound_scene::frames * sound_scene::record_bytes) return 1;
        for (const auto& [path, bytes] : sound_scene_disc_files(make_scene_movie(), tone))
            write_file(tree + "/" + path, bytes);
        return file_exists(tree + "/FMV/SOUND.AVI") ? 0 : 1;
    }
    make_folders(tree + "/FMV");
    save_bytes(tree + "/FMV/ZUZI.EXE", build_player_image());
    for (const auto& [path, bytes] : scene_disc_files(make_scene_movie())) write_file(tree + "/" + path, bytes);
    return file_exists(tree + "/FMV/CUT.AVI") ? 0 : 1;
}
