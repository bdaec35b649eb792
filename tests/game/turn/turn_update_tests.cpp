// The turn update tick by tick with recording doubles on its callees: the
// turn-over test, the countdown cues and the time-up, the after-use time and
// blocked input, the order of the private steps, Del, C and the target tools,
// a busy creature, the idle action, the charge and the shot (a held charge
// fires by itself in its 68th tick at 152), the aim and tool-choice gate,
// walking and the jump's start, Alt+M and the flags of a creature that acted.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/computer_player.h"
#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace keys = key_state_snapshot;
namespace rg = round_globals_block;

// Creatures are numbered by fours within their teams, so 5 belongs to team 1; the switch double
// below works out the team the same way, as the number divided by 4.
constexpr u32 creature = 5, team = 1;
const u32 record = cr::at(creature);
constexpr u32 key_c = 0x2e, key_m = 0x32, key_del = 0x53;
// Returned by the creature_pan double and looked for in EDX of play_sound, which shows that the
// pan is handed from one call to the next.
constexpr u32 pan = 0x77;
// Left in the mask before each case; reading it again afterwards tells that the walking block did
// not run.
constexpr u16 mask_before = 0x1234;

// Writes the key's byte in the snapshot table. It stays as it is over later ticks until a test or
// the code under test clears it, which is how a held key is played.
void hold(u32 scancode, bool down = true) { mem_write8(keys::at(scancode), down ? 1 : 0); }
bool held(u32 scancode) { return mem_read8(keys::at(scancode)) != 0; }

using trace_list = std::vector<std::string>;

class turn_update_test : public game_fixture {
protected:
    // The test state below is static and shared by all tests of the class, so each test has to
    // start by resetting it. ground_blocked at 1 means that the creature has ground under its
    // feet.
    void SetUp() override {
        game_fixture::SetUp();
        trace.clear();
        random_result = 0;
        ground_blocked = 1;
        aim_acts = false;
        switch_order.clear();
        power_at_use.clear();
        install_doubles();
        active_turn();
    }
    void TearDown() override {
        // The doubles go before the fixture does: destroying one puts the real function back into
        // its slot.
        doubles.clear();
        game_fixture::TearDown();
    }

    // An active turn of creature 5, at rest on its feet with tool 0 in hand,
    // long before its time runs out, no key down.
    void active_turn() {
        // Tests also call this between the cases of a table. It restores only the words written
        // here: a case that touches others, such as the timer stop, the after-use countdown or the
        // charge latch, has to set them itself or else inherits them from the case before.
        for (u32 s = 0; s < keys::size; ++s) mem_write8(keys::at(s), 0);
        mem_write32(ts::current_creature, creature);
        mem_write32(ts::current_team, team);
        mem_write32(ts::controls_enabled, 1);
        mem_write32(ts::input_blocked, 0);
        // 1000 lies above the last 300 ticks with their cues and above the 150 ticks at which the
        // idle count stops. The turn update does not count it down, so a loop of many ticks keeps
        // running at 1000.
        write_i32(ts::turn_countdown, 1000);
        mem_write32(ts::camera_hold, 0);
        write_i32(ts::shot_power, 16);
        mem_write32(settings_image::turn_time_option, 30);
        mem_write32(record + cr::x, 300 * 512 + 100);
        mem_write32(record + cr::y, 200 * 512 + 300);
        mem_write32(record + cr::facing, 1);
        mem_write32(record + cr::action_state, 0);
        mem_write32(record + cr::fall_counter, 0);
        mem_write32(record + cr::speed_y, 0);
        mem_write32(record + cr::tool_state, 0);
        mem_write32(ts::current_tool, 0);
        mem_write32(ts::idle_action_ticks, 100);
        mem_write16(occupancy_test_mask, mask_before);
        // -1 counts as having the tool; only a stock of 0 stops a charge or the cord check in the
        // cases below.
        for (u32 t = 0; t < tool_stock_table::tool_count; ++t)
            for (u32 k = 0; k < tool_stock_table::team_count; ++k) mem_write32(tool_stock_table::at(k, t), 0xffffffffu);
    }

    void install_doubles() {
        // Callees that return nothing leave EAX changed, as they may.
        for (auto [slot, name] : std::initializer_list<std::pair<recompiled_fn*, const char*>>{
                 {&end_turn, "end_turn"},
                 {&launch_jump, "launch_jump"},
                 {&end_tool_move, "end_tool_move"},
                 {&update_teleport_tool, "update_teleport_tool"},
                 {&update_strike_tool, "update_strike_tool"},
                 {&take_mouse_target, "take_mouse_target"},
                 {&check_cord_drop, "check_cord_drop"},
                 {&cycle_label_mode, "cycle_label_mode"},
                 {&camera_to_current_creature, "camera_to_current_creature"},
                 {&perform_space_action, "perform_space_action"},
                 {&choose_tool, "choose_tool"},
                 {&walk_creature, "walk_creature"},
                 {&post_message, "post_message"},
             })
            watch(*slot, name, [](const recorded_call&) { regs.eax = 0xeeee0001; });
        watch(creature_pan, "creature_pan", [](const recorded_call&) { regs.eax = pan; });
        // Spoils the four registers, so a turn update that kept a value in one of them across the
        // sound would go wrong here.
        watch(play_sound, "play_sound",
              [](const recorded_call&) { regs.eax = regs.ebx = regs.ecx = regs.edx = 0xdddd0000; });
        // Does the work instead of only recording it, since tests read the facing afterwards: 0
        // becomes -1, any other value is kept.
        watch(face_left_if_unset, "face_left_if_unset", [](const recorded_call&) {
            regs.eax = mem_read32(ts::current_creature) * cr::size;
            if (mem_read32(cr::first + regs.eax + cr::facing) == 0)
                mem_write32(cr::first + regs.eax + cr::facing, 0xffffffffu);
        });
        watch(random_range, "random_range", [](const recorded_call&) {
            regs.eax = random_result;
            regs.edx = 0xdddd0001;
        });
        watch(point_blocked, "point_blocked", [](const recorded_call&) {
            regs.eax = ground_blocked;
            regs.edx = 0xdddd0002;
        });
        watch(aim_with_keys, "aim_with_keys", [](const recorded_call&) {
            if (aim_acts) mem_write32(ts::acted_this_tick, 1);
            regs.eax = 0xeeee0002;
        });
        // Notes the power at the moment of the shot; the double does not reset it, so tests that
        // go on after a shot still find the old power there.
        watch(use_tool, "use_tool", [](const recorded_call&) {
            power_at_use.push_back(read_i32(ts::shot_power));
            regs.eax = 0xeeee0003;
        });
        // Takes the next creature from the front of switch_order and sets creature and team
        // together. An empty list gives creature 0 of team 0, so a test that expects many switches
        // has to supply enough entries.
        watch(switch_to_next_creature, "switch_to_next_creature", [](const recorded_call&) {
            const u32 next = switch_order.empty() ? 0 : switch_order.front();
            if (!switch_order.empty()) switch_order.erase(switch_order.begin());
            mem_write32(ts::current_creature, next);
            mem_write32(ts::current_team, next / 4);
        });
    }

