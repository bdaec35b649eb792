// Running whole programs: TEST.EXE and CHILD.EXE are real LE files in a game
// folder and on a CD image made with genisoimage, found through the drive
// mapping, verified by their digests and loaded before their recompiled
// functions run on the fake clock.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "host/core/interrupts.h"
#include "host/core/process.h"
#include "host/core/programs.h"
#include "host/core/time_slice.h"
#include "host/dos/dos_state.h"
#include "host/shell/platform.h"
#include "tests/host/core/program_files.h"
#include "tests/host/core/test_programs.h"
#include "tests/support/fake_clock.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

class run_program_test : public program_files_test {};

TEST_F(run_program_test, entry_return_ends_the_program_with_al) {
    scenario = run_scenario::exit_from_entry;
    log_capture log;
    EXPECT_EQ(exec_command("C:\\BIN\\TEST.EXE /q"), 0x34u);
    EXPECT_TRUE(log.contains("run C:\\BIN\\TEST.EXE  /q"));
    EXPECT_TRUE(log.contains("C:\\BIN\\TEST.EXE exited with 52"));
    EXPECT_EQ(current_process, nullptr);
    EXPECT_EQ(guest_memory_base, nullptr);
}

TEST_F(run_program_test, full_run_with_timer_and_nested_child) {
    log_capture log;
    EXPECT_EQ(exec_command("c:\\bin\\test"), 42u);
    EXPECT_TRUE(log.contains("run C:\\BIN\\TEST.EXE "));
    EXPECT_TRUE(log.contains("run D:\\FMV\\CHILD.EXE  /child"));
    EXPECT_TRUE(log.contains("D:\\FMV\\CHILD.EXE exited with 3"));
    EXPECT_TRUE(log.contains("C:\\BIN\\TEST.EXE exited with 42"));

    // Registers at entry.
    const guest_registers& r = observed.at_entry;
    EXPECT_EQ(r.cs, 0x170);
    EXPECT_EQ(r.ss, 0x178);
    EXPECT_EQ(r.ds, 0x178);
    EXPECT_EQ(r.es, 0x180);
    EXPECT_EQ(r.es_base, 0x2000u);
    EXPECT_EQ(r.esp, 0x500000u);
    EXPECT_EQ(r.if_, 1);
    EXPECT_EQ(r.eax | r.ebx | r.ecx | r.edx | r.esi | r.edi | r.ebp, 0u);
    EXPECT_EQ(r.fpu.control, 0x037F);

    EXPECT_EQ(observed.fixed_pointer, 0x410040u);
    EXPECT_GE(observed.timer_calls, 5u);

    // The child's first megabyte came back except its environment and PSP.
    EXPECT_EQ(observed.byte_2200, 0xC2u);
    EXPECT_EQ(observed.byte_1800, 0u);
    EXPECT_EQ(observed.child_exit_code, 3u);
    // The parent's registers as they were (int 21h 4Bh only cleared CF).
    EXPECT_EQ(observed.after_child.esi, 0x51515151u);
    EXPECT_EQ(observed.after_child.ebp, 0x0BB0u);
    EXPECT_EQ(observed.after_child.esp, observed.before_child.esp);
    EXPECT_EQ(observed.after_child.es, observed.before_child.es);
    EXPECT_EQ(observed.after_child.cf, 0);
    EXPECT_EQ(observed.after_child.eax, observed.before_child.eax);
    EXPECT_EQ(observed.dta_after, observed.dta_before);
    EXPECT_TRUE(observed.descriptors_kept);
    // The parent's pools as they were: its next block lands where it would have.
    EXPECT_EQ(observed.dpmi_block_after_child, observed.dpmi_block_expected);
    // The child's DOS memory kept the parent's block in use: the largest
    // block it could take lay elsewhere and the parent's bytes stayed.
    EXPECT_TRUE(observed.dos_block_kept);
    EXPECT_NE(observed.child_dos_block, 0u);
    EXPECT_GE(observed.child_dos_bytes, 0x80000u);

    // The child started with the parent's BIOS data area, no vector hooked
    // (the parent had hooked 08h), its own PSP and environment.
    EXPECT_TRUE(observed.child_bios_area_as_parent);
    EXPECT_EQ(observed.child_vector_08, 0u);
    EXPECT_EQ(observed.child_tail, " /child");
    EXPECT_TRUE(observed.child_tail_ends_in_cr);
    EXPECT_EQ(observed.child_path, "D:\\FMV\\CHILD.EXE");
}

