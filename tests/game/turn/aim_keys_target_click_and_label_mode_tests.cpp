// The aim keys held over many ticks in the aiming tool states (by one a tick,
// and the stepped aims of tool states 16 and 31 with their key delay), every
// condition that holds the aim still, the target point taken by a fresh
// click only, and the label modes stepped with their marks and repeat delay.
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace mouse = frame_globals_block;

// Drives the turn's input routines one tick at a time by writing key, button and turn words into
// guest memory, calling the routine and comparing the words it leaves. The aim, mouse and label
// tests share this creature number, and each fixture makes it the current creature. Their tables
// run many rows in one test, so a row has to set again whatever the one before may have changed.
// Where a routine must leave the rest alone, a memory snapshot taken after the set-up lists the
// writes outside the permitted ranges.
constexpr u32 creature = 6;  // member 2 of team 1
const u32 record = cr::at(creature);
// The set 1 scan codes of the up and down arrows, used as indexes into the key snapshot.
constexpr u32 key_up = 0x48, key_down = 0x50;

// The byte stays as written until the next hold, so one call keeps a key down over any number of
// ticks.
void hold(u32 scancode, bool down) { mem_write8(key_state_snapshot::at(scancode), down ? 1 : 0); }

// Runs a function and returns the cycle budget it counted down.
i32 budget_of(recompiled_fn fn) {
    // Turns the countdown into a cost: a budget left at 979 gives 21. The call is checked with
    // EXPECT_TRUE because ASSERT_TRUE returns no value and does not compile in a function that has
    // to return one.
    cycle_budget = 1000;
    EXPECT_TRUE(call_guest(fn));
    return 1000 - cycle_budget;
}

class aim_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(ts::current_creature, creature);
        // The one power in these tests at which the keys turn the aim; 17 and 18 are shown below
        // to hold it still.
        write_i32(ts::shot_power, 16);
        // A neighbour's record says another tool: only the current one counts.
        mem_write32(cr::at(creature + 1) + cr::tool_state, 22);
    }

    // The real routine behind a recording double, so that the calls are seen.
    pass_through face{face_left_if_unset};
};

struct hold_case {
    const char* name;
    u32 state;
    i32 start;
    bool up, down;
    // Its length also sets how many ticks the row runs.
    std::vector<i32> angles;  // after each tick
};

std::vector<i32> ramp(i32 from, i32 step, i32 limit, int ticks) {
    std::vector<i32> v;
    for (int t = 0; t < ticks; ++t) {
        from += step;
        // Clamps on the side the step is heading for: from 60 by 1 with limit 64, six ticks give
        // 61, 62, 63, 64, 64, 64.
        if ((step > 0 && from > limit) || (step < 0 && from < limit)) from = limit;
        v.push_back(from);
    }
    return v;
}

// Stepped aims: the angle after each tick, reading the keys in ticks 1, 9 and 17.
std::vector<i32> stepped(i32 first, i32 second, i32 third) {
    // Eight ticks at the first angle, eight at the second and one at the third make 17, just
    // enough to see the third reading of the keys.
    std::vector<i32> v(8, first);
    v.insert(v.end(), 8, second);
    v.push_back(third);
    return v;
}

