/*
 * Checks the way from a DOS command line to recompiled code. Command lines are split into a path
 * and a tail, the path is matched to a program record, and guest addresses are looked up among the
 * entries of the program that is current. The address tests put their own process record into
 * current_process and then go through the same indirect calls and jumps as guest code, judging
 * them by registers, stack and log.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/core/process.h"
#include "host/core/programs.h"
#include "tests/host/core/test_programs.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

TEST(find_program_record, exact_path_or_path_without_its_extension) {
    EXPECT_EQ(find_program_record("C:\\BIN\\TEST.EXE"), &test_program);
    EXPECT_EQ(find_program_record("C:\\BIN\\TEST"), &test_program);
    EXPECT_EQ(find_program_record("D:\\FMV\\CHILD.EXE"), &test_child_program);
    // The four extra characters are not examined.
    EXPECT_EQ(find_program_record("C:\\BIN\\TES"), nullptr);
    EXPECT_EQ(find_program_record("c:\\bin\\test.exe"), nullptr);  // exact, case-sensitive
    // One character short of the full path is no match: these cases accept the full length or
    // exactly four characters less.
    EXPECT_EQ(find_program_record("C:\\BIN\\TEST.EX"), nullptr);
    EXPECT_EQ(find_program_record(""), nullptr);
}

TEST(exec_command, command_lines_name_their_program_and_tail) {
    struct {
        const char* line;
        const program_record* program;
        const char* dos_path;
        const char* tail;
    } const cases[] = {
        {"c:/bin/test.exe", &test_program, "C:\\BIN\\TEST.EXE", ""},
        {"BIN/TEST /x", &test_program, "C:\\BIN\\TEST", " /x"},
        {"bin\\test.exe  two  blanks ", &test_program, "C:\\BIN\\TEST.EXE", "  two  blanks "},
        {"D:\\FMV\\CHILD.EXE /modex D:\\FMV\\LOGO1.AVI", &test_child_program, "D:\\FMV\\CHILD.EXE",
         " /modex D:\\FMV\\LOGO1.AVI"},
    };
    for (const auto& c : cases) {
        parsed_command command;
        parse_command(c.line, command);
        EXPECT_STREQ(command.dos_path, c.dos_path) << c.line;
        EXPECT_STREQ(command.tail, c.tail) << c.line;
        EXPECT_EQ(find_program_record(command.dos_path), c.program) << c.line;
    }
}

TEST(exec_command, unknown_programs_are_logged_and_give_exit_code_1) {
    struct {
        const char* line;
        const char* logged;
    } const cases[] = {
        // No drive and a leading backslash: C:\ is put in front, doubling it.
        {"\\BIN\\TEST.EXE", "no recompiled program C:\\\\BIN\\TEST.EXE"},
        {"C:\\BIN\\OTHER.EXE /x", "no recompiled program C:\\BIN\\OTHER.EXE"},
        {"", "no recompiled program C:\\"},
    };
    for (const auto& c : cases) {
        log_capture log;
        EXPECT_EQ(exec_command(c.line), 1u);
        EXPECT_TRUE(log.contains(c.logged)) << c.line;
    }
}

TEST(exec_command, long_command_lines_are_cut_to_255_characters) {
    // The cut applies to the command line before the drive is added, so the logged path has 3 +
    // 255 characters.
    std::string line(300, 'A');
    log_capture log;
    EXPECT_EQ(exec_command(line.c_str()), 1u);
    EXPECT_TRUE(log.contains("no recompiled program C:\\" + std::string(255, 'A')));
}

class entry_lookup_test : public guest_fixture {
protected:
    process_record process{};
    void SetUp() override {
        guest_fixture::SetUp();
        process.program = &test_program;
        // guest_memory_base is read after the base SetUp has run, so that the process refers to
        // the memory this test uses.
        process.memory = guest_memory_base;
        current_process = &process;
    }
};

TEST_F(entry_lookup_test, finds_exact_entry_addresses_only) {
    EXPECT_EQ(entry_lookup(0x401000)->function, &test_add_one);
    EXPECT_EQ(entry_lookup(0x401100)->function, &test_leaf);
    EXPECT_EQ(entry_lookup(0x402000)->function, &test_shared);
    for (u32 address : {0x400000u, 0x401001u, 0x4010FFu, 0x402001u, 0xFFFFFFFFu, 0u})
        EXPECT_EQ(entry_lookup(address), nullptr) << std::hex << address;
    process.program = &test_child_program;
    // Entries belong to a program: test_shared is at 0x402000 in one and at 0x400001 in the other,
    // and 0x401000 is unknown to the second.
    EXPECT_EQ(entry_lookup(0x400001)->function, &test_shared);
    EXPECT_EQ(entry_lookup(0x401000), nullptr);
}

TEST_F(entry_lookup_test, indirect_call_runs_the_function_with_the_return_address_on_the_stack) {
    regs.esp = 0x10000;
    regs.eax = 41;
    push32(0x12345);  // an argument
    guest_call_indirect(0x401000, 0x40A000);
    EXPECT_EQ(regs.eax, 42u);
    EXPECT_EQ(regs.ebx, 0x401008u);  // the leaf saw its caller's return address
    EXPECT_EQ(regs.esp, 0x10000u);   // ret 4 removed the argument
    // The argument went to 0xFFFC and the return address below it to 0xFFF8. Both are popped by
    // now, but the bytes stay in memory.
    EXPECT_EQ(mem_read32(0xFFF8), 0x40A000u);
}

TEST_F(entry_lookup_test, a_test_double_takes_the_place_of_a_callee) {
    // Static, so that the lambda below can count without a capture; set to 0 here because it
    // outlives a single run of the test.
    static int calls;
    calls = 0;
    regs.esp = 0x10000;
    {
        function_double fake(test_leaf, [] {
            ++calls;
            guest_return();
        });
        guest_call_indirect(0x401000, 0x40A000);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(regs.ebx, 0u);
        // No argument was pushed this time, so the caller's ret 4 leaves ESP 4 above its start: -4
        // for the return address, +8 on return.
        EXPECT_EQ(regs.esp, 0x10000u + 4);  // ret 4 of the caller
    }
    regs.esp = 0x10000;
    guest_call(test_leaf, 0x40B000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(regs.ebx, 0x40B000u);
}

TEST_F(entry_lookup_test, computed_jump_to_an_entry_or_an_interrupt_stub) {
    regs.esp = 0x10000;
    jump_computed(0x402000);
    EXPECT_EQ(regs.ecx, 0x5A5Au);

    // Only the low byte of exit_code shows in the result: 0x1207 gives EAX 0x0007.
    exit_code = 0x1207;
    regs.eax = 0x4D00;  // get return code
    const u8 int21[] = {0xCD, 0x21, 0xC3};
    const u8 int3[] = {0xCC, 0x90, 0xC3};
    std::memcpy(guest_ptr(0x430000), int21, 3);
    std::memcpy(guest_ptr(0x430003), int3, 3);
    // The bytes there are int 21h and ret, so the jump serves the interrupt and then pops a dword:
    // ESP goes from 0x10000 to 0x10004.
    jump_computed(0x430000);
    EXPECT_EQ(regs.esp, 0x10004u);
    EXPECT_EQ(regs.eax, 0x0007u);  // the DOS service ran once
    log_capture log;
    jump_computed(0x430003);
    EXPECT_EQ(regs.esp, 0x10008u);
    EXPECT_TRUE(log.contains("unhandled software interrupt 03 (eax=00000007)"));
    EXPECT_EQ(regs.cf, 1);
}

using entry_lookup_death_test = entry_lookup_test;

TEST_F(entry_lookup_death_test, unknown_targets_are_fatal) {
    EXPECT_EXIT(call_indirect(0x401001), ::testing::ExitedWithCode(3),
                "TEST.EXE: indirect call/jump to unknown address 00401001");
    EXPECT_EXIT(jump_computed(0x430100), ::testing::ExitedWithCode(3),
                "TEST.EXE: computed jump to unknown address 00430100");
    EXPECT_EXIT(jump_computed(0x3FFFFFC), ::testing::ExitedWithCode(3),
                "TEST.EXE: computed jump to unknown address 03fffffc");
    // Cleared last, since the messages above begin with the name of the current program.
    current_process = nullptr;
    EXPECT_EXIT(call_indirect(0x401000), ::testing::ExitedWithCode(3), "indirect call without a process");
    EXPECT_EXIT(jump_computed(0x401000), ::testing::ExitedWithCode(3), "indirect jump without a process");
}

}  // namespace
