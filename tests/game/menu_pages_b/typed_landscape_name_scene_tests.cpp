// Rounds whose landscape name the user types at once, through the main loop
// as the match scene runs it (match_scene_fixture.h): Space held as a round
// starts opens the name entry before the landscape preview has set anything
// up, and the round's creatures are placed only when Enter confirms the
// typed name. The teams' figures of the match count what happened from
// there: at every booked turn each team's losses are its creatures that fell
// since the round was set up (added to those of the rounds before), and its
// kills the other teams' creatures that fell in its creatures' turns; none
// is ever below that. In the match's first round, whose creature records
// are those of the game's start, and in its second, after a round that
// ended with one team gone.
#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "tests/game/menu_pages_b/match_scene_fixture.h"
#include "tests/support/timed_game_fixture.h"

namespace {

using namespace krnx;
using namespace menu_scene;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace tsb = team_stats_block;

bool standing(u32 c) { return mem_read32(cr::at(c) + cr::x) != 0 && read_i32(cr::at(c) + cr::health) > 0; }

class typed_landscape_name_scene : public match_scene_fixture {
protected:
    // What happened: the creatures standing as the last set-up left them,
    // and at each booking the creatures that fell since, each a loss of its
    // team and, when another team's creature had the booked turn, a kill of
    // that team. Each booking keeps the teams' figures as the tracker has
    // just booked them, beside what happened up to then.
    struct booking {
        u32 round, creature;
        figures losses, kills, fallen, fallen_in_turns;
    };
    void watch() {
        on_set_up.emplace(setup_round, recording_double::behaviour{}, [this](const recorded_call&) {
            ++set_ups;
            for (u32 c = 0; c < cr::count; ++c) stood[c] = standing(c);
        });
        on_booking.emplace(record_turn_stats, [this](const recorded_call& call) {
            const u32 turn_team = call.registers.eax / 4;
            for (u32 c = 0; c < cr::count; ++c) {
                if (!stood[c] || standing(c)) continue;
                stood[c] = false;
                ++fallen[c / 4];
                if (c / 4 != turn_team) ++fallen_in_turns[turn_team];
            }
            // The tracker's words before the match are the scene's zeroed
            // memory; its bookings from the match's first round on count.
            if (rounds_started == 0) return;
            bookings.push_back({rounds_started, call.registers.eax, team_figures(tsb::team_losses),
                                team_figures(tsb::team_kills), fallen, fallen_in_turns});
        });
    }
    // One pass; no team's figure below 0 after it.
    void checked_pass() {
        pass();
        for (u32 t = 0; t < 4; ++t) {
            lowest = std::min({lowest, read_i32(tsb::at(tsb::team_losses, t)), read_i32(tsb::at(tsb::team_kills, t))});
        }
    }
    void checked_passes_until(const std::function<bool()>& done, u32 most, const char* what) {
        for (u32 i = 0; i < most && !done(); ++i) checked_pass();
        ASSERT_TRUE(done()) << what;
    }
    // Space held as the click that starts the round, let go once the name
    // entry has opened; the round's first tick has set nothing up. Then the
    // name typed and Enter: the round set up from it.
    void start_round_typing(const std::string& name) {
        type_key_event(space_key, 1);
        const u32 before = set_ups;
        click();
        checked_passes_until([] { return mem_read32(ts::name_entry_active) != 0; }, 200, "the name entry");
        ++rounds_started;
        EXPECT_EQ(set_ups, before) << "nothing set up before the name is typed";
        type_key_event(space_key, 0);
        checked_pass();
        type(name);
        press(enter_key);
        EXPECT_EQ(mem_read32(ts::name_entry_active), 0u);
        EXPECT_EQ(set_ups, before + 1);
        EXPECT_EQ(read_guest_string(landscape_name::first), name);
    }

    std::optional<pass_through> on_set_up, on_booking;
    u32 set_ups = 0, rounds_started = 0;
    bool stood[16] = {};
    figures fallen{}, fallen_in_turns{};
    std::vector<booking> bookings;
    i32 lowest = 0;
};

TEST_F(typed_landscape_name_scene, the_teams_figures_count_what_fell_in_rounds_whose_name_is_typed_at_once) {
    watch();
    // Page 1, the match set-up with both teams' lines, the start item under
    // the pointer.
    choose_both_teams();
    point_at(10);
    frame_ticks = 10;
    wait_slice = 1000;
    // 1. The match's first round, played to its end.
    ASSERT_NO_FATAL_FAILURE(start_round_typing("ROUND"));
    ASSERT_NO_FATAL_FAILURE(
        checked_passes_until([] { return page_in_place(20) || page_in_place(21); }, 20000, "the first round's end"));
    // 2. The second round from the round's page, until two of its turns are
    // booked.
    ASSERT_NO_FATAL_FAILURE(start_round_typing("AGAIN"));
    const auto booked_in = [this](u32 round) {
        return static_cast<u32>(
            std::count_if(bookings.begin(), bookings.end(), [round](const booking& b) { return b.round == round; }));
    };
    ASSERT_NO_FATAL_FAILURE(
        checked_passes_until([&] { return booked_in(2) >= 2; }, 20000, "two turns of the second round"));

    ASSERT_GE(booked_in(1), 2u);
    EXPECT_EQ(booked_in(2), 2u);
    for (std::size_t n = 0; n < bookings.size(); ++n) {
        const booking& b = bookings[n];
        SCOPED_TRACE("booking " + std::to_string(n) + ", round " + std::to_string(b.round) + ", creature " +
                     std::to_string(b.creature));
        EXPECT_EQ(b.losses, b.fallen);
        EXPECT_EQ(b.kills, b.fallen_in_turns);
    }
    EXPECT_EQ(lowest, 0) << "a figure below 0";
    // The first round ended with a team gone: the creature records the second
    // round starts from are not its own.
    const booking& end_of_first = bookings[booked_in(1) - 1];
    EXPECT_TRUE(end_of_first.fallen[0] == 4 || end_of_first.fallen[1] == 4);
}

}  // namespace
