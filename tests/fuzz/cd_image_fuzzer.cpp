// Fuzz target of the CD image reader: the input is a disc, opened, listed
// folder by folder, searched through drive D: and read file by file.
//
// Input: one byte of flags (bit 0: raw 2352-byte sectors with the sync
// pattern), then the image from logical sector 16 (the volume descriptor) on;
// sectors 0-15 are zero. The image is handed to the reader as a file of the
// game-file pack, so that no run touches the disk.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/guest.h"
#include "host/dos/cd_image.h"
#include "host/dos/dos_search.h"
#include "host/dos/dos_state.h"
#include "host/dos/file_objects.h"
#include "host/dos/game_pack.h"
#include "tests/support/pack_bytes.h"

namespace {

constexpr std::size_t sector_bytes = 2048;
constexpr std::size_t raw_sector_bytes = 2352;
constexpr std::size_t system_area = 16 * sector_bytes;
// Also caps the matches followed in one search, so a search that never reports its end still
// stops.
constexpr std::size_t most_listed = 4096;     // entries looked at per run
constexpr std::size_t most_read = 64 * 1024;  // bytes read per file
// Guest addresses, far enough apart that the search record written at dta_address does not run
// into the pattern stored here.
constexpr u32 path_address = 0x3000;
constexpr u32 dta_address = 0x2000;

[[noreturn]] void broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "cd image fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

// Puts the input behind 16 zero sectors and, for raw images, wraps each 2048 bytes in a 2352-byte
// sector: 12 sync bytes, 4 header bytes, the data, then zeros. With 3000 bytes after the flags,
// the data is 35768 bytes, giving 18 raw sectors, the last with 952 data bytes and 1384 zeros. A
// plain image is not padded, so its last sector may be short.
std::vector<u8> image_of(const uint8_t* data, std::size_t size) {
    const bool raw = size > 0 && (data[0] & 1);
    std::vector<u8> user(system_area);
    if (size > 1) user.insert(user.end(), data + 1, data + size);
    if (!raw) return user;
    std::vector<u8> image;
    image.reserve((user.size() / sector_bytes + 1) * raw_sector_bytes);
    static const u8 sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    for (std::size_t at = 0; at < user.size(); at += sector_bytes) {
        image.insert(image.end(), sync, sync + sizeof sync);
        // The header is the same in each sector: the address does not advance, and the last byte
        // marks mode 1.
        image.insert(image.end(), {0, 2, 0, 1});
        const std::size_t n = user.size() - at < sector_bytes ? user.size() - at : sector_bytes;
        image.insert(image.end(), user.begin() + static_cast<long>(at), user.begin() + static_cast<long>(at + n));
        image.insert(image.end(), raw_sector_bytes - 16 - n, 0);
    }
    return image;
}

// What the reader promises of its list: paths of upper case components
// joined by single "\", at most 511 bytes, no version and no trailing dot.
void check_entries() {
    // Checked before the loop, which trusts the count as its bound.
    if (cd_root.count > cd_most_files) broken("too many entries", std::to_string(cd_root.count));
    for (u32 i = 0; i < cd_root.count; ++i) {
        const virtual_root_entry& e = cd_root.entries[i];
        const std::string path(e.path, e.path_length);
        // The strlen comparison catches both a zero inside the path and a length that disagrees
        // with the terminator. An empty path has to stop here, as front() and back() below need a
        // character.
        if (path.empty() || path.size() > 511 || std::strlen(e.path) != e.path_length) broken("bad path length", path);
        if (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos)
            broken("empty component", path);
        // Runs one past the last character so that the final component is checked too: in "A.\B"
        // the dot is caught at index 2, in "B." at the end of the path.
        for (std::size_t at = 0; at <= path.size(); ++at)
            if ((at == path.size() || path[at] == '\\') && at > 0 && path[at - 1] == '.') broken("trailing dot", path);
        for (char c : path)
            if ((c >= 'a' && c <= 'z') || c == ';') broken("lower case or version", path);
    }
}

// Reading fewer bytes than listed is accepted, since the loop stops at most_read and an image may
// be cut short; reading more is not.
void read_file(const std::string& path, u32 expected_size) {
    file_object* f = file_open(path.c_str(), "rb");
    if (!f) broken("a listed file does not open", path);
    if (file_size(f) != static_cast<i32>(expected_size)) broken("size differs from the listing", path);
    static u8 buffer[4096];
    std::size_t total = 0;
    while (total < most_read) {
        const std::size_t n = file_read(f, buffer, sizeof buffer);
        if (n > sizeof buffer) broken("read more than asked", path);
        if (n == 0) break;
        total += n;
    }
    if (total > expected_size) broken("read past the end", path);
    // Seeks to one byte before the end and reads there; for an empty file that is a position
    // before the start. The results are ignored, as only the calls themselves are being exercised.
    file_seek(f, -1, 2);
    file_getc(f);
    file_close(f);
}

// Every folder from the root down, every file opened and read.
void walk(const std::string& folder, int depth, std::size_t* seen) {
    // The root is depth 0, so folders down to depth 10 are allowed. This also bounds the recursion
    // if the listing ever looped.
    if (depth > 10) broken("listing deeper than the reader allows", folder);
    dir_listing* listing = dir_open(folder.c_str());
    if (!listing) broken("a listed folder does not open", folder);
    dir_entry_info e;
    while (*seen < most_listed && dir_next(listing, &e)) {
        // The counter is shared through the whole recursion, so most_listed limits the tree and
        // not each folder.
        ++*seen;
        const std::string name = e.name;
        if (name.empty() || name.find('\\') != std::string::npos) broken("bad listed name", folder + "/" + name);
        const std::string path = folder + "/" + name;
        char spelled[260];
        // Looking up a name exactly as listed has to give back the same spelling.
        if (!lookup_dir_entry(folder.c_str(), name.c_str(), spelled, sizeof spelled) || name != spelled)
            broken("a listed name is not found again", path);
        if (e.folder) {
            if (!is_directory(path.c_str())) broken("a listed folder is no folder", path);
            walk(path, depth + 1, seen);
        } else {
            read_file(path, e.size);
        }
    }
    dir_close(listing);
}

// Passes the pattern and attributes in guest registers, as a DOS program would, and follows the
// matches until the carry flag is set. Finding nothing is no failure.
void search(const char* pattern, u32 attributes) {
    std::memcpy(guest_ptr(path_address), pattern, std::strlen(pattern) + 1);
    regs.edx = path_address;
    regs.ecx = attributes;
    std::size_t found = 0;
    for (dos_findfirst(); regs.cf == 0 && found < most_listed; dos_findnext()) {
        ++found;
        // The name stands at offset 30 of the search record, 13 bytes with its zero. A length of
        // 13 therefore means that no terminator was found in the field.
        std::size_t length = 0;
        while (length < 13 && *guest_ptr(dta_address + 30 + static_cast<u32>(length))) ++length;
        if (length == 0 || length > 12) broken("search returned a bad name", pattern);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Guest memory is allocated once per process and kept, so bytes written by one run are still
    // there in the next.
    static const bool ready = [] {
        guest_memory_base = static_cast<u8*>(std::calloc(1, guest_memory_size + guest_memory_spare));
        return guest_memory_base != nullptr;
    }();
    if (!ready) std::abort();
    const std::vector<u8> image = image_of(data, size);
    const std::vector<u8> pack =
        build_pack({{"KRANX.QDV", std::string(reinterpret_cast<const char*>(image.data()), image.size()), 0, 0}});
    if (!pack_open(pack.data(), pack.size())) broken("the pack is refused", "");
    clear_dos_state();
    // The searches below name drive D: in their patterns, so they do not rely on the current
    // drive.
    dos.current_drive = 2;
    dos.dta = dta_address;
    // A refused image is a normal outcome for arbitrary input; the reader then only has to have
    // left its state empty.
    if (cd_image_open("<built-in>/KRANX.QDV")) {
        check_entries();
        std::size_t seen = 0;
        walk("<cd>", 0, &seen);
        (void)cd_sector_count();
        // Attribute 0x10 lets folders match as well as files.
        search("D:\\*.*", 0x10);
        search("D:\\FMV\\*.AVI", 0);
        if (cd_root.count > 0) {
            // Searches for a path known to be in the list, so that a pattern without wildcards is
            // tried too.
            std::string first(cd_root.entries[0].path, cd_root.entries[0].path_length);
            search(("D:\\" + first).c_str(), 0);
        }
    } else if (cd_root_registered || cd_root.count || cd_image.image) {
        broken("a refused image left something behind", "");
    }
    // The pack is closed last because the image was opened from it. Without this cleanup, state
    // from one input could affect the next and make a failure hard to reproduce.
    clear_dos_state();
    close_cd_image();
    close_pack();
    return 0;
}
