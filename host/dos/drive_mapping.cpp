#include "host/dos/drive_mapping.h"

#include <cstdlib>
#include <cstring>

#include "host/core/log.h"

namespace {

constexpr std::size_t path_capacity = 300;        // a DOS path of at most 299 characters
constexpr std::size_t normalized_capacity = 320;  // drive, colon, root and 299 characters
constexpr u32 most_components = 32;
constexpr std::size_t longest_component = 259;
constexpr std::size_t copy_chunk = 8192;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool equal_ignoring_case(const char* a, std::size_t a_length, const char* b, std::size_t b_length) {
    if (a_length != b_length) return false;
    for (std::size_t i = 0; i < a_length; ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

int drive_index(char letter) { return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1; }

// Characters no host name formed from a guest path may hold.
bool is_forbidden_character(unsigned char c) { return c < 0x20 || std::strchr("<>:\"|/\\", c) != nullptr; }

// Device names the host file system opens in place of a file, in any folder
// and with any extension; the part before the first "." counts, with trailing
// blanks ignored.
bool is_device_name(const char* name, std::size_t length) {
    std::size_t base = 0;
    while (base < length && name[base] != '.') ++base;
    while (base > 0 && name[base - 1] == ' ') --base;
    static const char* const fixed[] = {"AUX", "CON", "NUL", "PRN", "CONIN$", "CONOUT$"};
    for (const char* device : fixed)
        if (equal_ignoring_case(name, base, device, std::strlen(device))) return true;
    const bool port = base >= 4 && (equal_ignoring_case(name, 3, "COM", 3) || equal_ignoring_case(name, 3, "LPT", 3));
    if (!port) return false;
    if (base == 4) return name[3] >= '0' && name[3] <= '9';
    // COM and LPT followed by a superscript one, two or three (UTF-8).
    const auto b0 = static_cast<unsigned char>(name[3]), b1 = static_cast<unsigned char>(name[4]);
    return base == 5 && b0 == 0xC2 && (b1 == 0xB9 || b1 == 0xB2 || b1 == 0xB3);
}

// Copies a root, less a trailing "/", into out; false when it is empty or does not fit.
bool copy_root(const char* root, char* out, std::size_t size) {
    std::size_t length = std::strlen(root);
    while (length > 1 && root[length - 1] == '/' && root[length - 2] != ':') --length;
    if (length == 0 || length + 1 > size) return false;
    std::memcpy(out, root, length);
    out[length] = 0;
    return true;
}

bool append(char* out, std::size_t size, std::size_t* used, const char* text, std::size_t length) {
    if (*used + length + 1 > size) return false;
    std::memcpy(out + *used, text, length);
    *used += length;
    out[*used] = 0;
    return true;
}

// The length of a path component as DOS reads it: trailing dots and blanks are
// no part of the name ("README." is README, "COM1 ." is COM1). A component of
// nothing but dots and blanks keeps them all: "." and ".." keep their meaning,
// and any other such component stays for the gate to refuse.
std::size_t dos_component_length(const char* name, std::size_t length) {
    std::size_t kept = length;
    while (kept > 0 && (name[kept - 1] == '.' || name[kept - 1] == ' ')) --kept;
    return kept > 0 ? kept : length;
}

enum walk_result { walk_refused = -1, walk_partial = 0, walk_complete = 1 };

// The component walk shared by every resolution: from the root, each component
// is looked up ignoring case and appended as spelled on disk; from the first
// missing one on, components are appended as given.
walk_result walk_components(const char* root, const char* relative, char* out, std::size_t size) {
    if (size > 0) out[0] = 0;
    if (!copy_root(root, out, size)) return walk_refused;
    std::size_t used = std::strlen(out);
    bool complete = true;
    const char* p = relative;
    for (;;) {
        while (*p == '\\') ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != '\\') ++p;
        std::size_t length = dos_component_length(start, static_cast<std::size_t>(p - start));
        if (length > longest_component) length = longest_component;
        char component[longest_component + 1];
        std::memcpy(component, start, length);
        component[length] = 0;
        if (!check_path_component(component, length)) {
            out[0] = 0;
            return walk_refused;
        }
        const char* spelled = component;
        std::size_t spelled_length = length;
        char on_disk[260];
        if (complete) {
            // The spelling on disk is taken only when it is the same name.
            if (lookup_dir_entry(out, component, on_disk, sizeof on_disk) &&
                equal_ignoring_case(on_disk, std::strlen(on_disk), component, length)) {
                spelled = on_disk;
                spelled_length = std::strlen(on_disk);
            } else {
                complete = false;
            }
        }
        if (!append(out, size, &used, "/", 1) || !append(out, size, &used, spelled, spelled_length)) {
            out[0] = 0;
            return walk_refused;
        }
    }
    return complete ? walk_complete : walk_partial;
}

// Normalises and splits off the relative path; the drive index, or -1.
int normalize_for_drive(const char* path, char* normalized, const char** relative) {
    dos_normalize(path, normalized, normalized_capacity);
    if (!normalized[0] || check_normalized_path(normalized, 0) != 0) return -1;
    *relative = normalized + 3;
    return drive_index(normalized[0]);
}

}  // namespace

// ---- normalisation and the path gate ---------------------------------------

void dos_normalize(const char* path, char* out, std::size_t size) {
    if (size == 0) return;
    out[0] = 0;
    while (*path == ' ') ++path;
    char drive;
    if (path[0] && path[1] == ':') {
        drive = upper(path[0]);
        path += 2;
    } else {
        drive = dos.current_drive >= 0 && dos.current_drive < static_cast<i32>(dos_drive_count)
                    ? static_cast<char>('A' + dos.current_drive)
                    : '?';
    }
    char work[path_capacity];
    std::size_t n = 0;
    auto add = [&](const char* text) {
        for (; *text && n + 1 < sizeof work; ++text) work[n++] = *text;
    };
    const int index = drive_index(drive);
    if (*path == '\\' || *path == '/') {
        ++path;
    } else if (index >= 0 && dos.current_directory[index][0]) {
        char directory[dos_directory_capacity];
        std::memcpy(directory, dos.current_directory[index], sizeof directory);
        directory[sizeof directory - 1] = 0;
        add(directory);
        add("\\");
    }
    add(path);
    work[n] = 0;
    for (std::size_t i = 0; i < n; ++i) work[i] = work[i] == '/' ? '\\' : upper(work[i]);

    const char* starts[most_components];
    std::size_t lengths[most_components];
    u32 kept = 0;
    for (std::size_t i = 0; i < n;) {
        while (i < n && work[i] == '\\') ++i;
        const std::size_t start = i;
        while (i < n && work[i] != '\\') ++i;
        const std::size_t length = dos_component_length(work + start, i - start);
        if (length == 0 || (length == 1 && work[start] == '.')) continue;
        if (length == 2 && work[start] == '.' && work[start + 1] == '.') {
            if (kept > 0) --kept;
            continue;
        }
        if (kept == most_components) continue;
        starts[kept] = work + start;
        lengths[kept] = length;
        ++kept;
    }

    std::size_t used = 0;
    const char head[3] = {drive, ':', 0};
    bool fits = append(out, size, &used, head, 2);
    for (u32 i = 0; i < kept && fits; ++i)
        fits = append(out, size, &used, "\\", 1) && append(out, size, &used, starts[i], lengths[i]);
    if (fits && kept == 0) fits = append(out, size, &used, "\\", 1);
    if (!fits) out[0] = 0;
}

int check_path_component(const char* name, std::size_t length) {
    if (length == 0) return 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (is_forbidden_character(c) || c == '?' || c == '*') return 0;
    }
    if (name[length - 1] == '.' || name[length - 1] == ' ') return 0;
    return is_device_name(name, length) ? 0 : 1;
}

