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
    std::memset(dos_find_slots, 0, sizeof dos_find_slots);
}