TEST_F(run_program_test, an_image_that_is_no_le_file_is_fatal_with_its_host_path) {
    write_file(test_exe, std::string(600, 'x'));
    std::snprintf(test_program_sha1, sizeof test_program_sha1, "%s", sha1_of(test_exe).c_str());
    EXPECT_EXIT(exec_command("C:\\BIN\\TEST.EXE"), ::testing::ExitedWithCode(3),
                "/BIN/TEST.EXE: unsupported LE image \\(-[1-4]\\)");
}

TEST_F(run_program_test, executables_of_more_than_64_mib_cannot_be_read) {
    // Sparse files: the program's own bytes first, the rest a hole. The one of
    // 4 GiB and more must not pass for its first bytes.
    const u64 program_size = build_test_exe().size();
    for (u64 size : {(64ull << 20) + 1, (4ull << 30) + program_size}) {
        std::filesystem::resize_file(test_exe, size);
        EXPECT_EXIT(exec_command("C:\\BIN\\TEST.EXE"), ::testing::ExitedWithCode(3), "cannot read .*/BIN/TEST.EXE")
            << size;
    }
}

// Where the refused file lies decides the way on. A copy in the save folder
// comes first and a build with the game's digests would refuse it again, so
// its box says to remove or replace it and gives no build command; a file of
// the game folder or the CD image gets the command. Each box names the file
// found and its digest, and the one expected.
TEST_F(run_program_test, the_digest_boxes_name_the_file_found_and_a_way_on_that_fits_where_it_lies) {
    const std::string build_command =
        "If you vouch for that copy, build the program with its digests: ./scripts/run.sh --game-dir <game folder> "
        "--digests-from-copy";
    const std::string save_copy_of_test =
        "It is the save folder's copy of C:\\BIN\\TEST.EXE, which is used before the game folder's: remove it, or "
        "replace it with the game folder's file.";
    struct digest_case {
        const char* command;
        const char* save_copy;  // below the save folder, or null for the game's own file
        bool no_digest_built_in;
        std::string way_on;  // the box's last sentence
    };
    const digest_case cases[] = {
        {"C:\\BIN\\TEST.EXE", nullptr, false, build_command},
        {"D:\\FMV\\CHILD.EXE", nullptr, false, build_command},
        {"C:\\BIN\\TEST.EXE", "BIN/TEST.EXE", false, save_copy_of_test},
        {"C:\\BIN\\TEST.EXE", "BIN/TEST.EXE", true, save_copy_of_test},
        {"D:\\FMV\\CHILD.EXE", "CD/FMV/CHILD.EXE", false,
         "It is the save folder's copy of D:\\FMV\\CHILD.EXE, which is used before the CD image's: remove it, or "
         "replace it with the CD image's file."},
    };
    const std::string kept_test = test_program_sha1, kept_child = test_child_program_sha1;
    int n = 0;
    for (const digest_case& c : cases) {
        SCOPED_TRACE(std::to_string(n) + ": " + c.command + (c.save_copy ? " from the save folder" : ""));
        const bool child = std::strcmp(c.command, "D:\\FMV\\CHILD.EXE") == 0;
        char* const expected = child ? test_child_program_sha1 : test_program_sha1;
        std::string found = child ? "<cd>/FMV/CHILD.EXE" : test_exe;
        std::string digest = child ? kept_child : kept_test;
        if (c.save_copy) {
            // A copy of the game's own file, one byte changed.
            found = folders.save + "/" + c.save_copy;
            make_folders(std::filesystem::path(found).parent_path().string());
            std::vector<u8> changed = child ? build_child_exe() : build_test_exe();
            changed[100] ^= 1;
            save_bytes(found, changed);
            digest = sha1_of(found);
        } else {
            std::snprintf(expected, sizeof test_program_sha1, "%s", std::string(40, 'a').c_str());
        }
        if (c.no_digest_built_in) std::snprintf(expected, sizeof test_program_sha1, "%s", no_digest);
        const std::string box =
            c.no_digest_built_in
                ? "This build of Kranx Medley 64bit holds no digest of TEST.EXE, so it cannot check that " + found +
                      " (SHA-1 " + digest + ") is the version the code was recompiled from. " + c.way_on
                : found + " is not the version this program was built from (SHA-1 " + digest + ", expected " +
                      expected + "). " + c.way_on;
        const std::string log = folders.root + "/digest-" + std::to_string(n++) + ".log";
        EXPECT_EXIT(
            {
                open_log_file(log.c_str());
                exec_command(c.command);
            },
            ::testing::ExitedWithCode(3), regex_literal(box));
        const std::string logged = read_file(log);
        EXPECT_NE(logged.find(box + "\n"), std::string::npos) << logged;
        if (c.save_copy) std::filesystem::remove(found);
        std::snprintf(test_program_sha1, sizeof test_program_sha1, "%s", kept_test.c_str());
        std::snprintf(test_child_program_sha1, sizeof test_child_program_sha1, "%s", kept_child.c_str());
    }
}

