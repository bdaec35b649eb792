#pragma once
// The software-mixer devices' samples by name index: 384 dwords of
// ZUZI.EXE's BSS, one per index of sound_name_table, shared by both mixer
// instances; 0 = no sample under that name, else the guest address of the
// sample's block. Zero when the program is loaded.
#include "host/core/types.h"

namespace mixer_sample_table {
constexpr u32 first = 0x425298, entry_size = 4, count = 384;
}  // namespace mixer_sample_table
