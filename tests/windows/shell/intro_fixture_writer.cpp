// Writes the game folder of the shell fixture's intros: BIN\KRNX.EXE (the
// drawing program), the tree of its CD (FMV\ZUZI.EXE, the player's test
// image, and the four intros, LOGO2 with the tone sox made) for xorriso on
// the Linux side, each intro's last screen as <name>.png (320 x 200),
// holds.txt with the seconds each intro holds it (a line "<name> <seconds>")
// and picture.txt with the drawing program's picture for ImageMagick's
// convert.
//   kranx_intro_fixture_writer <game folder> <tone.raw>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/player/intros/intro_movies.h"
#include "tests/player/player_image.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/picture_files.h"
#include "tests/windows/shell/shell_fixture_programs.h"

// The cases look for each intro's last picture with screenshots, which a
// busy machine may take a second or two apart: every intro holds it for
// seconds more than that. The intros' case sends Escape into LOGO1's once
// it has seen it and then waits for it to end, all before the hold could
// end by itself.
constexpr intro_holds held_seconds = {5, 10, 5, 5};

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
    std::string holds;
    for (const intro_movie& intro : make_intro_movies(tone, held_seconds)) {
        save_bytes(folder + "/disc/FMV/" + intro.name + ".AVI", intro.file.bytes);
        holds += intro.name + " " + std::to_string(intro.held / intro_movie::frames_per_second) + "\n";
        const std::vector<u32> screen = intro_last_screen(intro);
        if (!write_png(folder + "/" + intro.name + ".png", screen.data(), 320, 200)) return 1;
    }
    write_file(folder + "/holds.txt", holds);
    return file_exists(folder + "/ARMUP.png") ? 0 : 1;
}
