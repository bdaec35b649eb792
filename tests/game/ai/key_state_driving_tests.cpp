// Key driving: the tool driver's quiet first second, its one press in 16
// calls with the function key of each tool pair, the rounded parameter's
// digit and the mode keys for the timed tools; the aim driver's turn, wait,
// aim and charge with its power clamps; the planned shot's aim delay; and
// both drivers against the turn's real tool choice and aim keys.
#include <algorithm>
#include <set>
#include <vector>

#include "game/ai/entries.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;
namespace ks = key_state_snapshot;

constexpr u32 creature = 9;

std::set<u32> pressed_keys() {
    std::set<u32> keys;
    for (u32 k = 0; k < ks::size; ++k)
        if (mem_read8(ks::at(k)) != 0) keys.insert(k);
    return keys;
}

void release_all() {
    for (u32 k = 0; k < ks::size; ++k) mem_write8(ks::at(k), 0);
}

class drive_tool_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        control(creature, 0);
        write_i32(cp::control_ticks, 50);
        write_i32(cr::at(creature) + cr::tool_state, 0);
    }
    // One call with the press count at 15 (so this call presses) and the keys
    // released before it.
    std::set<u32> pressing_call(u32 tool, u32 parameter, u32 mode) {
        write_i32(cp::key_press_count, 15);
        release_all();
        regs.eax = tool;
        regs.edx = parameter;
        regs.ebx = mode;
        EXPECT_TRUE(call_guest(ai_drive_tool));
        EXPECT_EQ(regs.eax, 0u);
        return pressed_keys();
    }
};

TEST_F(drive_tool_test, nothing_happens_in_the_first_50_ticks_even_with_the_tool_held) {
    write_i32(cr::at(creature) + cr::tool_state, 6);
    write_i32(cp::control_ticks, 49);
    write_i32(cp::key_press_count, 15);
    regs.eax = 6;
    ASSERT_TRUE(call_guest(ai_drive_tool));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(read_i32(cp::key_press_count), 15);
    EXPECT_TRUE(pressed_keys().empty());
}

TEST_F(drive_tool_test, a_held_tool_and_its_stand_ins_are_reached) {
    struct reach_case {
        i32 wanted, held;
        u32 reached;
    };
    const reach_case cases[] = {{6, 6, 1},   {36, 54, 1}, {39, 47, 1}, {51, 62, 1}, {54, 36, 0},
                                {47, 39, 0}, {6, 39, 0},  {7, 7, 1},   {61, 60, 0}};
    for (const reach_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted << " held " << c.held);
        reset_markers();
        write_i32(cr::at(creature) + cr::tool_state, c.held);
        write_i32(cp::key_press_count, 3);
        mem_write32(ts::tool_timer_setting, 100);
        mem_write32(ts::tool_switch_setting, 1);
        regs.eax = static_cast<u32>(c.wanted);
        regs.edx = 100;
        regs.ebx = 1;
        ASSERT_TRUE(call_guest(ai_drive_tool));
        EXPECT_EQ(regs.eax, c.reached);
        EXPECT_EQ(read_i32(cp::key_press_count), c.reached != 0 ? 0 : 4);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi}));
        EXPECT_EQ(regs.ebx, 1u);
    }
}

