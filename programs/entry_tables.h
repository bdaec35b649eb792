#pragma once
// The entry tables of the two recompiled programs, built from the entry lists,
// and the progress of each folder's list.
#include "host/core/entry_lists.h"

extern const entry_record* const krnx_entries;
extern const u32 krnx_entry_count;
extern const entry_record* const zuzi_entries;
extern const u32 zuzi_entry_count;

// Rows written and still pending, per folder of recompiled code.
struct folder_progress {
    const char* folder;
    entry_list_counts counts;
};
extern const folder_progress* const entry_progress;
extern const u32 entry_progress_count;
