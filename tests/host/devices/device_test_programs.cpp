#include "tests/host/devices/device_test_programs.h"

#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"

mouse_handler_call mouse_handler_calls[max_recorded_mouse_handler_calls];
u32 mouse_handler_call_count;

GUEST_FUNCTION(test_mouse_handler) {
    if (mouse_handler_call_count < max_recorded_mouse_handler_calls) {
        mouse_handler_calls[mouse_handler_call_count] = {regs.eax, regs.ebx, regs.ecx, regs.edx,
                                                         regs.esi, regs.edi, regs.if_, interrupt_depth,
                                                         mem_read32(regs.esp), mem_read32(regs.esp + 4)};
    }
    ++mouse_handler_call_count;
    // A handler is free to use every register; the driver puts them back.
    regs.eax = regs.ebx = regs.ecx = regs.edx = regs.esi = regs.edi = regs.ebp = 0xDEADBEEF;
    regs.cf = regs.zf = 1;
    regs.es = 0x1234;
    regs.fpu.top = (regs.fpu.top + 3) & 7;
    regs.fpu.slots[0] = 42.0;
    far_return(0);
}

namespace {
const entry_record device_test_entries[] = {
    {test_mouse_handler_address, &test_mouse_handler},
};
}  // namespace

const program_record device_test_program = {"DEVTEST.EXE", "0000000000000000000000000000000000000000", 0x401000,
                                            0x500000, device_test_entries,
                                            sizeof device_test_entries / sizeof device_test_entries[0]};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\DEVTEST.EXE", &device_test_program},
};
const u32 dos_program_count = 1;

test_process::test_process() : record_(new process_record{}), previous_(current_process) {
    record_->program = &device_test_program;
    record_->memory = guest_memory_base;
    std::memset(record_->vectors, 0, sizeof record_->vectors);
    reset_descriptor_table();
    current_process = record_;
}

test_process::~test_process() {
    current_process = previous_;
    delete record_;
}
