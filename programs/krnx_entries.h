#pragma once
// Entry table of KRNX.EXE: one row per recompiled function, by guest address.
#include "host/core/programs.h"

extern const entry_record krnx_entries[];
extern const u32 krnx_entry_count;
