// The team totals, the steps of the displayed totals, the redraw marks, the
// bar bodies of the jump table and the rectangle copy behind them.
#include <algorithm>
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/creatures_text/team_bars.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/round_setup_data.h"
#include "game/main/turn_state.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;

constexpr u32 bitmap = round_setup_data::team_bar_image;

// Both helpers return the guest address of a team's total, not its value. The same addresses go
// into the registers of step_team_bar.
u32 displayed(u32 team) { return team_totals_record::at(team) + team_totals_record::displayed; }
u32 health(u32 team) { return team_totals_record::at(team) + team_totals_record::health; }

// The image number is part of the byte, so a pixel taken from the right place of the wrong image
// is noticed.
u8 bar_pixel(u32 image, u32 x, u32 y) { return static_cast<u8>(image * 61 + x * 7 + y * 13); }

// The tests drive the bars in the order the data flows: health is summed into totals, steps move
// the displayed totals and set redraw marks, and drawing turns the marked slots into pixels and
// clears the marks. The link between the stages is guest memory, so each stage can be tested alone
// by writing its inputs there.
class team_bars_test : public game_fixture {
protected:
    void write_bar_images() {
        for (u32 image = 0; image < 4; ++image)
            for (u32 y = 0; y < 14; ++y)
                for (u32 x = 0; x < 288; ++x)
                    mem_write8(team_bar_images::at(image) + 288 * y + x, bar_pixel(image, x, y));
    }
    // step_team_bar with the stack as update_team_bars pushes it.
    void step(u32 team, u32 slot, i32 start_health, i32 ticks) {
        // The value pushed last is the callee's first argument: line width is argument 0, ticks
        // argument 1 and start health argument 2. The 12 passed to the call is the size of these
        // three in bytes.
        push_arguments({static_cast<u32>(start_health), static_cast<u32>(ticks), 288});
        regs.eax = displayed(team);
        regs.edx = health(team);
        regs.ebx = slot;
        regs.ecx = bitmap;
        ASSERT_TRUE(call_guest(step_team_bar, 12));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }
};

// What a body leaves in the bitmap: the empty part from the empty image, the
// filled part from the filled image, rows and columns as in the images.
void draw_model(std::vector<u8>& model, u32 body, u32 empty) {
    // A bar is 133 pixels wide, split into an empty and a filled part. Left bars keep the empty
    // part at the left edge, right bars at the right edge, so both shrink toward the middle. With
    // 40 empty, a right bar is filled in columns 155 to 247 and empty in 248 to 287.
    const u32 filled = 133 - empty;
    // Bodies 0 and 1 draw the 14-row bars of the two-team layout. Bodies 2 to 5 draw 7-row bars,
    // of which 3 and 5 take the lower half of the bitmap.
    const bool two = body < 2, left = body == 0 || body == 2 || body == 3;
    const u32 first_row = body == 3 || body == 5 ? 7 : 0, rows = two ? 14 : 7;
    const u32 empty_image = two ? 1 : 3, filled_image = two ? 0 : 2;
    for (u32 y = first_row; y < first_row + rows; ++y) {
        const u32 empty_from = left ? 0 : 288 - empty, filled_from = left ? empty : 155;
        for (u32 x = empty_from; x < empty_from + empty; ++x) model[288 * y + x] = bar_pixel(empty_image, x, y);
        for (u32 x = filled_from; x < filled_from + filled; ++x) model[288 * y + x] = bar_pixel(filled_image, x, y);
    }
}