TEST_F(aim_test, held_aim_keys_turn_the_aim_by_tool_state) {
    // A stepped aim first moves by one and is then judged: in state 16, 30 becomes 31, still below
    // 32, and gains 31 more to reach 62, while 31 becomes 32 and goes back to 31. With both keys
    // from 0, the angle goes to 1 and back to 0, which is above -32, so 31 more come off: -31, and
    // -62 at the next reading. At the third, -62 is beyond the bound, so only Down's own step is
    // given back: -61.
    const hold_case cases[] = {
        {"Up in tool state 0 stops at 64", 0, 0, true, false, ramp(0, 1, 64, 70)},
        {"Down in tool state 0 stops at -64", 0, 0, false, true, ramp(0, -1, -64, 70)},
        {"Up in tool state 67 from 60", 67, 60, true, false, ramp(60, 1, 64, 6)},
        {"Down in tool state 43 from -60", 43, -60, false, true, ramp(-60, -1, -64, 6)},
        {"both keys: up and back down", 4, 10, true, true, std::vector<i32>(5, 10)},
        {"Up in tool state 16: 32 and no further", 16, 0, true, false, stepped(32, 32, 32)},
        {"Down in tool state 16 from 32: 0, then -32", 16, 32, false, true, stepped(0, -32, -32)},
        {"Up in tool state 31: 32, 64, 64", 31, 0, true, false, stepped(32, 64, 64)},
        {"Down in tool state 31 from 64: 32, 0, -32", 31, 64, false, true, stepped(32, 0, -32)},
        {"no key in tool state 16 keeps the angle", 16, 32, false, false, stepped(32, 32, 32)},
        {"both keys in tool state 16 at 0: the stepped undo of Down", 16, 0, true, true, stepped(-31, -62, -61)},
        // Each side of the stepped bounds, judged on the angle moved by one.
        {"Up in tool state 16 from 30: 31 is below 32, a whole step", 16, 30, true, false, stepped(62, 62, 62)},
        {"Up in tool state 16 from 31: 32 is not below 32, undone", 16, 31, true, false, stepped(31, 31, 31)},
        {"Down in tool state 16 from -30: -31 is above -32, a whole step", 16, -30, false, true,
         stepped(-62, -62, -62)},
        {"Down in tool state 16 from -31: -32 is not above -32, undone", 16, -31, false, true, stepped(-31, -31, -31)},
        {"Up in tool state 31 from 62: 63 is below 64, a whole step", 31, 62, true, false, stepped(94, 94, 94)},
        {"Up in tool state 31 from 63: 64 is not below 64, undone", 31, 63, true, false, stepped(63, 63, 63)},
        {"Down in tool state 31 from -62: -63 is above -64, a whole step", 31, -62, false, true,
         stepped(-94, -94, -94)},
        {"Down in tool state 31 from -63: -64 is not above -64, undone", 31, -63, false, true, stepped(-63, -63, -63)},
    };
    for (const hold_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(record + cr::tool_state, c.state);
        write_i32(ts::aim_angle, c.start);
        // A stepped row ends with the delay just reloaded. Without this reset the next row would
        // start by waiting, and its angles would come several ticks late.
        mem_write32(ts::aim_key_delay, 0);
        hold(key_up, c.up);
        hold(key_down, c.down);
        std::vector<i32> seen;
        for (std::size_t t = 0; t < c.angles.size(); ++t) {
            ASSERT_TRUE(call_guest(aim_with_keys));
            seen.push_back(read_i32(ts::aim_angle));
        }
        // Compares the whole history, so a right final angle reached at the wrong tick still
        // fails.
        EXPECT_EQ(seen, c.angles);
    }
}

TEST_F(aim_test, a_stepped_aim_reads_the_keys_every_eighth_tick_with_or_without_a_key) {
    // The two stepped tool states; in state 0 the delay is not reloaded, as a later test shows.
    for (u32 state : {16u, 31u}) {
        SCOPED_TRACE(state);
        mem_write32(record + cr::tool_state, state);
        mem_write32(ts::aim_key_delay, 0);
        write_i32(ts::aim_angle, 0);
        hold(key_up, false);
        std::vector<i32> delays;
        for (int t = 0; t < 10; ++t) {
            if (t == 3) hold(key_up, true);  // pressed while the delay runs: read in tick 9
            ASSERT_TRUE(call_guest(aim_with_keys));
            delays.push_back(read_i32(ts::aim_key_delay));
        }
        // The first tick finds the delay at 0, reads the keys and loads 8, although no key is
        // down. The ninth counts 1 down to 0, reads again and reloads. Up, pressed before the
        // fourth tick, therefore takes effect once, in the ninth, and the angle ends at 32 and not
        // 64.
        EXPECT_EQ(delays, (std::vector<i32>{8, 7, 6, 5, 4, 3, 2, 1, 8, 7}));
        EXPECT_EQ(read_i32(ts::aim_angle), 32);
    }
}

