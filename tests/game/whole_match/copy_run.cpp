/*
 * Gives the runs one shared copy and each run its own clock, records and folders. shared_test_copy
 * writes the copy on its first call and hands the same one to later runs; SetUp builds on it, and
 * TearDown takes down the clock, CD audio and drives.
 */
#include "tests/game/whole_match/copy_run.h"

#include <cstdio>
#include <memory>

#include "host/core/guest.h"
#include "host/dos/cd_audio.h"
#include "tests/game/whole_match/match_programs.h"
#include "tests/game/whole_match/test_copy.h"
#include "tests/support/fake_clock.h"

const written_test_copy& shared_test_copy() {
    // Kept to the program's end, when its folder goes.
    static const std::unique_ptr<written_test_copy> copy = [] {
        auto made = std::make_unique<written_test_copy>();
#if defined(_WIN32)
        made->made = write_test_copy(made->folders.game);
#else
        // What the tools that make the copy print (sox, oggenc, xorriso), as
        // scripts/test-copy.sh shows it.
        ::testing::internal::CaptureStderr();
        made->made = write_test_copy(made->folders.game);
        made->tools_said = ::testing::internal::GetCapturedStderr();
#endif
        // Taken right after the writing, before a run can touch the folder.
        made->tree = snapshot_tree(made->folders.game);
        return made;
    }();
    return *copy;
}

void copy_run::SetUp() {
    // A failed assertion leaves SetUp here; GoogleTest then skips the test's body but still runs
    // TearDown.
    ASSERT_TRUE(shared_test_copy().made);
    // The program table points at these two records, so assigning to them is enough to fill it.
    match_krnx_record = match_game_record();
    match_zuzi_record = match_player_record();
    start_interrupts_on_fake_clock(1000000);
    fake_clock_read_step = 5000;
    cycle_budget = cycles_per_slice;
    std::snprintf(configuration.game_folder, sizeof configuration.game_folder, "%s", game_folder().c_str());
    std::snprintf(configuration.save_folder, sizeof configuration.save_folder, "%s", save_folder().c_str());
}

void copy_run::TearDown() {
    remove_fake_clock();
    reset_cd_audio();
    unmap_drives();
}