TEST_F(team_bars_test, team_totals_sum_present_creatures_and_show_at_least_10) {
    struct team_case {
        i32 health[4];
        bool present[4];
        i32 total;
    };
    const team_case teams[4] = {
        {{100, 80, 0, 3}, {true, true, true, true}, 183},
        {{3, 2, 0, 0}, {true, true, false, false}, 10},         // 5 becomes 10
        {{50, 50, 40, -140}, {true, true, true, true}, 0},      // a sum of 0 stays 0
        {{100, -105, 90, 90}, {true, true, false, false}, 10},  // a negative sum becomes 10
    };
    for (u32 team = 0; team < 4; ++team) {
        // The old total is replaced rather than added to, while the displayed total of 222 has to
        // survive, since only the steps move it.
        write_i32(health(team), 12345);
        write_i32(displayed(team), 222);
        for (u32 k = 0; k < 4; ++k) {
            const u32 record = creature_record::at(4 * team + k);
            // An x of 0 means the creature is absent, and its health is then left out of the sum.
            // That is why team 3 counts 100 - 105 and not the two values of 90.
            write_i32(record + creature_record::x, teams[team].present[k] ? 512 * 9 : 0);
            write_i32(record + creature_record::health, teams[team].health[k]);
        }
    }
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(sum_team_health));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    std::vector<guest_range> expected = {{regs.esp - 64, 64}};
    for (u32 team = 0; team < 4; ++team) {
        EXPECT_EQ(read_i32(health(team)), teams[team].total) << "team " << team;
        EXPECT_EQ(read_i32(displayed(team)), 222);
        expected.push_back({health(team), 4});
    }
    EXPECT_EQ(snapshot.writes_outside(expected), "");

    // No creature present: 0, and the bar empties completely.
    for (u32 k = 0; k < 16; ++k) write_i32(creature_record::at(k) + creature_record::x, 0);
    ASSERT_TRUE(call_guest(sum_team_health));
    write_i32(displayed(1), 2);
    step(1, 1, 100, 4);
    EXPECT_EQ(read_i32(health(1)), 0);
    EXPECT_EQ(read_i32(displayed(1)), 0);
    EXPECT_EQ(read_i32(team_bar_slot::at(1) + team_bar_slot::empty_width), 133);
}

TEST_F(team_bars_test, a_step_moves_the_displayed_total_toward_the_health_total_and_marks_the_bar) {
    struct step_case {
        i32 start_health, ticks, shown, total;
        i32 shown_after, empty;
    };
    // A step is start health / 50 times the ticks, at least 1, and stops at the total: 150 with 4
    // ticks moves 300 to 312, while 305 stops at 300 instead of passing it. A full bar stands for
    // four times the start health, so 312 of 600 fills 133 * 312 / 600 = 69 pixels and leaves 64
    // empty. Values above the full bar, such as 502 of 400, leave 0 empty.
    const step_case cases[] = {
        {100, 1, 400, 300, 398, 1},
        {150, 4, 300, 600, 312, 64},
        {100, 4, 305, 300, 300, 34},
        {100, 4, 296, 300, 300, 34},
        {100, 1, 500, 600, 502, 0},
        {100, 4, 1, 0, 0, 133},
        {100, 1, 0, 10, 2, 133},
        {200, 3, 100, 800, 112, 115},
        // A start health below 50 still moves by 1 a step: the turn does not wait for good.
        {20, 1, 80, 70, 79, 2},
        {49, 1, 10, 196, 11, 126},
        // A start health of 0 or below divides by nothing: any health is a full bar.
        {0, 1, 5, 0, 4, 0},
        {0, 4, 1, 0, 0, 133},
        {-50, 2, 0, 10, 1, 0},
        // A step that went negative in a rewind still moves toward the total.
        {100, -7, 400, 300, 399, 1},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start_health << " " << c.ticks << " " << c.shown << " " << c.total);
        write_i32(displayed(2), c.shown);
        write_i32(health(2), c.total);
        // A step that moves the total sets the hold to 50 whatever it held before.
        write_i32(turn::camera_hold, 3);
        // Slot 3's mark, 0x08, is already in this mask and the other marks belong to the same
        // layout, so the mask must come out unchanged.
        write_i32(round_globals_block::team_bar_redraw_mask, 0x3c);
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        step(2, 3, c.start_health, c.ticks);
        EXPECT_EQ(read_i32(displayed(2)), c.shown_after);
        EXPECT_EQ(read_i32(health(2)), c.total);
        EXPECT_EQ(read_i32(turn::camera_hold), 50);
        EXPECT_EQ(read_i32(team_bar_slot::at(3) + team_bar_slot::empty_width), c.empty);
        EXPECT_EQ(mem_read32(team_bar_slot::at(3) + team_bar_slot::line_width), 288u);
        EXPECT_EQ(mem_read32(team_bar_slot::at(3) + team_bar_slot::bitmap), bitmap);
        EXPECT_EQ(mem_read32(round_globals_block::team_bar_redraw_mask), 0x3cu);
        // The 12 bytes of the slot are its empty width, line width and bitmap address, all
        // rewritten by a step.
        EXPECT_EQ(snapshot.writes_outside({{displayed(2), 4},
                                           {turn::camera_hold, 4},
                                           {team_bar_slot::at(3), 12},
                                           {round_globals_block::team_bar_redraw_mask, 4},
                                           {regs.esp - 64, 64}}),
                  "");
    }
}

