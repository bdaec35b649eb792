// Writes the game folder of the shell fixture's intros: BIN\KRNX.EXE (the
// drawing program), the tree of its CD (FMV\ZUZI.EXE, the player's test
// image, and the four intros, LOGO2 with the tone sox made) for xorriso on
// the Linux side, each intro's last screen as <name>.png (320 x 200) and
// picture.txt with the drawing program's picture for ImageMagick's convert.
//   kranx_intro_fixture_writer <game folder> <tone.raw>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/player/intros/intro_movies.h"
#include "tests/player/player_image.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/picture_files.h"
#include "tests/windows/shell/shell_fixture_programs.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kranx_intro_fixture_writer <game folder> <tone.raw>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<u8> tone = load_bytes(argv[2]);
    if (tone.size() != intro_movie::frames * intro_record_sound) return 1;
    make_folders(folder + "/BIN");
    make_folders(folder + "/disc/FMV");
    save_bytes(folder + "/BIN/KRNX.EXE", build_fixture_program(0));
    write_file(folder + "/picture.txt", fixture_picture_convert_arguments() + "\n");
    save_bytes(folder + "/disc/FMV/ZUZI.EXE", build_player_image());
    for (const intro_movie& intro : make_intro_movies(tone)) {
        save_bytes(folder + "/disc/FMV/" + intro.name + ".AVI", intro.file.bytes);
        const std::vector<u32> screen = intro_last_screen(intro);
        if (!write_png(folder + "/" + intro.name + ".png", screen.data(), 320, 200)) return 1;
    }
    return file_exists(folder + "/ARMUP.png") ? 0 : 1;
}
