// A tick of walking over a small map with the real terrain step probe and
// point_blocked: which step results walk and which block, the turn-about and
// its one countdown for all creatures, the box position of a blocked step;
// and the correction of the step for the creatures in the walker's way: the
// climb over one walking the same way, the stop at one facing it, the lowest
// index deciding, the lift of a walker stuck in the ground, and cells beyond
// the map's edges holding no creature.
#include <string>

#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;

// Positions count 512 units to a pixel. The 200 units below a whole pixel let a test tell a y that
// was left alone from one cut down to its pixel row.
constexpr i32 px = 512, fraction = 200;
constexpr i32 ground_row = 300, stand_row = ground_row - 1, start_column = 400;
constexpr u32 walker = 6, current = 6, bystander = 9;
constexpr u32 solid = 0x21;

i32 field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set_field(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }

void fill_rect(i32 left, i32 top, i32 right, i32 bottom, u32 value) {
    for (i32 y = top; y <= bottom; ++y)
        for (i32 x = left; x <= right; ++x)
            mem_write8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y)), value);
}

// Open sky, level ground from ground_row down.
void level_map() {
    // This resets the terrain and the mask alone. Creature records and the turn-state words keep
    // what an earlier case left, so a loop that calls it must also place its creatures and clear
    // the countdown where that matters.
    fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
    fill_rect(0, ground_row, 959, 399, solid);
    fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
}

// Writes the record and not the mask: a creature that others should bump into needs a call of mark
// as well. The odd values 0x11, 0x22, 0x33 and 0x40 differ from what a step stores, so a field
// that was not written can be told apart.
void place(u32 n, i32 column, i32 row, i32 facing) {
    set_field(n, cr::x, column * px + fraction);
    set_field(n, cr::y, row * px + fraction);
    set_field(n, cr::facing, facing);
    set_field(n, cr::box_x, 0x11);
    set_field(n, cr::box_y, 0x22);
    set_field(n, cr::marker_word, 0x33);
    set_field(n, cr::motion_word, 0);
    set_field(n, cr::walking, 0);
    set_field(n, cr::animation_phase, 0x40);
}

// A mask word holds one bit per creature index, so n must be below 16; index 9 sets 0x200. The bit
// is added with OR because several creatures can share a word.
void mark(u32 n, i32 column, i32 row) {
    const u32 at = occupancy_mask::word_at(static_cast<u32>(column), static_cast<u32>(row));
    mem_write16(at, static_cast<u16>(mem_read16(at) | (1u << n)));
}

class walking_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        level_map();
        mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
        mem_write32(ts::current_creature, current);
    }
    // The direction d is 1 for right and -1 for left. A failed ASSERT_TRUE returns from this
    // helper alone, so the test that called it carries on.
    static void walk(u32 n, i32 d) {
        regs.eax = n;
        regs.edx = static_cast<u32>(d);
        ASSERT_TRUE(call_guest(walk_creature));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
};

// The ground ahead of a creature at start_column walking right.
enum class ahead { level, climb_7, climb_8, low_ceiling };
void shape(ahead a) {
    switch (a) {
        case ahead::level: break;
        // The raised ground starts one column ahead with its top in row 293, so the creature would
        // stand in row 292, 7 above its present 299.
        case ahead::climb_7: fill_rect(start_column + 1, ground_row - 7, 959, ground_row, solid); break;
        case ahead::climb_8: fill_rect(start_column + 1, ground_row - 8, 959, ground_row, solid); break;
        case ahead::low_ceiling:
            fill_rect(start_column + 4, stand_row - 4, start_column + 4, stand_row - 4, solid);
            break;
    }
}