TEST_F(team_bars_test, equal_totals_leave_the_bar_alone_and_a_mark_drops_the_other_layouts_marks) {
    write_i32(displayed(0), 300);
    write_i32(health(0), 300);
    write_i32(turn::camera_hold, 7);
    // The mask mixes marks of both layouts. It stays that way here because the marks are sorted
    // out only when a bar is marked.
    write_i32(round_globals_block::team_bar_redraw_mask, 0x15);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    step(0, 2, 100, 1);
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "") << "no mark, no hold";

    struct mark_case {
        u32 before, slot, after;
    };
    // Bits 0 and 1 are the two-team slots and bits 2 to 5 the slots of the larger layout. Marking
    // a slot keeps the marks of its own group and drops the other group: 0x3d with slot 1 keeps
    // bit 0, adds bit 1 and gives 0x03.
    const mark_case cases[] = {
        {0x03, 2, 0x04}, {0x3f, 5, 0x3c}, {0x02, 4, 0x10}, {0x3c, 0, 0x01}, {0x3d, 1, 0x03}, {0x00, 1, 0x02},
    };
    for (const mark_case& c : cases) {
        // The totals must differ again before each case, because a step with equal totals sets no
        // mark.
        write_i32(displayed(0), 400);
        write_i32(health(0), 0);
        write_i32(round_globals_block::team_bar_redraw_mask, static_cast<i32>(c.before));
        step(0, c.slot, 100, 1);
        EXPECT_EQ(mem_read32(round_globals_block::team_bar_redraw_mask), c.after) << std::hex << c.before;
    }
}

