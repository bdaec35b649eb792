#include "tests/host/core/test_programs.h"

#include "host/core/interrupts.h"
#include "host/core/process.h"

GUEST_FUNCTION(test_leaf) {
    regs.ebx = mem_read32(regs.esp);
    guest_return();
}

GUEST_FUNCTION(test_add_one) {
    regs.eax += 1;
    guest_call(test_leaf, 0x401008);
    guest_return(4);
}

GUEST_FUNCTION(test_shared) { regs.ecx = 0x5A5A; }

namespace {
const entry_record test_entries[] = {
    {0x401000, &test_add_one},
    {0x401100, &test_leaf},
    {0x402000, &test_shared},
};
const entry_record child_entries[] = {
    {0x400001, &test_shared},
};
}  // namespace

const program_record test_program = {"TEST.EXE", "0000000000000000000000000000000000000000", 0x401000, 0x500000,
                                     test_entries, 3};
const program_record test_child_program = {"CHILD.EXE", "0000000000000000000000000000000000000000", 0x400001,
                                           0x480000, child_entries, 1};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\TEST.EXE", &test_program},
    {"D:\\FMV\\CHILD.EXE", &test_child_program},
};
const u32 dos_program_count = 2;

std::vector<run_request> run_requests;
std::vector<u8> soft_int_numbers;

// Stand-ins for what the core tests do not reach: running a whole program,
// and the interrupt services.
u32 run_program(const program_record* program, const char* dos_path, const char* tail) {
    run_requests.push_back({program, dos_path, tail});
    return 7;
}

void soft_int(u8 number) { soft_int_numbers.push_back(number); }
