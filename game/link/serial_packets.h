#pragma once
// The staging buffers of the serial packets: a record packed for sending, and
// a received packed record expanded in place.
#include "host/core/types.h"

namespace serial_packets {
constexpr u32 packet_receive_buffer = 0x66f188;  // 10 bytes: zero mask, frame byte, body bytes 0-7
constexpr u32 packet_send_buffer = 0x66f198;     // 10 bytes: zero mask, frame byte, non-zero body bytes
constexpr u32 zero_mask = 0, frame_byte = 1, body = 2;
}  // namespace serial_packets