TEST_F(drive_tool_test, one_press_every_16_calls_with_the_function_key_of_the_tool) {
    const std::pair<u32, u32> keys[] = {{0, 0x3b},  {43, 0x3b}, {4, 0x3c},  {36, 0x3c}, {6, 0x3d},
                                        {39, 0x3d}, {25, 0x3e}, {34, 0x3e}, {11, 0x3f}, {51, 0x3f},
                                        {22, 0x40}, {38, 0x40}, {16, 0x41}, {20, 0x41}, {61, 0x43}};
    write_i32(cr::at(creature) + cr::tool_state, 99);
    mem_write32(ts::tool_timer_setting, 50);
    mem_write32(ts::tool_switch_setting, 1);
    for (const auto& [tool, key] : keys) {
        SCOPED_TRACE(tool);
        EXPECT_EQ(pressing_call(tool, 50, 1), std::set<u32>{key});
    }
    // A tool state without a key is never pressed for.
    EXPECT_TRUE(pressing_call(7, 50, 1).empty());
    // The calls between presses press nothing.
    write_i32(cp::key_press_count, 0);
    std::vector<u32> press_calls;
    for (u32 call = 1; call <= 40; ++call) {
        release_all();
        regs.eax = 6;
        ASSERT_TRUE(call_guest(ai_drive_tool));
        if (!pressed_keys().empty()) press_calls.push_back(call);
    }
    EXPECT_EQ(press_calls, (std::vector<u32>{16, 32}));
}

TEST_F(drive_tool_test, timed_tools_get_the_digit_of_the_rounded_parameter_and_the_mode_key) {
    struct timed_case {
        u32 tool;
        i32 parameter, mode, setting, switch_setting;
        std::set<u32> keys;
    };
    const timed_case cases[] = {
        {4, 75, 1, 250, 1, {0x3c, 0x02}},
        {4, 76, 1, 250, 1, {0x3c, 0x03}},
        {4, 0, 1, 250, 1, {0x3c, 0x02}},
        {4, -30, 1, 250, 1, {0x3c, 0x02}},
        {36, 300, 1, 50, 1, {0x3c, 0x06}},
        {36, 174, 0, 150, 1, {0x3c, 0x0d}},
        {36, 176, 1, 150, 0, {0x3c, 0x05, 0x0c}},
        // Parameter and mode already right: only the function key.
        {4, 110, 1, 100, 1, {0x3c}},
        // Other tools never get digits or mode keys.
        {6, 75, 0, 250, 1, {0x3d}},
    };
    write_i32(cr::at(creature) + cr::tool_state, 99);
    for (const timed_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " parameter " << c.parameter);
        write_i32(ts::tool_timer_setting, c.setting);
        write_i32(ts::tool_switch_setting, c.switch_setting);
        EXPECT_EQ(pressing_call(c.tool, static_cast<u32>(c.parameter), static_cast<u32>(c.mode)), c.keys);
    }
    // Held tool 4 with the wrong parameter is not reached yet.
    write_i32(cr::at(creature) + cr::tool_state, 4);
    write_i32(ts::tool_timer_setting, 150);
    write_i32(ts::tool_switch_setting, 1);
    EXPECT_EQ(pressing_call(4, 100, 1), (std::set<u32>{0x3c, 0x03}));
}

// The turn's real tool choice reads the tool driver's presses in the same
// tick: the F-key picks the tool (the second press of F2 its stand-in), the
// digit and the minus or equals key set the timed tool's fuse and mode.
TEST_F(drive_tool_test, the_turns_tool_choice_takes_the_driven_keys_until_the_tool_is_held) {
    struct tool_case {
        i32 wanted, parameter, mode;
        std::vector<i32> held;  // tool states accepted as the wanted one
    };
    const tool_case cases[] = {{6, 0, 0, {6, 39}}, {4, 150, 1, {4, 36}}, {4, 100, 0, {4, 36}}, {11, 0, 0, {11, 51}}};
    for (const tool_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.wanted);
        mem_write32(ts::current_creature, creature);
        mem_write32(ts::current_team, creature / 4);
        write_i32(cr::at(creature) + cr::tool_state, 0);
        set_stock(creature / 4, -1);
        u32 ticks = 0;
        for (; ticks < 400; ++ticks) {
            release_all();
            regs.eax = static_cast<u32>(c.wanted);
            regs.edx = static_cast<u32>(c.parameter);
            regs.ebx = static_cast<u32>(c.mode);
            ASSERT_TRUE(call_guest(ai_drive_tool));
            if (regs.eax == 1) break;
            ASSERT_TRUE(call_guest(choose_tool));
        }
        EXPECT_LT(ticks, 400u);
        const i32 state = read_i32(cr::at(creature) + cr::tool_state);
        EXPECT_NE(std::find(c.held.begin(), c.held.end(), state), c.held.end()) << state;
        if (c.wanted == 4) {
            EXPECT_EQ(read_i32(ts::tool_timer_setting), c.parameter);
            EXPECT_EQ(read_i32(ts::tool_switch_setting), c.mode);
        }
    }
}