int check_search_pattern(const char* pattern) {
    for (const char* p = pattern; *p; ++p)
        if (is_forbidden_character(static_cast<unsigned char>(*p))) return 0;
    return 1;
}

u32 check_normalized_path(const char* normalized, int last_is_pattern) {
    if (drive_index(normalized[0]) < 0 || normalized[1] != ':' || normalized[2] != '\\') return dos_error_invalid_drive;
    const char* p = normalized + 3;
    while (*p) {
        const char* start = p;
        while (*p && *p != '\\') ++p;
        const std::size_t length = static_cast<std::size_t>(p - start);
        const bool last = *p == 0;
        if (*p) ++p;
        if (length == 0) continue;
        if (last && last_is_pattern) {
            char pattern[path_capacity];
            std::memcpy(pattern, start, length < sizeof pattern ? length : sizeof pattern - 1);
            pattern[length < sizeof pattern ? length : sizeof pattern - 1] = 0;
            if (!check_search_pattern(pattern)) return dos_error_file_not_found;
        } else if (!check_path_component(start, length > longest_component ? longest_component : length)) {
            return last ? dos_error_file_not_found : dos_error_path_not_found;
        }
    }
    return 0;
}

u32 check_dos_path(const char* dos_path) {
    char normalized[normalized_capacity];
    dos_normalize(dos_path, normalized, sizeof normalized);
    if (!normalized[0]) return dos_error_path_not_found;
    return check_normalized_path(normalized, 0);
}

