// Fuzz target of the DOS paths: normalisation, the path gate, resolution for
// reading and writing, searches, and the int 21h functions that create,
// write, rename and delete, over a small game folder, a CD image and a save
// folder in a temporary folder. After every step each host path the mapping
// produced must lie inside the game folder, the CD or the save folder; after
// every input nothing may have appeared or changed outside the save folder.
//
// Input: records separated by line feeds; a record's first byte picks the
// step (its distance from the digit 0, modulo 10), the rest is a DOS path (a rename takes
// "old|new").
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "host/core/guest.h"
#include "host/dos/cd_image.h"
#include "host/dos/dos_int21.h"
#include "host/dos/dos_state.h"
#include "host/dos/drive_mapping.h"
#include "tests/support/iso_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 path_address = 0x3000;
constexpr u32 second_path_address = 0x3200;
constexpr u32 buffer_address = 0x3400;
constexpr u32 dta_address = 0x2000;
constexpr std::size_t most_records = 24;
constexpr int most_found = 40;

struct sandbox {
    std::string root, game, save, cd, image;
    std::map<std::string, std::string>
        untouchable;  // every file and folder outside the save folder, with its size and time
};
sandbox box;

[[noreturn]] void broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "dos path fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

void write_host_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every path below the sandbox outside the save folder, with its size and
// last write time (a write changes the time).
std::map<std::string, std::string> outside_save() {
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(box.root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string path = it->path().string();
        if (path == box.save) {
            it.disable_recursion_pending();
            continue;
        }
        std::string state = "<folder>";
        if (!it->is_directory())
            state = std::to_string(it->file_size()) + " bytes written at " +
                    std::to_string(it->last_write_time().time_since_epoch().count());
        tree[path] = state;
    }
    return tree;
}

void fill_save_folder() {
    std::error_code error;
    fs::remove_all(box.save, error);
    fs::create_directories(box.save + "/CD/Fmv");
    write_host_file(box.save + "/Krnx.Cfg", "saved settings");
    write_host_file(box.save + "/CD/Fmv/Logo2.avi", "patched movie");
}

bool set_up() {
    char pattern[] = "/tmp/kranx-dos-path-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    box.root = pattern;
    box.game = box.root + "/game";
    box.save = box.root + "/save";
    box.cd = box.root + "/cd";
    box.image = box.cd + "/KRANX.ISO";
    fs::create_directories(box.game + "/Bin");
    fs::create_directories(box.game + "/DATA/Levels");
    fs::create_directories(box.cd);
    write_host_file(box.game + "/Bin/KRNX.EXE", "game program");
    write_host_file(box.game + "/KRANX.CFG", "settings");
    write_host_file(box.game + "/DATA/Levels/ONE.LEV", "level one");
    write_host_file(box.root + "/SECRET.TXT", "outside every root");
    const std::vector<u8> disc =
        build_iso_bytes({"README.TXT;1"}, {{"FMV", {"LOGO1.AVI;1", "LOGO2.AVI;1"}}, {"DATA", {"A.DAT;1"}}});
    std::ofstream(box.image, std::ios::binary)
        .write(reinterpret_cast<const char*>(disc.data()), static_cast<std::streamsize>(disc.size()));
    std::snprintf(game_folder_path, sizeof game_folder_path, "%s", box.game.c_str());
    std::snprintf(save_folder_path, sizeof save_folder_path, "%s", box.save.c_str());
    if (!cd_image_open(box.image.c_str())) return false;
    guest_memory_base = static_cast<u8*>(std::calloc(1, guest_memory_size + guest_memory_spare));
    if (!guest_memory_base) return false;
    fill_save_folder();
    box.untouchable = outside_save();
    // The sandbox goes when the run ends, however it ends normally.
    std::atexit([] {
        std::error_code error;
        fs::remove_all(box.root, error);
    });
    return true;
}

// A host name below one of the roots: components that are neither empty
// nor "." or "..", with nothing the Windows path rules would read otherwise.
bool lies_below(const std::string& path, const std::string& root) {
    if (path == root) return true;
    if (path.compare(0, root.size(), root) != 0 || path.size() <= root.size() + 1 || path[root.size()] != '/')
        return false;
    std::size_t at = root.size() + 1;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(at, end - at);
        if (component.empty() || component == "." || component == "..") return false;
        if (component.back() == '.' || component.back() == ' ') return false;
        for (unsigned char c : component)
            if (c < 0x20 || c == '\\' || c == ':') return false;
        at = end + 1;
    }
    return true;
}

void expect_inside(const char* what, const std::string& dos_path, const char* host, bool save_only) {
    const std::string path = host;
    if (lies_below(path, box.save)) return;
    if (!save_only && (lies_below(path, box.game) || path == "<cd>" || path.rfind("<cd>/", 0) == 0)) return;
    broken(what, "\"" + dos_path + "\" -> \"" + path + "\"");
}

void put_guest_string(u32 address, const std::string& text) {
    const std::size_t n = text.size() < 400 ? text.size() : 400;
    std::memcpy(guest_ptr(address), text.data(), n);
    *guest_ptr(address + static_cast<u32>(n)) = 0;
}

