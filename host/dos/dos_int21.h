#pragma once
// The DOS function call, int 21h: console, drive and directory, DTA,
// interrupt vectors, date and time, version, files by handle, memory,
// program execution and exit, and the file search, on the guest registers.
// Errors are returned the DOS way (CF = 1, code in AX). Game thread only.
#include "host/core/types.h"

void dos_int21();
// Clears the DOS state: current drive C:, the standard handles 0-4 open as devices.
void reset_dos();

// Function 2Ch's view of the BIOS tick count, so that a program polling the
// clock lets time pass. Kept across calls and programs.
struct dos_time_poll_state {
    u32 last_count;  // tick count read by the previous call
    u32 repeats;     // consecutive calls that found it unchanged
};
extern dos_time_poll_state dos_time_poll;
