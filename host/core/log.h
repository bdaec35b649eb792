#pragma once
// Log lines, fatal errors and guest faults.
#include "host/core/types.h"

// 0: program start and exit, warnings, fatal errors; 1 adds the register dump
// when a quit request ends a program; 2 the service traces; 3 per-event traces.
extern u32 log_level;

// One log line of at most 1023 characters.
void log_line(const char* format, ...) KRANX_PRINTF(1, 2);
// The same, written only when log_level is above 1.
void log_verbose(const char* format, ...) KRANX_PRINTF(1, 2);

// Logs the message and the guest register line, shows the fatal box, exit code 3.
[[noreturn]] void fatal(const char* format, ...) KRANX_PRINTF(1, 2);

// Logs the registers and the return addresses found on the guest stack.
void register_dump(const char* occasion);

// Guest faults raised by recompiled code.
[[noreturn]] void divide_error();
[[noreturn]] void hlt();
[[noreturn]] void unimplemented(u32 guest_address, const char* instruction);
