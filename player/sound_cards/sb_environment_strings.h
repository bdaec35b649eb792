#pragma once
// The Sound Blaster's environment variable and the scanner formats of its
// four fields: guest strings of ZUZI.EXE's initialised data.
#include "host/core/types.h"

namespace sb_environment_strings {
constexpr u32 variable = 0x420d9c;     // the variable's name, 7 characters
constexpr u32 port_format = 0x420da4;  // letter A
constexpr u32 irq_format = 0x420da7;   // letter I
constexpr u32 dma_format = 0x420daa;   // letter D
constexpr u32 type_format = 0x420dad;  // letter T
}  // namespace sb_environment_strings
