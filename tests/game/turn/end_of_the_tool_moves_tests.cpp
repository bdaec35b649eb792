// The end of the two tool moves: the stop request of a fresh Space press,
// nothing but that request while the move runs, and at its last tick the
// creature's next action (from the animation table) or stillness, the turn
// words and the shift by the move's last vertical step.
#include "game/main/creature_record.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;

// Puts a creature in the middle or at the last tick of a tool move, runs end_tool_move once and
// compares the record and turn words. The start values from set_move differ from the expected end
// values wherever a write has to be seen. While more than one tick is left, only the stop request
// may change; at one tick the move ends, and the tool state and action choose what follows.
constexpr u32 creature = 13;
const u32 record = cr::at(creature);
const u32 space = key_state_snapshot::at(key_state_snapshot::space);
// Positions are in 512ths of a pixel. The odd 11 and 22 show that a shift by whole pixels keeps
// the fraction.
constexpr i32 x_at = 300 * 512 + 11, y_at = 150 * 512 + 22;

i32 field(u32 offset) { return static_cast<i32>(mem_read32(record + offset)); }

class end_tool_move_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(ts::current_creature, creature);
        // Gives each field of each action its own number, so a value taken from the wrong row or
        // field is noticed: action 58 has 158, 258 and 358.
        for (u32 s : {58u, 59u, 60u}) {
            mem_write32(animation_table::at(s) + animation_table::first_frame, 100 + s);
            mem_write32(animation_table::at(s) + animation_table::box_offset_x, 200 + s);
            mem_write32(animation_table::at(s) + animation_table::box_offset_y, 300 + s);
        }
    }
    static void set_move(u32 ticks, u32 tool_state, u32 action, i32 step_y, i32 facing) {
        mem_write32(ts::tool_move_ticks, ticks);
        mem_write32(record + cr::tool_state, tool_state);
        mem_write32(record + cr::action_state, action);
        mem_write32(record + cr::animation_phase, 0x99);
        mem_write32(record + cr::box_offset_x, 0x7);
        mem_write32(record + cr::box_offset_y, 0x8);
        mem_write32(record + cr::update_request, 0);
        mem_write32(record + cr::x, static_cast<u32>(x_at));
        mem_write32(record + cr::y, static_cast<u32>(y_at));
        mem_write32(record + cr::facing, static_cast<u32>(facing));
        mem_write32(ts::tool_move_step_x, 0x300);
        mem_write32(ts::tool_move_step_y, static_cast<u32>(step_y));
        mem_write32(ts::shot_power, 17);
        mem_write32(ts::controls_enabled, 1);
        mem_write32(ts::camera_hold, 3);
        mem_write32(ts::tool_move_stop_request, 0);
    }
    // A failed ASSERT_TRUE returns from this helper only; the test that called it goes on with its
    // own checks.
    static void run() {
        ASSERT_TRUE(call_guest(end_tool_move));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(end_tool_move_test, a_fresh_space_press_asks_the_running_move_to_stop) {
    struct stop_case {
        u32 ticks;
        u8 space_down;
        u32 charging;
        bool requested;
    };
    // A request needs a running move, Space down and no charge under way. With 0 ticks there is
    // nothing to stop, and with the charging flag set the press does not count as fresh.
    const stop_case cases[] = {
        {21, 1, 0, true}, {2, 1, 0, true}, {21, 1, 1, false}, {21, 0, 0, false}, {0, 1, 0, false}, {5, 0, 1, false},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ticks << " " << int{c.space_down} << " " << c.charging);
        set_move(c.ticks, 16, 17, 0x40, 1);
        mem_write8(space, c.space_down);
        mem_write32(ts::shot_charging, c.charging);
        guest_memory_snapshot snapshot;
        run();
        EXPECT_EQ(mem_read32(ts::tool_move_stop_request), c.requested ? 1u : 0u);
        // The tick count is not among the permitted writes: the press only leaves a request and
        // does not shorten the move here.
        EXPECT_EQ(snapshot.writes_outside({{ts::tool_move_stop_request, 4}, {regs.esp - 24, 24}}), "");
    }
}

TEST_F(end_tool_move_test, the_last_tick_ends_the_move) {
    struct end_case {
        const char* what;
        u32 tool_state, action;
        i32 step_y, facing;
        u32 next_action;
        i32 dx, dy;  // pixels
    };
    // Tool state 20 ends in action 0 and, if the last vertical step was not 0, shifts 2 pixels the
    // way the creature faces and 1 up. Other states map action 17 to 58, 18 to 59 and 19 to 60,
    // and shift 3 pixels up only after a downward step. The next action follows the old action and
    // not the step: 17 with step 0x100 still gives 58.
    const end_case cases[] = {
        {"standing move, no step", 20, 21, 0, 1, 0, 0, 0},
        {"standing move, going down", 20, 21, 0x80, 1, 0, 2, -1},
        {"standing move, going up, facing left", 20, 21, -0x80, -1, 0, -2, -1},
        {"travel, level", 16, 17, 0, 1, 58, 0, 0},
        {"travel, going up", 16, 19, -0x100, 1, 60, 0, 0},
        {"travel, going down", 16, 18, 0x100, -1, 59, 0, -3},
        {"another tool state takes the travel's path", 39, 17, 0x100, 1, 58, 0, -3},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_move(1, c.tool_state, c.action, c.step_y, c.facing);
        mem_write8(space, 0);
        run();
        EXPECT_EQ(mem_read32(record + cr::action_state), c.next_action);
        const bool standing = c.tool_state == 20;
        // The phase is the first frame times 16: action 58 gives 158 * 16 = 2528. A standing move
        // leaves 0 in the phase and both box offsets.
        EXPECT_EQ(field(cr::animation_phase), standing ? 0 : static_cast<i32>(100 + c.next_action) * 16);
        EXPECT_EQ(field(cr::box_offset_x), standing ? 0 : static_cast<i32>(200 + c.next_action));
        EXPECT_EQ(field(cr::box_offset_y), standing ? 0 : static_cast<i32>(300 + c.next_action));
        EXPECT_EQ(field(cr::update_request), 1);
        EXPECT_EQ(field(cr::x), x_at + c.dx * 512);
        EXPECT_EQ(field(cr::y), y_at + c.dy * 512);
        EXPECT_EQ(mem_read32(ts::shot_power), 16u);
        EXPECT_EQ(mem_read32(ts::tool_move_ticks), 0u);
        EXPECT_EQ(mem_read32(ts::tool_move_step_x), 0u);
        // Unlike the horizontal step, the vertical one is left as it was.
        EXPECT_EQ(static_cast<i32>(mem_read32(ts::tool_move_step_y)), c.step_y);
        EXPECT_EQ(mem_read32(ts::controls_enabled), 0u);
        EXPECT_EQ(mem_read32(ts::camera_hold), 50u);
    }
}

}  // namespace
