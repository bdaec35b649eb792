#pragma once
// What the parts of the run-time library share: the library state of the
// running program, kept per nesting level so that a child's start-up leaves
// its parent's alone and the parent finds its own again when the child ends,
// the layout of each program, and the interrupts the library issues on a copy
// of the guest registers. Game thread only.
#include "host/core/guest.h"
#include "host/dos/dos_call.h"  // the guest strings the library reads and writes

constexpr u32 rt_exit_hook_capacity = 32;
constexpr u32 rt_nesting_capacity = 8;

struct rt_library_state {
    const void* process;                    // the run this state belongs to (null: not in use)
    const u8* memory;                       // that run's guest memory
    u16 data_selector;                      // DS as the start-up found it; rt_load_data_segment loads it
    u32 open_streams;                       // guest address of the first open stream, 0 when none
    u32 heap_arenas;                        // guest address of the first heap arena, 0 when none
    u32 exit_hooks[rt_exit_hook_capacity];  // guest functions, run last first by rt_exit
    u32 exit_hook_count;
    u32 critical_error_offset;  // the program's critical-error routine, 0 when none
    u16 critical_error_selector;
};

// The state of the running program's library; a run that has not used the
// library yet gets a cleared one (the data selector then the flat one).
rt_library_state& rt_state();
// Clears the running program's state: the start-up begins with it.
rt_library_state& rt_reset_state();

// What differs between the two programs' libraries: where the standard output
// stream record lies in the program's data, and the entry of its main function.
struct rt_program_layout {
    u32 stdout_stream;
    u32 main_entry;
};
constexpr u32 rt_krnx_stdout_stream = 0x46464a;
constexpr u32 rt_zuzi_stdout_stream = 0x4237aa;
// The running program's, told apart by its entry (the start-up's address in
// either program); the game's when it is neither.
rt_program_layout rt_layout();

// Issues int n with the registers `in` and returns the registers it left; the
// caller's registers are put back whole.
guest_registers rt_interrupt(u8 number, const guest_registers& in);
// The caller's registers for an interrupt call, with ESP moved below a scratch
// area of `bytes` under the guest stack (scratch_address receives its start).
guest_registers rt_scratch_registers(u32 bytes, u32& scratch_address);

// ---- heap (heap.cpp) ---------------------------------------------------------
// A block of at least size bytes from the running program's heap, or 0.
u32 rt_heap_alloc(u32 size);
// Gives a block back; 0 and addresses that are no block are ignored (logged).
void rt_heap_free(u32 block);

// ---- streams (streams.cpp) ----------------------------------------------------
// Flushes every open stream; 0, or -1 when one failed.
i32 rt_flush_all_streams();
// Flushes and closes every open stream (the finaliser rt_exit runs).
void rt_close_all_streams();

// ---- DOS files by handle (int 21h), as the streams and the handle functions use them
// The handle, or the negative DOS error: 3Dh (access 0-2), or 3Ch when create is set.
i32 rt_dos_open(u32 name_address, bool create, u32 access);
// Bytes moved between the handle and guest memory, or -1.
i32 rt_dos_read(i32 handle, u32 buffer, u32 count);
i32 rt_dos_write(i32 handle, u32 buffer, u32 count);
// The same from host bytes, through a scratch area under the guest stack.
i32 rt_dos_write_host(i32 handle, const u8* bytes, u32 count);
// The new position (42h with origin 0-2), or -1.
i64 rt_dos_seek(i32 handle, i32 offset, u32 origin);
// 0, or -1.
i32 rt_dos_close(i32 handle);

// ---- environment (environment.cpp) ---------------------------------------------
// The address of the value of the running program's environment variable of
// this name (letter case not regarded), or 0.
u32 rt_environment_value(const char* name);

// ---- exit (process_control.cpp) -------------------------------------------------
// Adds a guest function that rt_exit calls (the last added first); false when
// the list is full.
bool rt_add_exit_hook(u32 function);