TEST_F(walking_test, a_climb_of_7_walks_and_a_climb_of_8_or_no_head_room_blocks) {
    struct step_case {
        const char* what;
        ahead ground;
        bool walks;
    };
    // One pixel of climb counts 16384. Seven give -114688, which still walks; eight give -131072,
    // which is -0x20000 and already blocks, so the limit itself belongs to the blocked side.
    const step_case cases[] = {
        {"level", ahead::level, true},
        {"a climb of 7 pixels (-7 x 16384)", ahead::climb_7, true},
        {"a climb of 8 pixels (-0x20000)", ahead::climb_8, false},
        {"no head room (-0x20001)", ahead::low_ceiling, false},
    };
    // The creature correction could alter the step of the current creature, so another index shows
    // the terrain result by itself.
    constexpr u32 n = 2;  // not the current creature
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.what);
        level_map();
        shape(c.ground);
        place(n, start_column, stand_row, 1);
        // A countdown left above zero would hold the creature in place, and a leftover 1 in
        // acted_this_tick would hide a call that does not set it.
        mem_write32(ts::turn_around_countdown, 0);
        mem_write32(ts::acted_this_tick, 0);
        guest_memory_snapshot snapshot(cr::first, cr::first + cr::size * cr::count);
        walk(n, 1);
        EXPECT_EQ(mem_read32(ts::acted_this_tick), 1u);
        EXPECT_EQ(field(n, cr::facing), 1);
        if (c.walks) {
            EXPECT_EQ(field(n, cr::motion_word), 176);
            EXPECT_EQ(field(n, cr::walking), 1);
            EXPECT_EQ(field(n, cr::marker_word), 1);
            EXPECT_EQ(field(n, cr::box_x), 0x11);
            // x and y are not in the list: a walking step sets the motion and leaves the position
            // as it was.
            EXPECT_EQ(
                snapshot.writes_outside(
                    {{cr::at(n) + cr::motion_word, 4}, {cr::at(n) + cr::marker_word, 4}, {cr::at(n) + cr::walking, 4}}),
                "");
        } else {
            // Facing already matches the direction, so no turn starts, and the blocked step stores
            // nothing in the record but the position, fraction included, in the box.
            EXPECT_EQ(field(n, cr::motion_word), 0);
            EXPECT_EQ(field(n, cr::walking), 0);
            EXPECT_EQ(field(n, cr::marker_word), 0x33);
            EXPECT_EQ(field(n, cr::box_x), start_column * px + fraction);
            EXPECT_EQ(field(n, cr::box_y), stand_row * px + fraction);
            EXPECT_EQ(mem_read32(ts::turn_around_countdown), 0u);
            EXPECT_EQ(snapshot.writes_outside({{cr::at(n) + cr::box_x, 8}}), "");
        }
    }
}

TEST_F(walking_test, turning_toward_a_blocked_step_turns_and_sets_the_box) {
    constexpr u32 n = 3;
    fill_rect(start_column - 10, ground_row - 20, start_column - 1, ground_row, solid);  // a wall to the left
    place(n, start_column, stand_row, 1);
    walk(n, -1);
    EXPECT_EQ(field(n, cr::facing), -1);
    // The marker takes the facing from before the turn, here 1, while facing itself is already -1.
    EXPECT_EQ(field(n, cr::marker_word), 1);
    EXPECT_EQ(mem_read32(ts::turn_around_countdown), 3u);
    EXPECT_EQ(field(n, cr::animation_phase), 0);
    // The turn sets walking even though the terrain blocks the step; a blocked step without a turn
    // leaves it 0.
    EXPECT_EQ(field(n, cr::walking), 1);
    EXPECT_EQ(field(n, cr::motion_word), 0);
    EXPECT_EQ(field(n, cr::box_x), start_column * px + fraction);
    EXPECT_EQ(field(n, cr::box_y), stand_row * px + fraction);
}

TEST_F(walking_test, a_turn_about_costs_four_ticks_and_the_fifth_walks) {
    constexpr u32 n = 4;
    place(n, start_column, stand_row, 1);
    // Values after each call. The first call turns and leaves 3; the fourth brings the count to 0
    // but still stands; the fifth finds 0 at its start and moves by -176.
    const i32 expected_countdown[] = {3, 2, 1, 0, 0, 0};
    for (i32 tick = 0; tick < 6; ++tick) {
        SCOPED_TRACE(tick);
        // Both fields are set anew each tick, so a held tick is seen to clear the phase and a
        // walking one to leave 0x50 alone.
        set_field(n, cr::motion_word, 0);
        set_field(n, cr::animation_phase, 0x50);
        walk(n, -1);
        EXPECT_EQ(static_cast<i32>(mem_read32(ts::turn_around_countdown)), expected_countdown[tick]);
        EXPECT_EQ(field(n, cr::facing), -1);
        EXPECT_EQ(field(n, cr::walking), 1);
        EXPECT_EQ(field(n, cr::motion_word), tick < 4 ? 0 : -176);
        EXPECT_EQ(field(n, cr::animation_phase), tick < 4 ? 0 : 0x50);
        EXPECT_EQ(field(n, cr::marker_word), tick == 0 ? 1 : -1);
    }
}