class drive_aim_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        control(creature, 0);
        write_i32(cr::at(creature) + cr::facing, 1);
        write_i32(cp::plan_tool, 0);
    }
    u32 aim_call(i32 aim, i32 facing, i32 power, u32 hold = 0) {
        release_all();
        regs.eax = static_cast<u32>(aim);
        regs.edx = static_cast<u32>(facing);
        regs.ebx = static_cast<u32>(power);
        regs.ecx = hold;
        EXPECT_TRUE(call_guest(ai_drive_aim));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.edx, static_cast<u32>(facing));
        return regs.eax;
    }
};

TEST_F(drive_aim_test, the_hold_flag_does_nothing) {
    write_i32(cp::facing_wait, 2);
    EXPECT_EQ(aim_call(10, -1, 100, 1), 0u);
    EXPECT_TRUE(pressed_keys().empty());
    EXPECT_EQ(read_i32(cp::facing_wait), 2);
}

TEST_F(drive_aim_test, the_power_target_is_clamped_and_reached_on_a_tick_without_space) {
    struct power_case {
        i32 tool, wanted, clamped, power;
        u32 result;
        bool space;
    };
    const power_case cases[] = {{0, 200, 149, 148, 0, true}, {0, 200, 149, 149, 1, false}, {4, 5, 17, 16, 0, true},
                                {4, 5, 17, 17, 1, false},    {0, 150, 150, 149, 0, true},  {6, 120, 17, 16, 1, true},
                                {39, 120, 17, 40, 1, false}};
    for (const power_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " wanted " << c.wanted << " power " << c.power);
        write_i32(cp::plan_tool, c.tool);
        write_i32(ts::aim_angle, 20);
        write_i32(ts::shot_power, c.power);
        write_i32(cp::facing_wait, 0);
        EXPECT_EQ(aim_call(20, 1, c.wanted), c.result);
        EXPECT_EQ(regs.ebx, static_cast<u32>(c.clamped));
        EXPECT_EQ(pressed_keys(), c.space ? std::set<u32>{ks::space} : std::set<u32>{});
    }
}

TEST_F(drive_aim_test, a_turn_key_holds_the_aim_keys_for_two_calls) {
    write_i32(ts::aim_angle, 0);
    write_i32(ts::shot_power, 16);
    write_i32(cp::facing_wait, 0);
    // Facing right, wanted left: Left, then the wait; the creature turns.
    EXPECT_EQ(aim_call(5, -1, 100), 0u);
    EXPECT_EQ(pressed_keys(), std::set<u32>{ks::cursor_left});
    EXPECT_EQ(read_i32(cp::facing_wait), 2);
    write_i32(cr::at(creature) + cr::facing, -1);
    EXPECT_EQ(aim_call(5, -1, 100), 0u);
    EXPECT_TRUE(pressed_keys().empty());
    EXPECT_EQ(aim_call(5, -1, 100), 0u);
    EXPECT_TRUE(pressed_keys().empty());
    EXPECT_EQ(read_i32(cp::facing_wait), 0);
    // The third call after the turn moves the aim up; a lower aim goes down.
    EXPECT_EQ(aim_call(5, -1, 100), 0u);
    EXPECT_EQ(pressed_keys(), std::set<u32>{0x48});
    EXPECT_EQ(aim_call(-5, -1, 100), 0u);
    EXPECT_EQ(pressed_keys(), std::set<u32>{0x50});
    // A facing still wrong turns again and restarts the wait.
    write_i32(cp::facing_wait, 1);
    EXPECT_EQ(aim_call(0, 1, 100), 0u);
    EXPECT_EQ(pressed_keys(), std::set<u32>{ks::cursor_right});
    EXPECT_EQ(read_i32(cp::facing_wait), 2);
}

