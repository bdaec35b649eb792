#include "host/dos/dos_directories.h"

#include <cstring>

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/dos/dos_call.h"
#include "host/dos/dos_state.h"
#include "host/dos/drive_mapping.h"
#include "host/dos/file_objects.h"

namespace {

constexpr std::size_t normalized_capacity = 320;
void succeed() { regs.cf = 0; }

// A refused name in a folder function is a path that cannot be found.
u32 folder_error(u32 refused) { return refused == dos_error_invalid_drive ? refused : dos_error_path_not_found; }

bool is_drive_root(const char* normalized) { return std::strlen(normalized) <= 3; }

// Copies a base file through the file layer into a new host file; false (and
// nothing left behind) unless every byte arrived.
bool copy_to_new_file(const char* from, const char* to) {
    if (is_directory(from)) return false;
    file_object* source = file_open(from, "rb");
    if (!source) return false;
    const bool complete = copy_file_whole(source, to);
    file_close(source);
    return complete;
}

}  // namespace

void dos_make_directory() {
    const guest_path path = read_guest_path(regs.edx);
    if (const u32 refused = check_dos_path(path.text)) return dos_error(folder_error(refused));
    char host[host_path_capacity];
    if (dos_resolve_write(path.text, host, sizeof host)) create_host_dir(host);
    succeed();
}

void dos_remove_directory() {
    const guest_path path = read_guest_path(regs.edx);
    if (const u32 refused = check_dos_path(path.text)) return dos_error(folder_error(refused));
    succeed();
}

void dos_change_directory() {
    const guest_path path = read_guest_path(regs.edx);
    char normalized[normalized_capacity];
    dos_normalize(path.text, normalized, sizeof normalized);
    const u32 refused = normalized[0] ? check_normalized_path(normalized, 0) : dos_error_path_not_found;
    if (refused) return dos_error(folder_error(refused));
    char host[host_path_capacity];
    const bool found = is_drive_root(normalized) || (dos_resolve(path.text, host, sizeof host) && is_directory(host));
    // A folder too deep for the table of current directories is not cut to another one.
    const char* directory = normalized + 3;
    if (!found || std::strlen(directory) >= dos_directory_capacity) return dos_error(dos_error_path_not_found);
    std::strcpy(dos.current_directory[normalized[0] - 'A'], directory);
    log_verbose("dos chdir %s", normalized);
    succeed();
}

void dos_delete() {
    const guest_path path = read_guest_path(regs.edx);
    if (const u32 refused = check_dos_path(path.text)) return dos_error(refused);
    char normalized[normalized_capacity];
    dos_normalize(path.text, normalized, sizeof normalized);
    // Only the overlay: a file of the game folder or the CD is never deleted.
    char root[host_path_capacity];
    char host[host_path_capacity];
    if (is_drive_root(normalized) || !dos_overlay_root(normalized[0] - 'A', root, sizeof root) ||
        !resolve_under_root(root, normalized + 3, host, sizeof host) || host_delete_file(host) != 0)
        return dos_error(dos_error_file_not_found);
    succeed();
}

void dos_file_attributes() {
    if (lo8(regs.eax) != 0) return succeed();
    const guest_path path = read_guest_path(regs.edx);
    if (const u32 refused = check_dos_path(path.text)) return dos_error(refused);
    char normalized[normalized_capacity];
    dos_normalize(path.text, normalized, sizeof normalized);
    char host[host_path_capacity];
    if (!dos_resolve(path.text, host, sizeof host)) return dos_error(dos_error_file_not_found);
    set_lo16(regs.ecx, is_drive_root(normalized) || is_directory(host) ? 0x10 : 0x20);
    succeed();
}

void dos_current_directory() {
    const u32 dl = lo8(regs.edx);
    const i32 drive = dl == 0 ? dos.current_drive : static_cast<i32>(dl) - 1;
    if (drive < 0 || drive >= static_cast<i32>(dos_drive_count)) return dos_error(dos_error_invalid_drive);
    const char* directory = dos.current_directory[drive];
    u32 i = 0;
    for (; i + 1 < dos_directory_capacity && directory[i]; ++i) mem_write8(regs.esi + i, static_cast<u8>(directory[i]));
    mem_write8(regs.esi + i, 0);
    succeed();
}

void dos_rename() {
    const guest_path old_path = read_guest_path(regs.edx);
    const guest_path new_path = read_guest_path(regs.es_base + regs.edi);
    if (const u32 refused = check_dos_path(old_path.text)) return dos_error(refused);
    if (const u32 refused = check_dos_path(new_path.text)) return dos_error(refused);
    char normalized[normalized_capacity];
    dos_normalize(old_path.text, normalized, sizeof normalized);
    char from[host_path_capacity];
    if (!dos_resolve(old_path.text, from, sizeof from)) return dos_error(dos_error_file_not_found);
    // A drive's root is no name to give away, and an existing name, in the
    // overlay or the base, is never replaced.
    char existing[host_path_capacity];
    if (is_drive_root(normalized) || dos_resolve(new_path.text, existing, sizeof existing))
        return dos_error(dos_error_access_denied);
    char old_overlay[host_path_capacity];
    const bool in_overlay =
        dos_overlay_path(old_path.text, old_overlay, sizeof old_overlay) && std::strcmp(from, old_overlay) == 0;
    char to[host_path_capacity];
    if (!dos_resolve_write(new_path.text, to, sizeof to)) return dos_error(dos_error_access_denied);
    // A file of the game folder or the CD stays where it is: the new name gets a copy.
    const bool renamed = in_overlay ? host_rename_file(from, to) == 0 : copy_to_new_file(from, to);
    if (!renamed) return dos_error(dos_error_access_denied);
    succeed();
}