// The countdown is one word for every walker: what is left of one creature's
// turn-about holds up the next creature that walks, whatever its direction.
TEST_F(walking_test, one_turn_about_countdown_serves_every_walking_creature) {
    constexpr u32 first = 1, second = 12;
    place(first, start_column, stand_row, 1);
    // The second creature already faces left, so its own call starts no turn and the delay it
    // meets comes from the first one's count.
    place(second, 200, stand_row, -1);
    walk(first, -1);
    EXPECT_EQ(mem_read32(ts::turn_around_countdown), 3u);
    for (i32 tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE(tick);
        set_field(second, cr::animation_phase, 0x60);
        walk(second, -1);  // walks the way it faces
        EXPECT_EQ(static_cast<i32>(mem_read32(ts::turn_around_countdown)), 2 - tick);
        EXPECT_EQ(field(second, cr::motion_word), 0);
        EXPECT_EQ(field(second, cr::animation_phase), 0);
        EXPECT_EQ(field(second, cr::walking), 1);
    }
    // After three held calls the count is 0 and this fourth call walks. The first creature was
    // called once, in the tick of its turn, so it has no motion yet.
    walk(second, -1);
    EXPECT_EQ(field(second, cr::motion_word), -176);
    EXPECT_EQ(field(first, cr::motion_word), 0);
}

// The current creature's step goes through the creature correction: a
// creature ahead walking the same way is climbed over even where the terrain
// finds no head room; another creature's step is taken as the terrain gives
// it.
TEST_F(walking_test, only_the_current_creature_climbs_over_a_creature_ahead) {
    for (const u32 n : {current, 7u}) {
        SCOPED_TRACE(n);
        level_map();
        // The ceiling pixel is in row 295 and the climb point, 4 ahead and 3 up, in row 296. The
        // terrain therefore reports no head room while the climb over the bystander stays
        // possible.
        shape(ahead::low_ceiling);
        place(n, start_column, stand_row, 1);
        place(bystander, start_column + 4, stand_row, 1);
        mark(bystander, start_column + 4, stand_row);
        mem_write32(ts::turn_around_countdown, 0);
        walk(n, 1);
        EXPECT_EQ(field(n, cr::motion_word), n == current ? 176 : 0);
        // A climb cuts y to its whole pixel: 153288 becomes 153088, which is 299 x 512. The
        // creature that is not current keeps its 200.
        EXPECT_EQ(field(n, cr::y), n == current ? stand_row * px : stand_row * px + fraction);
    }
}

class adjust_step_test : public walking_test {
protected:
    // Takes the terrain's step result and returns the corrected one, both in EAX. EBX is loaded
    // with the walker's index, so it is compared with that index and left out of the preserved
    // list.
    static i32 adjust(i32 r) {
        regs.eax = static_cast<u32>(r);
        regs.edx = walker;
        regs.ebx = walker;
        EXPECT_TRUE(call_guest(adjust_step_for_creatures));
        EXPECT_EQ(regs.ebx, walker);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return static_cast<i32>(regs.eax);
    }
};

// All 16 bits but the walker's own: with index 6 that is 0xffbf.
constexpr u16 walker_mask = 0xffff ^ (1u << walker);

TEST_F(adjust_step_test, with_no_other_creature_in_the_cells_the_result_stands) {
    for (const i32 r : {0, -7 * 16384, -0x20000, -0x20001, 3 * 16384}) {
        SCOPED_TRACE(r);
        level_map();
        place(walker, start_column, stand_row, 1);
        mark(walker, start_column, stand_row);              // its own bit does not count
        mark(bystander, start_column + 8, stand_row);       // two cells further on
        mark(bystander, start_column - 4, stand_row);       // behind it
        mark(bystander, start_column + 4, stand_row - 12);  // above the upper cell
        guest_memory_snapshot snapshot(cr::first, cr::first + cr::size * cr::count);
        cycle_budget = 100;
        EXPECT_EQ(adjust(r), r);
        EXPECT_EQ(100 - cycle_budget, 0);
        // With no creature in the way point_blocked does not run, so the mask keeps the value that
        // leaves the walker out.
        EXPECT_EQ(mem_read16(occupancy_test_mask), walker_mask);
        EXPECT_EQ(snapshot.writes_outside({}), "");
    }
}

struct obstacle_case {
    const char* what;
    i32 walker_facing;
    i32 other_facing;
    i32 other_row_offset;  // the other creature's row less the walker's
    // Kept apart from the record's position, since the bit in the mask finds the creature while
    // its record's row decides which of the two is higher.
    i32 cell_dx, cell_dy;  // where its bit lies, from the walker's pixel
    bool climb_point_blocked;
    i32 r, result;
    bool loses_fraction;
};

