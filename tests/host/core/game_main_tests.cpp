// The game thread's body: finding the CD image, the folders, and the order of
// the programs it runs. KRNX.EXE and ZUZI.EXE are copies of TEST.EXE and
// CHILD.EXE, which the test program table also lists under the game's names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/launch_configuration.h"
#include "host/core/log.h"
#include "host/dos/dos_state.h"
#include "host/shell/platform.h"
#include "tests/host/core/program_files.h"
#include "tests/host/core/test_programs.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

// Matched against the text the exiting child process leaves on stderr, and against captured log
// lines in runs that should find a CD, where it must not appear.
const char* const missing_image = "the CD image (KRANX.QDV) is missing or cannot be read";

// The text as a regular expression that matches it and nothing else.
std::string regex_literal(const std::string& text) {
    // A backslash goes in front of each character that has a meaning in a pattern, so
    // "(KRANX.QDV)" becomes "\(KRANX\.QDV\)". Paths need this too: the backslashes of a DOS path
    // would otherwise be read as the start of escapes.
    std::string out;
    for (const char c : text) {
        if (std::strchr("\\.[]()*+?{}|^$", c)) out += '\\';
        out += c;
    }
    return out;
}

// Each test starts with KRNX.EXE on disk in the game folder and ZUZI.EXE only inside a CD image,
// so ZUZI.EXE can run only once that image is mounted.
class game_main_test : public ::testing::Test {
protected:
    temp_folders folders;
    std::string valid_image;
    launch_configuration configuration{};

    void SetUp() override {
        make_folders(folders.game + "/BIN");
        save_bytes(folders.game + "/BIN/KRNX.EXE", build_test_exe());
        const std::string tree = folders.root + "/cd";
        make_folders(tree + "/FMV");
        save_bytes(tree + "/FMV/ZUZI.EXE", build_child_exe());
        // The image is built outside the game folder under a name of its own. A test therefore has
        // no CD there until it calls put_image.
        valid_image = folders.root + "/valid.iso";
        make_iso_genisoimage(tree, valid_image);
        // The hashes are taken from the files just written, so these two steps must come after
        // both save_bytes calls.
        std::snprintf(test_program_sha1, sizeof test_program_sha1, "%s",
                      sha1_of(folders.game + "/BIN/KRNX.EXE").c_str());
        std::snprintf(test_child_program_sha1, sizeof test_child_program_sha1, "%s",
                      sha1_of(tree + "/FMV/ZUZI.EXE").c_str());

        install_fake_clock(1000000);
        // These are globals shared by all tests in the process; without the reset, a scenario
        // chosen by one test would carry over into the next.
        observed = run_observation{};
        scenario = run_scenario::exit_from_entry;
        child_behaviour = child_scenario::write_and_exit;
        std::snprintf(configuration.game_folder, sizeof configuration.game_folder, "%s", folders.game.c_str());
        // The last folder, Neu, is not created here, which lets a test check that game_main makes
        // it.
        std::snprintf(configuration.save_folder, sizeof configuration.save_folder, "%s",
                      (folders.save + "/Neu").c_str());
    }
    void TearDown() override {
        remove_fake_clock();
        unmap_drives();
        log_level = 0;
    }

    // A copy of the valid image, or 40000 zero bytes, under a name in the game folder.
    void put_image(const std::string& name, bool valid) {
        write_file(folders.game + "/" + name, valid ? read_file(valid_image) : std::string(40000, '\0'));
    }
    // Reduces the log to the programs started, in order. Searching backwards from position 0 can
    // match only at the start of a line, so a "run " further along does not count.
    static std::vector<std::string> runs(const log_capture& log) {
        std::vector<std::string> lines;
        for (const std::string& line : log.lines())
            if (line.rfind("run ", 0) == 0) lines.push_back(line);
        return lines;
    }
};

// The cases pin the search order by pairs: QDV goes before ISO, and BIN before IMG. A broken image
// that comes first is an error even when a valid one follows; there is no falling back to the next
// name.
TEST_F(game_main_test, the_first_image_name_that_opens_is_the_cd_whether_valid_or_not) {
    struct image {
        const char* name;
        bool valid;
    };
    struct {
        std::vector<image> images;
        const char* unreadable;  // the image the error names; null when the game runs
    } const cases[] = {
        {{{"kranx.iso", true}}, nullptr},  // names are looked up without regard to case
        {{{"KRANX.QDV", false}, {"KRANX.ISO", true}}, "KRANX.QDV"},
        {{{"KRANX.QDV", true}, {"KRANX.ISO", false}}, nullptr},
        {{{"Kranx.Bin", false}, {"KRANX.IMG", true}}, "Kranx.Bin"},
        {{{"KRANX.IMG", true}}, nullptr},
    };
    // With the intros off, a successful run logs the game's line and no other.
    configuration.no_intro = 1;
    for (const auto& c : cases) {
        std::string names;
        for (const image& i : c.images) {
            put_image(i.name, i.valid);
            names += std::string(i.name) + (i.valid ? " " : "(invalid) ");
        }
        SCOPED_TRACE(names);
        if (c.unreadable) {
            // The box names the file, and the program ends with 1 without running anything.
            EXPECT_EXIT(game_main(configuration), ::testing::ExitedWithCode(1),
                        regex_literal(missing_image) + ".*The CD image " +
                            regex_literal(folders.game + "/" + c.unreadable) + " cannot be read");
        } else {
            log_capture log;
            EXPECT_EQ(game_main(configuration), 0x34u);
            EXPECT_FALSE(log.contains(missing_image));
            // A run line is the path, a space and the command tail. The game gets an empty tail,
            // so the space stays at the end.
            EXPECT_EQ(runs(log), std::vector<std::string>{"run C:\\BIN\\KRNX.EXE "});
        }
        // An image left behind would decide the next case: the valid KRANX.QDV of the third would
        // be found before the Kranx.Bin of the fourth. TearDown runs once, after the whole loop,
        // so the drives are also unmapped here.
        for (const image& i : c.images) std::remove((folders.game + "/" + i.name).c_str());
        unmap_drives();
    }
}

