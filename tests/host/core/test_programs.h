#pragma once
// The programs the core tests link in place of the game's and the player's:
// TEST.EXE (C:\BIN\TEST.EXE) and CHILD.EXE (D:\FMV\CHILD.EXE), with their
// hand-written recompiled functions. The rows C:\BIN\KRNX.EXE and
// D:\FMV\ZUZI.EXE name the same two records, for the game-thread tests that
// put copies of the two files under the game's names.
#include <string>
#include <vector>

#include "host/core/programs.h"

// Records whose digests the fixtures fill in once they have built the files.
extern program_record test_program;
extern program_record test_child_program;
extern char test_program_sha1[41];
extern char test_child_program_sha1[41];

DECLARE_GUEST_FUNCTION(test_add_one);        // 0x401000: EAX += 1, calls test_leaf, ret 4
DECLARE_GUEST_FUNCTION(test_leaf);           // 0x401100: EBX = its own return address
DECLARE_GUEST_FUNCTION(test_shared);         // 0x402000 here, 0x400001 in the child: ECX = 5A5Ah
DECLARE_GUEST_FUNCTION(test_timer_handler);  // 0x401200: counts observed.timer_calls, EOI, iret

// What TEST.EXE's start-up entry (the game's: test_program.entry_eip) does.
enum class run_scenario {
    exit_from_entry,  // returns with EAX = 1234h
    full_run,         // registers, fixed-up pointer, timer, child, DPMI, exit 42
    timer_stall,      // hooks the timer, stalls 1 s, counts deliveries per slice
    timer_rate,       // timer at 72.113 Hz, 10 s of guest time
    spin_on_clock,    // only polls: the time slice has to sleep
    quit_in_child,    // the child requests quit and spins
    exit_in_handler,  // the child exits from inside its timer handler
    exec_requests,    // int 21h 4Bh of every entry of `exec_requests`, then exit 0
    print_and_fail,   // writes two lines to handle 1 (int 21h 40h), then exit 2
};
// What CHILD.EXE does: write 0x1800 and 0x2200 and exit with 3 (after noting
// what it found at its start in `observed`), or spin until quit, or exit from
// its timer handler.
enum class child_scenario { write_and_exit, spin_until_quit, exit_in_timer_handler };

extern run_scenario scenario;
extern child_scenario child_behaviour;

// What the test programs saw.
struct run_observation {
    guest_registers at_entry;
    u32 fixed_pointer;         // the dword at 0x400100 after fix-ups
    u32 timer_calls;           // deliveries to TEST.EXE's timer handler
    u32 slices_with_delivery;  // (timer_stall) slices that delivered one
    u32 most_per_slice;        // (timer_stall) most deliveries in one slice
    u32 bios_ticks;            // (timer_rate) BIOS tick count advance
    u32 byte_1800, byte_2200;  // after the child
    u32 child_exit_code;       // int 21h 4Dh after the child
    guest_registers before_child, after_child;
    u32 dta_before, dta_after;
    bool descriptors_kept;       // the parent's descriptor table after the child
    u32 dpmi_block_after_child;  // where the next DPMI block landed
    u32 dpmi_block_expected;     // where it lands without a child
    bool dos_block_kept;         // the parent's DOS block, 1000h bytes of A5h, after the child
    // What CHILD.EXE found at its start (write_and_exit).
    bool child_ran;
    std::string child_tail;  // PSP 81h on, by the length byte at 80h
    bool child_tail_ends_in_cr;
    u32 child_dos_block, child_dos_bytes;  // the largest DOS block it could get, filled with C3h
    std::string child_environment;         // 1000h-1065h
    std::string child_path;                // from 1066h to its zero byte
    u32 child_vector_08;
    bool child_bios_area_as_parent;  // 400h-4FFh as the parent had it just before 4Bh
    u8 parent_bios_area[256];
    // (exec_requests) TEST.EXE's environment and PSP, 1000h-20FFh, before and after its children.
    std::string parent_block_before, parent_block_after;
};
extern run_observation observed;

// exec_requests: what TEST.EXE hands to int 21h 4Bh, one after another.
struct exec_request {
    std::string path;
    std::string tail;  // the tail's characters; its count byte is tail.size() unless count says otherwise
    int count = -1;
};
// What each 4Bh gave and what the child found in its PSP and environment.
struct exec_result {
    u8 cf;
    u16 ax;
    u16 return_code;  // int 21h 4Dh afterwards
    bool child_ran;
    std::string child_tail;  // the PSP's command tail, by its length byte
    bool child_tail_ends_in_cr;
    std::string child_path;  // the program path after the environment strings
};
extern std::vector<exec_request> exec_requests;
extern std::vector<exec_result> exec_results;

// Further TEST.EXE handlers, called by the interrupt and time-slice tests with
// a process made up around TEST.EXE's record (no file loaded).
constexpr u32 test_timer_handler_address = 0x401200;       // counts timer_calls, EOI, iret
constexpr u32 test_chaining_handler_address = 0x401210;    // far return to `chain_target`
constexpr u32 test_calling_handler_address = 0x401220;     // pushf, far call of `chain_target`, iret
constexpr u32 test_nesting_handler_address = 0x401230;     // delivers itself until `nesting_target` deliveries
constexpr u32 test_busy_timer_handler_address = 0x401240;  // a loop that uses up the budget three times
extern u32 chain_target;
extern u32 nesting_target;
extern bool quit_in_busy_handler;

// What those handlers saw.
struct handler_observation {
    u32 calls;
    u32 ran_past_chain;      // the chaining handler went on after its far return
    u32 returned_from_call;  // the calling handler went on after its far call
    u8 port60;               // port 60h as the handler read it
    u32 deepest_jump_points;
    u32 nested_while_busy;  // deliveries that started while the busy handler ran
    bool busy_completed;
    bool key_taken_while_busy;
    bool frame_built_while_busy;
    i32 depth_inside;
};
extern handler_observation handler_seen;