TEST_F(team_bars_test, the_bars_of_the_layout_are_stepped_by_the_ticks_since_the_last_update) {
    // The double takes the place of the step, so the totals do not move and the test sees only
    // which calls are made and with what.
    recording_double stepped(step_team_bar, 12);
    for (u32 team = 0; team < 4; ++team) write_i32(game_options_block::start_health + 4 * team, 100 + 10 * team);
    struct layout_case {
        i32 teams;
        std::vector<u32> team_order, slots;
    };
    // Fewer than two teams step nothing, and three teams step the same four bars as four teams.
    // Teams 0 and 2 use the left slots 2 and 3, teams 1 and 3 the right slots 4 and 5, so the slot
    // order is 2, 4, 3, 5.
    const layout_case layouts[] = {
        {0, {}, {}}, {1, {}, {}}, {2, {0, 1}, {0, 1}}, {3, {0, 1, 2, 3}, {2, 4, 3, 5}}, {4, {0, 1, 2, 3}, {2, 4, 3, 5}},
    };
    for (const layout_case& l : layouts) {
        write_i32(game_options_block::team_count, l.teams);
        const u32 before = stepped.count();
        // Bitmap address and line width are handed through to each step unchanged, the address
        // moving from eax to ecx and the width from edx to the stack.
        regs.eax = 0x123450;
        regs.edx = 300;
        ASSERT_TRUE(call_guest(update_team_bars));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(stepped.count() - before, l.slots.size()) << l.teams << " teams";
        for (size_t k = 0; k < l.slots.size(); ++k) {
            const recorded_call& call = stepped.calls()[before + k];
            const u32 team = l.team_order[k];
            EXPECT_EQ(call.registers.eax, displayed(team));
            EXPECT_EQ(call.registers.edx, health(team));
            EXPECT_EQ(call.registers.ebx, l.slots[k]);
            EXPECT_EQ(call.registers.ecx, 0x123450u);
            EXPECT_EQ(call.arguments[0], 300u) << "line width";
            EXPECT_EQ(call.arguments[2], 100 + 10 * team) << "start health";
            EXPECT_EQ(call.return_address, update_team_bars_address);
        }
    }

    // The step: 1 within a tick or after a rewind, at most 4.
    struct tick_case {
        u32 last, now;
        u32 ticks;
    };
    // The difference is taken modulo 2^32 and read as signed, then held within 1 to 4. From
    // 0xfffffffe to 1 it is 3, from 600 to 100 it is negative and becomes 1, and from 0x80000000
    // to 0 it is the lowest negative value and also becomes 1.
    const tick_case ticks[] = {
        {100, 100, 1}, {100, 101, 1}, {100, 103, 3},      {100, 104, 4},      {100, 110, 4},
        {600, 100, 1}, {1, 0, 1},     {0xfffffffe, 1, 3}, {0x80000000, 0, 1},
    };
    write_i32(game_options_block::team_count, 2);
    for (const tick_case& t : ticks) {
        mem_write32(round_globals_block::last_team_bar_tick, t.last);
        mem_write32(turn::game_tick_count, t.now);
        ASSERT_TRUE(call_guest(update_team_bars));
        EXPECT_EQ(stepped.calls().back().arguments[1], t.ticks) << t.last << " to " << t.now;
        // The current tick is stored after a rewind as well, so the next update measures from the
        // new time and not from the old, higher one.
        EXPECT_EQ(mem_read32(round_globals_block::last_team_bar_tick), t.now);
    }
}

// Replays rewinding the tick count and start health the settings should not
// hold still bring every displayed total to its health total, with the bars
// inside their 133 pixels and nothing written outside the totals, the slots,
// the marks and the hold.
TEST_F(team_bars_test, rewinds_and_odd_start_health_neither_stall_nor_overrun) {
    // A start health / 50 is 0 for each of these values, so progress depends on the minimum step
    // of 1.
    const i32 start[4] = {20, 0, -30, 1};
    for (u32 team = 0; team < 4; ++team) {
        write_i32(game_options_block::start_health + 4 * team, start[team]);
        // Team 3 has to climb from 4 to 10 while the others fall from 90 to 10, which covers both
        // directions.
        write_i32(displayed(team), team == 3 ? 4 : 90);
        write_i32(health(team), 10);
    }
    write_i32(game_options_block::team_count, 4);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    u32 tick = 5000;
    int calls = 0;
    auto settled = [] {
        for (u32 team = 0; team < 4; ++team)
            if (read_i32(displayed(team)) != read_i32(health(team))) return false;
        return true;
    };
    while (!settled()) {
        // The longest way is 80 points, or 80 updates at 1 point each, so the limit of 1000 is
        // reached only if a bar stalls.
        ASSERT_LT(++calls, 1000) << "a bar never reached its total";
        tick = calls % 7 == 0 ? tick - 300 : tick + 1;  // every seventh update after a rewind
        mem_write32(turn::game_tick_count, tick);
        regs.eax = bitmap;
        regs.edx = 288;
        ASSERT_TRUE(call_guest(update_team_bars));
        // Four teams use slots 2 to 5. The widths are checked after each update because a wrong
        // one in between would not show in the final totals.
        for (u32 slot = 2; slot < 6; ++slot) {
            const i32 empty = read_i32(team_bar_slot::at(slot) + team_bar_slot::empty_width);
            ASSERT_GE(empty, 0);
            ASSERT_LE(empty, 133);
        }
    }
    // The 72 bytes are the six slots of 12 bytes each. The range at the redraw mask is 8 bytes
    // long to take in the stored tick, which an update writes too.
    EXPECT_EQ(snapshot.writes_outside({{game_options_block::team_totals, 48},
                                       {team_bar_slot::first, 72},
                                       {round_globals_block::team_bar_redraw_mask, 8},
                                       {turn::camera_hold, 4},
                                       {turn::game_tick_count, 4},
                                       {regs.esp - 256, 256}}),
              "");
}

