// finish_animation over planted animation rows, with recording doubles for
// the explosion and the chunks.
#include <vector>

#include "game/explosions/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace at = animation_table;
namespace turn = turn_state_block;

// finish() passes this number in EAX, and the chunk double has to receive the same number in EBX.
constexpr u32 n = 7;

// Reads the word as signed, so a position left of the map or an upward speed compares as a
// negative number.
i32 get(u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set(u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }

// Row a: first frame 1000 + a, box offsets a - 30 and 30 - a.
constexpr i32 first_frame_of(u32 a) { return 1000 + static_cast<i32>(a); }

// Plants the same rows and creature for each test; finish() makes the call and checks what must
// hold on every path. The doubles stand in the way of the two outgoing calls, so a test can count
// them and read their registers.
class finish_animation_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Each row gets values of its own, so a phase or box offset read back tells which row was
        // used: row 4 holds 1004, -26 and 26.
        for (u32 a = 0; a < 70; ++a) {
            mem_write32(at::at(a) + at::first_frame, static_cast<u32>(first_frame_of(a)));
            // For rows below 30 the unsigned difference wraps; get() turns the same bits back into
            // the negative offset, so row 4 reads as -26.
            mem_write32(at::at(a) + at::box_offset_x, a - 30);
            mem_write32(at::at(a) + at::box_offset_y, 30 - a);
        }
        set(cr::x, 300 * 512);
        set(cr::y, 150 * 512);
        set(cr::facing, 1);
        set(cr::box_offset_x, 0x44);
        set(cr::box_offset_y, 0x45);
        // A marker that differs from the 50 written when a retreat starts, so an untouched hold
        // can be told from a set one.
        mem_write32(turn::camera_hold, 3);
    }
    // One call; checks the contract and the update request, returns EAX.
    u32 finish() {
        set(cr::update_request, 0);
        regs.eax = n;
        EXPECT_TRUE(call_guest(finish_animation));
        // EAX is left out because it carries the result. The other registers must survive even
        // when the doubles have overwritten them.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(get(cr::update_request), 2);
        return regs.eax;
    }

    // Overwrites the four registers on return, so finish_animation passes only if it restores EBX,
    // ECX and EDX itself and reloads its result. The 4 goes with the one stack argument read in
    // the test below.
    recording_double blast_{start_explosion, 4,
                            [](const recorded_call&) { regs.eax = regs.ebx = regs.ecx = regs.edx = 0xe1; }};
    recording_double chunks_{spawn_chunks, 0, [](const recorded_call&) { regs.eax = regs.ebx = regs.edx = 0xc4; }};
};

// Action state 10 is the dying one. The blast goes 4 pixels left of a creature facing right and 14
// pixels left of any other, 24 pixels up, while the chunks start at the unshifted position.
TEST_F(finish_animation_test, the_dying_creature_blows_up_throws_chunks_on_the_playfield_and_leaves_the_map) {
    struct dying_case {
        const char* name;
        i32 x, y, facing;
        i32 blast_x;
        bool chunks;
    };
    // Chunks need x from 0 up to but not including 960 * 512, and y below 382 * 512. There is no
    // upper edge: y = -40000 still throws them.
    const dying_case cases[] = {
        {"facing left", 100 * 512, 200 * 512, -1, 86 * 512, true},
        {"facing right", 100 * 512, 200 * 512, 1, 96 * 512, true},
        {"facing 0 counts as left", 100 * 512 + 7, 200 * 512, 0, 86 * 512 + 7, true},
        {"on row 382", 100 * 512, 382 * 512, 1, 96 * 512, false},
        {"just above row 382", 100 * 512, 382 * 512 - 1, 1, 96 * 512, true},
        {"at column 960", 960 * 512, 200 * 512, 1, 956 * 512, false},
        {"just left of column 960", 960 * 512 - 1, 200 * 512, 1, 956 * 512 - 1, true},
        {"left of the map", -5, 200 * 512, -1, -5 - 14 * 512, false},
        {"above the map", 100 * 512, -40000, 1, 96 * 512, true},
    };
    constexpr u32 tool = 4;
    for (const dying_case& d : cases) {
        SCOPED_TRACE(d.name);
        set(cr::x, d.x);
        set(cr::y, d.y);
        set(cr::facing, d.facing);
        set(cr::action_state, 10);
        set(cr::tool_state, tool);
        // The doubles keep counting through the whole loop, so each case compares the growth since
        // this point.
        const u32 blasts = blast_.count(), chunks = chunks_.count();
        EXPECT_EQ(finish(), tool);
        ASSERT_EQ(blast_.count(), blasts + 1);
        const recorded_call& blast = blast_.calls().back();
        EXPECT_EQ(static_cast<i32>(blast.registers.eax), d.blast_x);
        EXPECT_EQ(static_cast<i32>(blast.registers.edx), d.y - 24 * 512);
        EXPECT_EQ(blast.registers.ebx, 25u);
        EXPECT_EQ(blast.registers.ecx, 30u);
        EXPECT_EQ(blast.arguments[0], 10u);
        EXPECT_EQ(blast.return_address, finish_animation_address);
        ASSERT_EQ(chunks_.count(), chunks + (d.chunks ? 1 : 0));
        if (d.chunks) {
            const recorded_call& chunk = chunks_.calls().back();
            EXPECT_EQ(static_cast<i32>(chunk.registers.eax), d.x);
            EXPECT_EQ(static_cast<i32>(chunk.registers.edx), d.y);
            EXPECT_EQ(chunk.registers.ebx, n);
        }
        EXPECT_EQ(get(cr::x), 0);
        EXPECT_EQ(get(cr::action_state), 0);
        // The phase counts sixteenths of a frame: row 4 starts at frame 1004, so the phase is
        // 16064.
        EXPECT_EQ(get(cr::animation_phase), first_frame_of(tool) * 16);
    }
}