    // Files the double under its name and enters that name in the trace before the behaviour runs,
    // so the trace is in call order.
    void watch(recompiled_fn& slot, const std::string& name, recording_double::behaviour run) {
        auto& d = doubles[name];
        d = std::make_unique<recording_double>(slot, 0, [name, run](const recorded_call& c) {
            trace.push_back(name);
            run(c);
        });
    }
    // The real function of the folder in place of its double.
    void use_real(const std::string& name) { doubles.erase(name); }
    const recording_double& called(const std::string& name) { return *doubles.at(name); }
    // Counts in the trace, so it starts again at 0 after trace.clear(); the count() of a double
    // from called() runs on through the whole test, which is why some tests note it before a tick.
    u32 count(const std::string& name) const {
        u32 n = 0;
        for (const std::string& t : trace) n += t == name;
        return n;
    }

    // One game tick's call; the cycle budget it counted down is returned.
    i32 tick() {
        // The budget is filled up anew for each call, so the difference returned is this tick's
        // alone. The register check makes each tick of the long loops a test of the preserved
        // registers too.
        cycle_budget = 1000;
        EXPECT_TRUE(call_guest(turn_update));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return 1000 - cycle_budget;
    }
    // game_tick's count-down of camera_hold between two calls.
    static void count_camera_hold_down() {
        // Stops at 0. Going below would give -1, which the turn-over test still takes for a hold.
        if (mem_read32(ts::camera_hold) != 0) mem_write32(ts::camera_hold, mem_read32(ts::camera_hold) - 1);
    }

    // Static because the behaviours are lambdas without captures and could not reach members of
    // the object.
    static inline trace_list trace;
    static inline u32 random_result, ground_blocked;
    static inline bool aim_acts;
    static inline std::vector<u32> switch_order;
    static inline std::vector<i32> power_at_use;
    std::map<std::string, std::unique_ptr<recording_double>> doubles;
};

// ---- the end of a turn, the cues and the time-up ---------------------------

TEST_F(turn_update_test, the_turn_is_handed_on_once_the_camera_is_free) {
    struct over_case {
        const char* name;
        i32 camera_hold;
        u32 controls;
        i32 countdown;
        u32 time_up_posted;
        bool ends;
    };
    // The turn ends when the camera hold is exactly 0 and either the controls are off or the time
    // is 0 with its message posted. The last five rows each miss a part of this.
    const over_case cases[] = {
        {"controls off", 0, 0, 500, 0, true},
        {"time up and posted", 0, 1, 0, 1, true},
        {"controls off and time up", 0, 0, 0, 1, true},
        {"the camera still held", 3, 0, 500, 0, false},
        {"a negative camera hold is still a hold", -1, 0, 500, 0, false},
        {"time up, message not yet posted", 0, 1, 0, 0, false},
        {"posted but time left", 0, 1, 500, 1, false},
        {"playing on", 0, 1, 500, 0, false},
    };
    for (const over_case& c : cases) {
        SCOPED_TRACE(c.name);
        active_turn();
        write_i32(ts::camera_hold, c.camera_hold);
        mem_write32(ts::controls_enabled, c.controls);
        write_i32(ts::turn_countdown, c.countdown);
        mem_write32(ts::time_up_posted, c.time_up_posted);
        // Blocked input lets the tick return early; the turn-over test comes before that point, so
        // end_turn is still the first call.
        mem_write32(ts::input_blocked, 1);
        trace.clear();
        tick();
        EXPECT_EQ(count("end_turn"), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(trace.front(), "end_turn");
            EXPECT_EQ(called("end_turn").calls().back().return_address, turn_update_address);
        }
    }
}

TEST_F(turn_update_test, the_countdown_cue_sounds_in_the_last_six_seconds) {
    struct cue_case {
        i32 countdown;
        u32 stopped;
        bool cue;
    };
    // A cue needs a countdown of at most 300 that divides evenly by 50, with the timer running:
    // 300, 250 and so on down to 50 make six. -50 passes the same test, -49 leaves a remainder.
    const cue_case cases[] = {
        {300, 0, true}, {250, 0, true},  {200, 0, true},  {150, 0, true},  {100, 0, true},
        {50, 0, true},  {299, 0, false}, {301, 0, false}, {350, 0, false}, {1000, 0, false},
        {1, 0, false},  {300, 1, false}, {50, 1, false},  {-50, 0, true},  {-49, 0, false},
    };
    for (const cue_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.countdown) + (c.stopped ? ", timer stopped" : ""));
        active_turn();
        write_i32(ts::turn_countdown, c.countdown);
        mem_write32(ts::turn_timer_stopped, c.stopped);
        const u32 sounds = called("play_sound").count(), pans = called("creature_pan").count();
        tick();
        ASSERT_EQ(called("play_sound").count(), sounds + (c.cue ? 1 : 0));
        if (!c.cue) continue;
        ASSERT_EQ(called("creature_pan").count(), pans + 1);
        EXPECT_EQ(called("creature_pan").calls().back().registers.eax, creature);
        const guest_registers& r = called("play_sound").calls().back().registers;
        EXPECT_EQ(r.eax, 30u);
        EXPECT_EQ(r.edx, pan);
        EXPECT_EQ(r.ebx, 255u);
        EXPECT_EQ(r.ecx, creature);
    }
}

TEST_F(turn_update_test, time_up_posts_its_message_and_sample_once_and_then_ends_the_turn) {
    write_i32(ts::turn_countdown, 0);
    mem_write32(ts::placement_tool_active, 1);
    tick();
    ASSERT_EQ(called("post_message").count(), 1u);
    const guest_registers& m = called("post_message").calls()[0].registers;
    EXPECT_EQ(m.eax, text_line_table::time_out_line);
    EXPECT_EQ(m.edx, 0u);
    EXPECT_EQ(m.ebx, 50u);
    // 0 divides by 50 as well, but the one sound of the tick is 45, so the countdown cue leaves 0
    // out.
    ASSERT_EQ(called("play_sound").count(), 1u);
    EXPECT_EQ(called("play_sound").calls()[0].registers.eax, 45u);
    EXPECT_EQ(called("play_sound").calls()[0].registers.edx, pan);
    EXPECT_EQ(called("play_sound").calls()[0].registers.ecx, creature);
    EXPECT_EQ(mem_read32(ts::time_up_posted), 1u);
    EXPECT_EQ(mem_read32(ts::camera_hold), 50u);
    // The block set here works from the next tick on; the rest of this tick still runs, as
    // end_tool_move shows.
    EXPECT_EQ(mem_read32(ts::input_blocked), 1u);
    EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 1u);
    EXPECT_EQ(mem_read32(ts::placement_tool_active), 0u);
    EXPECT_EQ(count("end_tool_move"), 1u) << "the tick goes on after the time-up";

    // The following ticks return at the blocked input until the camera is
    // free; then the turn is handed on.
    for (int t = 0; t < 50; ++t) {
        trace.clear();
        // The hold is lowered before each tick: from 50 it is 49 in round 0 and 1 in round 48, and
        // in round 49 it reaches 0, so that tick is the one to hand the turn on.
        count_camera_hold_down();
        tick();
        if (t < 49) {
            EXPECT_TRUE(trace.empty()) << "tick " << t;
        }
    }
    EXPECT_EQ(trace, trace_list{"end_turn"});
    EXPECT_EQ(called("post_message").count(), 1u);
    EXPECT_EQ(called("play_sound").count(), 1u);
}

