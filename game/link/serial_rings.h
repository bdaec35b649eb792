#pragma once
// The serial driver's counters that link shutdown reports. Guest data of
// KRNX.EXE.
#include "host/core/types.h"

namespace serial_rings {
constexpr u32 bad_packet_count = 0x4627c4;  // u32, packets refused for a wrong checksum
}  // namespace serial_rings
