#pragma once
// What each side of the platform services supplies to the common part.
#include "host/core/types.h"

u64 host_clock_us();
void host_sleep_ms(u32 ms);
// The line and a line end to the debugger output (standard error on POSIX).
void host_debug_output(const char* line);
void flush_log_file();
