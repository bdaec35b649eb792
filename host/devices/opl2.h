#pragma once
// The OPL2 (YM3812) FM synthesiser at 388h (and 220h/228h on the Sound Blaster):
// registers, status and timers, operators, envelopes, rhythm mode. The mixer
// asks for one sample at a time at the chip's own rate. Game thread only.
#include "host/core/types.h"

// The chip's native sample rate in Hz.
constexpr u32 opl_sample_rate = 49716;

// Port 220h, 228h or 388h write: latches the register address.
void opl_address(u8 value);
// Writes a register. A write to port 221h, 229h or 389h is
// opl_write(opl_latched_address(), value).
void opl_write(u8 reg, u8 value);
u8 opl_latched_address();
// Port 220h, 228h or 388h read.
u8 opl_status();
// The next sample at 49716 Hz.
i32 opl_generate();
// Builds the tables if needed; clears the operators, channels and globals.
void opl_reset();
// True once the tables have been built (by the first opl_reset).
bool opl_tables_built();
