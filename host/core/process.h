#pragma once
// Processes: one per running recompiled program, nested when a program runs another.
#include <csetjmp>

#include "host/core/guest.h"

struct program_record;

struct process_record {
    const program_record* program;
    u8* memory;                       // 64 MiB + 16 bytes
    guest_registers saved_registers;  // written when this process starts a child
    std::jmp_buf exit_point;          // where exit_process resumes run_program
    u32 vectors[256];                 // protected-mode handlers, 0 = not hooked
    process_record* parent;
    bool main_returned;  // the program's main function has returned (its C start-up said so)
};

// The innermost running process; null between runs.
extern process_record* current_process;
// The last program's exit code.
extern u32 exit_code;
// End of the loaded LE image.
extern u32 image_end;
// Whether the last program that ended left through a return from its main
// function: its own normal end, whatever status main returned. False after an
// exit from inside (a program that gives up calls its run-time's exit).
extern bool program_returned_from_main;

// Finds, verifies, loads and runs a program; returns its exit code (0-255).
u32 run_program(const program_record* program, const char* dos_path, const char* tail);
// Ends the current program with an exit code: jumps back into its run_program.
[[noreturn]] void exit_process(u32 code);
// The C start-up calls this when the program's main function has returned,
// before it exits with main's result.
void note_main_returned();
