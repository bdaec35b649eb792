#pragma once
// Runs of the product over the test copy, from the host's own start-up
// (game_main) on the fake clock: the copy is written once for the test
// program, the first time a run needs it, and every run's save folder is its
// own.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/core/launch_configuration.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/support/dos_fixtures.h"

// The copy as write_test_copy left it.
struct written_test_copy {
    temp_folders folders;  // the copy in `game`
    bool made = false;
    std::string tools_said;  // what its tools printed (natively; nothing is caught under Wine)
    std::map<std::string, std::string> tree;
};
const written_test_copy& shared_test_copy();

class copy_run : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The copy's folder, and this run's own save folder.
    const std::string& game_folder() const { return shared_test_copy().folders.game; }
    const std::string& save_folder() const { return save_.save; }

    launch_configuration configuration{};
    fixed_start_time fixed_time;

private:
    temp_folders save_;
};
