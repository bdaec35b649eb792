#pragma once
// The link settings, read once from the link variable at start-up. Guest
// data of KRNX.EXE; a setting whose key is absent keeps its start value.
#include "host/core/types.h"

namespace link_settings {
constexpr u32 link_settings_file_name = 0x4627c8;  // u32, guest pointer to a heap copy of the name; 0 = none
constexpr u32 link_start_delay = 0x4627cc;         // i32, seconds a session start counts down
constexpr u32 link_resend_interval = 0x4627d0;     // i32, game ticks between repeats of an unanswered record
constexpr u32 link_team_control = 0x4627d4;        // i32, 0: every player's input is merged
constexpr u32 link_baud_rate = 0x4627d8;           // i32
constexpr u32 link_irq = 0x4627dc;                 // i32
constexpr u32 link_port_base = 0x4627e0;           // i32, UART I/O base
constexpr u32 link_fifo_trigger = 0x4627e4;        // i32, 0, 1, 4, 8 or 14
constexpr u32 ipx_socket_number = 0x4627e8;        // i32, low 16 bits the IPX socket
constexpr u32 serial_command_string = 0x66f008;    // 256 bytes, zero-terminated, letters upper-case
}  // namespace link_settings
