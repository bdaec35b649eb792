/*
 * Makes the data track's folder first, then the one small file inside it.
 */
#include "tests/game/whole_game/game_disc.h"

#include "tests/support/dos_fixtures.h"

void write_game_disc_tree(const std::string& tree) {
    make_folders(tree + "/FMV");
    write_file(tree + "/FMV/README.TXT", "films");
}
