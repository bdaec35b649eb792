#pragma once
// Reading the game's file list (directory_names) back in tests.
#include <string>

#include "game/system/directory_names.h"
#include "host/core/types.h"
#include "tests/support/guest_memory.h"

// Entry n of the list up to its first space: the base name the directory
// scan stored there.
inline std::string directory_entry_name(u32 n) {
    const std::string name = read_guest_text(krnx::directory_names::at(n), krnx::directory_names::entry_size);
    return name.substr(0, name.find(' '));
}
