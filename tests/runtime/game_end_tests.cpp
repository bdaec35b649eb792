// How the game thread's body reports the end of the game, with RTMAIN.EXE's
// file as the game's BIN\KRNX.EXE, so that the game starts through the real
// C start-up: its own quit returns from main with the count of the closing
// line its printf wrote, a game that gives up (no mouse driver, a lost link)
// prints why and calls the run-time's exit from inside.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/launch_configuration.h"
#include "host/core/log.h"
#include "host/shell/platform.h"
#include "runtime/entries.h"
#include "tests/runtime/runtime_test_programs.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/le_builder.h"
#include "tests/support/log_capture.h"

namespace {

constexpr u32 format_address = 0x420000;
constexpr u32 main_return_address = 0x405e40;

// The game's closing line, "%d\n" of the display flag, as main prints it.
constexpr const char* closing_format = "%d\n";
// What init_mouse prints before it gives up.
constexpr const char* no_mouse_text = "\nKranx Medley\nno mouse driver found\n";

// rt_printf as the game calls it: the format and one argument on the stack,
// removed by the caller. Its result: the count of characters written.
u32 print(const char* format, u32 argument) {
    write_guest_string(format_address, format);
    push32(argument);
    push32(format_address);
    guest_call(rt_printf, main_return_address);
    regs.esp += 8;
    return regs.eax;
}

// The run-time's exit from inside main, as init_mouse and link_abort call it.
[[noreturn]] void exit_from_inside(u32 status) {
    regs.eax = status;
    guest_call(rt_exit, main_return_address);
    std::abort();  // rt_exit does not come back
}

u32 count_of(const std::string& text, const std::string& part) {
    u32 n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class game_end_test : public ::testing::Test {
protected:
    temp_folders folders;
    launch_configuration configuration{};

    void SetUp() override {
        make_folders(folders.game + "/BIN");
        le_builder module;
        const u32 code = module.add_object(0x10000, 0x120000, le_object_code);  // 0x400000-0x520000
        module.add_page(code, std::vector<u8>(64, 0x11));
        save_bytes(folders.game + "/BIN/KRNX.EXE", module.build());
        std::snprintf(rt_parent_program_sha1, sizeof rt_parent_program_sha1, "%s",
                      sha1_of(folders.game + "/BIN/KRNX.EXE").c_str());
        const std::string tree = folders.root + "/cd";
        make_folders(tree + "/FMV");
        write_file(tree + "/FMV/README.TXT", "the game's CD\r\n");
        make_iso_genisoimage(tree, folders.game + "/KRANX.ISO");

        install_fake_clock(1000000);
        std::snprintf(configuration.game_folder, sizeof configuration.game_folder, "%s", folders.game.c_str());
        std::snprintf(configuration.save_folder, sizeof configuration.save_folder, "%s", folders.save.c_str());
        configuration.no_intro = 1;
    }
    void TearDown() override {
        parent_main_body = nullptr;
        remove_fake_clock();
        unmap_drives();
        log_level = 0;
    }
};

TEST_F(game_end_test, a_return_from_main_is_the_games_own_end_and_gives_0_without_a_box) {
    struct {
        const char* what;
        std::function<u32(u32, u32)> body;
        const char* exit_line;
    } const cases[] = {
        // Page 1's quit: main returns what its closing printf gave, "0\n" written.
        {"the game's quit", [](u32, u32) { return print(closing_format, 0); }, "C:\\BIN\\KRNX.EXE exited with 2"},
        {"a closing line of 11 characters", [](u32, u32) { return print(closing_format, 0x7fffffff); },
         "C:\\BIN\\KRNX.EXE exited with 11"},
        {"status 1 after printing", [](u32, u32) { return print("bye\n", 0) - 3; }, "C:\\BIN\\KRNX.EXE exited with 1"},
    };
    // After the intros, and as the start command by its path with or without
    // the extension.
    for (const char* start_command : {"", "C:\\BIN\\KRNX.EXE", "c:/bin/krnx"}) {
        SCOPED_TRACE(start_command);
        std::snprintf(configuration.start_command, sizeof configuration.start_command, "%s", start_command);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            parent_main_body = c.body;
            log_capture log;
            // A box would end this process with the game's status.
            EXPECT_EQ(game_main(configuration), 0u);
            EXPECT_TRUE(log.contains(c.exit_line));
            unmap_drives();
        }
    }
}

TEST_F(game_end_test, an_exit_from_inside_after_printing_shows_the_lines_and_ends_with_its_status) {
    const std::string log_path = folders.root + "/game.log";
    parent_main_body = [](u32, u32) -> u32 {
        write_guest_string(format_address + 0x100, no_mouse_text);
        print("%s", format_address + 0x100);
        exit_from_inside(2);
    };
    EXPECT_EXIT(
        {
            open_log_file(log_path.c_str());
            game_main(configuration);
        },
        ::testing::ExitedWithCode(2), regex_literal("\nKranx Medley\nno mouse driver found"));
    // The box's text is in the log as well as the lines the game wrote.
    const std::string logged = read_file(log_path);
    EXPECT_NE(logged.find("C:\\BIN\\KRNX.EXE exited with 2"), std::string::npos) << logged;
    EXPECT_EQ(count_of(logged, "\nno mouse driver found\n"), 2u) << logged;
}

// A start command that runs another program than the game ends with that
// program's status, and a program that returns a failure from main after
// printing (the video player refusing a film) shows its lines and ends with
// that status.
TEST_F(game_end_test, a_start_command_ends_with_its_programs_status) {
    save_bytes(folders.game + "/BIN/RTMAIN.EXE", load_bytes(folders.game + "/BIN/KRNX.EXE"));
    const std::string log_path = folders.root + "/start.log";
    for (const char* command : {"C:\\BIN\\RTMAIN.EXE /modex D:\\FMV\\X.AVI", "C:\\BIN\\RTMAIN"}) {
        SCOPED_TRACE(command);
        std::snprintf(configuration.start_command, sizeof configuration.start_command, "%s", command);
        parent_main_body = [](u32, u32) -> u32 {
            print("cannot play the movie\n", 0);
            return 1;
        };
        EXPECT_EXIT(
            {
                open_log_file(log_path.c_str());
                game_main(configuration);
            },
            ::testing::ExitedWithCode(1), "cannot play the movie");
        const std::string logged = read_file(log_path);
        EXPECT_NE(logged.find("C:\\BIN\\RTMAIN.EXE exited with 1"), std::string::npos) << logged;
        // The line the program wrote and the box's text.
        EXPECT_EQ(count_of(logged, "cannot play the movie\n"), 2u) << logged;

        // Without a failure, or without a line to show, the status is given back.
        struct {
            const char* what;
            std::function<u32(u32, u32)> body;
            u32 status;
        } const quiet_ends[] = {
            {"0 after printing", [](u32, u32) { return print("done\n", 0) - 5; }, 0},
            {"1 without printing", [](u32, u32) -> u32 { return 1; }, 1},
        };
        for (const auto& end : quiet_ends) {
            SCOPED_TRACE(end.what);
            parent_main_body = end.body;
            EXPECT_EQ(game_main(configuration), end.status);
            unmap_drives();
        }
    }
}

TEST_F(game_end_test, an_exit_from_inside_without_output_shows_nothing_and_gives_its_status) {
    parent_main_body = [](u32, u32) -> u32 { exit_from_inside(1); };
    log_capture log;
    EXPECT_EQ(game_main(configuration), 1u);
    EXPECT_TRUE(log.contains("C:\\BIN\\KRNX.EXE exited with 1"));
}

}  // namespace
