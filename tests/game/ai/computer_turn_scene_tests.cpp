// A whole computer turn, ai_tick by ai_tick, on a landscape made by the real
// generator from a seed, with the real computer player throughout (its
// planners, queries, searches, random stream, the line trace and the terrain
// probe real): the ratings made at take-over against an independent working
// of the rating rule, the plan's states in the order the plan takes them,
// the occupancy test mask at rest after every tick, and the give-up after
// 3000 ticks. The same turn runs at the levels a settings file may hold
// beyond 0-2 (-5 and 0x80000000), where every table look-up by level reads
// only masked guest memory. And the turn with the real turn control after
// the computer player in every tick, up to the strike's fragment row (a
// double: the projectiles are not built yet) at the planned target.
#include <algorithm>
#include <vector>

#include "game/ai/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/game_options.h"
#include "game/main/game_state_region.h"
#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/sound/entries.h"
#include "game/projectiles/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "tests/game/ai/ai_fixture.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/main/main_doubles.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;

// A seed whose landscape places all 16 creatures (gravity 40).
constexpr u32 scene_seed = 2256916;

class computer_turn_scene : public game_folder_test {
protected:
    void SetUp() override {
        game_folder_test::SetUp();
        landscape_fixtures::plant_scenery_game_folder(
            [this](u32 name, const std::string& bytes) { add_file(name, bytes); });
        watch_load_file(trace, loads);
        watch_clock_freeze(trace, clock);
        start_real_cd_player();
        watch_real_cd_player(trace, cd);
        trace.watch(wait_retrace, "wait_retrace");
        trace.watch(near_mine, "near_mine", 0, [](const recorded_call&) { landscape_fixtures::near_mine_model(); });
        mem_write32(cp::random_state, 0x0bad);
        mem_write32(cp::random_addend, 0x1234);
        mem_write32(round_globals_block::special_landscape, 0xFFFFFFFFu);
        mem_write32(game_options_block::team_count, 4);
        mem_write32(settings_image::wind_option, 2);
        mem_write32(settings_image::mine_count_option, 0);
        regs.eax = scene_seed;
        ASSERT_TRUE(call_guest(generate_landscape));
        for (u32 n = 0; n < 16; ++n) ASSERT_NE(mem_read32(cr::at(n) + cr::x), 0u) << n;
        plant_code_words();
        plant_switch_tables();
        plant_arcsine_table();
        for (u32 t = 0; t < 4; ++t) {
            write_i32(cp::team_control(t), cp::human);
            set_stock(t, -1);
        }
        mem_write32(ts::current_creature, 1);
        mem_write32(ts::controls_enabled, 1);
        write_i32(ts::turn_length, 3000);
        mem_write16(occupancy_test_mask, 0xffff);
    }

    // The rating rule worked out here from the records.
    static u32 expected_rating(u32 n, u32 shooter) {
        if (n / 4 == shooter / 4 || read_i32(cr::at(n) + cr::x) == 0) return 0;
        auto d2 = [](i32 x1, i32 y1, i32 x2, i32 y2) {
            const i32 dx = (x1 - x2) / 512, dy = (y1 - y2) / 512;
            return dx * dx + dy * dy;
        };
        const i32 x = read_i32(cr::at(n) + cr::x), y = read_i32(cr::at(n) + cr::y);
        i32 safety = 16, crowd = 0, hit = 0;
        for (u32 i = 0; i < 16; ++i) {
            const i32 cx = read_i32(cr::at(i) + cr::x);
            if (cx == 0 || d2(x, y, cx, read_i32(cr::at(i) + cr::y)) >= 1600) continue;
            const i32 h = read_i32(cr::at(i) + cr::health);
            const i32 points = 2 + (h < 25) + (h < 50);
            if (i / 4 == shooter / 4) {
                safety -= points;
            } else {
                hit += points;
                ++crowd;
            }
        }
        for (u32 m = 0; m < mine_record::count; ++m) {
            const i32 mx = read_i32(mine_record::at(m) + mine_record::x);
            if (mx == 0) continue;
            const i32 d = d2(x, y, mx, read_i32(mine_record::at(m) + mine_record::y));
            hit += (d < 1600) + (d < 400);
        }
        for (u32 c = 0; c < 5; ++c) {
            const u32 record = game_state_region::crate_records + 36 * c;
            if (read_i32(record) == 0) continue;
            const i32 d = d2(x, y, read_i32(record), read_i32(record + 4));
            hit += (d < 1600) + (d < 400);
        }
        const i32 d = d2(x, y, read_i32(cr::at(shooter) + cr::x), read_i32(cr::at(shooter) + cr::y));
        const u32 closeness = d < 6400 ? 3 : d < 16384 ? 2 : d < 65536 ? 1 : 0;
        return static_cast<u32>(safety) << 24 | closeness << 16 | static_cast<u32>(crowd) << 8 | static_cast<u32>(hit);
    }

