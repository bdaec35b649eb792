/*
 * Runs a DOS file search over two host folders and shows them to the guest as one. dos_findfirst
 * checks the path, fills a slot with both folders and the pattern, and takes the first match
 * through find_next_entry. That function can be resumed: the slot keeps the folder number and open
 * listing, so dos_findnext only has to find the slot again from the DTA and call it. Each match is
 * written to the current DTA.
 */
#include "host/dos/dos_search.h"

#include <cstring>

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/dos/dos_state.h"
#include "host/dos/drive_mapping.h"

namespace {

constexpr u32 dos_error_no_more_files = 18;
constexpr std::size_t longest_guest_path = 299;
// Eight characters, a dot and three more, as in "FILENAME.EXT".
constexpr std::size_t longest_listed_name = 12;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

void set_error(u32 code) {
    regs.cf = 1;
    set_lo16(regs.eax, code);
}

// Splits at the first "." into a name part of at most 15 and an extension of
// at most 7 characters.
void split_name(const char* text, char* part, char* extension) {
    // "README" gets an empty extension, and "A.B.C" splits into "A" and "B.C". The limits of 15
    // and 7 leave room for the terminator in match_wildcard's buffers of 16 and 8.
    const char* dot = std::strchr(text, '.');
    const std::size_t part_length = dot ? static_cast<std::size_t>(dot - text) : std::strlen(text);
    const std::size_t kept = part_length < 15 ? part_length : 15;
    std::memcpy(part, text, kept);
    part[kept] = 0;
    extension[0] = 0;
    if (dot) {
        const std::size_t extension_length = std::strlen(dot + 1);
        const std::size_t kept_extension = extension_length < 7 ? extension_length : 7;
        std::memcpy(extension, dot + 1, kept_extension);
        extension[kept_extension] = 0;
    }
}

bool match_part(const char* pattern, const char* name) {
    for (; *pattern; ++pattern) {
        // Whatever follows "*" in the same part is ignored, and an empty rest matches too, so
        // "*.*" also finds README.
        if (*pattern == '*') return true;
        if (*pattern == '?') {
            if (*name) ++name;
            continue;
        }
        if (!*name || upper(*pattern) != upper(*name)) return false;
        ++name;
    }
    return *name == 0;
}

void write_dta_entry(const dir_entry_info& entry, const char* name) {
    const u32 dta = dos.dta;
    mem_write8(dta + 21, entry.folder ? 0x10 : 0x20);
    mem_write16(dta + 22, entry.fat_time);
    mem_write16(dta + 24, entry.fat_date);
    mem_write32(dta + 26, entry.size);
    u32 i = 0;
    for (; name[i] && i < longest_listed_name; ++i) mem_write8(dta + 30 + i, static_cast<u8>(name[i]));
    // With 12 characters the terminator falls on offset 42, the last byte of the 43-byte DTA.
    mem_write8(dta + 30 + i, 0);
}

}  // namespace

int match_wildcard(const char* pattern, const char* name) {
    char pattern_part[16], pattern_extension[8], name_part[16], name_extension[8];
    split_name(pattern, pattern_part, pattern_extension);
    split_name(name, name_part, name_extension);
    return match_part(pattern_part, name_part) && match_part(pattern_extension, name_extension) ? 1 : 0;
}

