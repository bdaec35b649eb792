// The plan's state machine over the game's switch tables: each state calls
// its action with its register arguments and moves on by the result, with
// the shot start where the plan needs it; states outside the plan do
// nothing; the close-strike distance test, the choice of state 92, the
// fallback of state 240 and a switch target outside the function.
#include <map>
#include <memory>
#include <vector>

#include "game/ai/entries.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;
namespace ks = key_state_snapshot;

// A pixel is 512 raw units. The remainders 100 and 7 put the creature off the pixel grid, so a
// shot start computed from whole pixels would be noticed.
constexpr i32 creature_raw_x = 300 * 512 + 100, creature_raw_y = 200 * 512 + 7;

struct action {
    const char* name;
    recompiled_fn* slot;
};

// Every action the machine calls, each with a double that answers what the
// test asks and records the calls.
class state_machine_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        // The machine finds its cases through tables in guest memory, so they have to be in place
        // before the first step.
        plant_switch_tables();
        control(6, 0);
        place_raw(6, creature_raw_x, creature_raw_y);
        for (recompiled_fn* slot :
             {&ai_plan_walk_attack, &ai_walk_toward, &ai_strike_close, &ai_plan_walk_spot, &ai_walk_over_terrain,
              &ai_plan_safe_spot, &ai_plan_drop_shot, &ai_search_straight_shot, &ai_plan_power_and_aim,
              &ai_search_steered_shot, &ai_search_bouncing_shot, &ai_plan_strike, &ai_pick_shot_plan,
              &ai_drive_planned_shot, &ai_click_target, &ai_drive_aim, &ai_drive_tool}) {
            // The answer is looked up at the time of the call, so a test can change answers_
            // between steps without building new doubles. An action with no entry answers 0, which
            // is failure. The order of the calls is kept across all actions, which the separate
            // doubles could not show.
            doubles_[slot] = std::make_unique<recording_double>(*slot, 0, [this, slot](const recorded_call&) {
                order_.push_back(slot);
                regs.eax = answers_.count(slot) != 0 ? answers_[slot] : 0;
            });
        }
    }
    // The doubles go before the base fixture is taken down, while the state they were set up in
    // still exists.
    void TearDown() override {
        doubles_.clear();
        ai_fixture::TearDown();
    }
    const recording_double& calls_of(recompiled_fn& slot) { return *doubles_[&slot]; }
    // Counting over all doubles lets a test show that no action other than the expected one was
    // called.
    u32 total_calls() const {
        u32 n = 0;
        for (const auto& [slot, d] : doubles_) n += d->count();
        return n;
    }
    // Runs the machine for one tick from the given state and returns the state it leaves behind.
    // Each step also checks that the registers are preserved.
    i32 step(i32 state) {
        write_i32(cp::state, state);
        EXPECT_TRUE(call_guest(ai_state_machine));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return read_i32(cp::state);
    }

    std::map<recompiled_fn*, std::unique_ptr<recording_double>> doubles_;
    std::map<recompiled_fn*, u32> answers_;
    std::vector<recompiled_fn*> order_;
};

struct state_case {
    i32 state;
    recompiled_fn* action;
    u32 eax, edx;  // the action's register arguments (0xdead: not an argument)
    i32 on_success, on_failure;
    bool shot_start;  // applied on success
};

constexpr u32 none = 0xdead;
// Stands for the case's own state in the table below; it is replaced before the comparison and
// never written to the game.
constexpr i32 stays = -1000;

