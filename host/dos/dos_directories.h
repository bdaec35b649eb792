#pragma once
// DOS folders and names (int 21h 39h, 3Ah, 3Bh, 41h, 43h, 47h, 56h) over the
// drive mapping: whatever they create, delete or rename lies in the save
// folder; the game folder and the CD are never changed. Every path passes the
// path gate first (errors 2, 3 and 15). Game thread only.
#include "host/core/types.h"

// int 21h functions on the guest registers.
void dos_make_directory();     // 39h
void dos_remove_directory();   // 3Ah
void dos_change_directory();   // 3Bh
void dos_delete();             // 41h
void dos_file_attributes();    // 43h
void dos_current_directory();  // 47h
void dos_rename();             // 56h
