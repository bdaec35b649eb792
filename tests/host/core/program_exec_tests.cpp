// Program execution by name: the PSP and environment every program finds,
// int 21h 4Bh with its command-interpreter and extender forms, and the
// command lines of a command interpreter.
#include <gtest/gtest.h>

#include <string>

#include "host/core/programs.h"
#include "host/dos/dos_int21.h"
#include "host/dos/dos_state.h"
#include "host/dos/program_exec.h"
#include "tests/host/core/program_files.h"
#include "tests/host/core/test_programs.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/guest_memory.h"

namespace {

// The six environment strings, each with its zero byte, and the empty string
// that ends them: 1000h-1063h.
const std::string environment_strings = std::string("COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0DOS4G=QUIET\0", 44) +
                                        std::string("BLASTER=A220 I7 D1 T4\0KRANXCFG=C:\\KRANX.CFG\0", 44) +
                                        std::string("KRANXCD=D:\0\0", 12);

// Tests that need guest memory and fresh DOS state but no running program; reset_dos keeps drives
// and directories of earlier tests out.
class psp_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        reset_dos();
    }
};

TEST_F(psp_test, psp_and_environment_are_laid_out_byte_for_byte) {
    // The filler shows which bytes build_psp writes: those expected to be 0 must really be set,
    // and those past the end must stay EEh.
    for (u32 a = 0x1000; a < 0x2200; ++a) mem_write8(a, 0xEE);
    build_psp(0x2000, " /modex D:\\FMV\\LOGO1.AVI", "d:\\fmv\\..\\FMV\\zuzi.exe");

    // Bytes not filled in below are expected to be 0, so the comparison covers the whole PSP.
    std::string psp(256, '\0');
    psp[0x00] = '\xCD';
    psp[0x01] = 0x20;
    psp[0x03] = '\xA0';  // 0xA000
    // The word at 2Ch is the selector of the environment, low byte first.
    psp[0x2C] = '\x88';  // 0x188
    psp[0x2D] = 0x01;
    const std::string tail = " /modex D:\\FMV\\LOGO1.AVI";
    // The length byte leaves out the carriage return: the tail has 24 characters, so 18h stands at
    // 80h and 0Dh at 99h.
    psp[0x80] = static_cast<char>(tail.size());
    psp.replace(0x81, tail.size(), tail);
    psp[0x81 + tail.size()] = 0x0D;
    EXPECT_EQ(read_guest_text(0x2000, 256), psp);
    EXPECT_EQ(mem_read8(0x2100), 0xEE) << "nothing after the PSP";

    // 44 + 44 + 12 = 100 bytes. The strings above are built with explicit lengths because a plain
    // literal would end at its first zero byte.
    ASSERT_EQ(environment_strings.size(), 0x64u);
    // The path given was in mixed case with a .. in it; the environment holds it resolved and in
    // upper case.
    const std::string path = "D:\\FMV\\ZUZI.EXE";
    EXPECT_EQ(read_guest_text(0x1000, 0x64), environment_strings);
    EXPECT_EQ(read_guest_text(0x1017, 9), std::string("PATH=C:\\\0", 9));
    EXPECT_EQ(read_guest_text(0x1058, 11), std::string("KRANXCD=D:\0", 11));
    // A count word of 1 separates the strings from the program's own path, which starts at 1066h.
    EXPECT_EQ(mem_read16(0x1064), 1);
    EXPECT_EQ(read_guest_text(0x1066, static_cast<u32>(path.size()) + 1), path + '\0');
    EXPECT_EQ(mem_read8(0x1066 + static_cast<u32>(path.size()) + 1), 0xEE);
    // The disk transfer area starts out at PSP + 80h, on top of the command tail.
    EXPECT_EQ(dos.dta, 0x2080u);
}

TEST_F(psp_test, long_tails_are_cut_to_126_characters) {
    struct {
        // The tail starts at 81h, so 126 characters put the carriage return at FFh, the last byte
        // of the 256-byte PSP.
        u32 length;
        u32 kept;
    } const cases[] = {{0, 0}, {125, 125}, {126, 126}, {127, 126}, {130, 126}, {199, 126}};
    for (const auto& c : cases) {
        std::string tail;
        for (u32 i = 0; i < c.length; ++i) tail += static_cast<char>('A' + i % 26);
        build_psp(0x2000, tail.c_str(), "C:\\BIN\\KRNX.EXE");
        EXPECT_EQ(mem_read8(0x2080), c.kept) << c.length;
        EXPECT_EQ(read_guest_text(0x2081, c.kept), tail.substr(0, c.kept)) << c.length;
        EXPECT_EQ(mem_read8(0x2081 + c.kept), 0x0D) << c.length;
    }
}