// ---- the drive table -------------------------------------------------------

int dos_overlay_root(int drive, char* out, std::size_t size) {
    if (size > 0) out[0] = 0;
    if (drive < 0 || drive >= static_cast<int>(dos_drive_count)) return 0;
    if (!copy_root(save_folder_path, out, size)) return 0;
    if (drive == 2) return 1;
    std::size_t used = std::strlen(out);
    const char letter[3] = {'/', static_cast<char>('A' + drive), 0};
    const bool fits = drive == 3 ? append(out, size, &used, "/CD", 3) : append(out, size, &used, letter, 2);
    if (!fits) out[0] = 0;
    return fits ? 1 : 0;
}

const char* dos_base_root(int drive) {
    const char* root = drive == 2 ? game_folder_path : drive == 3 ? cd_root.name : nullptr;
    if (!root || !root[0]) return nullptr;
    if (std::strncmp(root, pack_root.name, std::strlen(pack_root.name)) == 0)
        return pack_root_registered ? root : nullptr;
    if (std::strncmp(root, cd_root.name, std::strlen(cd_root.name)) == 0) return cd_root_registered ? root : nullptr;
    return root;
}

// ---- resolution ------------------------------------------------------------

int resolve_under_root(const char* root, const char* relative, char* out, std::size_t size) {
    return walk_components(root, relative, out, size) == walk_complete ? 1 : 0;
}

int dos_resolve(const char* path, char* out, std::size_t size) {
    if (size > 0) out[0] = 0;
    char normalized[normalized_capacity];
    const char* relative;
    const int drive = normalize_for_drive(path, normalized, &relative);
    if (drive < 0) return 0;
    char overlay[host_path_capacity];
    if (dos_overlay_root(drive, overlay, sizeof overlay)) {
        if (!relative[0]) return copy_root(overlay, out, size) ? 1 : 0;
        if (walk_components(overlay, relative, out, size) == walk_complete) return 1;
    }
    const char* base = dos_base_root(drive);
    if (!base) {
        if (size > 0) out[0] = 0;
        return 0;
    }
    if (resolve_under_root(base, relative, out, size)) return 1;
    if (size > 0) out[0] = 0;
    return 0;
}

int dos_overlay_path(const char* path, char* out, std::size_t size) {
    if (size > 0) out[0] = 0;
    char normalized[normalized_capacity];
    const char* relative;
    const int drive = normalize_for_drive(path, normalized, &relative);
    char overlay[host_path_capacity];
    if (drive < 0 || !dos_overlay_root(drive, overlay, sizeof overlay)) return 0;
    return walk_components(overlay, relative, out, size) == walk_refused ? 0 : 1;
}

