/*
 * Supplies guest-side handlers that log how the devices call them, and the program and process
 * records that let those handlers run. A test hooks a handler's guest address, lets the devices
 * call it, then reads the global arrays and counts. Those globals outlive a test_process, so a
 * test zeroes the counts before it starts.
 */
#include "tests/host/devices/device_test_programs.h"

#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "host/shell/platform.h"

mouse_handler_call mouse_handler_calls[max_recorded_mouse_handler_calls];
u32 mouse_handler_call_count;

GUEST_FUNCTION(test_mouse_handler) {
    // Past the array's end a call is still counted but not stored, so the count can exceed the
    // number of valid entries.
    if (mouse_handler_call_count < max_recorded_mouse_handler_calls) {
        // Taken before the clobbering below, and while the return address is still on the stack
        // for far_return to pop.
        mouse_handler_calls[mouse_handler_call_count] = {regs.eax,
                                                         regs.ebx,
                                                         regs.ecx,
                                                         regs.edx,
                                                         regs.esi,
                                                         regs.edi,
                                                         regs.if_,
                                                         interrupt_depth,
                                                         mem_read32(regs.esp),
                                                         mem_read32(regs.esp + 4)};
    }
    ++mouse_handler_call_count;
    // A handler is free to use every register; the driver puts them back.
    regs.eax = regs.ebx = regs.ecx = regs.edx = regs.esi = regs.edi = regs.ebp = 0xDEADBEEF;
    regs.cf = regs.zf = 1;
    regs.es = 0x1234;
    // The x87 top is a three-bit index, so it wraps: 6 becomes 1.
    regs.fpu.top = (regs.fpu.top + 3) & 7;
    regs.fpu.slots[0] = 42.0;
    far_return(0);
}

u64 timer_call_times[max_recorded_timer_calls];
u32 timer_call_count;

GUEST_FUNCTION(test_timer_handler) {
    if (timer_call_count < max_recorded_timer_calls) timer_call_times[timer_call_count] = clock_us();
    ++timer_call_count;
    // The end-of-interrupt command lets the interrupt controller deliver the next timer interrupt;
    // iret alone does not tell it.
    port_out8(0x20, 0x20);
    iret();
}

keyboard_handler_call keyboard_handler_calls[max_recorded_keyboard_calls];
u32 keyboard_handler_call_count;

namespace {
// Braces evaluate left to right, so port 60h is read before 64h. Once the array is full neither
// port is read.
void record_keyboard_call() {
    if (keyboard_handler_call_count < max_recorded_keyboard_calls)
        keyboard_handler_calls[keyboard_handler_call_count] = {port_in8(0x60), port_in8(0x64), regs.if_,
                                                               interrupt_depth};
    ++keyboard_handler_call_count;
}
}  // namespace

GUEST_FUNCTION(test_keyboard_handler) {
    record_keyboard_call();
    port_out8(0x20, 0x20);
    iret();
}

GUEST_FUNCTION(test_chaining_keyboard_handler) {
    record_keyboard_call();
    // CS goes first so that the marker lies on top, where far_return takes its offset. The
    // interrupt frame stays beneath for the default handler to pop, which is why there is no iret
    // here.
    push32(regs.cs);
    push32(default_handler_marker + 9);
    far_return(0);
}

namespace {
const entry_record device_test_entries[] = {
    {test_mouse_handler_address, &test_mouse_handler},
    {test_timer_handler_address, &test_timer_handler},
    {test_keyboard_handler_address, &test_keyboard_handler},
    {test_chaining_keyboard_handler_address, &test_chaining_keyboard_handler},
};
}  // namespace

const program_record device_test_program = {"DEVTEST.EXE",
                                            "0000000000000000000000000000000000000000",
                                            0x401000,
                                            0x500000,
                                            device_test_entries,
                                            sizeof device_test_entries / sizeof device_test_entries[0]};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\DEVTEST.EXE", &device_test_program},
};
// Written by hand, unlike the entry count above, so it must change along with the rows of the
// table.
const u32 dos_program_count = 1;

// The outgoing process is saved before current_process is replaced. The new record owns no guest
// memory; it points at the shared base, whose contents are left as they are.
test_process::test_process() : record_(new process_record{}), previous_(current_process) {
    record_->program = &device_test_program;
    record_->memory = guest_memory_base;
    std::memset(record_->vectors, 0, sizeof record_->vectors);
    reset_descriptor_table();
    current_process = record_;
}

test_process::~test_process() {
    // Restored before the delete so that current_process does not point at a freed record. Nested
    // objects must therefore be destroyed in reverse order of creation.
    current_process = previous_;
    delete record_;
}
