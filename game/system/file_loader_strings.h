#pragma once
// The file loader's guest strings: data of KRNX.EXE. Each message is printed
// with the file name as its one argument.
#include "host/core/types.h"

namespace file_loader_strings {
constexpr u32 read_mode = 0x4505b5;
constexpr u32 write_mode = 0x450623;
constexpr u32 cannot_open = 0x4505b8;           // get_file_size_or_exit
constexpr u32 cannot_open_header = 0x4505cf;    // get_unpacked_size
constexpr u32 cannot_open_for_load = 0x4505eb;  // load_file
constexpr u32 packed_too_large = 0x450602;      // load_file, above the staging buffer
constexpr u32 cannot_create = 0x450626;         // save_file
}  // namespace file_loader_strings