TEST_F(turn_update_test, no_time_up_while_the_camera_is_held_or_after_it_was_posted) {
    // Each pair breaks one condition of the time-up. In the second the turn is over and end_turn
    // is called, but the message must not come again.
    for (auto [hold, posted] : {std::pair{7u, 0u}, {0u, 1u}}) {
        active_turn();
        write_i32(ts::turn_countdown, 0);
        mem_write32(ts::camera_hold, hold);
        mem_write32(ts::time_up_posted, posted);
        mem_write32(ts::controls_enabled, 1);
        trace.clear();
        tick();
        EXPECT_EQ(count("post_message"), 0u);
        EXPECT_EQ(mem_read32(ts::input_blocked), 0u);
    }
}

TEST_F(turn_update_test, an_unlimited_turn_time_pins_the_countdown_in_active_ticks_only) {
    mem_write32(settings_image::turn_time_option, 70);
    // From 1000, 300 or 1, an active tick puts the countdown to 3549 with the option at 70.
    // Blocked input returns before this, so 200 stays, and at 69 the time is an ordinary limit
    // again.
    for (i32 countdown : {1000, 300, 1}) {
        write_i32(ts::turn_countdown, countdown);
        tick();
        EXPECT_EQ(read_i32(ts::turn_countdown), 3549);
    }
    write_i32(ts::turn_countdown, 200);
    mem_write32(ts::input_blocked, 1);
    tick();
    EXPECT_EQ(read_i32(ts::turn_countdown), 200);
    mem_write32(settings_image::turn_time_option, 69);
    mem_write32(ts::input_blocked, 0);
    tick();
    EXPECT_EQ(read_i32(ts::turn_countdown), 200);
}

// ---- the after-use time and blocked input ----------------------------------

TEST_F(turn_update_test, the_after_use_time_keeps_the_controls_on_and_then_blocks_the_input) {
    mem_write32(ts::controls_enabled, 0);
    mem_write32(ts::camera_hold, 9);  // no hand-over meanwhile
    // Starts blocked, so that the 0 read after the first two ticks proves that the after-use time
    // opens the input again.
    mem_write32(ts::input_blocked, 1);
    write_i32(ts::after_use_countdown, 3);
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        hold(keys::space);
        mem_write32(turn_event_block::after_use_flag, 0);
        trace.clear();
        tick();
        EXPECT_EQ(read_i32(ts::after_use_countdown), 2 - t);
        EXPECT_EQ(mem_read32(turn_event_block::after_use_flag), 1u);
        EXPECT_FALSE(held(keys::space)) << "Space is cleared";
        // The countdown goes 2, 1, 0. At 2 and 1 the controls are on and the input open; the tick
        // that reaches 0 turns both round and still sets the flag and clears Space.
        const bool last = t == 2;
        EXPECT_EQ(mem_read32(ts::controls_enabled), last ? 0u : 1u);
        EXPECT_EQ(mem_read32(ts::input_blocked), last ? 1u : 0u);
        EXPECT_EQ(count("end_tool_move"), last ? 0u : 1u) << "the last tick returns at the blocked input";
    }
    // One more tick finds the countdown at 0 and leaves it there. Controls are off now, but the
    // camera hold is still 9, since nothing lowers it here, so end_turn is not called either.
    trace.clear();
    tick();
    EXPECT_EQ(read_i32(ts::after_use_countdown), 0);
    EXPECT_TRUE(trace.empty());
}

TEST_F(turn_update_test, blocked_input_only_clears_the_walking_flag) {
    mem_write32(ts::input_blocked, 1);
    mem_write32(ts::camera_hold, 4);
    mem_write32(record + cr::walking, 1);
    mem_write32(rg::creature_switch_delay, 10);
    mem_write32(ts::acted_this_tick, 1);
    for (u32 s : {keys::space, keys::enter, keys::cursor_left, key_del, key_c, keys::alt, key_m}) hold(s);
    write_i32(ts::turn_countdown, 250);
    mem_write32(ts::turn_timer_stopped, 1);
    const guest_memory_snapshot snapshot(0x400000, 0x700000);
    EXPECT_EQ(tick(), 1) << "the way to the exit";
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(mem_read32(record + cr::walking), 0u);
    // Over the whole range the walking flag is the one change apart from the stack. In particular
    // the switch delay of 10 is not counted down, which the tick of a busy creature does do.
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 256, 256}, {record + cr::walking, 4}}), "");
}

// ---- the private steps and the simple keys ---------------------------------

TEST_F(turn_update_test, a_quiet_tick_runs_the_private_steps_then_aims_and_chooses) {
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(trace, (trace_list{"end_tool_move", "update_teleport_tool", "update_strike_tool", "take_mouse_target",
                                 "aim_with_keys", "choose_tool"}));
    for (const char* name : {"end_tool_move", "take_mouse_target", "aim_with_keys", "choose_tool"}) {
        const recorded_call& c = called(name).calls().back();
        EXPECT_EQ(c.return_address, turn_update_address) << name;
        EXPECT_EQ(c.registers.esi, creature) << name << " gets the current creature in ESI";
    }
    // The walking block runs even with no cursor key down; it leaves the mask on all creatures
    // instead of the 0x1234 set before.
    EXPECT_EQ(mem_read16(occupancy_test_mask), occupancy_mask::every_creature);
}

TEST_F(turn_update_test, an_armed_cord_checks_its_drop_while_the_team_has_cords) {
    struct cord_case {
        u32 cord_state;
        i32 stock;
        bool checked;
    };
    const cord_case cases[] = {{1, -1, true}, {1, 2, true}, {1, 0, false}, {0, 2, false}, {2, 2, false}};
    for (const cord_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cord_state) + " / " + std::to_string(c.stock));
        active_turn();
        mem_write32(ts::current_tool, 15);
        mem_write32(ts::cord_state, c.cord_state);
        write_i32(tool_stock_table::at(team, 15), c.stock);
        mem_write32(tool_stock_table::at(team + 1, 15), 0);
        trace.clear();
        tick();
        EXPECT_EQ(count("check_cord_drop"), c.checked ? 1u : 0u);
        if (c.checked) {
            EXPECT_EQ(trace[4], "check_cord_drop") << "after the mouse target";
        }
    }
}

