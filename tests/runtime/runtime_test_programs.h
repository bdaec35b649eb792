#pragma once
// The test programs of the run-time library: RTMAIN.EXE (the game's layout:
// the start-up at the game's entry, main at 0x405e1e, standard output at
// 0x46464a) and RTCHILD.EXE (the player's: its entry, 0x400690, 0x4237aa),
// both entered where the programs' records enter them. Their entry
// tables hold the real rt_startup and a test main that runs `parent_main_body` or
// `child_main_body` and returns its result in EAX, and a few guest handlers.
// The records are run from real LE files (runtime_program_files.h) or serve
// the fixture of the library's unit tests.
#include <functional>
#include <string>
#include <vector>

#include "host/core/programs.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"

extern program_record rt_parent_program;
extern program_record rt_child_program;
extern char rt_parent_program_sha1[41];
extern char rt_child_program_sha1[41];

// The mains' bodies: EAX = argc and EDX = argv on entry, the result is the exit status.
extern std::function<u32(u32 argc, u32 argv)> parent_main_body;
extern std::function<u32(u32 argc, u32 argv)> child_main_body;

// Guest handlers of RTMAIN.EXE.
constexpr u32 counting_handler_address = 0x401000;  // counts `handler_calls`, EOI, iret
constexpr u32 chaining_handler_address = 0x401020;  // handler_frame, rt_load_data_segment, counts, chains
constexpr u32 exit_hook_address = 0x401040;         // appends "hook;" to `exit_hook_trace`, ret
// Notes the registers in `recorded_by_handler`, sets EBX = B0B0h, EBP = E0E0h,
// ES = the flat code selector and DS = the BIOS data selector, iret.
constexpr u32 recording_handler_address = 0x401060;
extern guest_registers recorded_by_handler;
extern u32 handler_calls;
extern u32 chained_handler_calls;
extern u32 chaining_handler_target;  // where the chaining handler passes the interrupt on
extern guest_registers chain_seen;   // the registers the chaining handler found (DS after rt_load_data_segment)
extern std::string exit_hook_trace;

// The argument strings of a main, argv[0] first.
std::vector<std::string> read_arguments(u32 argc, u32 argv);

// Unit tests of the library: RTMAIN.EXE's record made current on fresh
// memory (game_fixture), drive C: on temporary folders, the DPMI pools above
// an image that ends at 0x480000, the PSP and environment built as a run
// builds them, and the library's state cleared as the start-up clears it.
class runtime_fixture : public game_fixture {
protected:
    runtime_fixture();
    void SetUp() override;
    void TearDown() override;

    temp_folders folders;
};

// Guest calls of the library functions as the recompiled code makes them:
// arguments in EAX, EDX, EBX, ECX; the result in EAX.
u32 rt_call(recompiled_fn function, u32 eax = 0, u32 edx = 0, u32 ebx = 0, u32 ecx = 0);