TEST_F(state_machine_test, each_state_calls_its_action_and_moves_on_by_the_result) {
    write_i32(cp::attack_column, 111);
    write_i32(cp::retreat_column, 222);
    // States 1 and 2 mirror each other. 1 plans with -1, walks to the attack column with -1 (900)
    // and back to the retreat column with 1 (910); 2 does the same with the signs swapped (950,
    // 960). States 5, 7, 90, 91, 210 and 220 go on to the same state for either result, so their
    // searches cannot hold up the plan. Success in a last step leads to 0, where the machine does
    // nothing more.
    const state_case cases[] = {
        {1, &ai_plan_walk_attack, 0xffffffff, none, 900, 2, false},
        {2, &ai_plan_walk_attack, 1, none, 950, 5, false},
        {900, &ai_walk_toward, 111, 0xffffffff, 905, stays, false},
        {910, &ai_walk_toward, 222, 1, 0, stays, false},
        {950, &ai_walk_toward, 111, 1, 955, stays, false},
        {960, &ai_walk_toward, 222, 0xffffffff, 0, stays, false},
        {5, &ai_plan_walk_spot, 0xffffffff, none, 7, 7, false},
        {7, &ai_plan_walk_spot, 1, none, 8, 8, false},
        {8, &ai_walk_over_terrain, none, none, 9, stays, true},
        {9, &ai_plan_safe_spot, 1, none, 110, 10, true},
        {10, &ai_plan_drop_shot, none, none, 110, 11, false},
        {11, &ai_search_straight_shot, 0, none, 100, 90, false},
        {90, &ai_search_steered_shot, none, none, 91, 91, false},
        {91, &ai_search_bouncing_shot, none, none, 92, 92, false},
        {100, &ai_drive_planned_shot, none, none, 0, stays, false},
        {110, &ai_click_target, none, none, 0, stays, false},
        {200, &ai_drive_planned_shot, none, none, 205, stays, false},
        {210, &ai_plan_walk_spot, 0xffffffff, none, 220, 220, false},
        {220, &ai_plan_walk_spot, 1, none, 230, 230, false},
        {230, &ai_walk_over_terrain, none, none, 240, stays, true},
        {240, &ai_search_straight_shot, 1, none, 100, 400, false},
        {400, &ai_drive_aim, 64, 1, 0, stays, false},
        {700, &ai_click_target, none, none, 710, stays, false},
        {710, &ai_drive_aim, 64, 1, 0, stays, false},
    };
    for (const state_case& c : cases) {
        for (u32 result : {1u, 0u}) {
            SCOPED_TRACE(testing::Message() << "state " << c.state << " result " << result);
            answers_.clear();
            answers_[c.action] = result;
            // SetUp runs again for every case to start with empty call records. The old doubles
            // are dropped first, because otherwise each new one would be built while the old one
            // is still in its slot.
            doubles_.clear();
            SetUp();
            answers_[c.action] = result;
            write_i32(cp::attack_column, 111);
            write_i32(cp::retreat_column, 222);
            // 99 marks the words that only a successful state with a shot start may change.
            for (u32 a : {cp::shot_x, cp::shot_y, cp::aim_delay}) write_i32(a, 99);
            // Any tool but 6 sends state 11 on to 100; the branch for tool 6 has its own test.
            write_i32(cp::plan_tool, 7);
            const i32 next = step(c.state);
            const i32 expected = result != 0 ? c.on_success : c.on_failure;
            EXPECT_EQ(next, expected == stays ? c.state : expected);
            const recording_double& d = calls_of(*c.action);
            ASSERT_EQ(d.count(), 1u);
            EXPECT_EQ(d.calls()[0].return_address, ai_state_machine_address);
            if (c.eax != none) {
                EXPECT_EQ(d.calls()[0].registers.eax, c.eax);
            }
            if (c.edx != none) {
                EXPECT_EQ(d.calls()[0].registers.edx, c.edx);
            }
            if (c.action == &ai_drive_aim) {
                EXPECT_EQ(d.calls()[0].registers.ebx, 150u);
                EXPECT_EQ(d.calls()[0].registers.ecx, 0u);
            }
            const bool started = result != 0 && c.shot_start;
            // The start lies one pixel to the left of and six pixels above the creature (512 and 6
            // * 512 raw units), keeping the fraction: x is 153700 - 512 = 153188 and y is 102407 -
            // 3072 = 99335.
            EXPECT_EQ(read_i32(cp::shot_x), started ? creature_raw_x - 512 : 99);
            EXPECT_EQ(read_i32(cp::shot_y), started ? creature_raw_y - 3072 : 99);
            EXPECT_EQ(read_i32(cp::aim_delay), started ? 8 : 99);
            // The shot plans of 11 and 240 are turned into power and aim.
            const bool converted = result != 0 && (c.state == 11 || c.state == 240);
            EXPECT_EQ(calls_of(ai_plan_power_and_aim).count(), converted ? 1u : 0u);
            // Two calls are the action and the conversion to power and aim; in all other cases the
            // action stands alone.
            EXPECT_EQ(total_calls(), converted ? 2u : 1u);
        }
    }
}

