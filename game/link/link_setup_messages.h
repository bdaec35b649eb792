#pragma once
// The texts of link set-up and shutdown (guest strings of the game, printed
// with rt_printf), and the environment variable naming the settings file.
#include "game/link/link_settings.h"
#include "host/core/types.h"

namespace link_setup_messages {
constexpr u32 settings_variable = 0x451e73;  // name of the settings-file variable
constexpr u32 no_link = 0x451e7c;
constexpr u32 serial_not_opened = 0x451e89;
constexpr u32 serial_opened = 0x451e92;
constexpr u32 banner = 0x451ea1;
constexpr u32 ipx_found = 0x451eb6;
constexpr u32 ipx_entry_point = 0x451ec5;  // ES x 16 + DI
constexpr u32 ipx_bytes = 0x451ed5;        // two bytes at ES:BX
constexpr u32 no_ipx = 0x451ee8;
constexpr u32 socket_line = 0x451efc;  // ipx_socket_number
constexpr u32 network_label = 0x451f08;
constexpr u32 address_digit = link_settings::digit_format;  // one 4-bit digit
constexpr u32 node_label = 0x451f15;
constexpr u32 line_end = 0x451b12;
constexpr u32 alone = 0x451f17;
constexpr u32 serial_statistics = 0x451f30;  // six numbers
constexpr u32 serial_closed = 0x451f53;
constexpr u32 ipx_statistics = 0x451f60;  // four numbers
constexpr u32 ipx_closed = 0x451f77;
}  // namespace link_setup_messages