TEST_F(turn_update_test, del_c_and_the_target_tools) {
    hold(key_del);
    mem_write32(ts::camera_hold, 2);
    tick();
    EXPECT_EQ(count("cycle_label_mode"), 0u) << "only with the camera free";
    mem_write32(ts::camera_hold, 0);
    tick();
    EXPECT_EQ(count("cycle_label_mode"), 1u);
    hold(key_del, false);

    trace.clear();
    hold(key_c);
    tick();
    EXPECT_EQ(count("camera_to_current_creature"), 1u);
    hold(key_c, false);

    // With no target point, Space is taken away from the tools in states 22 and 38 and left to
    // state 43, whose charge the test of the targeted tool follows.
    for (u32 state : {22u, 38u, 43u}) {
        SCOPED_TRACE(state);
        active_turn();
        mem_write32(record + cr::tool_state, state);
        mem_write32(ts::target_point_x, 0);
        hold(keys::space);
        tick();
        EXPECT_EQ(held(keys::space), state == 43);
    }
}

TEST_F(turn_update_test, del_held_steps_the_labels_once_every_12_ticks) {
    use_real("cycle_label_mode");
    hold(key_del);
    std::vector<int> steps;
    for (int t = 1; t <= 40; ++t) {
        const i32 before = read_i32(ts::label_mode);
        tick();
        if (read_i32(ts::label_mode) != before) steps.push_back(t);
        count_camera_hold_down();
    }
    // The step leaves a camera hold that must run out before Del is looked at again. Stepping in
    // tick 1 and next in tick 13 means twelve countdowns, one after each tick; without them the
    // hold would last and the steps would stop.
    EXPECT_EQ(steps, (std::vector<int>{1, 13, 25, 37}));
    // The mode goes round in three steps, so the third brings back 0 and the fourth gives 1.
    EXPECT_EQ(read_i32(ts::label_mode), 1) << "four steps from 0";
}

TEST_F(turn_update_test, a_busy_creature_handles_no_key) {
    struct busy_case {
        const char* name;
        u32 action, jump_counter;
        bool busy;
    };
    // Action 0 is busy only with a jump winding up, action 15 not even then, and actions 7 and 16
    // are busy by themselves. The jump counter alone calls launch_jump, busy or not.
    const busy_case cases[] = {
        {"still", 0, 0, false},
        {"the idle action", 15, 0, false},
        {"the idle action in a jump", 15, 8, false},
        {"still, a jump winding up", 0, 8, true},
        {"another action", 7, 0, true},
        {"action 16", 16, 0, true},
    };
    for (const busy_case& c : cases) {
        SCOPED_TRACE(c.name);
        active_turn();
        mem_write32(record + cr::action_state, c.action);
        mem_write32(record + cr::fall_counter, c.jump_counter);
        mem_write32(record + cr::walking, 1);
        mem_write32(record + cr::motion_word, 99);
        mem_write32(rg::creature_switch_delay, 5);
        for (u32 s : {keys::space, keys::cursor_left, keys::enter}) hold(s);
        trace.clear();
        tick();
        EXPECT_EQ(count("launch_jump"), c.jump_counter != 0 ? 1u : 0u);
        EXPECT_EQ(count("aim_with_keys"), c.busy ? 0u : 1u);
        EXPECT_EQ(read_i32(ts::shot_power), c.busy ? 16 : 18);
        EXPECT_EQ(mem_read32(record + cr::walking), c.busy ? 1u : 0u);
        EXPECT_EQ(mem_read32(record + cr::motion_word), c.busy ? 99u : 0u);
        EXPECT_EQ(mem_read32(rg::creature_switch_delay), 4u) << "counted down either way";
    }
}

TEST_F(turn_update_test, the_jump_is_launched_for_the_creature_of_the_tick) {
    mem_write32(record + cr::fall_counter, 70);
    mem_write32(cr::at(creature + 1) + cr::fall_counter, 0);
    tick();
    ASSERT_EQ(called("launch_jump").count(), 1u);
    EXPECT_EQ(called("launch_jump").calls()[0].registers.eax, creature);
}

TEST_F(turn_update_test, a_creature_left_alone_starts_the_idle_action_in_its_501st_tick) {
    mem_write32(ts::idle_action_ticks, 500);
    mem_write32(record + cr::animation_phase, 0x30);
    int started = 0;
    // Tick 1 lowers 500 to 499 and tick 500 reaches 0; the action starts only when a tick finds 0,
    // hence 501. The bound of 600 ends the loop should the action fail to start.
    for (int t = 1; t <= 600 && started == 0; ++t) {
        tick();
        if (mem_read32(record + cr::action_state) == 15) started = t;
    }
    EXPECT_EQ(started, 501);
    EXPECT_EQ(mem_read32(record + cr::animation_phase), 0u);
    EXPECT_EQ(mem_read32(ts::idle_action_ticks), 500u);
}

TEST_F(turn_update_test, the_idle_count_runs_only_with_more_than_150_ticks_left) {
    struct idle_case {
        const char* name;
        i32 countdown, idle;
        u32 controls, jump_counter, action;
        i32 idle_after;
        u32 action_after;
    };
    // A countdown of 151 still lets the idle count run, 150 does not. 0 or less starts the action
    // and reloads 500, while 1 only drops to 0. With action 15 already running in a jump, the
    // count goes on down to -1.
    const idle_case cases[] = {
        {"151 ticks left", 151, 10, 1, 0, 0, 9, 0},
        {"150 ticks left", 150, 10, 1, 0, 0, 10, 0},
        {"at 0: the idle action", 1000, 0, 1, 0, 0, 500, 15},
        {"below 0 too", 1000, -4, 1, 0, 0, 500, 15},
        {"at 1: not yet", 1000, 1, 1, 0, 0, 0, 0},
        {"during the idle action in a jump: counted, not restarted", 1000, 0, 1, 8, 15, -1, 15},
    };
    for (const idle_case& c : cases) {
        SCOPED_TRACE(c.name);
        active_turn();
        write_i32(ts::turn_countdown, c.countdown);
        write_i32(ts::idle_action_ticks, c.idle);
        mem_write32(ts::controls_enabled, c.controls);
        mem_write32(record + cr::fall_counter, c.jump_counter);
        mem_write32(record + cr::action_state, c.action);
        tick();
        EXPECT_EQ(read_i32(ts::idle_action_ticks), c.idle_after);
        EXPECT_EQ(mem_read32(record + cr::action_state), c.action_after);
    }
}

// ---- the charge and the shot -----------------------------------------------

TEST_F(turn_update_test, a_held_charge_fires_by_itself_in_its_68th_tick_at_152) {
    hold(keys::space);
    hold(keys::enter);
    std::vector<i32> powers;
    int fired = 0;
    for (int t = 1; t <= 70 && fired == 0; ++t) {
        tick();
        powers.push_back(read_i32(ts::shot_power));
        if (!power_at_use.empty()) fired = t;
    }
    EXPECT_EQ(fired, 68);
    // The first tick takes the power from 16 to 18 and each later one adds 2: after tick 67 it is
    // 18 + 66 * 2 = 150, which does not fire yet, and tick 68 makes it 152.
    EXPECT_EQ(power_at_use, std::vector<i32>{152});
    EXPECT_EQ(powers.front(), 18);
    EXPECT_EQ(powers[66], 150) << "tick 67";
    EXPECT_FALSE(held(keys::enter)) << "Enter is cleared after the shot";
    EXPECT_TRUE(held(keys::space));
    EXPECT_EQ(mem_read32(ts::shot_charging), 1u);
    EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 1u);
    EXPECT_EQ(mem_read32(ts::camera_hold), 50u);
    EXPECT_EQ(mem_read32(record + cr::update_request), 1u);
    EXPECT_EQ(count("random_range"), 1u) << "a sample in the first tick only";
    EXPECT_EQ(count("walk_creature"), 0u);
    EXPECT_EQ(count("choose_tool"), 0u) << "no tool choice during a charge";
}

