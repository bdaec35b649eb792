#pragma once
// The sound driver's guest strings: data of KRNX.EXE.
#include "host/core/types.h"

namespace sound_driver_strings {
constexpr u32 no_dma_memory = 0x4519bd;            // sound_start: no conventional memory
constexpr u32 dma_free_failed = 0x4519d1;          // sound_stop: the block could not be freed
constexpr u32 lock_failed = 0x4519e5;              // lock_region
constexpr u32 resampled_read_mode = 0x4519f1;      // load_sound_bank_resampled's fopen mode
constexpr u32 resampled_cannot_open = 0x4519f4;    // ... its message, with the file name
constexpr u32 bank_file_prefix = 0x451a58;         // sprintf format of the bank file's name
constexpr u32 bank_file_suffix = 0x451a69;         // appended after the bank name
constexpr u32 no_sample_buffer_memory = 0x451a6e;  // sound_init
}  // namespace sound_driver_strings
