#pragma once
// The serial driver's counters that link shutdown reports. Guest data of
// KRNX.EXE.
#include "host/core/types.h"

namespace serial_rings {
constexpr u32 bad_packet_count = 0x4627c4;  // u32, packets refused for a wrong checksum
}  // namespace serial_rings

namespace serial_tx_ring {
constexpr u32 tx_write_index = 0x4627b8;  // u32, 0-1023: slot for the next queued byte
constexpr u32 tx_read_index = 0x4627bc;   // u32, 0-1023: next byte to hand to the UART
}  // namespace serial_tx_ring
