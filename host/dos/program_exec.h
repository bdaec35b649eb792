#pragma once
// Program execution by name, the PSP and the environment block.
#include "host/core/types.h"

// Keeps a parent's DTA address while a child runs.
struct dta_holder {
    u32 dta;
};

// Writes the PSP at psp_address and the environment block at 0x1000, and sets
// the DTA to PSP + 80h.
void build_psp(u32 psp_address, const char* tail, const char* dos_path);
void save_dta(dta_holder** holder);
void restore_dta(dta_holder* holder);

// Runs the recompiled program of a DOS path (".EXE" added when it has no dot);
// its exit code, or -1 when no program has that name.
i32 exec_by_name(const char* dos_path, const char* tail);
// A command interpreter's command line: "cd <path>" or a program and its tail.
i32 run_command_line(const char* command);
// int 21h 4Bh.
void dos_exec();
