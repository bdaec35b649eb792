#pragma once
// A match of two teams played by the computer, for the scenes that start it
// as a user does from the first menu page and play its rounds through the
// real game_tick and draw_frame: the game data a round reads that the
// game's image would hold (the scenery sets and their files, the round's
// tables, the result pages' texts and tables), the CD player as the game's
// start leaves it, and the menu scene's settings file (teams ALPHA and BETA,
// both played by the computer at level 0) with rounds of 5 minutes, two wins
// to a match, no films and a start health of 20, which keeps the rounds
// short, loaded as the game's start loads it (a scene that plays other
// rounds changes the file's words first, in change_settings). Some real
// routines are watched: the round set-ups, the rounds' ends with the
// ranking's mask, the game state's digest and the teams standing, the save,
// the computer's turns.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_b/menu_scene_fixture.h"

class match_scene_fixture : public menu_scene_fixture {
protected:
    static constexpr i32 start_health = 20;
    static constexpr u32 round_ticks = 5 * 3000 + 250;

    void SetUp() override;
    // The settings file's words as the scene wants them, before the file is
    // saved and loaded; the shared ones are already in.
    virtual void change_settings(std::vector<u8>& image) {}
    // The teams with a creature on the landscape and not out of play (bit t
    // for team t).
    static u32 teams_standing();
    // One array of the match's team figures (team_stats_block's losses or
    // kills), the four playing positions.
    using figures = std::array<i32, 4>;
    static figures team_figures(u32 array);
    // From page 1 to the match set-up with both teams' lines chosen; the
    // start item (10) is the scene's to give.
    void choose_both_teams();

    struct round_end {
        u32 tick, mask, length;
        std::string digest;
        i32 timer;
        u32 standing;
    };
    std::vector<u8> settings;
    call_trace trace;
    std::vector<round_end> ends;
    u32 round_start = 0, saved_at = 0;
    // The creatures whose turns were played while the round was in play, and
    // those of them the computer played.
    std::set<u32> turns, computer_turns;
};