TEST_F(run_program_test, a_build_without_the_programs_digest_says_so_and_what_to_do) {
    // A build made without digests holds "none": no file matches, and the box
    // says that in plain words, with the file's digest, instead of "expected none".
    std::snprintf(test_program_sha1, sizeof test_program_sha1, "%s", no_digest);
    const std::string digest = sha1_of(test_exe);
    const std::string log = folders.root + "/run.log";
    const std::string text = "This build of Kranx Medley 64bit holds no digest of TEST.EXE, so it cannot check that " +
                             test_exe + " (SHA-1 " + digest +
                             ") is the version the code was recompiled from. If it is your own copy of the game, "
                             "build the program with its digests: ./scripts/run.sh --game-dir <game folder> "
                             "--digests-from-copy";
    std::string pattern;
    for (const char c : text) {
        if (std::strchr("\\.[]()*+?{}|^$", c)) pattern += '\\';
        pattern += c;
    }
    EXPECT_EXIT(
        {
            open_log_file(log.c_str());
            exec_command("C:\\BIN\\TEST.EXE");
        },
        ::testing::ExitedWithCode(3), "Kranx Medley 64bit: " + pattern);
    // The log holds the same text, on a line of its own.
    const std::string logged = read_file(log);
    EXPECT_NE(logged.find(text + "\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("expected none"), std::string::npos) << logged;
}

TEST_F(run_program_test, a_missing_executable_is_fatal) {
    std::remove(test_exe.c_str());
    EXPECT_EXIT(exec_command("C:\\BIN\\TEST.EXE"), ::testing::ExitedWithCode(3), "cannot find C:\\\\BIN\\\\TEST.EXE");
}

TEST_F(run_program_test, a_stall_yields_at_most_eight_timer_interrupts_one_per_slice) {
    scenario = run_scenario::timer_stall;
    EXPECT_EQ(exec_command("C:\\BIN\\TEST.EXE"), 0u);
    EXPECT_EQ(observed.slices_with_delivery, 8u);
    EXPECT_EQ(observed.most_per_slice, 1u);
}

TEST_F(run_program_test, timer_and_bios_tick_rates_over_ten_seconds) {
    scenario = run_scenario::timer_rate;
    EXPECT_EQ(exec_command("C:\\BIN\\TEST.EXE"), 0u);
    EXPECT_NEAR(observed.timer_calls / 10.0, 72.113, 72.113 * 0.001);
    EXPECT_NEAR(observed.bios_ticks / 10.0, 1000000.0 / 54925, 18.2 * 0.001);
}

TEST_F(run_program_test, a_guest_that_only_polls_sleeps) {
    scenario = run_scenario::spin_on_clock;
    EXPECT_EQ(exec_command("C:\\BIN\\TEST.EXE"), 0u);
    // About 1 s passed in sleeps of at most 4 ms, each after more than 50 quick idle slices.
    EXPECT_GE(fake_clock_sleeps, 200u);
    EXPECT_LE(fake_clock_sleeps, 1100u);
    EXPECT_GE(observed.timer_calls, 17u);
}

TEST_F(run_program_test, an_exit_from_the_childs_timer_handler_leaves_the_parent_running) {
    scenario = run_scenario::exit_in_handler;
    child_behaviour = child_scenario::exit_in_timer_handler;
    log_capture log;
    EXPECT_EQ(exec_command("C:\\BIN\\TEST.EXE"), 42u);
    EXPECT_TRUE(log.contains("D:\\FMV\\CHILD.EXE exited with 5"));
    EXPECT_GE(observed.timer_calls, 3u);
    EXPECT_EQ(interrupt_depth, 0);
    EXPECT_EQ(interrupt_jump_depth(), 0u);
}

TEST_F(run_program_test, a_quit_request_in_the_child_ends_child_and_parent_with_0) {
    scenario = run_scenario::quit_in_child;
    child_behaviour = child_scenario::spin_until_quit;
    // The quit flag is never cleared, so this runs in a child process.
    EXPECT_EXIT(
        {
            log_capture log;
            const u32 code = exec_command("C:\\BIN\\TEST.EXE");
            const bool both =
                log.contains("D:\\FMV\\CHILD.EXE exited with 0") && log.contains("C:\\BIN\\TEST.EXE exited with 0");
            std::_Exit(code == 0 && both ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
