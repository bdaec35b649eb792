#pragma once
// The CD the test image runs from (POSIX side: xorriso makes it): KRANX.ISO
// in the game folder with the image as FMV/ZUZI.EXE and further files by
// their path on the disc.
#include <map>
#include <string>

void make_player_cd(const std::string& game_folder, const std::map<std::string, std::string>& disc_files = {});
