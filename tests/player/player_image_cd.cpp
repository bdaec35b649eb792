/*
 * Lays out a disc tree below the game folder, with the built executable first and the caller's
 * files after it, and has xorriso pack the tree into an ISO image.
 */
#include "tests/player/player_image_cd.h"

#include "tests/player/player_image.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/iso_fixtures.h"

void make_player_cd(const std::string& game_folder, const std::map<std::string, std::string>& disc_files) {
    const std::string tree = game_folder + "/disc-tree";
    make_folders(tree + "/FMV");
    save_bytes(tree + "/FMV/ZUZI.EXE", build_player_image());
    for (const auto& [path, bytes] : disc_files) {
        const std::size_t slash = path.rfind('/');
        // A path without a slash lies in the tree's root, which already exists.
        if (slash != std::string::npos) make_folders(tree + "/" + path.substr(0, slash));
        write_file(tree + "/" + path, bytes);
    }
    make_iso_xorriso(tree, game_folder + "/KRANX.ISO", "deep_paths:long_paths");
}
