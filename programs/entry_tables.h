#pragma once
// The entry tables of the two recompiled programs, built from the entry lists.
#include "host/core/entry_lists.h"

extern const entry_record* const krnx_entries;
extern const u32 krnx_entry_count;
extern const entry_record* const zuzi_entries;
extern const u32 zuzi_entry_count;
