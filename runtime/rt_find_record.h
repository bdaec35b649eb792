#pragma once
// rt_find_record: the 43-byte search record of rt_find_first and rt_find_next,
// in the DOS find layout.
#include "host/core/types.h"

namespace rt_find_record {
constexpr u32 size = 43;
constexpr u32 reserved = 0;     // 21 bytes kept by the search
constexpr u32 attributes = 21;  // u8
constexpr u32 time = 22;        // u16, DOS time
constexpr u32 date = 24;        // u16, DOS date
constexpr u32 file_size = 26;   // u32, bytes
constexpr u32 name = 30;        // up to 12 characters and a terminating zero
}  // namespace rt_find_record
