#pragma once
// Fixtures for the game-file tests that hold on both sides: temporary game and
// save folders with UTF-8 names, file helpers on UTF-8 paths, a snapshot of a
// whole folder tree, and (pack_bytes.h) game-file packs built in memory.
#include <map>
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/support/pack_bytes.h"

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

// The host's services and devices as a run finds them: the time slice
// cleared (clear_time_slice_state), DOS, VGA, timer, keyboard, mouse, sound
// and CD audio reset.
void reset_host_state();
// The state the game thread runs programs from: the drives mapped, the CD
// image opened, the fake clock at 1 s and reset_host_state. False when the
// image does not open.
bool start_program_run(const std::string& game, const std::string& save, const std::string& image);
// Removes the fake clock and unmaps the drives.
void end_program_run();

// Little-endian values appended to a byte string.
void put16(std::vector<u8>& out, u32 v);
void put32(std::vector<u8>& out, u32 v);