TEST_F(aim_test, a_move_marks_the_creature_as_acted_once_per_key) {
    struct move_case {
        const char* name;
        bool up, down;
        i32 start;
        // One call for each key that really moves the angle. At 64 Up is stopped and Down goes to
        // 63, one call; at -64 Up goes to -63 and Down returns to -64, two calls although the
        // angle ends where it began.
        u32 face_calls;
    };
    const move_case cases[] = {
        {"Up", true, false, 0, 1},
        {"Down", false, true, 0, 1},
        {"both", true, true, 0, 2},
        {"both at the top: only Down moves", true, true, 64, 1},
        {"both at the bottom: up and back down", true, true, -64, 2},
    };
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(record + cr::tool_state, 0);
        write_i32(ts::aim_angle, c.start);
        mem_write32(ts::acted_this_tick, 0);
        mem_write32(record + cr::update_request, 0);
        // Zero stands for no facing yet. The pass-through lets the real routine run, which turns
        // it to -1.
        mem_write32(record + cr::facing, 0);
        hold(key_up, c.up);
        hold(key_down, c.down);
        // The double keeps counting over all rows, so each row compares with the count at its own
        // start.
        const u32 calls_before = face.count();
        EXPECT_EQ(budget_of(aim_with_keys), 1);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(ts::acted_this_tick), 1u);
        EXPECT_EQ(mem_read32(record + cr::update_request), 1u) << "the rest hold count";
        EXPECT_EQ(read_i32(record + cr::facing), -1);
        // Stops the test on a wrong count, so that back() below is never used on an empty list.
        ASSERT_EQ(face.count(), calls_before + c.face_calls);
        EXPECT_EQ(face.calls().back().return_address, aim_with_keys_address);
    }
}

TEST_F(aim_test, nothing_turns_the_aim_while_something_holds_it) {
    struct hold_still_case {
        const char* name;
        u32 state;
        i32 power;
        u32 target_choice, locked;
        i32 delay;
    };
    // Each row has one thing holding the aim and leaves the others open: state 43 with power 16,
    // for example, turned the aim in the ramp test and is held here only by the target choice.
    const hold_still_case cases[] = {
        {"tool state 22", 22, 16, 0, 0, 0},     {"tool state 34", 34, 16, 0, 0, 0},
        {"tool state 61", 61, 16, 0, 0, 0},     {"tool state 1", 1, 16, 0, 0, 0},
        {"a charge", 0, 18, 0, 0, 0},           {"a tool used at once", 0, 17, 0, 0, 0},
        {"a target choice", 43, 16, 1, 0, 0},   {"the aim locked", 0, 16, 0, 84, 0},
        {"the key delay runs", 0, 16, 0, 0, 5}, {"a negative delay is counted too", 0, 16, 0, 0, -3},
    };
    for (const hold_still_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(record + cr::tool_state, c.state);
        write_i32(ts::shot_power, c.power);
        mem_write32(ts::target_choice_active, c.target_choice);
        mem_write32(ts::aim_locked, c.locked);
        write_i32(ts::aim_key_delay, c.delay);
        write_i32(ts::aim_angle, 20);
        // Up is held in every row, so a condition that failed to hold the aim would show as 21
        // instead of 20.
        hold(key_up, true);
        hold(key_down, false);
        const u32 calls_before = face.count();
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(aim_with_keys));
        EXPECT_EQ(read_i32(ts::aim_angle), 20);
        EXPECT_EQ(face.count(), calls_before);
        // The delay is counted whatever its sign, 5 to 4 and -3 to -4, and only 0 is left as it
        // is. A negative delay therefore moves away from 0 and goes on blocking the keys.
        EXPECT_EQ(read_i32(ts::aim_key_delay), c.delay == 0 ? 0 : c.delay - 1);
        // Permits the 64 bytes of stack below esp and the delay word; a write to anything else in
        // the snapshot's range fails the row.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}, {ts::aim_key_delay, 4}}), "");
    }
}

TEST_F(aim_test, a_delay_of_one_is_used_up_and_the_keys_read_in_the_same_tick) {
    mem_write32(record + cr::tool_state, 0);
    mem_write32(ts::aim_key_delay, 1);
    write_i32(ts::aim_angle, 5);
    hold(key_up, true);
    ASSERT_TRUE(call_guest(aim_with_keys));
    EXPECT_EQ(read_i32(ts::aim_angle), 6);
    // Tool state 0 has no stepped aim, so reading the keys leaves the delay at 0 and the next tick
    // can read them again.
    EXPECT_EQ(mem_read32(ts::aim_key_delay), 0u);
}