TEST_F(finish_animation_test, a_stepping_tool_repeats_its_loop_one_step_on_while_its_steps_last) {
    struct repeat_case {
        const char* name;
        i32 tool_state, facing;
        u32 steps, stop;
        bool repeats;
        u32 steps_after;
    };
    // Tool states 16 and 20 repeat while steps remain, using up one step. A non-zero stop request
    // leaves exactly one step instead, from 21, 2 or 1 alike, so the loop runs out soon after.
    // With no steps, or in state 17, the creature falls back to its tool state.
    const repeat_case cases[] = {
        {"forward dig facing left", 16, -1, 3, 0, true, 2}, {"forward dig facing right", 16, 1, 21, 0, true, 20},
        {"downward dig facing 0", 20, 0, 2, 0, true, 1},    {"stop request", 16, 1, 21, 1, true, 1},
        {"stop request at 2", 20, -1, 2, 7, true, 1},       {"stop request at 1", 20, -1, 1, 1, true, 1},
        {"no steps left", 16, 1, 0, 0, false, 0},           {"another tool state", 17, 1, 5, 0, false, 5},
    };
    // The step is 3 pixels across and 2 pixels down. Facing 1 adds the x step and any other facing
    // subtracts it; y grows either way.
    constexpr i32 step_x = 0x600, step_y = 0x400, x = 300 * 512, y = 150 * 512;
    constexpr u32 action = 18;
    mem_write32(turn::tool_move_step_x, step_x);
    mem_write32(turn::tool_move_step_y, step_y);
    for (const repeat_case& r : cases) {
        SCOPED_TRACE(r.name);
        set(cr::x, x);
        set(cr::y, y);
        set(cr::box_x, 1);
        set(cr::box_y, 2);
        set(cr::facing, r.facing);
        set(cr::tool_state, r.tool_state);
        set(cr::action_state, action);
        mem_write32(turn::tool_move_ticks, r.steps);
        mem_write32(turn::tool_move_stop_request, r.stop);
        const u32 result = finish();
        EXPECT_EQ(mem_read32(turn::tool_move_ticks), r.steps_after);
        if (!r.repeats) {
            EXPECT_EQ(result, static_cast<u32>(r.tool_state));
            EXPECT_EQ(get(cr::x), x);
            EXPECT_EQ(get(cr::action_state), 0);
            continue;
        }
        EXPECT_EQ(result, action);
        EXPECT_EQ(get(cr::action_state), static_cast<i32>(action));
        // The loop restarts six frames into the row, not at its first frame: 1018 * 16 + 96 is
        // frame 1024.
        EXPECT_EQ(get(cr::animation_phase), first_frame_of(action) * 16 + 96);
        const i32 x_after = r.facing == 1 ? x + step_x : x - step_x;
        EXPECT_EQ(get(cr::x), x_after);
        EXPECT_EQ(get(cr::y), y + step_y);
        // The box position was planted as 1 and 2, so this shows that it is taken from the
        // creature after the step.
        EXPECT_EQ(get(cr::box_x), x_after);
        EXPECT_EQ(get(cr::box_y), y + step_y);
        // A repeat leaves the box offsets from SetUp alone. The two cases that do not repeat must
        // stay last, because falling back to the tool row rewrites the offsets and the loop does
        // not plant them again.
        EXPECT_EQ(get(cr::box_offset_x), 0x44);
    }
}