    // The states the plan runs, each once in the order first met.
    std::vector<i32> run_turn(u32 ticks) {
        std::vector<i32> states;
        for (u32 tick = 0; tick < ticks; ++tick) {
            EXPECT_TRUE(call_guest(ai_tick));
            EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffff) << tick;
            const i32 s = read_i32(cp::state);
            if (std::find(states.begin(), states.end(), s) == states.end()) states.push_back(s);
        }
        return states;
    }

    call_trace trace;
    std::vector<file_load> loads;
    clock_freeze_model clock;
    cd_player_model cd;
};

TEST_F(computer_turn_scene, a_level_0_turn_rates_the_targets_and_runs_the_plan_to_the_give_up) {
    write_i32(cp::team_control(0), 0);
    const std::vector<i32> states = run_turn(3100);
    for (u32 n = 0; n < 16; ++n) EXPECT_EQ(mem_read32(cp::target_rating(n)), expected_rating(n, 1)) << n;
    // Take-over, the walk attack both ways, the survey and the walk (nothing
    // moves the creature here: it settles where it stands), no safe spot, a
    // drop shot planned and its click waiting for a tool that turn control
    // would select.
    EXPECT_EQ(states, (std::vector<i32>{1, 2, 5, 7, 8, 9, 10, 110}));
    EXPECT_EQ(read_i32(cp::turn_ticks), 3099);
    EXPECT_EQ(read_i32(cp::active), 1);
    EXPECT_EQ(read_i32(cp::creature), 1);
    EXPECT_EQ(read_i32(cp::plan_tool), 38);
    EXPECT_EQ(read_i32(cp::shot_y), -0x5000);
    EXPECT_EQ(read_i32(cp::click_delay), 50);
    EXPECT_GT(read_i32(cp::plan_ticks), 0);
}

TEST_F(computer_turn_scene, levels_outside_0_to_2_run_a_turn_on_masked_guest_memory) {
    for (i32 level : {-5, static_cast<i32>(0x80000000u)}) {
        SCOPED_TRACE(level);
        write_i32(cp::team_control(0), level);
        write_i32(cp::active, 0);
        const std::vector<i32> states = run_turn(400);
        EXPECT_EQ(read_i32(cp::level), level);
        EXPECT_EQ(states.front(), 1);
        EXPECT_GE(states.size(), 4u);
        for (u32 n = 0; n < 16; ++n) EXPECT_EQ(mem_read32(cp::target_rating(n)), expected_rating(n, 1)) << n;
    }
}

// With the real turn control after the computer player in every tick (its
// tool choice, aim keys and strike tool real, the keys read in the tick they
// are pressed and gone in the next): the drop shot's tool is picked with its
// F-key, clicked at the planned target, and the strike fires its fragment row
// at that point the tick after the click.
TEST_F(computer_turn_scene, turn_control_takes_the_planned_strike_from_the_keys_and_the_click) {
    write_i32(cp::team_control(0), 0);
    mem_write32(ts::current_team, 0);
    write_i32(ts::turn_countdown, 100000);
    write_i32(ts::shot_power, 16);
    mem_write32(settings_image::turn_time_option, 70);
    trace.watch(play_sound, "play_sound");
    struct launch {
        u32 tick;
        i32 cursor_x, cursor_y, target_x, target_y, tool_state;
        u32 controls;
    };
    std::vector<launch> launches;
    u32 tick = 0;
    trace.watch(fragment_row, "fragment_row", 0, [&](const recorded_call&) {
        launches.push_back({tick, read_i32(ts::target_cursor_x), read_i32(ts::target_cursor_y), read_i32(cp::target_x),
                            read_i32(cp::target_y), read_i32(cr::at(1) + cr::tool_state),
                            mem_read32(ts::controls_enabled)});
    });
    u32 click_tick = 0;
    for (; tick < 600; ++tick) {
        ASSERT_TRUE(call_guest(ai_tick)) << tick;
        if (click_tick == 0 && mem_read32(frame_globals_block::mouse_left_button) != 0) click_tick = tick;
        ASSERT_TRUE(call_guest(turn_update)) << tick;
        for (u32 k = 0; k < key_state_snapshot::size; ++k) mem_write8(key_state_snapshot::at(k), 0);
        mem_write32(frame_globals_block::mouse_left_button_before, mem_read32(frame_globals_block::mouse_left_button));
    }
    ASSERT_EQ(launches.size(), 1u);
    const launch& l = launches[0];
    EXPECT_EQ(read_i32(cp::plan_tool), 38);
    EXPECT_EQ(l.tool_state, 38);
    EXPECT_EQ(l.cursor_x / 4, l.target_x);
    EXPECT_EQ(l.cursor_y / 4, l.target_y);
    EXPECT_EQ(l.controls, 0u);
    EXPECT_GT(click_tick, 0u);
    EXPECT_EQ(l.tick, click_tick + 1);
    EXPECT_EQ(trace.count("play_sound"), 1u);
}

}  // namespace
