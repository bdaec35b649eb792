#pragma once
// The programs the core tests link in place of the game's and the player's:
// TEST.EXE (C:\BIN\TEST.EXE) and CHILD.EXE (D:\FMV\CHILD.EXE), with their
// hand-written recompiled functions.
#include <string>

#include "host/core/programs.h"

// Records whose digests the fixtures fill in once they have built the files.
extern program_record test_program;
extern program_record test_child_program;
extern char test_program_sha1[41];
extern char test_child_program_sha1[41];

DECLARE_GUEST_FUNCTION(test_add_one);  // 0x401000: EAX += 1, calls test_leaf, ret 4
DECLARE_GUEST_FUNCTION(test_leaf);     // 0x401100: EBX = its own return address
DECLARE_GUEST_FUNCTION(test_shared);   // 0x402000 here, 0x400001 in the child: ECX = 5A5Ah

// What TEST.EXE's start-up entry (0x43a564 style: test_program.entry_eip) does.
enum class run_scenario {
    exit_from_entry,   // returns with EAX = 1234h
    full_run,          // registers, fixed-up pointer, timer, child, DPMI, exit 42
    timer_stall,       // hooks the timer, stalls 1 s, counts deliveries per slice
    timer_rate,        // timer at 72.113 Hz, 10 s of guest time
    spin_on_clock,     // only polls: the time slice has to sleep
    quit_in_child,     // the child requests quit and spins
    exit_in_handler,   // the child exits from inside its timer handler
};
// What CHILD.EXE does: write 0x1800 and 0x2200 and exit with 3, or spin until
// quit, or exit from its timer handler.
enum class child_scenario { write_and_exit, spin_until_quit, exit_in_timer_handler };

extern run_scenario scenario;
extern child_scenario child_behaviour;

// What the test programs saw.
struct run_observation {
    guest_registers at_entry;
    u32 fixed_pointer;          // the dword at 0x400100 after fix-ups
    u32 timer_calls;            // deliveries to TEST.EXE's timer handler
    u32 slices_with_delivery;   // (timer_stall) slices that delivered one
    u32 most_per_slice;         // (timer_stall) most deliveries in one slice
    u32 bios_ticks;             // (timer_rate) BIOS tick count advance
    u32 byte_1800, byte_2200;   // after the child
    u32 child_exit_code;        // int 21h 4Dh after the child
    guest_registers before_child, after_child;
    u32 dta_before, dta_after;
    bool descriptors_kept;      // the parent's descriptor table after the child
    u32 dpmi_block_after_child;  // where the next DPMI block landed
    u32 dpmi_block_expected;     // where it lands without a child
};
extern run_observation observed;
