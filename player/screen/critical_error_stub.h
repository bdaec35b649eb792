#pragma once
// The critical-error stub: one paragraph of conventional memory, allocated
// once and never freed, whose first bytes are the real-mode instructions
// mov al, 3 / iret (DOS fails the call), and the int 24h vector it replaced.
// The data lie in ZUZI.EXE's uninitialised data (zero when loaded).
#include "host/core/types.h"

namespace saved_critical_error_vector {
constexpr u32 segment = 0x424884;  // u16, real-mode segment
constexpr u32 offset = 0x424886;   // u16, real-mode offset
}  // namespace saved_critical_error_vector

namespace critical_error_stub {
constexpr u32 address = 0x424888;  // u32, linear address of the stub, 0 until allocated
constexpr u32 size = 16;           // bytes asked for
constexpr u8 code[] = {0xB0, 0x03, 0xCF};
}  // namespace critical_error_stub