TEST_F(turn_update_test, releasing_space_fires_at_any_power_but_16) {
    hold(keys::space);
    for (int t = 0; t < 12; ++t) tick();
    EXPECT_EQ(read_i32(ts::shot_power), 40);
    hold(keys::space, false);
    tick();
    EXPECT_EQ(power_at_use, std::vector<i32>{40});
    EXPECT_EQ(mem_read32(ts::shot_charging), 0u);

    // Once the tool was used only the limit fires.
    power_at_use.clear();
    // The double leaves the power at 40, so with Space up the next tick would fire again;
    // tool_use_done holds that back. At 151 the limit fires all the same, and the single 151 in
    // the list proves that the 40 did not.
    mem_write32(ts::tool_use_done, 1);
    tick();
    write_i32(ts::shot_power, 151);
    tick();
    EXPECT_EQ(power_at_use, std::vector<i32>{151});
}

TEST_F(turn_update_test, the_first_tick_of_a_charge_plays_one_of_three_samples) {
    struct sample_case {
        u32 state, random;
        i32 sample;  // -1 none
    };
    // The draw of 0, 1 or 2 chooses sample 51, 22 or 58. States 11, 2, 6 and 63 stay silent and do
    // not draw.
    const sample_case cases[] = {
        {0, 0, 51},  {0, 1, 22},  {0, 2, 58}, {4, 1, 22}, {36, 2, 58}, {54, 0, 51},
        {67, 1, 22}, {11, 0, -1}, {2, 0, -1}, {6, 0, -1}, {63, 0, -1},
    };
    for (const sample_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " / " + std::to_string(c.random));
        active_turn();
        mem_write32(record + cr::tool_state, c.state);
        random_result = c.random;
        hold(keys::space);
        const u32 draws = called("random_range").count(), sounds = called("play_sound").count();
        tick();
        // The second tick must add nothing: the sample belongs to the step away from power 16.
        // active_turn puts the power back to 16 but not the charge latch, so it is the power that
        // makes each case a first tick.
        tick();
        ASSERT_EQ(called("random_range").count(), draws + (c.sample >= 0 ? 1 : 0));
        ASSERT_EQ(called("play_sound").count(), sounds + (c.sample >= 0 ? 1 : 0));
        if (c.sample < 0) continue;
        EXPECT_EQ(called("random_range").calls().back().registers.eax, 0u);
        EXPECT_EQ(called("random_range").calls().back().registers.edx, 2u);
        const guest_registers& r = called("play_sound").calls().back().registers;
        EXPECT_EQ(r.eax, static_cast<u32>(c.sample));
        EXPECT_EQ(r.edx, pan);
        EXPECT_EQ(r.ebx, 255u);
        EXPECT_EQ(r.ecx, creature);
    }
}

TEST_F(turn_update_test, an_instant_tool_fires_in_the_tick_space_is_first_seen_at_17) {
    // These tools do not charge up: the first sight of Space moves the power from 16 to 17 and the
    // shot follows at once, before the step to 18. Space and Enter are both cleared after it.
    for (u32 state : {6u, 16u, 20u, 25u, 31u, 34u, 39u, 47u, 51u, 52u, 56u, 62u}) {
        SCOPED_TRACE(state);
        active_turn();
        power_at_use.clear();
        mem_write32(record + cr::tool_state, state);
        hold(keys::space);
        hold(keys::enter);
        tick();
        EXPECT_EQ(power_at_use, std::vector<i32>{17});
        EXPECT_FALSE(held(keys::space));
        EXPECT_FALSE(held(keys::enter));
    }
}

TEST_F(turn_update_test, the_targeted_tool_charges_only_with_a_target_point_and_silently) {
    mem_write32(record + cr::tool_state, 43);
    hold(keys::space);
    mem_write32(ts::target_point_x, 0);
    tick();
    EXPECT_EQ(read_i32(ts::shot_power), 16);
    EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 0u);
    // The latch follows Space even without a target, but the timer runs on and the tick does not
    // count as acting until there is a target point.
    EXPECT_EQ(mem_read32(ts::shot_charging), 1u);
    EXPECT_EQ(mem_read32(ts::acted_this_tick), 0u);
    mem_write32(ts::target_point_x, 123);
    tick();
    tick();
    EXPECT_EQ(read_i32(ts::shot_power), 20);
    EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 1u);
    EXPECT_EQ(mem_read32(ts::camera_hold), 50u);
    EXPECT_EQ(count("random_range"), 0u);
    EXPECT_EQ(count("play_sound"), 0u);
}

TEST_F(turn_update_test, no_charge_while_a_condition_fails_and_nothing_fires_on_release) {
    struct no_charge_case {
        const char* name;
        i32 stock;
        u32 state, waived, placement, depart, arrive;
        i32 countdown, speed_y;
        bool charges;
    };
    // Each false row breaks one condition, and the true rows mark its edge or an exception: 3
    // ticks left but not 2, a vertical speed of up to 255 either way but not 256, an empty stock
    // for state 52 or with the check waived.
    const no_charge_case cases[] = {
        {"none of the tool left", 0, 0, 0, 0, 0, 0, 1000, 0, false},
        {"none left, the state-52 tool", 0, 52, 0, 0, 0, 0, 1000, 0, true},
        {"none left, the stock check waived", 0, 0, 1, 0, 0, 0, 1000, 0, true},
        {"the placement tool", -1, 0, 0, 1, 0, 0, 1000, 0, false},
        {"two ticks left", -1, 0, 0, 0, 0, 0, 2, 0, false},
        {"three ticks left", -1, 0, 0, 0, 0, 0, 3, 0, true},
        {"the teleport departing", -1, 0, 0, 0, 5, 0, 1000, 0, false},
        {"the teleport arriving", -1, 0, 0, 0, 0, 5, 1000, 0, false},
        {"falling at 256", -1, 0, 0, 0, 0, 0, 1000, 256, false},
        {"rising at 256", -1, 0, 0, 0, 0, 0, 1000, -256, false},
        {"falling at 255", -1, 0, 0, 0, 0, 0, 1000, 255, true},
        {"rising at 255", -1, 0, 0, 0, 0, 0, 1000, -255, true},
    };
    for (const no_charge_case& c : cases) {
        SCOPED_TRACE(c.name);
        active_turn();
        power_at_use.clear();
        write_i32(tool_stock_table::at(team, 0), c.stock);
        mem_write32(record + cr::tool_state, c.state);
        mem_write32(ts::stock_check_waived, c.waived);
        mem_write32(ts::placement_tool_active, c.placement);
        mem_write32(ts::teleport_depart_ticks, c.depart);
        mem_write32(ts::teleport_arrive_ticks, c.arrive);
        write_i32(ts::turn_countdown, c.countdown);
        write_i32(record + cr::speed_y, c.speed_y);
        hold(keys::space);
        tick();
        EXPECT_EQ(mem_read32(ts::shot_charging), c.charges ? 1u : 0u);
        // The release both fires what was charged and clears the latch, so the next case starts
        // without one. State 52 is one of the instant tools and has fired in the tick before.
        hold(keys::space, false);
        tick();
        EXPECT_EQ(!power_at_use.empty(), c.charges);
        if (!c.charges) {
            EXPECT_EQ(read_i32(ts::shot_power), 16);
        }
    }
}