TEST_F(psp_test, cd_commands_set_drive_and_directory_without_checking) {
    // The rows share one DOS state and must run in this order, since the relative "cd sub" builds
    // on the row before it. Blanks around the command and >NUL are dropped, and .. is resolved by
    // text alone: c:\no\such\.. gives NO although no such folder is looked up.
    struct {
        const char* command;
        i32 drive;
        const char* directory;
    } const cases[] = {
        {"cd D:\\FMV", 3, "FMV"},     {"  CD c:\\no\\such\\.. >NUL  ", 2, "NO"},
        {"cd D:\\", 3, ""},           {"cd sub", 3, "SUB"},  // relative to the current drive's directory (D:\ now)
        {"cd D:\\a\\b\r", 3, "A\\B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_command_line(c.command), 0) << c.command;
        EXPECT_EQ(dos.current_drive, c.drive) << c.command;
        // Each drive has its own directory, stored in upper case without the drive letter or the
        // leading backslash.
        EXPECT_STREQ(dos.current_directory[c.drive], c.directory) << c.command;
    }
}

TEST_F(psp_test, names_without_a_recompiled_program_are_logged_and_give_minus_1) {
    // The logged name is the one searched for: slashes become backslashes, letters upper case, and
    // .EXE is added only when the path has no dot.
    struct {
        const char* path;
        const char* logged;
    } const cases[] = {
        {"C:\\A.B\\PROG", "exec: no recompiled program for C:\\A.B\\PROG"},  // the dot of a folder: no .EXE
        {"c:/bin/other", "exec: no recompiled program for C:\\BIN\\OTHER.EXE"},
        {"D:\\FMV\\CHILD.COM", "exec: no recompiled program for D:\\FMV\\CHILD.COM"},
    };
    for (const auto& c : cases) {
        log_capture log;
        EXPECT_EQ(exec_by_name(c.path, ""), -1) << c.path;
        EXPECT_EQ(log.lines(), (std::vector<std::string>{c.logged})) << c.path;
    }
    log_capture log;
    // The same failure through a command line; the switch and >NUL are not part of the logged
    // name.
    EXPECT_EQ(run_command_line("C:\\A.B\\PROG /x >NUL"), -1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"exec: no recompiled program for C:\\A.B\\PROG"}));
}

// int 21h 4Bh from TEST.EXE with CHILD.EXE on the CD image.
class exec_test : public program_files_test {
protected:
    void SetUp() override {
        program_files_test::SetUp();
        scenario = run_scenario::exec_requests;
        // TEST.EXE takes its requests from one global list and reports into the other, so
        // leftovers would shift the results against the table.
        exec_requests.clear();
        exec_results.clear();
    }
};

