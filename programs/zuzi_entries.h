#pragma once
// Entry table of ZUZI.EXE: one row per recompiled function, by guest address.
#include "host/core/programs.h"

extern const entry_record zuzi_entries[];
extern const u32 zuzi_entry_count;
