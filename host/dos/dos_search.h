#pragma once
// The DOS file search (int 21h 4Eh and 4Fh) over a drive's overlay and base
// folders. A search lives in one of 8 host slots, picked by bits 4-6 of the
// DTA address; its results are written into the DTA in the standard layout
// (+0 slot, +21 attribute, +22 time, +24 date, +26 size, +30 name). Game thread only.
#include "host/core/types.h"

// Int 21h 4Eh: EDX = path with pattern, CX = attributes. CF = 0 and the first
// entry in the DTA, or CF = 1 with AX = 18 (no more files), 3 (a folder of the
// path is refused), 2 (the pattern is refused) or 15 (invalid drive).
void dos_findfirst();
// Int 21h 4Fh: the search of the slot named by DTA byte 0. CF = 0 and the next
// entry, or CF = 1 with AX = 18.
void dos_findnext();
// 1 when an entry was written to the DTA. The slot keeps its listing open
// between calls and reads on from the last entry returned: the overlay folder
// first, then the base folder less the names the overlay also holds.
int find_next_entry(u32 slot);
// DOS wildcard match of a name against a pattern, name part and extension
// apart ("*" the rest of a part, "?" any one character or nothing at the end).
int match_wildcard(const char* pattern, const char* name);
