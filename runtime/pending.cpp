// Placeholders for the functions of runtime that are not written yet.
#include "runtime/entries.h"

#define ENTRY_LIST "runtime/entries.inc"
#include "host/core/define_pending_entries.h"
