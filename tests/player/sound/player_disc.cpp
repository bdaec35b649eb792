/*
 * Lays out the data track's folder tree, one text file inside FMV.
 */
#include "tests/player/sound/player_disc.h"

#include "tests/support/dos_fixtures.h"

void write_player_disc_tree(const std::string& tree) {
    make_folders(tree + "/FMV");
    write_file(tree + "/FMV/README.TXT", "the data track of the player's test disc");
}