TEST_F(turn_update_test, the_stock_of_the_creatures_own_team_decides_the_charge) {
    mem_write32(tool_stock_table::at(team, 0), 0);
    // The row of creature 5's own team is empty while the row of current_team 3 has stock. The
    // power staying at 16 shows that the row is chosen by the creature and not by current_team.
    mem_write32(ts::current_team, 3);  // a row with stock
    hold(keys::space);
    tick();
    EXPECT_EQ(read_i32(ts::shot_power), 16);
}

TEST_F(turn_update_test, space_runs_the_space_action_first_and_faces_the_creature) {
    mem_write32(ts::space_action_mode, 1);
    mem_write32(record + cr::facing, 0);
    hold(keys::space);
    tick();
    // Gives the position in the trace; a name that is missing gives trace.size(), so an absent
    // earlier call cannot pass as coming first.
    const auto at = [](const char* name) { return std::find(trace.begin(), trace.end(), name) - trace.begin(); };
    EXPECT_LT(at("perform_space_action"), at("face_left_if_unset"));
    EXPECT_LT(at("face_left_if_unset"), at("random_range"));
    EXPECT_EQ(read_i32(record + cr::facing), -1);
    EXPECT_EQ(read_i32(ts::shot_power), 18);

    // A Space action that clears Space ends the charge there.
    active_turn();
    mem_write32(ts::space_action_mode, 2);
    // Erased before it is watched again: the old double, destroyed after the new one was built,
    // would otherwise put the real function back over it.
    doubles.erase("perform_space_action");
    watch(perform_space_action, "perform_space_action", [](const recorded_call&) { hold(keys::space, false); });
    hold(keys::space);
    trace.clear();
    tick();
    // The key is looked at again after the action, so the facing and the charge that would follow
    // do not happen.
    EXPECT_EQ(count("face_left_if_unset"), 0u);
    EXPECT_EQ(read_i32(ts::shot_power), 16);
}

TEST_F(turn_update_test, with_the_cord_armed_or_in_use_space_never_fires) {
    for (u32 cord : {1u, 2u, 5u}) {
        SCOPED_TRACE(cord);
        active_turn();
        power_at_use.clear();
        mem_write32(ts::cord_state, cord);
        mem_write32(ts::turn_timer_stopped, 1);
        // 200 is far past the limit that fires by itself, so only the cord state can hold the shot
        // back; the power goes back to 16, Space is cleared and the timer runs again.
        write_i32(ts::shot_power, 200);
        hold(keys::space);
        tick();
        EXPECT_TRUE(power_at_use.empty());
        EXPECT_EQ(read_i32(ts::shot_power), 16);
        EXPECT_FALSE(held(keys::space));
        EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 0u);
    }
}

// ---- aim, tool choice, walking, the jump, Alt+M -----------------------------

TEST_F(turn_update_test, aiming_and_the_tool_choice_are_gated_by_the_turn_state) {
    struct gate_case {
        const char* name;
        u32 controls, choice_flag;
        i32 after_use;
        u32 locked, used;
        i32 power;
        bool aims, chooses;
    };
    // Aiming needs the controls on, and in the after-use time a creature that has not acted yet.
    // The tool choice needs the same and also an unlocked tool and a power of 16.
    const gate_case cases[] = {
        {"a fresh turn", 1, 0, 0, 0, 0, 16, true, true},
        {"after the creature acted", 1, 1, 0, 0, 0, 16, true, true},
        {"in the after-use time before acting", 1, 0, 5, 0, 0, 16, true, true},
        {"in the after-use time after acting", 1, 1, 5, 0, 0, 16, false, false},
        {"the tool locked", 1, 0, 0, 1, 0, 16, true, false},
        {"a power left over", 1, 0, 0, 0, 1, 40, true, false},
        {"controls off", 0, 0, 0, 0, 0, 16, false, false},
    };
    for (const gate_case& c : cases) {
        SCOPED_TRACE(c.name);
        active_turn();
        mem_write32(ts::controls_enabled, c.controls);
        mem_write32(ts::tool_choice_flag, c.choice_flag);
        write_i32(ts::after_use_countdown, c.after_use);
        mem_write32(ts::tool_locked, c.locked);
        // Set for the row with power 40: with Space up, that power would otherwise be fired and
        // not just left over.
        mem_write32(ts::tool_use_done, c.used);
        write_i32(ts::shot_power, c.power);
        trace.clear();
        tick();
        EXPECT_EQ(count("aim_with_keys"), c.aims ? 1u : 0u);
        EXPECT_EQ(count("choose_tool"), c.chooses ? 1u : 0u);
    }
}

TEST_F(turn_update_test, left_and_right_walk_the_creature_left_first) {
    hold(keys::cursor_left);
    hold(keys::cursor_right);
    tick();
    // The two keys are tested one after the other and not as alternatives: one tick makes both
    // calls, with EDX -1 for left and then 1 for right.
    ASSERT_EQ(called("walk_creature").count(), 2u);
    EXPECT_EQ(called("walk_creature").calls()[0].registers.eax, creature);
    EXPECT_EQ(called("walk_creature").calls()[0].registers.edx, 0xffffffffu);
    EXPECT_EQ(called("walk_creature").calls()[1].registers.eax, creature);
    EXPECT_EQ(called("walk_creature").calls()[1].registers.edx, 1u);
    EXPECT_EQ(mem_read32(ts::crosshair_hidden), 1u);
    EXPECT_EQ(mem_read16(occupancy_test_mask), occupancy_mask::every_creature);
}