// Sets up an open target choice for a creature in tool state 43, so that only the click is
// missing. The camera and facing routines are replaced by doubles that log their names.
class mouse_target_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        reset();
    }
    // Also run before each row of the click test, because a taken target closes the choice and
    // changes the power and the idle count. The values 40 and 7 differ from the 16 and 500
    // expected afterwards, so both writes can be seen.
    void reset() {
        mem_write32(ts::current_creature, creature);
        mem_write32(record + cr::tool_state, 43);
        mem_write32(record + cr::x, 300 * 512);
        mem_write32(record + cr::y, 200 * 512);
        mem_write32(ts::target_choice_active, 1);
        write_i32(ts::shot_power, 40);
        mem_write32(ts::idle_action_ticks, 7);
        trace.clear();
    }
    // A fresh click is (1, 0): down in this frame and up in the one before.
    void click(u32 now, u32 before) {
        mem_write32(mouse::mouse_left_button, now);
        mem_write32(mouse::mouse_left_button_before, before);
    }

    // Static, so the doubles' lambdas need no capture. It therefore outlives each test, and reset
    // has to empty it.
    static inline std::vector<std::string> trace;
    recording_double camera{camera_to_current_creature, 0, [](const recorded_call&) { trace.push_back("camera"); }};
    recording_double face{face_left_if_unset, 0, [](const recorded_call&) { trace.push_back("face"); }};
};

TEST_F(mouse_target_test, a_fresh_click_takes_the_point_under_the_cursor) {
    struct point_case {
        i32 cursor_x, cursor_y, x, y;
    };
    // Both coordinates are divided by 4 with truncation toward zero, and y then loses 2: 2000,
    // 1000 gives 500, 250 - 2 = 248. The negative row tells truncation from a shift: -6 / 4 is -1,
    // where rounding down would give -2. For y = 7 the result is 1 - 2 = -1, so the 2 comes off
    // after the division.
    const point_case cases[] = {
        {2000, 1000, 500, 248}, {-6, -6, -1, -3}, {3, 7, 0, -1}, {3796, 1536, 949, 382}, {-7, 9, -1, 0},
    };
    for (const point_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor_x) + ", " + std::to_string(c.cursor_y));
        reset();
        write_i32(ts::target_cursor_x, c.cursor_x);
        write_i32(ts::target_cursor_y, c.cursor_y);
        click(1, 0);
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(take_mouse_target));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_i32(ts::target_point_x), c.x);
        EXPECT_EQ(read_i32(ts::target_point_y), c.y);
        EXPECT_EQ(mem_read32(ts::target_marked), 1u);
        EXPECT_EQ(mem_read32(ts::target_choice_active), 0u);
        EXPECT_EQ(read_i32(ts::shot_power), 16);
        EXPECT_EQ(mem_read32(ts::idle_action_ticks), 500u);
        // The order counts: the camera call comes before the facing call.
        EXPECT_EQ(trace, (std::vector<std::string>{"camera", "face"}));
        EXPECT_EQ(camera.calls().back().return_address, take_mouse_target_address);
        // The 8-byte range covers both target coordinates, which lie next to each other.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64},
                                           {ts::target_point_x, 8},
                                           {ts::target_marked, 4},
                                           {ts::target_choice_active, 4},
                                           {ts::shot_power, 4},
                                           {ts::idle_action_ticks, 4}}),
                  "");
    }
}

TEST_F(mouse_target_test, no_target_without_a_fresh_click_the_targeted_tool_and_its_choice) {
    struct no_click_case {
        const char* name;
        u32 now, before, state, choice;
    };
    // Each row breaks exactly one of the conditions: the press, its freshness, the tool state or
    // the open choice. No reset is needed between rows, since a row that passes has written
    // nothing but stack.
    const no_click_case cases[] = {
        {"button up", 0, 0, 43, 1},       {"button held from the frame before", 1, 1, 43, 1},
        {"button released", 0, 1, 43, 1}, {"tool state 22", 1, 0, 22, 1},
        {"tool state 0", 1, 0, 0, 1},     {"no target choice open", 1, 0, 43, 0},
    };
    for (const no_click_case& c : cases) {
        SCOPED_TRACE(c.name);
        click(c.now, c.before);
        mem_write32(record + cr::tool_state, c.state);
        mem_write32(ts::target_choice_active, c.choice);
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(take_mouse_target));
        EXPECT_TRUE(trace.empty());
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
    }
}

