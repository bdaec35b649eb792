// The test copy from the host's start-up on the fake clock, as a player meets
// it: a page that lists the sound banks (the options' sound page, the team
// editor's bank item, the settings-file page's file list on its banks kind)
// visited, then the first page left alone until a demonstration round's
// set-up takes the one time in four that asks for a level picture. The list
// then holds the banks' names, none of them a level picture: the round scans
// the copy's level directory, which it has not, and plays on a generated
// landscape; the program goes on, a typed key ends the demonstration and the
// first page shows again, and the page lists the banks once more.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "game/landscape/entries.h"
#include "game/main/landscape_name.h"
#include "host/devices/keyboard.h"
#include "tests/game/whole_game/file_list_visits.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/game/whole_game/user_script.h"
#include "tests/game/whole_match/copy_run.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr u32 key_k = 0x25;
constexpr u32 done_stop = 0x65, limit_stop = 0x66;
constexpr u32 tick_limit = 20000;

// Whether the copy has a level directory.
bool copy_has_levels() {
    for (const auto& [path, bytes] : shared_test_copy().tree)
        if (path.rfind("LEVELS", 0) == 0) return true;
    return false;
}

class test_copy_file_lists : public copy_run, public ::testing::WithParamInterface<file_list_visit> {
protected:
    void SetUp() override {
        copy_run::SetUp();
        configuration.no_intro = 1;
    }
};

TEST_P(test_copy_file_lists, a_demonstration_after_a_page_of_banks_goes_on_without_a_picture) {
    const std::vector<std::string> banks(std::begin(game_image::bank_names), std::end(game_image::bank_names));
    ASSERT_FALSE(copy_has_levels());

    user_script user;
    level_pick_watch picks;
    pass_through pictures(krnx::load_landscape_picture);
    std::vector<std::vector<std::string>> listed;  // the page's list at each visit
    const auto note_list = [&] { listed.push_back(file_list_names()); };
    visit_file_list_page(user, GetParam(), note_list);
    wait_for_a_demonstration_round_that_takes_a_level_picture(user, picks);
    user.wait_ticks(50);
    user.press(key_k);
    user.wait_for_page(1);
    visit_file_list_page(user, GetParam(), note_list);
    user.end_run(done_stop);
    menu_tick_script script(user, tick_limit, limit_stop);
    ASSERT_EQ(game_main(configuration), done_stop) << "waiting for " << user.waiting_for();

    // The round that asked for a picture found the banks in the list, scanned
    // the level directory in their place and named nothing.
    const level_pick_watch::pick* taking = picks.taking();
    ASSERT_NE(taking, nullptr);
    EXPECT_EQ(taking->list_before, banks);
    EXPECT_EQ(taking->scanned, std::vector<u32>{level_file::search_pattern});
    EXPECT_TRUE(taking->list_after.empty());
    EXPECT_EQ(taking->picture, "");
    EXPECT_EQ(pictures.count(), 0u);
    // The page listed the banks before the demonstrations and after them.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], banks);
    EXPECT_EQ(listed[1], banks);
}

INSTANTIATE_TEST_SUITE_P(visits, test_copy_file_lists,
                         ::testing::Values(file_list_visit::sound_page, file_list_visit::team_editor_bank,
                                           file_list_visit::file_list_banks),
                         [](const ::testing::TestParamInfo<file_list_visit>& info) { return visit_name(info.param); });

}  // namespace
