// A whole computer turn, ai_tick by ai_tick, on a landscape made by the real
// generator from a seed, with the real computer player throughout (its
// planners, queries, searches, random stream, the line trace and the terrain
// probe real): the ratings made at take-over against an independent working
// of the rating rule, the plan's states in the order the plan takes them,
// the occupancy test mask at rest after every tick, and the give-up after
// 3000 ticks. The same turn runs at the levels a settings file may hold
// beyond 0-2 (-5 and 0x80000000), where every table look-up by level reads
// only masked guest memory. And the turn with the real turn control after
// the computer player in every tick, up to the strike's fragment row (the
// real one) over the planned target.
// Last whole turns through the real game_tick, every routine real, the menu
// driver too (it books the turn), but play_sound (a double: the sound driver
// is not started): a turn with the bouncing shot the only tool in stock from
// the take-over to the blast on the target, the turn's statistics and the
// game state's digest, a turn without stock passed with the placement tool,
// the 3000-tick timeout, and a walk attack with tool 6 whose walk back the
// rising dig cuts short.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/ai/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/game_state_region.h"
#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/main/startup_files.h"
#include "game/physics/animation_table.h"
#include "game/objects/entries.h"
#include "game/objects/fragment_record.h"
#include "game/sound/entries.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/ai/ai_fixture.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/landscape/landscape_round_fixture.h"
#include "tests/game/menu_pages_b/round_in_play.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/turn/tool_slot_selectors.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;

// A seed whose landscape places all 16 creatures (gravity 40).
constexpr u32 scene_seed = 2256916;

