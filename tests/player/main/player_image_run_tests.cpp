// The whole video player run from the test image on an xorriso CD, as the
// host runs an intro: the run-time start-up at the player's entry builds argc and argv
// from the command tail and calls the real player_main, whose command line,
// palette file and early failures run on the real run-time library and DOS;
// the AVI engine's entries are doubles.
#include <string>

#include "host/dos/dos_console.h"
#include "player/main/entries.h"
#include "player/main/player_display_state.h"
#include "tests/player/player_image.h"
#include "tests/player/player_image_cd.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

// What the engine's doubles saw during the run.
struct engine_seen {
    u32 opens = 0;
    std::string movie;
    u32 mode_x = 0, palette_count = 0, shutdowns = 0;
};
engine_seen seen;

class player_image_run_test : public ::testing::Test {
protected:
    // Building the CD is the slow step, so it is done once for the suite. The folders are static
    // because each test gets a fixture object of its own.
    static void SetUpTestSuite() {
        folders = new temp_folders;
        // GOOD.PAL holds 765 bytes, which is 255 colours of three bytes, and the last case below
        // expects that 255 as the palette count. BAD.PAL has 4 bytes, so it fails the size check.
        // TEST.AVI needs no real content, since the double for open_avi does not read the file.
        make_player_cd(folders->game, {{"FMV/GOOD.PAL", std::string(765, '\x40')},
                                       {"FMV/BAD.PAL", std::string(4, '\x40')},
                                       {"FMV/TEST.AVI", "RIFF"}});
    }
    static void TearDownTestSuite() {
        delete folders;
        folders = nullptr;
    }
    void SetUp() override {
        // An ASSERT here ends SetUp at once and the test body is then skipped, so no test runs the
        // player without its CD.
        ASSERT_TRUE(start_program_run(folders->game, folders->save, folders->game + "/KRANX.ISO"));
        clear_console_output();
        seen = engine_seen{};
    }
    void TearDown() override { end_program_run(); }

    static temp_folders* folders;
    // As members, the doubles are in place before SetUp runs and stay until after TearDown has
    // ended the program run.
    recording_double callbacks{zuzi::set_audio_callbacks};
    recording_double init{zuzi::init_avi_engine};
    // The flag and the palette count are read at the moment of the call, which proves the options
    // had taken effect before the movie was opened. The 0 in EAX is a failed open, so a run that
    // gets this far ends with status 1 and "cannot play the movie".
    recording_double open{zuzi::open_avi, 0, [](const recorded_call& call) {
                              ++seen.opens;
                              seen.movie = read_guest_string(call.registers.eax);
                              seen.mode_x = mem_read32(player_display_state::mode_x_flag);
                              seen.palette_count = mem_read32(player_display_state::palette_file_count);
                              regs.eax = 0;
                          }};
    recording_double shutdown{zuzi::shutdown_avi_engine, 0, [](const recorded_call&) {
                                  ++seen.shutdowns;
                                  regs.eax = 1;
                              }};
};
temp_folders* player_image_run_test::folders = nullptr;

TEST_F(player_image_run_test, the_intro_command_loads_the_image_and_reaches_the_engine_with_its_movie) {
    EXPECT_EQ(run_player_image("D:\\FMV\\ZUZI.EXE /modex D:\\FMV\\TEST.AVI"), 1u);
    EXPECT_EQ(seen.opens, 1u);
    EXPECT_EQ(seen.movie, "D:\\FMV\\TEST.AVI");
    EXPECT_EQ(seen.mode_x, 1u);
    EXPECT_EQ(seen.palette_count, 0u);
    // The engine is shut down once even though the open failed.
    EXPECT_EQ(seen.shutdowns, 1u);
    EXPECT_EQ(callbacks.calls().at(0).registers.eax, zuzi::audio_open_callback_address);
    EXPECT_EQ(init.count(), 1u);
    EXPECT_EQ(std::string(console_output()), "cannot play the movie");
}

TEST_F(player_image_run_test, command_lines_that_end_before_the_movie_opens) {
    // A case that stops in the options expects 0 opens. The GOOD.PAL case is the one that gets
    // through to open_avi, with its 255 colours already loaded. The /MODEX row shows that option
    // names are matched by case.
    struct {
        const char* tail;
        u32 status;
        const char* output_ends;  // the last line printed
        u32 opens, palette_count;
    } const cases[] = {
        {"", 1, "end of the options", 0, 0},
        {" /modex", 1, "end of the options", 0, 0},
        {" /modex /MODEX D:\\FMV\\TEST.AVI", 1, "unknown option /MODEX", 0, 0},
        {" /pre 300 D:\\FMV\\TEST.AVI", 1, "/pre: count not 1 to 256", 0, 0},
        {" /pal D:\\FMV\\BAD.PAL D:\\FMV\\TEST.AVI", 1, "palette file of a wrong size", 0, 0},
        {" /pal D:\\FMV\\NONE.PAL D:\\FMV\\TEST.AVI", 1, "cannot open the palette file", 0, 0},
        {" /quiet /pal D:\\FMV\\NONE.PAL D:\\FMV\\TEST.AVI", 1, "", 0, 0},
        {" /pal D:\\FMV\\GOOD.PAL D:\\FMV\\TEST.AVI", 1, "cannot play the movie", 1, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        // Console text and counts add up from run to run, so both are cleared or one case would be
        // judged on the output of the case before.
        clear_console_output();
        seen = engine_seen{};
        EXPECT_EQ(run_player_image((std::string("D:\\FMV\\ZUZI.EXE") + c.tail).c_str()), c.status);
        const std::string output = console_output();
        // Takes what follows the last newline, or the whole text if there is none: "a\nb" gives
        // "b". Output that is empty or ends in a newline gives "", as the /quiet row expects.
        const std::string last = output.substr(output.rfind('\n') == std::string::npos ? 0 : output.rfind('\n') + 1);
        EXPECT_EQ(last, c.output_ends);
        EXPECT_EQ(seen.opens, c.opens);
        EXPECT_EQ(seen.palette_count, c.palette_count);
    }
}

TEST_F(player_image_run_test, the_usage_text_shows_a_prefill_count_given_before_the_fault) {
    // The command line ends after /modex with no movie named, and that fault brings up the usage
    // text. Its "now" values are the ones already scanned, 2.00 and 64.
    EXPECT_EQ(run_player_image("D:\\FMV\\ZUZI.EXE /pre 64 /gamma 2 /modex"), 1u);
    const std::string output = console_output();
    EXPECT_NE(output.find(" gamma g: exponent of the colours, now 2.00\n"), std::string::npos) << output;
    EXPECT_NE(output.find(" pre n: records read ahead, now 64\n"), std::string::npos) << output;
}

}  // namespace
