// Rows are added, in ascending guest address order, as the recompiled functions
// of each program are written. The tables end in an unused row so that they are
// never empty arrays.
#include "programs/krnx_entries.h"
#include "programs/zuzi_entries.h"

const entry_record krnx_entries[] = {
    {0, nullptr},
};
const u32 krnx_entry_count = sizeof krnx_entries / sizeof krnx_entries[0] - 1;

const entry_record zuzi_entries[] = {
    {0, nullptr},
};
const u32 zuzi_entry_count = sizeof zuzi_entries / sizeof zuzi_entries[0] - 1;