TEST_F(turn_update_test, nothing_walks_while_a_condition_fails) {
    struct walk_case {
        const char* name;
        i32 speed_y;
        u32 controls;
        i32 countdown;
        u32 charging, depart, arrive, target, jump_counter, action;
        bool block_runs;
    };
    const walk_case cases[] = {
        {"at rest", 0, 1, 1000, 0, 0, 0, 0, 0, 0, true},
        {"falling at 512", 512, 1, 1000, 0, 0, 0, 0, 0, 0, true},
        {"falling at 513", 513, 1, 1000, 0, 0, 0, 0, 0, 0, false},
        {"rising", -1, 1, 1000, 0, 0, 0, 0, 0, 0, false},
        {"controls off", 0, 0, 1000, 0, 0, 0, 0, 0, 0, false},
        {"no time left", 0, 1, 0, 0, 0, 0, 0, 0, 0, false},
        {"a charge latched", 0, 1, 1000, 1, 0, 0, 0, 0, 0, false},
        {"the teleport departing", 0, 1, 1000, 0, 3, 0, 0, 0, 0, false},
        {"the teleport arriving", 0, 1, 1000, 0, 0, 3, 0, 0, 0, false},
        {"a target being chosen", 0, 1, 1000, 0, 0, 0, 1, 0, 0, false},
        {"the idle action in a jump: the block without a walk", 0, 1, 1000, 0, 0, 0, 0, 8, 15, true},
    };
    for (const walk_case& c : cases) {
        SCOPED_TRACE(c.name);
        active_turn();
        write_i32(record + cr::speed_y, c.speed_y);
        mem_write32(ts::controls_enabled, c.controls);
        write_i32(ts::turn_countdown, c.countdown);
        // Time-up already posted and the camera held: the rows with no time left or the controls
        // off would otherwise end the turn or post the message, and the walking conditions would
        // not be tested alone.
        mem_write32(ts::time_up_posted, 1);
        mem_write32(ts::camera_hold, 5);
        mem_write32(ts::shot_charging, c.charging);
        mem_write32(ts::teleport_depart_ticks, c.depart);
        mem_write32(ts::teleport_arrive_ticks, c.arrive);
        mem_write32(ts::target_choice_active, c.target);
        mem_write32(record + cr::fall_counter, c.jump_counter);
        mem_write32(record + cr::action_state, c.action);
        hold(keys::cursor_right);
        hold(keys::space, c.charging != 0);  // keeps the charge latched
        trace.clear();
        tick();
        // In a jump the block runs but does not walk; the mask tells the two apart, since it is
        // set when the block runs even if walk_creature is not called.
        const bool walks = c.block_runs && c.jump_counter == 0;
        EXPECT_EQ(count("walk_creature"), walks ? 1u : 0u);
        EXPECT_EQ(mem_read16(occupancy_test_mask), c.block_runs ? occupancy_mask::every_creature : mask_before);
        EXPECT_EQ(mem_read32(ts::crosshair_hidden), 1u) << "hidden whether it walks or not";
    }
}

TEST_F(turn_update_test, enter_starts_a_jump_on_the_ground_at_rest_with_space_up) {
    struct jump_case {
        const char* name;
        i32 x, y, speed_y;
        u32 moving, blocked;
        bool space;
        bool probed, jumps;
        u32 probe_x, probe_y;
    };
    // The probe is at the creature's pixel column and one row further down: 200 * 512 + 300 is row
    // 200, so 201 is asked for. Division rounds toward 0, so y = -1 is row 0 and probes row 1,
    // where an arithmetic shift would give row -1 and probe 0. Falling or moving creatures are not
    // probed at all.
    const jump_case cases[] = {
        {"on the ground", 300 * 512 + 100, 200 * 512 + 300, 0, 0, 1, false, true, true, 300, 201},
        {"over a gap", 300 * 512 + 100, 200 * 512 + 300, 0, 0, 0, false, true, false, 300, 201},
        {"with Space down", 300 * 512, 200 * 512, 0, 0, 1, true, true, false, 300, 201},
        {"falling", 300 * 512, 200 * 512, 1, 0, 1, false, false, false, 0, 0},
        {"moving", 300 * 512, 200 * 512, 0, 1, 1, false, false, false, 0, 0},
        {"y just above row 0", 10 * 512, -1, 0, 0, 1, false, true, true, 10, 1},
        {"x left of 0 truncates toward 0", -511, 3 * 512, 0, 0, 1, false, true, true, 0, 4},
    };
    for (const jump_case& c : cases) {
        SCOPED_TRACE(c.name);
        active_turn();
        write_i32(record + cr::x, c.x);
        write_i32(record + cr::y, c.y);
        write_i32(record + cr::speed_y, c.speed_y);
        mem_write32(record + cr::moving, c.moving);
        mem_write32(record + cr::motion_word, 77);
        mem_write32(record + cr::facing, 0);
        mem_write32(ts::jump_tick_counter, 9);
        mem_write32(ts::tool_choice_flag, 0);
        // With Space down, a charge that cannot start keeps the walking open.
        mem_write32(tool_stock_table::at(team, 0), c.space ? 0 : 0xffffffffu);
        ground_blocked = c.blocked;
        hold(keys::enter);
        hold(keys::space, c.space);
        const u32 probes = called("point_blocked").count();
        trace.clear();
        tick();
        ASSERT_EQ(called("point_blocked").count(), probes + (c.probed ? 1 : 0));
        if (c.probed) {
            const guest_registers& r = called("point_blocked").calls().back().registers;
            EXPECT_EQ(r.eax, creature);
            EXPECT_EQ(r.edx, c.probe_x);
            EXPECT_EQ(r.ebx, c.probe_y);
        }
        EXPECT_EQ(mem_read32(record + cr::fall_counter), c.jumps ? 146u : 0u);
        EXPECT_EQ(mem_read32(ts::jump_tick_counter), c.jumps ? 0u : 9u);
        EXPECT_EQ(mem_read32(record + cr::motion_word), 0u) << "cleared in every active tick";
        EXPECT_EQ(mem_read32(ts::tool_choice_flag), c.jumps ? 1u : 0u);
        EXPECT_EQ(mem_read32(record + cr::marker_release), c.jumps ? 1u : 0u);
        // Facing starts at 0 and becomes -1 by a jump or by Space, which faces the creature even
        // when the charge cannot start.
        EXPECT_EQ(read_i32(record + cr::facing), c.jumps || c.space ? -1 : 0);
        // active_turn does not clear this word, so a jump's mark would otherwise be carried into
        // the next case.
        mem_write32(record + cr::marker_release, 0);
    }
}

TEST_F(turn_update_test, alt_m_passes_the_turn_to_the_next_creature_of_the_same_team) {
    struct switch_case {
        const char* name;
        std::vector<u32> order;  // the creatures the turn changes land on
        u32 switches, last;
    };
    // Creature 9 is of team 2. The search gives up after 17 turn changes, so 20 entries are enough
    // to keep the double from falling back to creature 0.
    std::vector<u32> never(20, 9);  // team 2 every time
    // Dividing by 4 gives the teams: 8, 12 and 0 are of teams 2, 3 and 0, and 7 is of team 1, so
    // the search stops at the fourth change. The creature that began may be found again, as with
    // 5.
    const switch_case cases[] = {
        {"the next one of the team", {6}, 1, 6},
        {"three other teams first", {8, 12, 0, 7}, 4, 7},
        {"back to the creature itself", {9, 13, 1, 5}, 4, 5},
        {"never the team again: 17 turn changes", never, 17, 9},
    };
    for (const switch_case& c : cases) {
        SCOPED_TRACE(c.name);
        active_turn();
        mem_write32(settings_image::creature_switch_option, 1);
        mem_write32(rg::creature_switch_delay, 0);
        mem_write32(ts::tool_choice_flag, 0);
        for (u32 n = 0; n < 16; ++n) mem_write32(cr::at(n) + cr::marker_release, 1);
        switch_order = c.order;
        aim_acts = true;  // whatever acted before is forgotten
        hold(keys::alt);
        hold(key_m);
        trace.clear();
        EXPECT_EQ(tick(), static_cast<i32>(c.switches));
        EXPECT_EQ(count("switch_to_next_creature"), c.switches);
        EXPECT_EQ(mem_read32(ts::current_creature), c.last);
        EXPECT_EQ(trace.back(), "camera_to_current_creature");
        EXPECT_EQ(mem_read32(rg::creature_switch_delay), 24u) << "25, counted down once in the same tick";
        EXPECT_EQ(mem_read32(ts::acted_this_tick), 0u);
        EXPECT_EQ(mem_read32(cr::at(c.last) + cr::marker_release), 0u);
        if (c.last != creature) {
            EXPECT_EQ(mem_read32(record + cr::marker_release), 1u) << "the old creature's left as it was";
        }
        EXPECT_EQ(mem_read32(ts::tool_choice_flag), 0u);
        aim_acts = false;
    }
}