int find_next_entry(u32 slot_number) {
    if (slot_number >= dos_find_slot_count) return 0;
    dos_find_slot& slot = dos_find_slots[slot_number];
    if (!slot.in_use) return 0;
    // A later call enters with the folder and listing of the previous one and reads on. Each
    // continue at this level moves from overlay to base.
    for (; slot.folder < 2; ++slot.folder) {
        const u32 which = slot.folder;
        if (!slot.listing) {
            const char* folder = which == 0 ? slot.overlay_folder : slot.base_folder;
            if (!folder[0]) continue;
            // If both roots lead to the same folder, listing it twice would return its names
            // twice.
            if (which == 1 && std::strcmp(folder, slot.overlay_folder) == 0) continue;
            slot.listing = dir_open(folder);
            if (!slot.listing) continue;
            if (which == 0) slot.overlay_listed = 1;
        }
        dir_entry_info entry;
        while (dir_next(slot.listing, &entry)) {
            if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0) continue;
            // Folders need bit 10h in the requested attributes; files are returned whatever the
            // bits say.
            if (entry.folder && !(slot.attributes & 0x10)) continue;
            const std::size_t length = std::strlen(entry.name);
            // A name no DOS path could open again is not shown.
            if (length > longest_listed_name || !check_path_component(entry.name, length)) continue;
            char name[longest_listed_name + 1];
            for (std::size_t i = 0; i <= length; ++i) name[i] = upper(entry.name[i]);
            if (!match_wildcard(slot.pattern, name)) continue;
            // A base name the overlay also holds was shown from the overlay.
            char spelled[260];
            if (which == 1 && slot.overlay_listed &&
                lookup_dir_entry(slot.overlay_folder, name, spelled, sizeof spelled))
                continue;
            ++slot.returned;
            write_dta_entry(entry, name);
            return 1;
        }
        dir_close(slot.listing);
        // The null makes the next round open the base folder instead of reading a closed listing.
        // After both folders, further calls return 0 until a new search fills the slot.
        slot.listing = nullptr;
    }
    return 0;
}

void dos_findfirst() {
    char path[longest_guest_path + 1];
    std::size_t length = 0;
    for (; length < longest_guest_path; ++length) {
        const u8 c = mem_read8(regs.edx + static_cast<u32>(length));
        if (!c) break;
        path[length] = static_cast<char>(c);
    }
    path[length] = 0;

    // A DTA at 12340h gives slot 4. Addresses 128 bytes apart share a slot, and the newer search
    // then replaces the older.
    const u32 slot_number = (dos.dta >> 4) & 7;
    dos_find_slot& slot = dos_find_slots[slot_number];
    // Clearing first closes any earlier listing and leaves in_use at 0, so after a refused path
    // dos_findnext reports no more files.
    clear_find_slot(&slot);
    // dos_findnext reads this byte rather than the address, so the search goes on even if the
    // guest has moved the DTA contents elsewhere.
    mem_write8(dos.dta, slot_number);
    log_verbose("dos findfirst %s", path);

    char normalized[320];
    dos_normalize(path, normalized, sizeof normalized);
    const u32 refused = normalized[0] ? check_normalized_path(normalized, 1) : dos_error_path_not_found;
    if (refused) {
        set_error(refused);
        return;
    }
    // "X:\A\B\PATTERN": the folder is A\B, the pattern the last component.
    char* last = std::strrchr(normalized, '\\');
    // The cleared slot supplies the terminator when the pattern is cut at 63 characters.
    std::strncpy(slot.pattern, last + 1, sizeof slot.pattern - 1);
    *last = 0;
    // For "C:\*.*" the cut leaves "C:" with the pattern still at offset 3, so the root needs an
    // empty string of its own. "C:\A\*.*" gives "A".
    const char* relative = normalized[2] ? normalized + 3 : "";
    const int drive = normalized[0] - 'A';

    char overlay_root[host_path_capacity];
    // The result is not needed: a refused path leaves the folder empty, and the search skips it.
    if (dos_overlay_root(drive, overlay_root, sizeof overlay_root))
        resolve_under_root(overlay_root, relative, slot.overlay_folder, sizeof slot.overlay_folder);
    if (const char* base = dos_base_root(drive))
        resolve_under_root(base, relative, slot.base_folder, sizeof slot.base_folder);
    slot.attributes = lo16(regs.ecx);
    slot.returned = 0;
    // Set before the call below, which returns 0 for a slot not in use.
    slot.in_use = 1;

    if (find_next_entry(slot_number)) {
        regs.cf = 0;
    } else {
        set_error(dos_error_no_more_files);
    }
}

void dos_findnext() {
    // The guest can write this byte, so the mask keeps it within the 8 slots.
    const u32 slot_number = mem_read8(dos.dta) & 7;
    if (dos_find_slots[slot_number].in_use && find_next_entry(slot_number)) {
        regs.cf = 0;
    } else {
        set_error(dos_error_no_more_files);
    }
}
