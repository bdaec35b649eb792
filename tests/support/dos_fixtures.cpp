/*
 * Gives the DOS tests temporary folders, file helpers on UTF-8 paths and a host in a known state.
 * Paths pass through from_utf8 and to_utf8 where they meet the filesystem library, so the strings
 * in between stay UTF-8. A program run starts with start_program_run and ends with
 * end_program_run; both rest on unmap_drives, which clears the global DOS state, drive folders,
 * pack and CD image.
 */
#include "tests/support/dos_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "host/devices/keyboard.h"
#include "host/devices/mouse.h"
#include "host/devices/pit.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "host/dos/cd_audio.h"
#include "host/dos/cd_image.h"
#include "host/dos/dos_int21.h"
#include "host/dos/dos_state.h"
#include "host/dos/game_pack.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_fixture.h"

namespace fs = std::filesystem;

namespace {

fs::path from_utf8(const std::string& text) {
    // A path built from a char8_t string is read as UTF-8 on any platform, where a plain char
    // string would use the system's own encoding.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string to_utf8(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace

void put16(std::vector<u8>& out, u32 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}
// 12345678h is appended as 78 56 34 12: the low half goes first, and put16 puts the low byte
// first.
void put32(std::vector<u8>& out, u32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

temp_folders::temp_folders() {
    std::random_device random;
    static unsigned serial = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The serial number keeps two folders of one process apart; the random number and the time do
    // so between processes running side by side.
    const fs::path base = fs::temp_directory_path() / ("kranx-dos-" + std::to_string(random()) + "-" +
                                                       std::to_string(now) + "-" + std::to_string(++serial));
    root = to_utf8(base);
    game = root + "/Spiel-Ordner-\xC3\xA9";
    save = root + "/Sicherung-\xC3\xBC";
    make_folders(game);
    make_folders(save);
}

temp_folders::~temp_folders() {
    std::error_code ignored;
    // With an error code remove_all reports a failed removal instead of throwing, which would end
    // the program from a destructor.
    fs::remove_all(from_utf8(root), ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(from_utf8(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

void save_bytes(const std::string& path, const std::vector<u8>& bytes) {
    write_file(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<u8> load_bytes(const std::string& path) {
    const std::string bytes = read_file(path);
    return std::vector<u8>(bytes.begin(), bytes.end());
}

std::string read_file(const std::string& path) {
    std::ifstream in(from_utf8(path), std::ios::binary);
    std::ostringstream all;
    // For a missing file nothing is inserted, and the text stays empty.
    all << in.rdbuf();
    return all.str();
}

bool file_exists(const std::string& path) { return fs::exists(from_utf8(path)); }

void make_folders(const std::string& path) { fs::create_directories(from_utf8(path)); }

std::map<std::string, std::string> snapshot_tree(const std::string& folder) {
    std::map<std::string, std::string> tree;
    const fs::path base = from_utf8(folder);
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        const std::string relative = to_utf8(fs::relative(entry.path(), base));
        tree[relative] = entry.is_directory() ? "<folder>" : read_file(to_utf8(entry.path()));
    }
    return tree;
}

void map_drives(const std::string& game, const std::string& save) {
    unmap_drives();
    std::snprintf(game_folder_path, sizeof game_folder_path, "%s", game.c_str());
    std::snprintf(save_folder_path, sizeof save_folder_path, "%s", save.c_str());
    // Drive numbers count from A: as 0, so 2 is C:. This has to follow unmap_drives, which clears
    // the DOS state.
    dos.current_drive = 2;
}

bool start_program_run(const std::string& game, const std::string& save, const std::string& image) {
    map_drives(game, save);
    // The image is opened after map_drives, which would close it again. When it does not open, the
    // drives stay mapped and the fake clock is not installed.
    if (cd_image_open(image.c_str()) != 1) return false;
    install_fake_clock(1000000);
    reset_host_state();
    return true;
}

void reset_host_state() {
    clear_time_slice_state();
    reset_dos();
    reset_vga();
    reset_pit();
    reset_keyboard();
    reset_mouse_state();
    reset_sound();
    reset_cd_audio();
}

void end_program_run() {
    remove_fake_clock();
    reset_cd_audio();
    unmap_drives();
}

void unmap_drives() {
    clear_dos_state();
    close_cd_image();
    close_pack();
    game_folder_path[0] = 0;
    save_folder_path[0] = 0;
}