int dos_resolve_write(const char* path, char* out, std::size_t size) {
    if (!dos_overlay_path(path, out, size)) return 0;
    // Every folder of the parent below the save folder, outermost first.
    char save_root[host_path_capacity];
    if (!copy_root(save_folder_path, save_root, sizeof save_root)) return 0;
    const std::size_t length = std::strlen(out);
    for (std::size_t i = std::strlen(save_root) + 1; i < length; ++i) {
        if (out[i] != '/') continue;
        out[i] = 0;
        create_host_dir(out);
        out[i] = '/';
    }
    return 1;
}

int create_host_dir(const char* path) { return host_create_dir(path); }

// ---- files of the handles --------------------------------------------------

file_object* open_handle_file(const char* path, const char* mode) {
    // C streams on POSIX open a folder as a file.
    if (is_directory(path)) return nullptr;
    file_object* file = file_open(path, mode);
    if (file) file_unbuffered(file);
    return file;
}

// ---- copy on write ---------------------------------------------------------

bool copy_file_whole(file_object* source, const char* target) {
    const i64 expected = file_size64(source);
    file_object* copy = file_open(target, "wb");
    if (!copy) return false;
    bool complete = expected >= 0 && file_seek_to(source, 0) == 0;
    u64 total = 0;
    u8 chunk[copy_chunk];
    while (complete) {
        const std::size_t n = file_read(source, chunk, sizeof chunk);
        if (n == 0) break;
        complete = file_write(copy, chunk, n) == n;
        total += n;
    }
    complete = file_close(copy) == 0 && complete && total == static_cast<u64>(expected);
    if (!complete) host_delete_file(target);
    return complete;
}

namespace {

// Lets a handle that reads a base file use the overlay's file of that name
// instead, at the given position; its kept name is done with. False, and the
// handle as it was, when the overlay's file cannot be opened.
bool move_to_overlay(dos_handle& handle, const char* target, i32 position) {
    file_object* opened = open_handle_file(target, handle.read_only ? "rb" : "r+b");
    if (!opened) return false;
    file_close(handle.file);
    handle.file = opened;
    file_seek(opened, position, 0);
    std::free(handle.dos_name);
    handle.dos_name = nullptr;
    return true;
}

// The copy of a base file in the overlay, used by the handle that writes and
// by every other handle that keeps the same name: all of them then read and
// write the one copy. False, with nothing left behind, when the writing handle
// cannot have it.
bool copy_for_every_handle(dos_handle& handle, const char* name, const char* target) {
    const i32 position = file_seek(handle.file, 0, 1);
    const bool copied = copy_file_whole(handle.file, target);
    if (!copied || !move_to_overlay(handle, target, position)) {
        if (copied) host_delete_file(target);
        file_seek(handle.file, position, 0);
        return false;
    }
    // Another handle that cannot open the copy now tries again at its own
    // first write, when the overlay holds the name.
    for (dos_handle& other : dos.handles)
        if (other.in_use && other.file && other.dos_name && std::strcmp(other.dos_name, name) == 0)
            move_to_overlay(other, target, file_seek(other.file, 0, 1));
    return true;
}

}  // namespace

void copy_on_write(dos_handle* handle) {
    // A read-only handle's write fails on its read-only file, as DOS refuses it.
    if (!handle || !handle->dos_name || handle->read_only) return;
    // Tried once per handle: after a failure it keeps the read-only base file.
    char* name = handle->dos_name;
    handle->dos_name = nullptr;
    char target[host_path_capacity];
    char found[host_path_capacity];
    bool moved = false;
    if (handle->file) {
        // The overlay may have come to hold the name since the open (the guest
        // created it, or another handle's copy could not be opened here): that
        // file is never overwritten, it becomes this handle's file.
        const bool overlay_holds_it = dos_resolve(name, found, sizeof found) &&
                                      dos_overlay_path(name, target, sizeof target) && std::strcmp(found, target) == 0;
        if (overlay_holds_it)
            moved = move_to_overlay(*handle, target, file_seek(handle->file, 0, 1));
        else
            moved = dos_resolve_write(name, target, sizeof target) && copy_for_every_handle(*handle, name, target);
    }
    log_verbose("dos copy on write %s -> %s", name, moved ? target : "(failed)");
    std::free(name);
}