TEST_F(state_machine_test, a_straight_shot_of_tool_6_goes_on_to_200_and_240_falls_back_to_straight_up) {
    // Any result other than 0 counts as a plan found, not just 1.
    answers_[&ai_search_straight_shot] = 4;
    write_i32(cp::plan_tool, 6);
    EXPECT_EQ(step(11), 200);
    write_i32(cp::plan_tool, 39);
    EXPECT_EQ(step(11), 100);
    // 240 found a plan: tool 6 whatever the search chose.
    EXPECT_EQ(step(240), 100);
    // The tool was 39 before this step, so the 6 was written by state 240.
    EXPECT_EQ(read_i32(cp::plan_tool), 6);
    answers_[&ai_search_straight_shot] = 0;
    // The speeds start at 5 so that the fallback has to write both, the zero as well.
    write_i32(cp::shot_speed_x, 5);
    write_i32(cp::shot_speed_y, 5);
    EXPECT_EQ(step(240), 400);
    EXPECT_EQ(read_i32(cp::shot_speed_x), 0);
    EXPECT_EQ(read_i32(cp::shot_speed_y), -12000);
}

TEST_F(state_machine_test, states_outside_the_plan_do_nothing) {
    // The values sit between, beside and beyond the used states, such as 206 next to 205 and 961
    // next to 960. 0 is the resting state of a finished plan.
    for (i32 state : {0, 3, 961, -1, 1000, 206}) {
        SCOPED_TRACE(state);
        write_i32(cp::state, state);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(ai_state_machine));
        // Apart from 28 bytes of stack nothing may change, so the state word stays as it was too.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 28, 28}}), "");
        EXPECT_EQ(total_calls(), 0u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(state_machine_test, the_close_strike_runs_within_2_px_of_the_attack_column) {
    struct strike_case {
        i32 state, column_offset;
        u32 struck;
        i32 next;
    };
    // The creature stands at pixel 300. At an offset of 2 the strike is tried: success moves on to
    // the walk back, failure stays for another try on the next tick. At 3 to either side the
    // creature is out of reach, and the plan goes on to state 5 without a strike.
    const strike_case cases[] = {{905, 2, 1, 910}, {905, -2, 0, 905}, {905, 3, 0, 5},
                                 {955, -3, 0, 5},  {955, 0, 1, 960},  {955, 1, 0, 955}};
    for (const strike_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " at " << c.column_offset);
        answers_[&ai_strike_close] = c.struck;
        write_i32(cp::attack_column, 300 + c.column_offset);
        // The doubles live through the whole loop, so the calls of one case are the difference
        // from the count before it.
        const u32 before = calls_of(ai_strike_close).count();
        EXPECT_EQ(step(c.state), c.next);
        EXPECT_EQ(calls_of(ai_strike_close).count() - before, c.next == 5 ? 0u : 1u);
    }
}

TEST_F(state_machine_test, state_92_strikes_or_moves_to_safety_only_when_both_shots_miss_by_more_than_32_px) {
    struct choice_case {
        const char* what;
        i32 bouncing_miss, steered_miss;
        u32 strike, safe_spot, pick;
        i32 next;
        std::vector<recompiled_fn*> order;
        bool shot_start;
    };
    // The misses are squared distances: 32 * 32 = 1024, so 1025 is just over the limit and 1024 is
    // not. One shot within the limit is enough to skip the strike and the safe spot, even though
    // both would answer 1 in that case. The strike is asked before the safe spot, and success ends
    // the chain.
    const choice_case cases[] = {
        {"strike planned", 1025, 1025, 1, 0, 0, 700, {&ai_plan_strike}, true},
        {"safe spot planned", 5000, 2000, 0, 1, 0, 110, {&ai_plan_strike, &ai_plan_safe_spot}, true},
        {"neither: the plan choice",
         5000,
         2000,
         0,
         0,
         3,
         100,
         {&ai_plan_strike, &ai_plan_safe_spot, &ai_pick_shot_plan, &ai_plan_power_and_aim},
         false},
        {"one miss of 1024 goes straight to the choice",
         1025,
         1024,
         1,
         1,
         3,
         100,
         {&ai_pick_shot_plan, &ai_plan_power_and_aim},
         false},
        {"no curved plan: the fallback", 10, 10, 1, 1, 0, 800, {&ai_pick_shot_plan}, false},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.what);
        order_.clear();
        write_i32(bouncing_plan::miss, c.bouncing_miss);
        write_i32(steered_plan::miss, c.steered_miss);
        answers_[&ai_plan_strike] = c.strike;
        answers_[&ai_plan_safe_spot] = c.safe_spot;
        answers_[&ai_pick_shot_plan] = c.pick;
        // A marker: only the strike and the safe spot set a shot start here, while the curved
        // shots leave the word alone.
        write_i32(cp::shot_x, 1);
        EXPECT_EQ(step(92), c.next);
        EXPECT_EQ(order_, c.order);
        EXPECT_EQ(read_i32(cp::shot_x), c.shot_start ? creature_raw_x - 512 : 1);
    }
    // State 92 asks for the safe spot with 2, where state 9 passes 1.
    EXPECT_EQ(calls_of(ai_plan_safe_spot).calls()[0].registers.eax, 2u);
}

