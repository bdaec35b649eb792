/*
 * Holds the DOS state as plain globals and clears it; files, names and listings are released
 * before the zeroing that would lose the pointers to them.
 */
#include "host/dos/dos_state.h"

#include <cstdlib>
#include <cstring>

dos_state dos;
dos_find_slot dos_find_slots[dos_find_slot_count];
char game_folder_path[host_path_capacity];
char save_folder_path[host_path_capacity];

void clear_dos_state() {
    for (dos_handle& h : dos.handles) {
        file_close(h.file);
        std::free(h.dos_name);
    }
    std::memset(&dos, 0, sizeof dos);
    for (dos_find_slot& slot : dos_find_slots) clear_find_slot(&slot);
}

void clear_find_slot(dos_find_slot* slot) {
    dir_close(slot->listing);
    std::memset(slot, 0, sizeof *slot);
}
