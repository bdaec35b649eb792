// KRNX.EXE run from a real LE file (an image of zeros but for the two
// strings main uses) with the program's real entry table: the C start-up
// calls the real main, which brings the game up until it reaches the callee
// a test puts a double on (the link set-up, or the first palette upload),
// whose double notes what main has done so far and ends the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/main_loop_data.h"
#include "game/main/movie_table.h"
#include "game/system/entries.h"
#include "host/core/interrupts.h"
#include "host/core/le_loader.h"
#include "host/core/process.h"
#include "host/core/sha1.h"
#include "programs/program_records.h"
#include "runtime/library.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_fixture.h"
#include "tests/support/le_builder.h"

namespace {

constexpr u32 image_base = 0x400000, data_base = 0x450000, image_end_address = 0x680000;

// Code from 0x400000, data from 0x450000 up past the stack at 0x671200; the
// first data page holds the name of the films' variable and the final format.
std::vector<u8> build_game_image() {
    le_builder module;
    const u32 code = module.add_object(image_base - le_load_shift, data_base - image_base, le_object_code);
    const u32 data = module.add_object(data_base - le_load_shift, image_end_address - data_base, le_object_data);
    module.add_page(code, std::vector<u8>(64, 0xcc));
    std::vector<u8> strings(0x600, 0);
    const std::string name = "KRANXCD", format = "display %d\n";
    std::copy(name.begin(), name.end(), strings.begin() + (main_strings::movie_path_variable - data_base));
    std::copy(format.begin(), format.end(), strings.begin() + (main_strings::final_message - data_base));
    module.add_page(data, strings);
    return module.build();
}

class game_start_up_test : public ::testing::Test {
protected:
    void SetUp() override {
        make_folders(folders.game + "/BIN");
        const std::vector<u8> image = build_game_image();
        save_bytes(folders.game + "/BIN/KRNX.EXE", image);
        sha1_hex(image.data(), image.size(), digest);
        record = krnx_program;
        record.expected_sha1 = digest;
        map_drives(folders.game, folders.save);
        install_fake_clock(1000000);
        reset_host_state();
    }
    void TearDown() override {
        remove_fake_clock();
        unmap_drives();
    }

    temp_folders folders;
    char digest[41] = {};
    program_record record{};
};

// The clock stands still here, so the run ends at the first palette upload
// (which waits for the retrace) rather than in it.
bool palette_reached = false;

TEST_F(game_start_up_test, the_start_up_runs_the_real_main_through_the_link_set_up_to_the_first_palette) {
    palette_reached = false;
    recording_double palette(krnx::set_palette, 0, [](const recorded_call&) {
        palette_reached = true;
        exit_process(78);
    });
    EXPECT_EQ(run_program(&record, "C:\\BIN\\KRNX.EXE", ""), 78u);
    EXPECT_TRUE(palette_reached);
}

// What main had done when it reached link_setup.
struct reached {
    bool called = false;
    u32 return_address = 0, movie_path = 0, critical_offset = 0, timer_vector = 0;
    std::string movie_path_text;
};
reached at_link_setup;

TEST_F(game_start_up_test, before_link_setup_main_has_the_films_path_the_error_routine_and_its_timer) {
    at_link_setup = {};
    recording_double link(krnx::link_setup, 0, [](const recorded_call& call) {
        at_link_setup.called = true;
        at_link_setup.return_address = call.return_address;
        at_link_setup.movie_path = mem_read32(movie_table::cd_path_pointer);
        at_link_setup.movie_path_text = read_guest_string(at_link_setup.movie_path);
        at_link_setup.critical_offset = rt_state().critical_error_offset;
        at_link_setup.timer_vector = get_pm_vector(8);
        exit_process(77);  // the run ends here
    });
    EXPECT_EQ(run_program(&record, "C:\\BIN\\KRNX.EXE", ""), 77u);
    ASSERT_TRUE(at_link_setup.called);
    EXPECT_EQ(at_link_setup.return_address, krnx::main_address);
    EXPECT_EQ(at_link_setup.movie_path_text, "D:");
    EXPECT_EQ(at_link_setup.critical_offset, krnx::critical_error_handler_address);
    EXPECT_EQ(at_link_setup.timer_vector, krnx::timer_isr_address);
}

}  // namespace
