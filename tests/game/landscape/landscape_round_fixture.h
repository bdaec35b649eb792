#pragma once
// A whole round's landscape from generate_landscape: the real steps, the real
// scenery loader reading its files from a game folder (load_file and the
// clock freeze as recorded doubles, the real CD player watched), the computer
// player's random stream and near_mine real. The tests that derive from it
// set the landscape options of their own.
#include <string>
#include <vector>

#include "game/ai/entries.h"
#include "game/landscape/entries.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/system/entries.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/main/main_doubles.h"

class landscape_round_fixture : public game_folder_test {
protected:
    void SetUp() override {
        game_folder_test::SetUp();
        landscape_fixtures::plant_scenery_game_folder(
            [this](u32 name, const std::string& bytes) { add_file(name, bytes); });
        watch_load_file(trace, loads);
        watch_clock_freeze(trace, clock);
        start_real_cd_player();
        watch_real_cd_player(trace, cd);
        trace.watch(krnx::wait_retrace, "wait_retrace");
        mem_write32(landscape_fixtures::ai_seed, 0x0bad);
        mem_write32(landscape_fixtures::ai_addend, 0x1234);
        mem_write32(round_globals_block::special_landscape, 0xFFFFFFFFu);
        mem_write32(game_options_block::team_count, 4);
        mem_write32(settings_image::wind_option, 2);
    }

    call_trace trace;
    std::vector<file_load> loads;
    clock_freeze_model clock;
    cd_player_model cd;
};
