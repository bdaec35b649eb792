#pragma once
// One 5-byte record per interrupt line 0-15 in ZUZI.EXE's initialised data.
#include "host/core/types.h"

namespace gus_irq_record {
constexpr u32 first = 0x4226f8, size = 5, count = 16;
constexpr u32 at(u32 line) { return first + size * line; }
constexpr u32 latch_code = 0;  // u8, the card's IRQ latch code of the line
constexpr u32 unmask = 1;      // u8, the mask with only this line's bit clear
constexpr u32 eoi = 2;         // u8, end-of-interrupt command of the line
constexpr u32 eoi_port = 3;    // u8, port of the controller that takes it
constexpr u32 mask_port = 4;   // u8, port of the controller's mask register
constexpr u32 cascade_line = 2;
}  // namespace gus_irq_record