TEST_F(state_machine_test, the_waits_and_the_fallback_tool) {
    // 205 waits for the camera and the turn's tool flag.
    for (const auto& [hold, enabled, next] : {std::tuple{0, 1, 210}, std::tuple{3, 1, 205}, std::tuple{0, 0, 205}}) {
        // Both conditions must hold: a camera hold of 3 or a cleared flag is each enough to keep
        // the state at 205.
        mem_write32(ts::camera_hold, hold);
        mem_write32(ts::controls_enabled, enabled);
        EXPECT_EQ(step(205), next);
    }
    // State 800 only passes on to 500; the tool is first driven on the next tick.
    EXPECT_EQ(step(800), 500);
    EXPECT_EQ(total_calls(), 0u);
    // 500 presses Space on the ticks the tool is held, and stays.
    for (u32 reached : {0u, 1u}) {
        answers_[&ai_drive_tool] = reached;
        mem_write8(ks::at(ks::space), 0);
        EXPECT_EQ(step(500), 500);
        EXPECT_EQ(mem_read8(ks::at(ks::space)), reached);
        // The records of both rounds pile up in one double, so the last call is the one of this
        // step.
        const guest_registers& r = calls_of(ai_drive_tool).calls().back().registers;
        EXPECT_EQ(r.eax, 61u);
        EXPECT_EQ(r.edx, 50u);
        EXPECT_EQ(r.ebx, 1u);
    }
}

TEST_F(state_machine_test, a_switch_target_outside_the_function_goes_through_the_entry_table) {
    // The address table's entry of state 90 (the 9th) pointed at a function
    // of the game.
    mem_write32(computer_player_code::state_targets + 4 * 9, is_computer_turn_address);
    recording_double foreign(is_computer_turn);
    // The foreign function stands in for the whole case of state 90, so neither the search nor the
    // change to state 91 takes place.
    EXPECT_EQ(step(90), 90);
    ASSERT_EQ(foreign.count(), 1u);
    EXPECT_EQ(foreign.calls()[0].return_address, ai_state_machine_address);
    EXPECT_EQ(total_calls(), 0u);
    // A value missing from the value table lands on entry 0, which returns.
    mem_write16(computer_player_code::state_values + 2 * 21, 0);
    EXPECT_EQ(step(90), 90);
    // Still the one call from the first step. The changed address is in the table as before, but
    // state 90 no longer leads to it.
    EXPECT_EQ(foreign.count(), 1u);
    EXPECT_EQ(total_calls(), 0u);
}

}  // namespace