class computer_turn_scene : public landscape_round_fixture {
protected:
    void SetUp() override {
        landscape_round_fixture::SetUp();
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
// at that point the tick after the click: the row's last fragment 70 pixels
// above the landscape straight over the target.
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
        i32 last_x, last_y;
        u32 small_fragments;
    };
    std::vector<launch> launches;
    u32 tick = 0;
    pass_through row(
        fragment_row,
        [&](const recorded_call&) {
            launches.push_back({tick, read_i32(ts::target_cursor_x), read_i32(ts::target_cursor_y),
                                read_i32(cp::target_x), read_i32(cp::target_y), read_i32(cr::at(1) + cr::tool_state),
                                mem_read32(ts::controls_enabled), 0, 0, 0});
        },
        [&](const recorded_call&) {
            launches.back().last_x = read_i32(fragment_record::at(7) + fragment_record::x);
            launches.back().last_y = read_i32(fragment_record::at(7) + fragment_record::y);
            launches.back().small_fragments = mem_read32(turn_event_block::small_fragment_flag);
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
    EXPECT_EQ(l.last_x, l.target_x * 512);
    EXPECT_EQ(l.last_y, -70 * 512);
    EXPECT_EQ(l.small_fragments, 1u);
    EXPECT_EQ(l.controls, 0u);
    EXPECT_GT(click_tick, 0u);
    EXPECT_EQ(l.tick, click_tick + 1);
    EXPECT_EQ(trace.count("play_sound"), 1u);
}

}  // namespace

namespace {

using namespace ai_test;
namespace ts = turn_state_block;
namespace keys = key_state_snapshot;

constexpr u32 key_f9 = 0x43, key_f2 = 0x3c, key_f4 = 0x3e, key_up = 0x48, key_minus = 0x0c, key_digit_3 = 0x04;
constexpr i32 power_step = 2;

constexpr i32 placement_tool_state = 61;

// Every animation row standing in place with its event out of reach, the
// throw (row 5) from frame 40 to 48 at a quarter frame a tick with its event
// at 44.
void plant_animation_rows() {
    for (u32 s = 0; s < 70; ++s) {
        const u32 a = animation_table::at(s);
        const bool throw_row = s == 5;
        write_i32(a + animation_table::first_frame, throw_row ? 40 : 60);
        write_i32(a + animation_table::last_frame, throw_row ? 48 : 64);
        write_i32(a + animation_table::step, 4);
        write_i32(a + animation_table::event_frame, throw_row ? 44 : 999);
    }
}

// The same landscape and creatures, now through the real game_tick: every
// part of the game runs for real, the menu driver too, the computer player's
// keys read by turn control in the tick it presses them. Only play_sound has
// a double.
class computer_turn_game_tick_scene : public computer_turn_scene {
protected:
    void SetUp() override {
        computer_turn_scene::SetUp();
        trace.clear();  // the real functions from here on
        trace.pass(menu_tick, "menu_tick");
        for (u32 sheet : {sprite_files::sprite_sheet, sprite_files::sprite_sheet_mirror})
            for (u32 r = 0; r < sprite_files::sprite_sheet_rows; ++r)
                for (u32 c = 0; c < sprite_files::sprite_sheet_width; ++c)
                    mem_write8(sheet + sprite_files::sprite_sheet_width * r + c,
                               r % 16 >= 4 && c % 16 >= 2 && c % 16 < 6 ? 0x22 : landscape_map::empty);
        plant_animation_rows();
        turn_fixtures::plant_tool_slot_selectors();
        for (u32 n = 0; n < 16; ++n) {
            const u32 r = cr::at(n);
            mem_write32(r + cr::box_x, mem_read32(r + cr::x));
            mem_write32(r + cr::box_y, mem_read32(r + cr::y));
            mem_write32(r + cr::sprite_set, sprite_files::sprite_sheet);
            write_i32(r + cr::health, 100);
            // A tool state without standing poses: tool state 0 takes the
            // pose of the aim, which this scene's animation rows loop for
            // ever, holding the camera once a blast has stirred them.
            if (n != 0) write_i32(r + cr::tool_state, 15);
            if (mem_read32(r + cr::facing) == 0) write_i32(r + cr::facing, 1);
        }
        mem_write32(game_options_block::instant_replay_option, 0);
        // The round in play: turns of 60 seconds, the gravity the generated
        // landscape's own, and the game's first turn (no turn started yet).
        round_in_play::put_round_in_play({.turn_seconds = 60, .gravity = read_i32(ts::gravity), .turns_started = 0});
        mem_write32(ts::tool_timer_setting, 150);
        mem_write32(ts::input_blocked, 1);
        ASSERT_TRUE(call_guest(update_all_occupancy));
        write_i32(cp::team_control(0), 0);
        write_i32(cp::active, 0);
        ASSERT_TRUE(call_guest(reset_turn_state));
        mem_write32(ts::current_team, 3);
        ASSERT_TRUE(call_guest(select_next_creature));
        ASSERT_EQ(mem_read32(ts::current_creature), 0u);
        ASSERT_TRUE(call_guest(begin_turn));
        ASSERT_TRUE(call_guest(select_tool_0));
    }

    // What a tick leaves: the computer player's state and whether it is
    // active, the keys it pressed, the current creature's tool state and the
    // team whose turn it is.
    struct tick_record {
        i32 state, active;
        std::vector<u32> keys;
        i32 tool_state;
        u32 team;
        i32 power, shot_x;
    };

    // One game tick as the main loop runs it: no key held on the keyboard,
    // the button's last state kept.
    void tick() {
        ASSERT_TRUE(call_guest(game_tick)) << ticks;
        mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
        tick_record r{read_i32(cp::state),
                      read_i32(cp::active),
                      {},
                      read_i32(cr::at(mem_read32(ts::current_creature)) + cr::tool_state),
                      mem_read32(ts::current_team),
                      read_i32(ts::shot_power),
                      read_i32(bouncing_projectile_record::at(0) + bouncing_projectile_record::x)};
        for (u32 k = 0; k < keys::size; ++k)
            if (mem_read8(keys::at(k)) != 0) r.keys.push_back(k);
        record.push_back(r);
        for (u32 k = 0; k < keys::size; ++k) mem_write8(keys::at(k), 0);
        mem_write32(frame_globals_block::mouse_left_button_before, mem_read32(frame_globals_block::mouse_left_button));
        ++ticks;
    }
    // Ticks until team 0's turn has ended and team 1's has begun.
    void run_to_team_1(u32 limit) {
        while (ticks < limit && mem_read32(ts::current_team) != 1) tick();
        ASSERT_EQ(mem_read32(ts::current_team), 1u);
    }
    // The computer player's states while active, each once in the order met.
    std::vector<i32> states() const {
        std::vector<i32> out;
        for (const tick_record& r : record)
            if (r.active != 0 && std::find(out.begin(), out.end(), r.state) == out.end()) out.push_back(r.state);
        return out;
    }
    // The ticks in which a key was pressed.
    std::vector<u32> ticks_with_key(u32 key) const {
        std::vector<u32> out;
        for (u32 t = 0; t < record.size(); ++t)
            if (std::find(record[t].keys.begin(), record[t].keys.end(), key) != record[t].keys.end()) out.push_back(t);
        return out;
    }