// Same facing and a free climb point give -0x10000, whatever the terrain said. Otherwise the other
// creature stops the walker with -0x20001 when its row is the walker's or higher, and the
// terrain's result stands when the walker is higher: with the other at row 302, 3 below row 299,
// -16384 comes back unchanged.
TEST_F(adjust_step_test, the_creature_in_the_way_is_climbed_over_or_stops_the_walker) {
    const obstacle_case cases[] = {
        {"ahead, same way, room to climb", 1, 1, 0, 4, 0, false, -7 * 16384, -0x10000, true},
        {"ahead, same way, the terrain said no head room", 1, 1, 0, 4, 0, false, -0x20001, -0x10000, true},
        {"ahead and up, same way, walking left", -1, -1, -6, -4, -8, false, 0, -0x10000, true},
        {"same way but no room to climb, as high", 1, 1, 0, 4, 0, true, 0, -0x20001, false},
        {"same way, no room to climb, the walker higher", 1, 1, 3, 4, 0, true, -16384, -16384, false},
        {"face to face, as high", 1, -1, 0, 4, 0, false, 0, -0x20001, false},
        {"face to face, the other higher", 1, -1, -2, 4, 0, false, 0, -0x20001, false},
        {"face to face, the walker higher", 1, -1, 1, 4, 0, false, -16384, -16384, false},
        {"facing 0 counts as left: climbed by a walker going left", -1, 0, 0, -4, 0, false, 0, -0x10000, true},
        {"facing 0 faces a walker going right", 1, 0, 0, 4, 0, false, 0, -0x20001, false},
        {"in the walker's own cell", 1, -1, 0, 0, 0, false, 0, -0x20001, false},
    };
    constexpr u32 other = 10;
    for (const obstacle_case& c : cases) {
        SCOPED_TRACE(c.what);
        level_map();
        place(walker, start_column, stand_row, c.walker_facing);
        place(other, start_column + c.cell_dx, stand_row + c.other_row_offset, c.other_facing);
        mark(other, start_column + c.cell_dx, stand_row + c.cell_dy);
        // The climb point is 4 columns ahead and 3 rows up; for a walker facing right that is
        // column 404, row 296.
        if (c.climb_point_blocked)
            mem_write8(landscape_map::at(start_column + 4 * c.walker_facing, stand_row - 3), solid);
        EXPECT_EQ(adjust(c.r), c.result);
        EXPECT_EQ(field(walker, cr::y), stand_row * px + (c.loses_fraction ? 0 : fraction));
        // point_blocked ran last and left the mask at rest.
        EXPECT_EQ(mem_read16(occupancy_test_mask), occupancy_mask::every_creature);
    }
}

TEST_F(adjust_step_test, of_several_creatures_the_lowest_index_decides) {
    struct order_case {
        u32 low, high;
        i32 low_facing, high_facing, result;
    };
    // A low creature facing right like the walker gives the climb, one facing left the stop. The
    // high one faces the other way in each case, so a wrong pick changes the result. Indices 0 and
    // 15 are the two ends of the mask word.
    const order_case cases[] = {
        {2, 13, 1, -1, -0x10000}, {2, 13, -1, 1, -0x20001}, {0, 15, -1, 1, -0x20001}, {1, 15, 1, -1, -0x10000}};
    for (const order_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " facing " << c.low_facing);
        level_map();
        place(walker, start_column, stand_row, 1);
        place(c.low, start_column + 4, stand_row, c.low_facing);
        place(c.high, start_column + 4, stand_row, c.high_facing);
        // The high creature is in the walker's own cell and the low one ahead in the upper cell,
        // so being nearer does not win over the lower index.
        mark(c.high, start_column, stand_row);
        mark(c.low, start_column + 4, stand_row - 8);
        cycle_budget = 100;
        EXPECT_EQ(adjust(0), c.result);
        EXPECT_EQ(100 - cycle_budget, static_cast<i32>(c.low));  // one pass per bit passed over
    }
}

