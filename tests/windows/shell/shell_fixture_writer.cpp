// Writes the shell fixture's game folder: BIN\KRNX.EXE and the test programs
// as LE files, and picture.txt with the test picture for ImageMagick's convert.
//   kranx_shell_fixture_writer <game folder>
#include <cstdio>
#include <string>

#include "tests/support/dos_fixtures.h"
#include "tests/windows/shell/shell_fixture_programs.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kranx_shell_fixture_writer <game folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    make_folders(folder + "/BIN");
    save_bytes(folder + "/BIN/KRNX.EXE", build_fixture_program(0));
    for (int i = 0; i < fixture_program_count; ++i)
        save_bytes(folder + "/BIN/" + fixture_program_names[i], build_fixture_program(i));
    write_file(folder + "/picture.txt", fixture_picture_convert_arguments() + "\n");
    return file_exists(folder + "/BIN/KRNX.EXE") ? 0 : 1;
}
