#pragma once
// 40960 bytes of guest memory from 0x628bd8, up to where key_state_snapshot
// begins: load_file reads the whole image of a packed file into it and
// unpacks from there; the sound code reads through it too. Its contents mean
// nothing between two loads.
#include "host/core/types.h"

namespace staging_buffer {
constexpr u32 first = 0x628bd8, size = 40960;
}