// The real aim keys of the turn read the aim driver's presses in the same
// tick: the aim walks to the wanted angle one a tick (a step of 32 at once
// for tool state 16), and Space follows on the tick after it arrives.
TEST_F(drive_aim_test, the_turns_aim_keys_bring_the_aim_to_the_wanted_angle_then_space) {
    struct aim_case {
        u32 tool_state;
        i32 from, wanted, moves;
    };
    const aim_case cases[] = {{0, 0, -20, 20}, {0, -64, 64, 128}, {0, 30, 30, 0}, {16, 0, 32, 1}, {16, 0, -32, 1}};
    for (const aim_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.tool_state << " from " << c.from << " to " << c.wanted);
        mem_write32(ts::current_creature, creature);
        write_i32(cr::at(creature) + cr::tool_state, static_cast<i32>(c.tool_state));
        write_i32(ts::aim_angle, c.from);
        write_i32(ts::aim_key_delay, 0);
        write_i32(ts::shot_power, 16);
        write_i32(cp::facing_wait, 0);
        i32 ticks = 0;
        for (; ticks < 200; ++ticks) {
            aim_call(c.wanted, 1, 100);
            if (pressed_keys() == std::set<u32>{ks::space}) break;
            ASSERT_TRUE(call_guest(aim_with_keys));
        }
        EXPECT_EQ(ticks, c.moves);
        EXPECT_EQ(read_i32(ts::aim_angle), c.wanted);
        EXPECT_EQ(read_i32(cr::at(creature) + cr::facing), 1);
    }
}

class drive_planned_shot_test : public ai_fixture {};

TEST_F(drive_planned_shot_test, the_tool_first_then_the_aim_delay_then_the_aim) {
    write_i32(cp::plan_tool, 36);
    write_i32(cp::plan_parameter, 120);
    write_i32(cp::plan_mode, 1);
    write_i32(cp::plan_aim, 33);
    write_i32(cp::plan_facing, -1);
    write_i32(cp::plan_power, 90);
    write_i32(cp::aim_delay, 2);
    u32 tool_held = 0;
    recording_double tool(ai_drive_tool, 0, [&](const recorded_call&) { regs.eax = tool_held; });
    recording_double aim(ai_drive_aim, 0, [](const recorded_call&) { regs.eax = 1; });
    const u32 results[] = {0, 0, 0, 1};
    for (u32 call = 0; call < 4; ++call) {
        SCOPED_TRACE(call);
        tool_held = call == 0 ? 0 : 1;
        ASSERT_TRUE(call_guest(ai_drive_planned_shot));
        EXPECT_EQ(regs.eax, results[call]);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
    }
    EXPECT_EQ(read_i32(cp::aim_delay), 0);
    ASSERT_EQ(tool.count(), 4u);
    EXPECT_EQ(tool.calls()[0].registers.eax, 36u);
    EXPECT_EQ(tool.calls()[0].registers.edx, 120u);
    EXPECT_EQ(tool.calls()[0].registers.ebx, 1u);
    ASSERT_EQ(aim.count(), 1u);
    const guest_registers& r = aim.calls()[0].registers;
    EXPECT_EQ(r.eax, 33u);
    EXPECT_EQ(r.edx, 0xffffffffu);
    EXPECT_EQ(r.ebx, 90u);
    EXPECT_EQ(r.ecx, 0u);
    EXPECT_EQ(aim.calls()[0].return_address, ai_drive_planned_shot_address);
}

}  // namespace
