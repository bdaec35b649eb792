/*
 * Exercises the host's log lines, the register dump and the fatal exits. Ordinary output is
 * collected by a log_capture object and compared line by line, while calls that end the process
 * run as death tests in a child process, where the exit code and error text are matched.
 * Registers, log_level and interrupt_depth are globals the tests set directly, so a changed global
 * has to be put back by hand.
 */
#include <gtest/gtest.h>

#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// The 2000 characters come out as one line of 1023; the remainder is dropped and does not start a
// second line.
TEST(log_line, cuts_lines_to_1023_characters) {
    log_capture log;
    const std::string long_text(2000, 'x');
    log_line("%s", long_text.c_str());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], std::string(1023, 'x'));
}

TEST(log_verbose, is_written_only_above_level_1) {
    for (u32 level : {0u, 1u, 2u, 3u}) {
        // A fresh capture for each level keeps the count to this pass: 1 line at levels 0 and 1, 2
        // lines at levels 2 and 3.
        log_capture log;
        log_level = level;
        log_verbose("trace %d", 5);
        log_line("always");
        EXPECT_EQ(log.lines().size(), level > 1 ? 2u : 1u) << level;
    }
    log_level = 0;
}

class register_dump_test : public guest_fixture {};

TEST_F(register_dump_test, lists_registers_and_return_addresses_on_the_stack) {
    regs.eax = 1;
    regs.ebx = 2;
    regs.ecx = 3;
    regs.edx = 4;
    regs.esi = 5;
    regs.edi = 6;
    regs.ebp = 7;
    regs.esp = 0x8000;
    regs.if_ = 1;
    interrupt_depth = 2;
    // Only values from 400000h up to but not including 450000h are listed: 12345678h, 450000h and
    // 3FFFFFh are skipped, and the scan goes on past them.
    mem_write32(0x8000, 0x43A564);
    mem_write32(0x8004, 0x12345678);
    mem_write32(0x8008, 0x401000);
    mem_write32(0x800C, 0x450000);  // just past the programs' code
    mem_write32(0x8010, 0x3FFFFF);
    log_capture log;
    register_dump("quit");
    // Reset before the ASSERT, which would leave the test early on failure and let the depth leak
    // into later tests.
    interrupt_depth = 0;
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0],
              "guest quit: eax=00000001 ebx=00000002 ecx=00000003 edx=00000004 esi=00000005 edi=00000006 "
              "ebp=00000007 esp=00008000 if=1 irq=2");
    EXPECT_EQ(log.lines()[1], "  stack: 43a564 401000");
}

TEST_F(register_dump_test, stack_line_stops_at_the_end_of_memory_and_its_length) {
    regs.esp = 0x3FFFFF0;
    for (u32 a = 0x3FFFFF0; a <= 0x3FFFFFC; a += 4) mem_write32(a, 0x400000);
    {
        log_capture log;
        register_dump("x");
        EXPECT_EQ(log.lines()[1], "  stack: 400000 400000 400000");  // 3FFFFFC is above the last address
    }
    // 400 matching words would need 2800 characters, so here the line length ends the list and not
    // the end of memory.
    regs.esp = 0x100000;
    for (u32 i = 0; i < 400; ++i) mem_write32(0x100000 + 4 * i, 0x401234);
    log_capture log;
    register_dump("x");
    const std::string& line = log.lines()[1];
    // Entries are added whole or not at all. With 8 characters of heading and 7 per entry, the
    // lengths these three checks allow are 1009, 1016 and 1023.
    EXPECT_LE(line.size(), 1023u);
    EXPECT_GE(line.size(), 1024u - 12 - 7 + 2);
    EXPECT_EQ(line.size() % 7, 8u % 7);  // "  stack:" then whole " 401234" entries
}

using guest_fault_death_test = guest_fixture;

TEST_F(guest_fault_death_test, divide_error_logs_the_registers_and_exits_with_3) {
    regs.eax = 0x10;
    regs.edx = 0x20;
    regs.ebx = 0xB;
    regs.esp = 0x7FF0;
    EXPECT_EXIT(divide_error(), ::testing::ExitedWithCode(3),
                "divide error \\(eax=00000010 edx=00000020\\)\n"
                "  eax=00000010 ebx=0000000b ecx=00000000 edx=00000020 esi=00000000 edi=00000000 "
                "ebp=00000000 esp=00007ff0");
}

TEST_F(guest_fault_death_test, other_faults_name_themselves) {
    EXPECT_EXIT(hlt(), ::testing::ExitedWithCode(3), "hlt");
    EXPECT_EXIT(unimplemented(0x41a2b3, "arpl"), ::testing::ExitedWithCode(3),
                "unimplemented instruction at 41a2b3: arpl");
}

TEST_F(guest_fault_death_test, fatal_messages_are_cut_to_1023_characters) {
    const std::string long_text(2000, 'y');
    // The prefix does not count towards the 1023 characters, and the newline right after them
    // shows that nothing more follows.
    EXPECT_EXIT(fatal("%s", long_text.c_str()), ::testing::ExitedWithCode(3),
                "Kranx Medley 64bit: " + std::string(1023, 'y') + "\n$");
}

}  // namespace
