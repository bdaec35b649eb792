#pragma once
// The texts the serial command string shows (guest strings, rt_printf).
#include "host/core/types.h"

namespace serial_command_messages {
constexpr u32 full_stop = 0x451db4;
constexpr u32 pause = 0x451db6;
constexpr u32 spinner = 0x451db8;    // one character
constexpr u32 character = 0x451dbc;  // one character: every byte sent or received
constexpr u32 backslash = 0x451dbf;
constexpr u32 equals = 0x451dc1;
constexpr u32 line_feed = 0x451dc3;
constexpr u32 carriage_return = 0x451ded;
constexpr u32 seconds_left = 0x451e17;  // one integer
}  // namespace serial_command_messages
