#pragma once
// The two name tables of the sound system: 32-byte entries, each table
// followed by its entry count. Zero when the program is loaded.
#include "host/core/types.h"

// Names of samples and patterns.
namespace sound_name_table {
constexpr u32 first = 0x429d4c, entry_size = 32, capacity = 384;
constexpr u32 count = 0x42cd4c;  // i32, entries in use
}  // namespace sound_name_table

// Names of the block loader's blocks.
namespace name_table_b {
constexpr u32 first = 0x429748, entry_size = 32, capacity = 48;
constexpr u32 count = 0x429d48;  // i32, entries in use
}  // namespace name_table_b