TEST_F(exec_test, function_4bh_runs_programs_directly_and_through_interpreter_and_extender) {
    const std::string long_tail(250, 'L');
    // Failure and success are told apart by the carry flag, which decides whether AX or the
    // child's return code is compared.
    struct expectation {
        u8 cf;
        u16 ax_or_code;          // AX on failure, 4Dh's code on success
        const char* child_tail;  // null: no child ran
    };
    struct case_row {
        exec_request request;
        expectation expected;
    };
    const std::string tail_130 = " " + std::string(129, 'T');
    // All rows run within a single run of TEST.EXE and share its DOS state. The row with cd makes
    // D:\FMV current, which the last row needs to find CHILD without a path. Rows 8 and 9 are
    // picked by index further down, so inserting a row above them means changing those indexes.
    const case_row cases[] = {
        {{"C:\\COMMAND.COM", "/C D:\\FMV\\CHILD.EXE /modex D:\\FMV\\LOGO1.AVI"}, {0, 3, " /modex D:\\FMV\\LOGO1.AVI"}},
        {{"C:\\COMMAND.COM", "  -c D:\\FMV\\CHILD.EXE /x   >NUL"}, {0, 3, " /x"}},
        {{"c:\\dos\\cmd.exe", " /cD:\\FMV\\CHILD.EXE"}, {0, 3, ""}},
        {{"C:\\DOS4GW.EXE", "D:\\FMV\\CHILD.EXE /y"}, {0, 3, " /y"}},
        {{"c:/bin/dos4g.exe", "  D:\\FMV\\CHILD.EXE"}, {0, 3, ""}},
        {{"C:\\DOS4GW.COM", "D:\\FMV\\CHILD.EXE"}, {1, 2, nullptr}},
        {{"d:/fmv/child", " /z"}, {0, 3, " /z"}},  // .EXE added
        {{"C:\\A.B\\PROG", ""}, {1, 2, nullptr}},
        {{"D:\\FMV\\CHILD.EXE", tail_130}, {0, 3, nullptr}},
        {{"D:\\FMV\\CHILD.EXE", long_tail}, {0, 3, nullptr}},
        {{"C:\\COMMAND.COM", "/C cd D:\\FMV"}, {0, 0, nullptr}},
        {{"CHILD", " /w"}, {0, 3, " /w"}},  // found in the current directory D:\FMV
    };
    for (const auto& c : cases) exec_requests.push_back(c.request);
    log_capture log;
    EXPECT_EQ(exec_command("C:\\BIN\\TEST.EXE"), 0u);
    // An ASSERT, because the loop below indexes exec_results by row and would run past its end if
    // a request were missing.
    ASSERT_EQ(exec_results.size(), std::size(cases));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const exec_request& request = cases[i].request;
        const expectation& expected = cases[i].expected;
        const exec_result& result = exec_results[i];
        SCOPED_TRACE(request.path + " \"" + request.tail.substr(0, 40) + "\"");
        EXPECT_EQ(result.cf, expected.cf);
        if (expected.cf) {
            EXPECT_EQ(result.ax, expected.ax_or_code);
        } else {
            EXPECT_EQ(result.return_code, expected.ax_or_code);
        }
        // A null tail skips these checks; the tails of the two overlong rows are compared after
        // the loop.
        if (expected.child_tail) {
            EXPECT_TRUE(result.child_ran);
            EXPECT_EQ(result.child_tail, expected.child_tail);
            EXPECT_EQ(result.child_path, "D:\\FMV\\CHILD.EXE");
            EXPECT_TRUE(result.child_tail_ends_in_cr);
        }
        // The child ends with code 3, so a code of 0 means that the interpreter handled the
        // command itself, as with cd.
        if (expected.cf || expected.ax_or_code == 0) {
            EXPECT_FALSE(result.child_ran);
        }
    }
    // 130 characters reach the PSP as 126; a 4Bh tail takes at most 199.
    EXPECT_EQ(exec_results[8].child_tail, tail_130.substr(0, 126));
    // Two limits apply in turn: 4Bh cuts the 250 characters to 199, as the log line shows, and the
    // PSP then keeps 126 of them.
    EXPECT_EQ(exec_results[9].child_tail, long_tail.substr(0, 126));
    EXPECT_TRUE(log.contains("exec \"D:\\FMV\\CHILD.EXE\" \"" + long_tail.substr(0, 199) + "\""));
    EXPECT_TRUE(log.contains("exec \"C:\\COMMAND.COM\" \"/C D:\\FMV\\CHILD.EXE /modex D:\\FMV\\LOGO1.AVI\""));
    EXPECT_TRUE(log.contains("run D:\\FMV\\CHILD.EXE  /modex D:\\FMV\\LOGO1.AVI"));
    EXPECT_TRUE(log.contains("exec: no recompiled program for C:\\A.B\\PROG"));
    // DOS4GW.COM is refused without a line of its own: the only such line is PROG's.
    size_t refusals = 0;
    // rfind with position 0 matches only at the start of a line, and the comparison adds 1 for
    // each match.
    for (const std::string& line : log.lines()) refusals += line.rfind("exec: no recompiled program", 0) == 0;
    EXPECT_EQ(refusals, 1u);
    // The directory set by the cd row is still in force after the later child and the end of
    // TEST.EXE.
    EXPECT_EQ(dos.current_drive, 3);
    EXPECT_STREQ(dos.current_directory[3], "FMV");

    // Every child had the same environment strings; the parent's environment
    // and PSP came through its children untouched.
    EXPECT_EQ(observed.child_environment, environment_strings + std::string("\1\0", 2));
    EXPECT_EQ(observed.parent_block_after, observed.parent_block_before);
    EXPECT_EQ(observed.parent_block_before.substr(0, 0x64), environment_strings);
    // At offset 66h, behind the count word, stands the parent's own path with its zero byte: 15 +
    // 1 characters. A child's path here would mean that its environment had overwritten the
    // parent's.
    EXPECT_EQ(observed.parent_block_before.substr(0x66, 16), std::string("C:\\BIN\\TEST.EXE\0", 16));
}

}  // namespace