    // Team 1's turn, played by a person: the computer player stays on through
    // the turn's input hold and lets go in the first tick that runs play.
    void expect_off_in_team_1s_first_running_tick() {
        while (ticks < 10000 && mem_read32(ts::input_blocked) != 0) {
            tick();
            EXPECT_EQ(read_i32(cp::active), 1) << ticks;
        }
        tick();
        EXPECT_EQ(read_i32(cp::active), 0);
    }

    u32 ticks = 0;
    std::vector<tick_record> record;
    // The sound driver is not started in this scene: the samples asked for
    // are recorded.
    recording_double sound_{play_sound};
};

// Without stock the computer player plans no shot: it passes with the
// placement tool, pressing F9 until the tool is in hand and then Space.
TEST_F(computer_turn_game_tick_scene, a_team_without_stock_passes_its_turn_with_the_placement_tool) {
    set_stock(0, 0);
    run_to_team_1(4000);
    const std::vector<i32> s = states();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(std::vector<i32>(s.end() - 3, s.end()), (std::vector<i32>{92, 800, 500}));
    const std::vector<u32> f9 = ticks_with_key(key_f9), space = ticks_with_key(keys::space);
    ASSERT_FALSE(f9.empty());
    ASSERT_FALSE(space.empty());
    for (u32 t : f9) EXPECT_NE(record[t - 1].tool_state, placement_tool_state) << t;
    EXPECT_EQ(record[f9.back()].tool_state, placement_tool_state);
    EXPECT_GT(space.front(), f9.back());
    EXPECT_EQ(record[space.front() - 1].tool_state, placement_tool_state);
    for (u32 t = f9.front(); t < record.size(); ++t) EXPECT_EQ(record[t].team, t < record.size() - 1 ? 0u : 1u);
    expect_off_in_team_1s_first_running_tick();
    EXPECT_EQ(mem_read32(round_timer::round_ticks_played), ticks) << "the round timer ran every tick";
    EXPECT_EQ(trace.count("menu_tick"), ticks);
}

// A plan that never ends (a state the machine leaves alone) runs into the
// 3000-tick timeout, which passes the turn the same way while the state
// stays as it is.
TEST_F(computer_turn_game_tick_scene, a_plan_that_never_ends_passes_the_turn_at_the_timeout) {
    write_i32(ts::turn_countdown, 100000);
    while (ticks < 200 && read_i32(cp::active) == 0) tick();
    ASSERT_EQ(read_i32(cp::active), 1);
    write_i32(cp::state, 961);
    const u32 take_over = ticks;
    run_to_team_1(take_over + 3500);
    const std::vector<u32> f9 = ticks_with_key(key_f9), space = ticks_with_key(keys::space);
    ASSERT_FALSE(f9.empty());
    ASSERT_FALSE(space.empty());
    // The 3000th counted tick is the take-over's 2999th after it; the tool
    // is driven from there, one key press in 16 ticks.
    const u32 timeout = take_over + 2999;
    EXPECT_GE(f9.front(), timeout);
    EXPECT_LT(f9.front(), timeout + 16);
    for (u32 t = take_over; t < record.size() - 1; ++t) EXPECT_EQ(record[t].state, 961) << t;
    EXPECT_EQ(record[f9.back()].tool_state, placement_tool_state);
    EXPECT_GT(space.front(), f9.back());
    expect_off_in_team_1s_first_running_tick();
}

// The whole turn with the bouncing shot as the only tool in stock: the
// take-over as input opens, the walk, the searches that find nothing, the
// bouncing shot planned and taken, its keys, the throw placed by the plan,
// the blast at the fuse's end on the target, and the next team's turn.
TEST_F(computer_turn_game_tick_scene, a_level_0_turn_with_the_bouncing_shot_only_hits_its_target) {
    set_stock(0, 0);
    set_stock(0, 2, 3);
    write_i32(cr::at(0) + cr::saved_timer_setting, 100);
    write_i32(ts::tool_timer_setting, 100);
    // The shot's record as the hook leaves it, and the steps it took.
    struct placed_shot {
        u32 tick;
        i32 x, y, speed_x, speed_y, fuse, steps;
    };
    std::vector<placed_shot> placed;
    pass_through place{
        ai_place_bouncing_shot, {}, [&](const recorded_call&) {
            const u32 r = bouncing_projectile_record::at(0);
            namespace bp = bouncing_projectile_record;
            placed.push_back({ticks, read_i32(r + bp::x), read_i32(r + bp::y), read_i32(r + bp::speed_x),
                              read_i32(r + bp::speed_y), read_i32(r + bp::timer), static_cast<i32>(regs.eax)});
        }};
    // 1. The take-over in the first tick after the turn's input hold.
    u32 open = 0;
    while (ticks < 200 && read_i32(cp::active) == 0) {
        if (mem_read32(ts::input_blocked) == 0 && open == 0) open = ticks + 1;
        tick();
    }
    ASSERT_EQ(read_i32(cp::active), 1);
    EXPECT_EQ(ticks, open);
    for (u32 n = 0; n < 16; ++n) EXPECT_EQ(mem_read32(cp::target_rating(n)), expected_rating(n, 0)) << n;
    const u32 take_over = ticks;
    run_to_team_1(4000);
    EXPECT_EQ(states(), (std::vector<i32>{1, 2, 5, 7, 8, 9, 10, 11, 90, 91, 92, 100, 0}));
    // 2. The walk with the arrow keys, to the spot the survey chose.
    u32 walk_end = take_over;
    for (u32 t = take_over; t < record.size(); ++t) {
        const bool walking = record[t].state == 5 || record[t].state == 7 || record[t].state == 8;
        for (u32 k : record[t].keys)
            if (k == keys::cursor_left || k == keys::cursor_right) {
                EXPECT_TRUE(walking || record[t].state == 100) << t;
            }
        if (walking) walk_end = t;
    }
    EXPECT_FALSE(ticks_with_key(keys::cursor_left).empty());
    EXPECT_EQ(read_i32(cr::at(0) + cr::x) / 512, read_i32(cp::walk_spot_x));
    // 3. The bouncing shot (tool 4) planned and taken: F2 with the fuse's
    // digit (140 ticks rounded to 3 s) and minus for its mode, pressed every
    // 16 ticks until the tool and its settings are in hand.
    EXPECT_EQ(read_i32(cp::plan_tool), 4);
    EXPECT_EQ(read_i32(cp::plan_parameter), 140);
    const std::vector<u32> f2 = ticks_with_key(key_f2);
    ASSERT_FALSE(f2.empty());
    EXPECT_GT(f2.front(), walk_end);
    EXPECT_EQ(record[f2.front()].keys, (std::vector<u32>{key_digit_3, key_minus, key_f2}));
    for (u32 i = 1; i < f2.size(); ++i) EXPECT_EQ(f2[i], f2[i - 1] + 16);
    EXPECT_EQ(record[f2.back()].tool_state, 4);
    // 4. Eight ticks with the tool in hand, then the turn and the aim, and
    // Space held until the power reaches the plan's.
    const std::vector<u32> up = ticks_with_key(key_up), space = ticks_with_key(keys::space);
    ASSERT_FALSE(up.empty());
    ASSERT_FALSE(space.empty());
    const std::vector<u32> right = ticks_with_key(keys::cursor_right);
    const u32 first_aim_key = std::min(up.front(), right.empty() ? up.front() : right.front());
    EXPECT_EQ(first_aim_key, f2.back() + 9);
    EXPECT_EQ(read_i32(cr::at(0) + cr::facing), read_i32(cp::plan_facing));
    EXPECT_GT(space.front(), up.back());
    for (u32 i = 1; i < space.size(); ++i) EXPECT_EQ(space[i], space[i - 1] + 1);
    const i32 release_power = record[space.back()].power;
    EXPECT_GE(release_power, read_i32(cp::plan_power));
    EXPECT_LT(release_power - power_step, read_i32(cp::plan_power));
    // 5. The throw: the hook places the shot at the plan's start and speed
    // stepped n ticks (position first, then speed), the fuse shortened by n.
    ASSERT_EQ(placed.size(), 1u);
    const placed_shot& p = placed[0];
    const i64 n = p.steps;
    ASSERT_GE(n, 1);
    const i64 ax = read_i32(cp::shot_accel_x), ay = read_i32(cp::shot_accel_y);
    const i64 vx = read_i32(cp::shot_speed_x), vy = read_i32(cp::shot_speed_y);
    EXPECT_EQ(p.x, read_i32(cp::shot_x) + n * vx + ax * n * (n - 1) / 2);
    EXPECT_EQ(p.y, read_i32(cp::shot_y) + n * vy + ay * n * (n - 1) / 2);
    EXPECT_EQ(p.speed_x, vx + n * ax);
    EXPECT_EQ(p.speed_y, vy + n * ay);
    EXPECT_EQ(p.fuse, read_i32(cp::plan_parameter) - p.steps);
    // 6. It goes off at the fuse's end (the launch tick its first, the shot
    // moving in it already), within 8 px of the target, which takes blast
    // damage.
    u32 gone = p.tick;
    while (gone < record.size() && record[gone].shot_x != 0) ++gone;
    EXPECT_EQ(gone, p.tick + static_cast<u32>(p.fuse) - 1);
    EXPECT_LT(read_i32(cp::plan_miss), 64);
    const u32 target = mem_read32(cp::plan_target);
    EXPECT_EQ(target / 4, 1u);
    EXPECT_LT(read_i32(cr::at(target) + cr::health), 100);
    expect_off_in_team_1s_first_running_tick();
    // The menu driver booked the turn once team 1's began: one turn of
    // creature 0, the health each creature lost, and what it dealt to the
    // other teams.
    EXPECT_GE(round_in_play::expect_turn_booked(0), 1);
    // The same game state natively and on Windows (end_of_round, called by
    // the menu driver every tick of play, leaves turn_passed_flag at 0).
    EXPECT_EQ(mem_read32(ts::turn_passed_flag), 0u);
    EXPECT_EQ(guest_sha1(game_state_region::first, game_state_region::size),
              "b478efb7f1094301fcd5cd7bd14c9d774f0a5efd");
}

// Level 0 with only tool 6 in stock and an enemy of health 19 within its
// reach on level ground: the walk attack is planned rightward (state 2), 950
// walks the creature there with Right, 955 takes tool state 25 by keys and
// presses Space, and 960 presses Left toward the retreat column the plan
// found beyond 64 pixels. Tool 6 is the rising dig, though: the creature is in
// its action while 960 presses Left, so the walk stalls out in 8 ticks, and
// the dig's start ends the turn's tool use, after which ai_tick no longer
// steps the plan. State 0 is never reached: the turn passes at the settle
// countdown's end with the plan in 960 and the creature where it struck.
TEST_F(computer_turn_game_tick_scene, a_level_0_walk_attack_with_tool_6_strikes_and_the_turn_passes_in_the_walk_back) {
    set_stock(0, 0);
    set_stock(0, 6, 3);
    const u32 me = 0, enemy = 4;
    const i32 column = 400, ground = 300, enemy_column = column + 30;
    // Level ground from 150 pixels left to 150 right of the creature, the
    // other creatures beyond it.
    landscape_fixtures::level_ground(column - 150, column + 150, ground);
    for (u32 n = 1; n < 16; ++n) {
        const i32 x = read_i32(cr::at(n) + cr::x) / 512;
        if (x > column - 160 && x < column + 160)
            write_i32(cr::at(n) + cr::x, (column + 200 + static_cast<i32>(n) * 3) * 512);
    }
    const auto stand = [=](u32 n, i32 c) {
        write_i32(cr::at(n) + cr::x, c * 512 + 256);
        write_i32(cr::at(n) + cr::y, (ground - 1) * 512);
    };
    stand(me, column);
    stand(enemy, enemy_column);
    write_i32(cr::at(enemy) + cr::health, 19);
    for (u32 n = 0; n < 16; ++n) {
        mem_write32(cr::at(n) + cr::box_x, mem_read32(cr::at(n) + cr::x));
        mem_write32(cr::at(n) + cr::box_y, mem_read32(cr::at(n) + cr::y));
    }
    ASSERT_TRUE(call_guest(update_all_occupancy));
    // The rising dig's action runs to its event.
    const u32 dig = animation_table::at(26);
    write_i32(dig + animation_table::first_frame, 0);
    write_i32(dig + animation_table::last_frame, 8);
    write_i32(dig + animation_table::event_frame, 4);
    std::vector<i32> columns, actions;
    while (ticks < 2000 && mem_read32(ts::current_team) == 0) {
        tick();
        columns.push_back(read_i32(cr::at(me) + cr::x) / 512);
        actions.push_back(read_i32(cr::at(me) + cr::action_state));
    }
    ASSERT_EQ(mem_read32(ts::current_team), 1u);
    EXPECT_EQ(states(), (std::vector<i32>{1, 2, 950, 955, 960}));
    // The plan: the enemy met within 8 pixels, the retreat beyond 64.
    const i32 attack = read_i32(cp::attack_column), retreat = read_i32(cp::retreat_column);
    EXPECT_EQ(read_i32(cp::victim_health), 19);
    EXPECT_GT(attack, enemy_column - 8);
    EXPECT_LT(attack, enemy_column);
    EXPECT_LT(retreat, attack - 64);
    // 950: Right until the creature stands at the attack column.
    const auto ticks_in = [this](i32 state) {
        std::vector<u32> out;
        for (u32 t = 0; t < record.size(); ++t)
            if (record[t].active != 0 && record[t].state == state) out.push_back(t);
        return out;
    };
    const std::vector<u32> walk = ticks_in(950), strike = ticks_in(955), back = ticks_in(960);
    ASSERT_FALSE(walk.empty());
    ASSERT_FALSE(strike.empty());
    ASSERT_FALSE(back.empty());
    for (u32 t : walk)
        for (u32 k : record[t].keys) EXPECT_EQ(k, keys::cursor_right) << t;
    EXPECT_FALSE(ticks_with_key(keys::cursor_right).empty());
    EXPECT_LE(std::abs(columns[strike.front()] - attack), 2);
    // 955: tool state 25 driven, then Space in the tick it is in hand.
    // F4 at the 16th call takes tool 6 in hand; Space in the next tick
    // uses it (turn control takes the press), the dig's action starting.
    for (u32 t : strike) EXPECT_EQ(record[t].keys, t == strike.back() ? std::vector<u32>{key_f4} : std::vector<u32>{});
    EXPECT_EQ(strike.size(), 17u);
    EXPECT_EQ(record[strike.back()].tool_state, 25);
    EXPECT_NE(actions[back.front() - 1], 26);
    EXPECT_EQ(actions[back.front()], 26);
    EXPECT_EQ(read_i32(tool_stock_table::at(0, 6)), 2);
    EXPECT_EQ(read_i32(cr::at(me) + cr::action_state), 0);  // the dig has run
    // 960: Left for the 8 ticks of the stall, the creature held by its action.
    const std::vector<u32> left = ticks_with_key(keys::cursor_left);
    EXPECT_EQ(left.size(), 8u);
    for (u32 t : left) EXPECT_NE(std::find(back.begin(), back.end(), t), back.end()) << t;
    for (u32 t : back) EXPECT_EQ(columns[t], columns[strike.back()]) << t;
    EXPECT_EQ(record.back().state, 960);
    EXPECT_NE(read_i32(cp::state), 0);
    expect_off_in_team_1s_first_running_tick();
}

}  // namespace