TEST_F(team_bars_test, a_bar_rectangle_copy_touches_exactly_its_width_in_each_row) {
    const u32 source = 0x300000, target = 0x310000;
    for (u32 i = 0; i < 288 * 8; ++i) mem_write8(source + i, static_cast<u8>(i * 11 + 1));
    // Widths 0 to 7 cover each remainder modulo 4, both without and with a whole group of four
    // bytes, and 133 is the width of a complete bar. Width 0 must write nothing.
    for (const u32 width : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 133u}) {
        SCOPED_TRACE(width);
        fill_guest_memory(0xcc, target, 300 * 9);
        guest_memory_snapshot snapshot(0x300000, 0x320000);
        // The stack argument is the row length of the target. The source rows are 288 bytes apart
        // regardless, so using 300 here exposes a mix-up of the two.
        push_arguments({300});
        regs.eax = source + 5;
        regs.edx = target + 9;
        regs.ebx = width;
        regs.ecx = 7;
        ASSERT_TRUE(call_guest(copy_bar_rect, 4));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        std::vector<guest_range> rows = {{regs.esp - 64, 64}};
        for (u32 y = 0; y < 7; ++y) {
            rows.push_back({target + 9 + 300 * y, width});
            for (u32 x = 0; x < width; ++x)
                ASSERT_EQ(mem_read8(target + 9 + 300 * y + x), mem_read8(source + 5 + 288 * y + x)) << x << "," << y;
        }
        EXPECT_EQ(snapshot.writes_outside(rows), "");
        // The byte right after each row must keep its fill, which catches a copy that rounds the
        // width up to a larger unit.
        for (u32 y = 0; y < 7; ++y) EXPECT_EQ(mem_read8(target + 9 + 300 * y + width), 0xcc) << "past the width";
    }
}

TEST_F(team_bars_test, marked_bars_are_redrawn_by_their_bodies_and_the_marks_cleared) {
    write_bar_images();
    plant_team_bar_jump_table();
    const u32 empties[] = {0, 1, 2, 3, 66, 131, 132, 133};
    for (const u32 empty : empties)
        for (u32 mask : {0x03u, 0x3cu, 0x01u, 0x02u, 0x04u, 0x08u, 0x10u, 0x20u, 0x00u}) {
            SCOPED_TRACE(testing::Message() << "empty " << empty << " mask " << std::hex << mask);
            fill_guest_memory(0x5a, bitmap, 4032);
            for (u32 slot = 0; slot < 6; ++slot) {
                // Each slot gets its own empty width, one more than the slot before, wrapping from
                // 133 to 0. Starting at 132, slots 0 to 2 get 132, 133 and 0, so a body that reads
                // the wrong slot draws a different bar.
                write_i32(team_bar_slot::at(slot) + team_bar_slot::empty_width, static_cast<i32>(empty + slot) % 134);
                write_i32(team_bar_slot::at(slot) + team_bar_slot::line_width, 288);
                mem_write32(team_bar_slot::at(slot) + team_bar_slot::bitmap, bitmap);
            }
            mem_write32(round_globals_block::team_bar_redraw_mask, mask);
            guest_memory_snapshot snapshot(0x400000, 0x700000);
            ASSERT_TRUE(call_guest(draw_team_bars));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            // The mask must be 0 afterwards, or the same bars would be drawn again on the next
            // call.
            EXPECT_EQ(mem_read32(round_globals_block::team_bar_redraw_mask), 0u);
            std::vector<u8> model(4032, 0x5a);
            // Bit n of the mask stands for slot n and, with the planted table, for body n. Mask 0
            // leaves the model at its fill, so nothing may be drawn.
            for (u32 slot = 0; slot < 6; ++slot)
                if (mask >> slot & 1) draw_model(model, slot, (empty + slot) % 134);
            EXPECT_EQ(read_guest_bytes(bitmap, 4032), model);
            // Columns 133 to 154 lie between the left and right bars, and no body may touch them.
            for (u32 y = 0; y < 14; ++y)
                for (u32 x = 133; x <= 154; ++x) ASSERT_EQ(mem_read8(bitmap + 288 * y + x), 0x5a);
            EXPECT_EQ(snapshot.writes_outside(
                          {{bitmap, 4032}, {round_globals_block::team_bar_redraw_mask, 4}, {regs.esp - 256, 256}}),
                      "");
        }
}

