#pragma once
// The records of the two recompiled programs.
#include "host/core/programs.h"
#include "runtime/entries.h"

// Where each program starts: the run-time library's start-up entry, with ESP
// at the top of the program's stack.
constexpr u32 krnx_entry_eip = rt_startup_krnx_address;
constexpr u32 krnx_initial_esp = 0x671200;
constexpr u32 zuzi_entry_eip = rt_startup_zuzi_address;
constexpr u32 zuzi_initial_esp = 0x4311e0;

extern const program_record krnx_program;
extern const program_record zuzi_program;
