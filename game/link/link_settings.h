#pragma once
// The link settings, read once from the link variable at start-up. The
// numeric ones start with the values of the game's initialised data and keep
// them when their key is absent.
#include "host/core/types.h"

namespace link_settings {
constexpr u32 link_settings_file_name = 0x4627c8;  // u32, heap copy of a settings file's name, 0 = none
constexpr u32 link_start_delay = 0x4627cc;         // i32, seconds a session start counts down
constexpr u32 link_resend_interval = 0x4627d0;     // i32, game ticks between repeats of a record
constexpr u32 link_team_control = 0x4627d4;        // i32, 0 = every player's input merged
constexpr u32 link_baud_rate = 0x4627d8;           // i32
constexpr u32 link_irq = 0x4627dc;                 // i32
constexpr u32 link_port_base = 0x4627e0;           // i32, I/O base of the UART
constexpr u32 link_fifo_trigger = 0x4627e4;        // i32, 0, 1, 4, 8 or 14
constexpr u32 ipx_socket_number = 0x4627e8;        // i32, low 16 bits used
constexpr u32 serial_command_string = 0x66f008;    // 256 bytes, zero-terminated, upper case
constexpr u32 serial_command_size = 256;

// Guest strings: the link variable's name and the keys.
constexpr u32 link_variable = 0x451c77;
constexpr u32 file_key = 0x451c7f, delay_key = 0x451c82, socket_key = 0x451c85, resend_key = 0x451c88,
              team_key = 0x451c8b, port_key = 0x451c8e, irq_key = 0x451c93, baud_key = 0x451c98, fifo_key = 0x451c9d,
              command_key = 0x451ca2;
// Messages and formats.
constexpr u32 no_file_format = 0x451c25, file_format = 0x451c2e, general_format = 0x451c35, serial_format = 0x451c4e;
constexpr u32 checksum_no_memory = 0x451ca7, checksum_reading = 0x451cc9, checksum_no_file = 0x451ce1;
constexpr u32 checksum_mismatch = 0x451cf3, checksums_none = 0x451d25, checksums_agree = 0x451d40;
constexpr u32 player_format = 0x451d5d, digit_format = 0x451d6c, position_format = 0x451d6f;
}  // namespace link_settings
