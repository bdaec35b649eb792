#pragma once
// The DOS state shared by the drive mapping, the file search and the int 21h
// services: current drive and directories, the DTA, the handle table, the
// search slots and the two host folders the drives map onto. Game thread only.
#include "host/core/types.h"
#include "host/dos/file_objects.h"

constexpr u32 dos_drive_count = 26;
constexpr u32 dos_directory_capacity = 128;
constexpr u32 dos_handle_count = 64;
constexpr u32 dos_find_slot_count = 8;
constexpr u32 host_path_capacity = 1024;

// One slot of the DOS handle table.
struct dos_handle {
    file_object* file;  // null for a device handle
    u32 in_use;
    u32 device;      // standard handles 0-4, "NUL", "CON", duplicated handles
    char* dos_name;  // normalised DOS name kept for copy on write (owned; null when none is pending)
    u32 read_only;   // opened for reading only: never copies its file, follows another handle's copy
};

struct dos_state {
    i32 current_drive;  // 0 = A:, 2 = C:
    // Per drive: the path after the root backslash, upper case, no leading "\"; empty at the root.
    char current_directory[dos_drive_count][dos_directory_capacity];
    u32 dta;  // guest address
    dos_handle handles[dos_handle_count];
};

// One host search (int 21h 4Eh/4Fh); the DTA address picks the slot.
struct dos_find_slot {
    char overlay_folder[host_path_capacity];
    char base_folder[host_path_capacity];
    char pattern[64];
    u32 attributes;
    u32 returned;
    u32 in_use;
    // Where the search stands, so that each step reads on from the entry after
    // the last one returned: the folder being listed (0 overlay, 1 base, 2
    // both done) and its open listing (null until that folder is opened).
    u32 folder;
    dir_listing* listing;
    u32 overlay_listed;  // 1 when the overlay folder could be listed
};

extern dos_state dos;
extern dos_find_slot dos_find_slots[dos_find_slot_count];

// Host folders (UTF-8, "/" separators) set by the game thread at start. The
// game folder is "<built-in>" when the game runs from the pack. An empty
// folder maps nothing.
extern char game_folder_path[host_path_capacity];
extern char save_folder_path[host_path_capacity];

// Closes every file a handle holds, frees the kept names, and clears the DOS
// state and the search slots whole (the current drive is then A:).
void clear_dos_state();
// Closes the slot's listing and clears it whole.
void clear_find_slot(dos_find_slot* slot);