TEST_F(finish_animation_test, actions_25_to_29_take_the_pose_of_the_vertical_speed) {
    struct pose_case {
        u32 action_state;
        i32 speed_y;
        u32 pose;
    };
    // Speeds from -102 to 102 give pose 28, slower values below that give 27 and higher ones 29,
    // whichever of the five actions was running. Actions 24 and 30 lie just outside and end in the
    // tool state.
    const pose_case cases[] = {
        {25, -103, 27}, {26, -102, 28},  {27, 0, 28},   {28, 102, 28}, {29, 103, 29},
        {25, 5000, 29}, {29, -5000, 27}, {24, -103, 4}, {30, 103, 4},
    };
    for (const pose_case& p : cases) {
        SCOPED_TRACE(testing::Message() << p.action_state << " " << p.speed_y);
        set(cr::action_state, static_cast<i32>(p.action_state));
        set(cr::speed_y, p.speed_y);
        set(cr::tool_state, 4);
        set(cr::box_offset_x, 0x44);
        set(cr::box_offset_y, 0x45);
        EXPECT_EQ(finish(), p.pose);
        EXPECT_EQ(get(cr::animation_phase), first_frame_of(p.pose) * 16);
        // No pose in the table is numbered 4, so a 4 means the fall back to the tool row, which
        // clears the action and loads that row's box offsets. A pose keeps its number as the
        // action and leaves the offsets alone.
        const bool tool_row = p.pose == 4;
        EXPECT_EQ(get(cr::action_state), tool_row ? 0 : static_cast<i32>(p.pose));
        EXPECT_EQ(get(cr::box_offset_x), tool_row ? 4 - 30 : 0x44);
        EXPECT_EQ(get(cr::box_offset_y), tool_row ? 30 - 4 : 0x45);
    }
}

TEST_F(finish_animation_test, the_end_of_a_shot_starts_the_retreat_when_the_option_gives_one) {
    struct retreat_case {
        u32 tool, ended;
        i32 option;
        bool retreats;
    };
    // Tool and ended action must belong together: action 5 starts a retreat for tool 4 but not for
    // tool 5, and actions 1 to 3 do so for tool 0 while 4 does not.
    const retreat_case cases[] = {
        {4, 5, 3, true},   {4, 5, 0, false},   {39, 43, 3, false}, {0, 1, 1, true},   {0, 2, 1, true},
        {0, 3, 1, true},   {0, 4, 1, false},   {25, 30, 2, true},  {34, 35, 2, true}, {36, 37, 2, true},
        {39, 40, 2, true}, {39, 42, 2, true},  {43, 44, 2, true},  {43, 46, 2, true}, {54, 55, 2, true},
        {67, 68, 2, true}, {67, 69, 2, false}, {5, 5, 3, false},   {4, 13, 3, false}, {43, 47, 2, false},
        {0, 0, 3, false},  {4, 5, -1, true},
    };
    for (const retreat_case& r : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << r.tool << " ended " << r.ended << " option " << r.option);
        set(cr::tool_state, static_cast<i32>(r.tool));
        set(cr::action_state, static_cast<i32>(r.ended));
        mem_write32(settings_image::retreat_time_option, static_cast<u32>(r.option));
        mem_write32(turn::after_use_countdown, 0);
        mem_write32(turn::camera_hold, 3);
        EXPECT_EQ(finish(), r.tool);
        EXPECT_EQ(get(cr::action_state), 0);
        EXPECT_EQ(get(cr::animation_phase), first_frame_of(r.tool) * 16);
        EXPECT_EQ(get(cr::box_offset_x), static_cast<i32>(r.tool) - 30);
        EXPECT_EQ(get(cr::box_offset_y), 30 - static_cast<i32>(r.tool));
        // The option is multiplied by 50, so 3 gives 150. Only zero means no retreat; -1 still
        // counts and gives -50.
        EXPECT_EQ(static_cast<i32>(mem_read32(turn::after_use_countdown)), r.retreats ? r.option * 50 : 0);
        EXPECT_EQ(mem_read32(turn::camera_hold), r.retreats ? 50u : 3u);
    }
    // None of the ended actions is 10, so neither double may have been called in the whole loop.
    EXPECT_EQ(blast_.count() + chunks_.count(), 0u);
}

}  // namespace
