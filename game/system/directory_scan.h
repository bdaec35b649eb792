#pragma once
// What the directory scan last looked for, so that a reader of the shared
// directory_names can tell whether the list holds its own folder's names.
#include "host/core/types.h"

namespace krnx {

// True when the last scan_directory looked for the pattern at guest address
// `pattern`, or for the same text at another address; false before the first
// scan.
bool directory_names_scanned_for(u32 pattern);

}  // namespace krnx