TEST_F(game_main_test, without_a_cd_image_the_box_names_the_missing_image_and_the_game_folder) {
    configuration.no_intro = 1;
    // The log goes to a file because game_main ends a child process here, and nothing that process
    // holds in memory gets back to the test. The file outlives it and is read afterwards.
    const std::string log = folders.root + "/start.log";
    EXPECT_EXIT(
        {
            open_log_file(log.c_str());
            game_main(configuration);
        },
        ::testing::ExitedWithCode(1),
        regex_literal(missing_image) + ".*The CD image KRANX\\.QDV cannot be opened in the game folder " +
            regex_literal(folders.game));
    // The log says what the box said.
    EXPECT_NE(
        read_file(log).find("\nThe CD image KRANX.QDV cannot be opened in the game folder " + folders.game + ".\n"),
        std::string::npos)
        << read_file(log);
}

TEST_F(game_main_test, a_start_command_without_a_program_shows_the_command_and_ends_with_1) {
    // The image is valid, so the failure can come only from looking up the program.
    put_image("KRANX.ISO", true);
    // A program path of no record, with a tail, and the game's name without its folder.
    for (const char* command : {"C:\\BIN\\NOPE.EXE", "c:\\bin\\nope.exe /x", "KRNX.EXE"}) {
        SCOPED_TRACE(command);
        std::snprintf(configuration.start_command, sizeof configuration.start_command, "%s", command);
        EXPECT_EXIT(game_main(configuration), ::testing::ExitedWithCode(1),
                    "no recompiled program .*The start command \"" + regex_literal(command) + "\" names no program");
    }
}

TEST_F(game_main_test, without_a_game_folder_or_built_in_files_nothing_runs) {
    put_image("KRANX.ISO", true);
    // An empty string stands for no folder given. This failure returns 1 instead of ending the
    // process, so the call needs no child process, and comparing the whole log shows that nothing
    // was run.
    configuration.game_folder[0] = 0;
    log_capture log;
    EXPECT_EQ(game_main(configuration), 1u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"no game folder given and no game files built in"}));
}

TEST_F(game_main_test, a_start_command_runs_alone_after_the_folders_are_set_up) {
    put_image("KRANX.ISO", true);
    // The command is split after the program's path and the tail keeps its leading space. With the
    // separating space, the run line below has two spaces before /x.
    std::snprintf(configuration.start_command, sizeof configuration.start_command, "D:\\FMV\\ZUZI.EXE /x");
    configuration.log_level = 1;
    log_capture log;
    // 3 is the exit status of ZUZI.EXE, passed on as the result because no other program runs
    // after it.
    EXPECT_EQ(game_main(configuration), 3u);
    EXPECT_EQ(runs(log), (std::vector<std::string>{"run D:\\FMV\\ZUZI.EXE  /x"}));
    EXPECT_EQ(log_level, 1u);
    EXPECT_TRUE(file_exists(folders.save + "/Neu"));
    EXPECT_STREQ(save_folder_path, (folders.save + "/Neu").c_str());
    EXPECT_STREQ(game_folder_path, folders.game.c_str());
}

TEST_F(game_main_test, the_intros_play_in_order_before_the_game) {
    put_image("KRANX.QDV", true);
    log_capture log;
    // no_intro is still 0 from the fixture, so the intros play. Each ends with 3, yet the next one
    // starts, and the result is the game's 0x34.
    EXPECT_EQ(game_main(configuration), 0x34u);
    EXPECT_EQ(runs(log), (std::vector<std::string>{
                             "run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\LOGO2.AVI",
                             "run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\LOGO1.AVI",
                             "run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\CINADD.AVI",
                             "run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\ARMUP.AVI",
                             "run C:\\BIN\\KRNX.EXE ",
                         }));
    EXPECT_TRUE(log.contains("D:\\FMV\\ZUZI.EXE exited with 3"));
}

TEST_F(game_main_test, a_game_that_fails_after_printing_shows_its_last_lines_and_ends_with_its_status) {
    put_image("KRANX.QDV", true);
    configuration.no_intro = 1;
    scenario = run_scenario::print_and_fail;
    // Status 2 together with printed output makes game_main end the process, so this part runs in
    // a child. The call further down happens in the test's own process, whose state the child has
    // not touched.
    EXPECT_EXIT(game_main(configuration), ::testing::ExitedWithCode(2), "\nKranx Medley\nno mouse driver found\n");
    // A failure without output, and the intros' output, end nothing.
    scenario = run_scenario::exit_from_entry;
    configuration.no_intro = 0;
    EXPECT_EQ(game_main(configuration), 0x34u);
}

// A failed expectation inside the child process would not reach the test, so the three conditions
// are folded into the exit status: 0 only if game_main returned 0, the first intro was the only
// run, and that intro was logged as exiting with 0.
TEST_F(game_main_test, a_quit_during_an_intro_ends_the_intros_and_skips_the_game) {
    put_image("KRANX.QDV", true);
    child_behaviour = child_scenario::spin_until_quit;
    // The quit flag is never cleared, so this runs in a child process.
    EXPECT_EXIT(
        {
            log_capture log;
            const u32 result = game_main(configuration);
            const bool only_the_first =
                runs(log) == std::vector<std::string>{"run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\LOGO2.AVI"};
            std::_Exit(result == 0 && only_the_first && log.contains("D:\\FMV\\ZUZI.EXE exited with 0") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