TEST_F(mouse_target_test, a_button_held_over_several_frames_takes_the_target_in_the_first_only) {
    write_i32(ts::target_cursor_x, 400);
    write_i32(ts::target_cursor_y, 800);
    click(1, 0);
    ASSERT_TRUE(call_guest(take_mouse_target));
    EXPECT_EQ(read_i32(ts::target_point_x), 100);
    // The choice opened again and the cursor moved, the button still down.
    mem_write32(ts::target_choice_active, 1);
    write_i32(ts::target_cursor_x, 40);
    for (int frame = 0; frame < 3; ++frame) {
        // The button was already down in the frame before, so this is no fresh click. Had it
        // counted, the moved cursor would have given 40 / 4 = 10 in place of 100.
        click(1, 1);
        ASSERT_TRUE(call_guest(take_mouse_target));
    }
    EXPECT_EQ(read_i32(ts::target_point_x), 100);
    EXPECT_EQ(mem_read32(ts::target_choice_active), 1u);
    EXPECT_EQ(camera.count(), 1u);
}

class label_mode_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        reset();
    }
    void reset() {
        mem_write32(ts::current_creature, creature);
        // Marks left by the damage code on some, health gone on others.
        for (u32 n = 0; n < cr::count; ++n) {
            // Gives the pattern 1001001001001001, which matches none of the three modes' results,
            // so marks that were left alone can be told from marks that were rewritten.
            mem_write32(cr::at(n) + cr::damage_mark, n % 3 == 0 ? 1 : 0);
            // Every even creature is without health, yet the expected marks show no trace of it:
            // the marks are set whatever the health.
            mem_write32(cr::at(n) + cr::health, n % 2 == 0 ? 0 : 100);
        }
    }
    // Digit n belongs to creature n, so each group of four digits is one team.
    static std::string marks() {
        std::string s;
        for (u32 n = 0; n < cr::count; ++n) s += std::to_string(mem_read32(cr::at(n) + cr::damage_mark));
        return s;
    }
};

TEST_F(label_mode_test, del_steps_through_all_labels_the_current_teams_and_none) {
    struct mode_case {
        i32 before, after;
        const char* marks;
        i32 budget;
    };
    // The next mode is (before + 1) % 3: 5 gives 0, and -2 gives -1, which matches no mode. Mode 0
    // clears all marks, mode 2 sets them all, and mode 1 sets them all except the current team's,
    // digits 4 to 7 for creature 6.
    const mode_case cases[] = {
        {0, 1, "1111000011111111", 21},
        {1, 2, "1111111111111111", 17},
        {2, 0, "0000000000000000", 17},
        {5, 0, "0000000000000000", 17},
        // A signed remainder: no mode of the three, the marks stay.
        {-2, -1, "1001001001001001", 1},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.before);
        reset();
        write_i32(ts::label_mode, c.before);
        mem_write32(ts::camera_hold, 3);
        std::vector<guest_range> written = {{regs.esp - 64, 64}, {ts::label_mode, 4}, {ts::camera_hold, 4}};
        // All sixteen marks may be written, whichever mode comes next.
        for (u32 n = 0; n < cr::count; ++n) written.push_back({cr::at(n) + cr::damage_mark, 4});
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        EXPECT_EQ(budget_of(cycle_label_mode), c.budget);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_i32(ts::label_mode), c.after);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(mem_read32(ts::camera_hold), 12u) << "the key's repeat delay";
        EXPECT_EQ(snapshot.writes_outside(written), "");
    }
}

TEST_F(label_mode_test, three_presses_come_back_to_the_starting_mode_for_every_team) {
    for (u32 current : {0u, 5u, 10u, 15u}) {
        SCOPED_TRACE(current);
        mem_write32(ts::current_creature, current);
        write_i32(ts::label_mode, 2);
        std::vector<std::string> seen;
        for (int press = 0; press < 3; ++press) {
            ASSERT_TRUE(call_guest(cycle_label_mode));
            seen.push_back(marks());
        }
        std::string team_only(16, '1');
        // The integer division finds the first member of the team: creature 10 gives 10 / 4 * 4 =
        // 8, so digits 8 to 11 become 0.
        team_only.replace(current / 4 * 4, 4, "0000");
        // Starting from mode 2, the presses pass through modes 0, 1 and 2. The marks are not reset
        // between teams, so each press has to rewrite all sixteen.
        EXPECT_EQ(seen, (std::vector<std::string>{std::string(16, '0'), team_only, std::string(16, '1')}));
        EXPECT_EQ(read_i32(ts::label_mode), 2);
    }
}

}  // namespace