void int21(u32 ah, u32 al = 0) {
    regs.eax = (ah << 8) | al;
    dos_int21();
}

// A function that takes its one path at EDX.
void int21_on_path(u32 ah, const std::string& path, u32 al = 0) {
    put_guest_string(path_address, path);
    regs.edx = path_address;
    int21(ah, al);
}

void check_mapping(const std::string& path) {
    char normalized[320], out[host_path_capacity];
    dos_normalize(path.c_str(), normalized, sizeof normalized);
    if (normalized[0]) {
        const std::string n = normalized;
        if (n.size() < 3 || n[1] != ':' || n[2] != '\\') broken("normalised path without a root", n);
        // The drive character stays as given (the gate refuses one outside A-Z).
        const std::string components = n.substr(2);
        if (components.find("\\\\") != std::string::npos || components.find('/') != std::string::npos ||
            (n.size() > 3 && n.back() == '\\'))
            broken("normalised path with an empty component", n);
        for (std::size_t at = 2; at < n.size(); at = n.find('\\', at + 1)) {
            const std::size_t end = n.find('\\', at + 1);
            const std::string component = n.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            if (component == "." || component == "..") broken("normalised path keeps a dot component", n);
            if (end == std::string::npos) break;
        }
    }
    const u32 refused = check_dos_path(path.c_str());
    const int found = dos_resolve(path.c_str(), out, sizeof out);
    if (found) {
        if (refused) broken("a refused path resolves", path);
        expect_inside("dos_resolve", path, out, false);
    }
    if (dos_overlay_path(path.c_str(), out, sizeof out)) expect_inside("dos_overlay_path", path, out, true);
    if (dos_resolve_write(path.c_str(), out, sizeof out)) {
        if (refused) broken("a refused path may be written", path);
        expect_inside("dos_resolve_write", path, out, true);
    }
}

void search(const std::string& pattern) {
    regs.ecx = 0x10;
    int21_on_path(0x4E, pattern);
    const dos_find_slot& slot = dos_find_slots[(dta_address >> 4) & 7];
    if (slot.overlay_folder[0]) expect_inside("search overlay folder", pattern, slot.overlay_folder, true);
    if (slot.base_folder[0]) expect_inside("search base folder", pattern, slot.base_folder, false);
    for (int found = 0; regs.cf == 0 && found < most_found; ++found) {
        char name[16];
        std::size_t length = 0;
        while (length < 13 &&
               (name[length] = static_cast<char>(*guest_ptr(dta_address + 30 + static_cast<u32>(length)))))
            ++length;
        if (length == 0 || length > 12 || !check_path_component(name, length))
            broken("search returned a bad name", pattern);
        int21(0x4F);
    }
}

// Opens (3Ch, or 3Dh with an access mode), writes (40h) or reads (3Fh) four
// bytes, and closes.
void open_and_use(const std::string& path, u32 open_ah, u32 access, u32 use_ah) {
    regs.ecx = 0;
    int21_on_path(open_ah, path, access);
    if (regs.cf) return;
    const u32 handle = regs.eax & 0xFFFF;
    put_guest_string(buffer_address, "fuzz");
    regs.ebx = handle;
    regs.ecx = 4;
    regs.edx = buffer_address;
    int21(use_ah);
    regs.ebx = handle;
    int21(0x3E);
}

void run_step(u8 step, const std::string& path) {
    switch (static_cast<u8>(step - '0') % 10) {
        case 0: check_mapping(path); break;
        case 1: int21_on_path(0x3B, path); break;
        case 2: int21_on_path(0x39, path); break;
        case 3: open_and_use(path, 0x3C, 0, 0x40); break;
        case 4: open_and_use(path, 0x3D, 2, 0x40); break;
        case 5: open_and_use(path, 0x3D, 0, 0x3F); break;
        case 6: search(path); break;
        case 7: {
            const std::size_t bar = path.find('|');
            put_guest_string(path_address, path.substr(0, bar));
            put_guest_string(second_path_address, bar == std::string::npos ? "" : path.substr(bar + 1));
            regs.edx = path_address;
            regs.edi = second_path_address;
            int21(0x56);
            break;
        }
        case 8: int21_on_path(0x41, path); break;
        case 9: {
            regs.edx = path.empty() ? 0 : static_cast<u8>((path[0] | 0x20) - 'a');
            int21(0x0E);
            break;
        }
    }
    // Whatever the step was, every path the mapping gives for it stays inside.
    if (static_cast<u8>(step - '0') % 10 != 0) check_mapping(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = set_up();
    if (!ready) std::abort();
    reset_dos();
    dos.dta = dta_address;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    for (std::size_t records = 0; at < input.size() && records < most_records; ++records) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        if (end > at) run_step(static_cast<u8>(input[at]), input.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    clear_dos_state();
    if (outside_save() != box.untouchable) broken("something outside the save folder changed", "");
    fill_save_folder();
    return 0;
}