TEST_F(adjust_step_test, the_climb_point_off_the_map_is_free) {
    struct edge_case {
        const char* what;
        i32 column, row, facing;
    };
    const edge_case cases[] = {
        {"3 pixels up is row 0", start_column, 3, 1},
        {"3 pixels up is row -1", start_column, 2, 1},
        {"4 pixels ahead is column 960", 956, stand_row, 1},
        {"4 pixels ahead is column -1", 3, stand_row, -1},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.what);
        level_map();
        // Ground in rows 0-7, and in the rows 3 pixels above the walker, that
        // a climb point read past the map's edges would find.
        fill_rect(0, 0, 959, 7, solid);
        fill_rect(0, stand_row - 4, 959, stand_row - 2, solid);
        place(walker, c.column, c.row, c.facing);
        // Equal facing makes the climb point decide: free gives -0x10000, and a blocked one would
        // give -0x20001, as both creatures stand in the same row.
        place(bystander, c.column, c.row, c.facing);
        mark(bystander, c.column, c.row);  // in the walker's own cell
        EXPECT_EQ(adjust(0), -0x10000);
    }
}

TEST_F(adjust_step_test, a_walker_stuck_in_the_ground_is_lifted_when_the_point_8_up_is_free) {
    struct lift_case {
        const char* what;
        bool other_in_cells, own_point_blocked, point_8_up_blocked;
        i32 r;
        bool lifted;
    };
    // A lift needs four things: a creature in the cells, the walker's own point blocked, the point
    // 8 up free, and a step that is not blocked. Each later case fails one of them.
    const lift_case cases[] = {
        {"stuck, room 8 up", true, true, false, -0x10000, true},
        {"stuck, ground 8 up", true, true, true, 0, false},
        {"stuck, but the step is blocked", true, true, false, -0x20001, false},
        {"not stuck", true, false, false, 0, false},
        {"stuck, but no creature in the cells", false, true, false, 0, false},
    };
    for (const lift_case& c : cases) {
        SCOPED_TRACE(c.what);
        level_map();
        place(walker, start_column, stand_row, 1);
        set_field(walker, cr::speed_y, 0x123);
        if (c.other_in_cells) {
            place(bystander, start_column + 4, stand_row + 5, 1);  // lower: not in the way
            mark(bystander, start_column + 4, stand_row);
            // A free climb point would turn the step into a climb and cut the fraction from y,
            // which would upset the check of a walker that is not lifted.
            mem_write8(landscape_map::at(start_column + 4, stand_row - 3), solid);  // no climb
        }
        if (c.own_point_blocked) mem_write8(landscape_map::at(start_column, stand_row), solid);
        if (c.point_8_up_blocked) mem_write8(landscape_map::at(start_column, stand_row - 8), solid);
        const i32 r = adjust(c.r);
        if (c.r == -0x20001) {
            EXPECT_EQ(r, -0x20001);
        }
        // The lift is 4 pixels although the point tested is 8 up: y becomes 295 x 512 = 151040 and
        // loses its fraction.
        EXPECT_EQ(field(walker, cr::y), c.lifted ? (stand_row - 4) * px : stand_row * px + fraction);
        EXPECT_EQ(field(walker, cr::speed_y), c.lifted ? 0 : 0x123);
    }
}

// Cells 4 pixels ahead of the right edge, and 8 pixels up from the top rows,
// lie beyond the mask: their words hold no creature, whatever lies there.
TEST_F(adjust_step_test, cells_beyond_the_mask_hold_no_creature) {
    struct beyond_case {
        const char* what;
        i32 column, row, facing;
        u32 word;  // the word the cell would take without the edge
    };
    // A mask word covers two columns, so 4 ahead of column 958 is column 962, word 481. Going left
    // from column 1 leads to column -3, word -2.
    const beyond_case cases[] = {
        {"ahead of column 958: the next row's first words", 958, stand_row, 1,
         occupancy_mask::first + (stand_row / 2) * occupancy_mask::row_bytes + 481 * 2},
        {"ahead of column 1 going left: the row before", 1, stand_row, -1,
         occupancy_mask::first + (stand_row / 2) * occupancy_mask::row_bytes - 2 * 2},
        {"8 up from row 5: before the mask", start_column, 5, 1,
         occupancy_mask::first - occupancy_mask::row_bytes + (start_column / 2 + 2) * 2},
    };
    for (const beyond_case& c : cases) {
        SCOPED_TRACE(c.what);
        level_map();
        place(walker, c.column, c.row, c.facing);
        // The bystander faces the walker in the same row, so reading its bit would turn -16384
        // into -0x20001.
        place(bystander, c.column, c.row, -c.facing);
        mem_write16(c.word, 1u << bystander);
        EXPECT_EQ(adjust(-16384), -16384);
        EXPECT_EQ(mem_read16(occupancy_test_mask), walker_mask);
        // level_map clears the mask and nothing outside it, so a word before its start has to be
        // put back by hand.
        mem_write16(c.word, 0);
    }
}

}  // namespace