TEST_F(turn_update_test, alt_m_does_nothing_unless_every_condition_holds) {
    struct no_switch_case {
        const char* name;
        u32 option, choice_flag;
        bool alt, m;
        u32 delay, computer;
    };
    const no_switch_case cases[] = {
        {"option off", 0, 0, true, true, 0, 0},     {"the creature has acted", 1, 1, true, true, 0, 0},
        {"Alt alone", 1, 0, true, false, 0, 0},     {"M alone", 1, 0, false, true, 0, 0},
        {"the delay runs", 1, 0, true, true, 3, 0}, {"a computer turn", 1, 0, true, true, 0, 1},
    };
    for (const no_switch_case& c : cases) {
        SCOPED_TRACE(c.name);
        active_turn();
        mem_write32(settings_image::creature_switch_option, c.option);
        mem_write32(ts::tool_choice_flag, c.choice_flag);
        hold(keys::alt, c.alt);
        hold(key_m, c.m);
        mem_write32(rg::creature_switch_delay, c.delay);
        mem_write32(computer_player::active, c.computer);
        switch_order = {6};
        trace.clear();
        tick();
        EXPECT_EQ(count("switch_to_next_creature"), 0u);
        EXPECT_EQ(mem_read32(ts::current_creature), creature);
        // The delay is counted down whether or not a switch is possible: 3 becomes 2, and 0 stays
        // 0 instead of going below.
        EXPECT_EQ(mem_read32(rg::creature_switch_delay), c.delay == 0 ? 0u : c.delay - 1);
    }
}

TEST_F(turn_update_test, a_switch_can_be_used_again_after_24_more_active_ticks) {
    mem_write32(settings_image::creature_switch_option, 1);
    hold(keys::alt);
    hold(key_m);
    switch_order = {6, 7};
    std::vector<int> switched;
    for (int t = 0; t < 30; ++t) {
        const u32 before = called("switch_to_next_creature").count();
        tick();
        // A set flag would rule out the second switch, so it is cleared after each tick and the
        // delay alone decides the spacing.
        mem_write32(ts::tool_choice_flag, 0);
        if (called("switch_to_next_creature").count() != before) switched.push_back(t);
    }
    // The switch in tick 0 sets 25 and the same tick lowers it to 24. Tick 24 finds 1 and lowers
    // it to 0, so tick 25 is the first that finds 0.
    EXPECT_EQ(switched, (std::vector<int>{0, 25}));
}

TEST_F(turn_update_test, a_creature_that_acted_is_marked_and_leaves_its_idle_action) {
    struct acted_case {
        const char* name;
        u32 action;
        i32 after_use;
        u32 action_after, focus_hold;
    };
    const acted_case cases[] = {
        {"still", 0, 0, 0, 0},
        {"in the idle action", 15, 0, 0, 0},
        {"in the after-use time", 0, 4, 0, 25},
    };
    for (const acted_case& c : cases) {
        SCOPED_TRACE(c.name);
        active_turn();
        aim_acts = true;
        mem_write32(record + cr::action_state, c.action);
        mem_write32(record + cr::animation_phase, 0x50);
        write_i32(ts::after_use_countdown, c.after_use);
        mem_write32(turn_event_block::camera_focus_hold, 0);
        // Needed at 0: in the after-use time a creature marked as having acted may no longer aim,
        // and the aim double would not run to report an act.
        mem_write32(ts::tool_choice_flag, 0);
        mem_write32(record + cr::marker_release, 0);
        // 3 would drop to 2 in an idle tick; 500 afterwards shows that acting starts the wait
        // afresh.
        write_i32(ts::idle_action_ticks, 3);
        tick();
        EXPECT_EQ(mem_read32(ts::tool_choice_flag), 1u);
        EXPECT_EQ(mem_read32(record + cr::marker_release), 1u);
        EXPECT_EQ(mem_read32(ts::idle_action_ticks), 500u);
        EXPECT_EQ(mem_read32(record + cr::action_state), c.action_after);
        EXPECT_EQ(mem_read32(record + cr::animation_phase), c.action == 15 ? 0u : 0x50u);
        EXPECT_EQ(mem_read32(turn_event_block::camera_focus_hold), c.focus_hold);
    }
    // Nothing done: no mark.
    active_turn();
    aim_acts = false;
    mem_write32(ts::tool_choice_flag, 0);
    mem_write32(record + cr::marker_release, 0);
    tick();
    EXPECT_EQ(mem_read32(ts::tool_choice_flag), 0u);
    EXPECT_EQ(mem_read32(record + cr::marker_release), 0u);
}

// ---- with the real steps of the turn ----------------------------------------

TEST_F(turn_update_test, up_held_aims_and_marks_the_creature_through_the_real_aim_keys) {
    // The act comes from the real aiming here: Up, scancode 0x48, moves the angle from 60 to 64 in
    // six ticks, and the mark on the creature follows from that and not from aim_acts.
    use_real("aim_with_keys");
    mem_write32(ts::aim_key_delay, 0);
    write_i32(ts::aim_angle, 60);
    hold(0x48);
    for (int t = 0; t < 6; ++t) tick();
    EXPECT_EQ(read_i32(ts::aim_angle), 64);
    EXPECT_EQ(mem_read32(ts::tool_choice_flag), 1u);
    EXPECT_EQ(mem_read32(record + cr::marker_release), 1u);
}

TEST_F(turn_update_test, two_f_keys_held_alternate_the_tool_through_the_real_choice) {
    use_real("choose_tool");
    watch(draw_text_line, "draw_text_line", [](const recorded_call&) { regs.edx = 0; });
    mem_write32(ts::turn_counter, 100);
    hold(0x3c);  // F2
    hold(0x3d);  // F3
    std::vector<u32> tools;
    for (int t = 0; t < 6; ++t) {
        tick();
        tools.push_back(mem_read32(ts::current_tool));
    }
    // With both keys held the tool changes in each of the six ticks; after the first tick's 4 it
    // goes between 2 and 3.
    EXPECT_EQ(tools, (std::vector<u32>{4, 2, 3, 2, 3, 2}));
}

}  // namespace
