#pragma once
// Fixtures for the game-file tests that hold on both sides: temporary game and
// save folders with UTF-8 names, file helpers on UTF-8 paths, a snapshot of a
// whole folder tree, and game-file packs built in memory.
#include <map>
#include <string>
#include <vector>

#include "host/core/types.h"

// A fresh temporary folder holding "Spiel-Ordner-é" (the game folder) and
// "Sicherung-ü" (the save folder); removed again with everything in it.
struct temp_folders {
    temp_folders();
    ~temp_folders();
    temp_folders(const temp_folders&) = delete;
    temp_folders& operator=(const temp_folders&) = delete;
    std::string root;  // UTF-8, "/" separators
    std::string game;
    std::string save;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);  // "" when missing
void save_bytes(const std::string& path, const std::vector<u8>& bytes);
std::vector<u8> load_bytes(const std::string& path);  // empty when missing
bool file_exists(const std::string& path);
void make_folders(const std::string& path);
// Every file and folder under a folder: relative path ("/" separators) to its
// bytes (folders map to "<folder>").
std::map<std::string, std::string> snapshot_tree(const std::string& folder);

// Maps C: onto the game folder and the save folder, clears the DOS state and
// forgets any pack or CD image registered before.
void map_drives(const std::string& game, const std::string& save);
void unmap_drives();
// The machine a run of the game finds: C: mapped as above, the CD image open
// as D:, the DOS, VGA, timer and keyboard reset, the fake clock at 1 s.
// False when the image does not open.
bool start_game_machine(const std::string& game, const std::string& save, const std::string& image);

// One file of a game-file pack.
struct pack_file {
    std::string name;  // as stored
    std::string bytes;
    u16 fat_time;
    u16 fat_date;
};
// Magic, count, the entries and then the data of every file in order.
std::vector<u8> build_pack(const std::vector<pack_file>& files);
