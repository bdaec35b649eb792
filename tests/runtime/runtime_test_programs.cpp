/*
 * Supplies the guest side of the run-time library's tests: two program records whose entry tables
 * tie guest addresses to the functions below. A program enters at rt_startup, and its main hands
 * argc and argv to a body that the test has set. The interrupt handlers and the exit hook leave
 * their traces in globals for the test to read. The fixture clears only the counters and the hook
 * trace, so a test sets the bodies and the chain target it needs itself.
 */
#include "tests/runtime/runtime_test_programs.h"

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/memory_pools.h"
#include "host/core/ports.h"
#include "host/core/process.h"
#include "host/dos/dos_int21.h"
#include "host/dos/program_exec.h"
#include "programs/program_records.h"
#include "runtime/entries.h"
#include "runtime/library.h"
#include "tests/support/dos_fixtures.h"

std::function<u32(u32, u32)> parent_main_body;
std::function<u32(u32, u32)> child_main_body;
u32 handler_calls = 0;
u32 chained_handler_calls = 0;
u32 chaining_handler_target = 0;
guest_registers chain_seen{};
std::string exit_hook_trace;
guest_registers recorded_by_handler{};

namespace {
GUEST_FUNCTION(test_parent_main) {
    // An unset body stands for a main that returns 0; calling an empty std::function would throw.
    regs.eax = parent_main_body ? parent_main_body(regs.eax, regs.edx) : 0;
    guest_return();
}

GUEST_FUNCTION(test_child_main) {
    regs.eax = child_main_body ? child_main_body(regs.eax, regs.edx) : 0;
    guest_return();
}

GUEST_FUNCTION(counting_handler) {
    ++handler_calls;
    // The end-of-interrupt command to the first interrupt controller; without it, further
    // interrupts of this or lower priority would stay blocked.
    port_out8(0x20, 0x20);
    iret();
}

// The game's handler prologue (handler_frame), then a chain that does not come back.
GUEST_FUNCTION(chaining_handler) {
    // Read before the pushes, which move ESP. The order below is that of PUSHAD, which also stores
    // the ESP from before.
    const u32 esp = regs.esp;
    for (u32 r : {regs.eax, regs.ecx, regs.edx, regs.ebx, esp, regs.ebp, regs.esi, regs.edi}) push32(r);
    for (u32 s : {regs.ds, regs.es, regs.fs, regs.gs}) push32(s);
    // EBP points at the last dword pushed, GS; the interrupted EAX lies eleven dwords higher, at
    // EBP + 44.
    regs.ebp = regs.esp;
    regs.df = 0;
    guest_call(rt_load_data_segment, chaining_handler_address + 0x10);
    // Copied before EAX, EDX and EBX are loaded for the chain, so the test sees the registers as
    // they were found.
    chain_seen = regs;
    ++chained_handler_calls;
    // The next handler is passed as selector and offset in EDX:EAX.
    regs.eax = chaining_handler_target;
    regs.edx = flat_code_selector;
    regs.ebx = 0x0BAD0BAD;  // the chain puts the interrupted registers back
    guest_call(rt_chain_interrupt, chaining_handler_address + 0x18);
    // If the chain did come back, the count would read 1001 instead of 1.
    chained_handler_calls += 1000;  // never reached
}

GUEST_FUNCTION(exit_hook) {
    exit_hook_trace += "hook;";
    guest_return();
}

GUEST_FUNCTION(recording_handler) {
    // Copied first, because the lines below change registers on purpose and this handler does not
    // put them back before its iret.
    recorded_by_handler = regs;
    regs.ebx = 0xB0B0;
    regs.ebp = 0xE0E0;
    load_seg(seg_es, flat_code_selector);
    load_seg(seg_ds, bios_data_selector);
    iret();
}

const entry_record parent_entries[] = {
    {counting_handler_address, &counting_handler},
    {chaining_handler_address, &chaining_handler},
    {exit_hook_address, &exit_hook},
    {recording_handler_address, &recording_handler},
    {0x405e1e, &test_parent_main},
    {krnx_entry_eip, &rt_startup},
};
const entry_record child_entries[] = {
    {0x400690, &test_child_main},
    {zuzi_entry_eip, &rt_startup},
};
}  // namespace

// Room for 40 hexadecimal digits and the ending zero. The record points at this array, so text
// stored here later shows in the record.
char rt_parent_program_sha1[41] = "not computed";
char rt_child_program_sha1[41] = "not computed";
program_record rt_parent_program = {"RTMAIN.EXE",   rt_parent_program_sha1,
                                    krnx_entry_eip, 0x500000,
                                    parent_entries, sizeof parent_entries / sizeof parent_entries[0]};
program_record rt_child_program = {"RTCHILD.EXE",  rt_child_program_sha1,
                                   zuzi_entry_eip, 0x4f0000,
                                   child_entries,  sizeof child_entries / sizeof child_entries[0]};

std::vector<std::string> read_arguments(u32 argc, u32 argv) {
    std::vector<std::string> arguments;
    for (u32 i = 0; i < argc; ++i) arguments.push_back(read_guest_string(mem_read32(argv + 4 * i)));
    // The missing null shows up as an extra string, so a comparison with the expected list fails.
    if (mem_read32(argv + 4 * argc) != 0) arguments.push_back("(argv not ended by a null pointer)");
    return arguments;
}

runtime_fixture::runtime_fixture() : game_fixture(rt_parent_program) {}

void runtime_fixture::SetUp() {
    game_fixture::SetUp();
    map_drives(folders.game, folders.save);
    reset_dos();
    // Set before the DPMI pools are built, as they lie above the end of the image.
    image_end = 0x480000;
    dpmi_memory_init();
    build_psp(0x2000, "", "C:\\BIN\\RTMAIN.EXE");
    // A test's process and memory may take the addresses of the test before.
    rt_reset_state();
    handler_calls = chained_handler_calls = 0;
    exit_hook_trace.clear();
}

void runtime_fixture::TearDown() {
    unmap_drives();
    game_fixture::TearDown();
}

u32 rt_call(recompiled_fn function, u32 eax, u32 edx, u32 ebx, u32 ecx) {
    regs.eax = eax;
    regs.edx = edx;
    regs.ebx = ebx;
    regs.ecx = ecx;
    // EXPECT, as ASSERT cannot be used in a function that returns a value; after a failed call the
    // result is whatever EAX holds.
    EXPECT_TRUE(call_guest(function));
    return regs.eax;
}
