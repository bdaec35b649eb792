#pragma once
// Loader of the DOS-extender executables' LE images: places every object at
// its link address + 0x3F0000 in the current guest memory, copies its pages in
// and applies the internal fixups.
#include "host/core/types.h"

// Error codes of le_load.
constexpr int le_error_format =
    -1;  // not an LE executable this loader takes, or a structure outside the file or guest memory
constexpr int le_error_page_data = -2;     // a page's data runs past the end of the file
constexpr int le_error_fixup_target = -3;  // a fixup whose target is not an internal reference
constexpr int le_error_fixup_record = -4;  // a fixup record that cannot be applied

// Guest address of an object = its link address + le_load_shift.
constexpr u32 le_load_shift = 0x3F0000;

// Loads the image of the file (length bytes) into the current guest memory.
// Returns 0 and stores the end of the image (the highest object base + virtual
// size) in *image_end, or returns one of the error codes above, leaving
// *image_end alone; what was loaded before an error stays in guest memory.
// No file makes it read outside the file or write outside the 64 MiB of guest
// memory.
int le_load(const u8* file, u64 length, u32* image_end);