TEST_F(team_bars_test, the_jump_table_picks_the_body_and_a_foreign_entry_runs_through_the_entry_table) {
    write_bar_images();
    plant_team_bar_jump_table();
    // Slot 0 drawn by the right body of the two-team layout.
    mem_write32(team_bar_bodies::jump_table, team_bar_bodies::two_team_right);
    write_i32(team_bar_slot::at(0) + team_bar_slot::empty_width, 40);
    write_i32(team_bar_slot::at(0) + team_bar_slot::line_width, 288);
    mem_write32(team_bar_slot::at(0) + team_bar_slot::bitmap, bitmap);
    mem_write32(round_globals_block::team_bar_redraw_mask, 0x01);
    fill_guest_memory(0x5a, bitmap, 4032);
    ASSERT_TRUE(call_guest(draw_team_bars));
    std::vector<u8> model(4032, 0x5a);
    draw_model(model, 1, 40);
    EXPECT_EQ(read_guest_bytes(bitmap, 4032), model);

    // An entry that is no body: the function entered there runs in place of
    // the rest of the routine, with the registers as the routine was entered.
    recording_double foreign(draw_fixed_icon);
    recording_double copies(copy_bar_rect, 4);
    // Table entries are 4 bytes each, so this replaces the entry of slot 4. The changed entry of
    // slot 0 does no harm below because its mark is not set.
    mem_write32(team_bar_bodies::jump_table + 4 * 4, draw_fixed_icon_address);
    // Bits 2 and 4 are set. Slot 2 still has its normal body and makes two copies, one for the
    // empty and one for the filled part, before slot 4 reaches the foreign entry.
    mem_write32(round_globals_block::team_bar_redraw_mask, 0x14);
    for (u32 slot : {2u, 4u}) {
        write_i32(team_bar_slot::at(slot) + team_bar_slot::empty_width, 10);
        mem_write32(team_bar_slot::at(slot) + team_bar_slot::bitmap, bitmap);
    }
    ASSERT_TRUE(call_guest(draw_team_bars));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(copies.count(), 2u) << "slot 2 drawn first";
    ASSERT_EQ(foreign.count(), 1u);
    // The foreign function returns straight to the caller of draw_team_bars, which shows that the
    // routine's own stack frame was gone before the jump.
    EXPECT_EQ(foreign.calls()[0].return_address, test_return_address);
}

// On Windows the fatal error waits in its message box, so the death test
// runs on the native side only.
#if !defined(_WIN32)
using team_bars_death_test = team_bars_test;

TEST_F(team_bars_death_test, an_entry_at_no_function_is_fatal) {
    // The threadsafe style of GoogleTest runs the test program anew for the child process instead
    // of continuing from a bare fork, so the setup above the exit check is executed again there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    plant_team_bar_jump_table();
    // This is the entry of slot 1, the one slot marked below. The address has no function
    // registered, so the lookup ends the process with code 3 and names the address in its message.
    mem_write32(team_bar_bodies::jump_table + 4, 0x402000);
    mem_write32(round_globals_block::team_bar_redraw_mask, 0x02);
    mem_write32(team_bar_slot::at(1) + team_bar_slot::bitmap, bitmap);
    EXPECT_EXIT((void)call_guest(draw_team_bars), ::testing::ExitedWithCode(3),
                "indirect call/jump to unknown address 00402000");
}
#endif

}  // namespace
