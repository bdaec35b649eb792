// The rebound of bounce_move: the ceiling, floor, side and corner probes with
// their damping, the slow floor contact, friction and the stop threshold,
// truncation toward zero, probes off the top and the sides of the map and
// below its last row, and creatures counted by the caller's test mask.
#include <utility>
#include <vector>

#include "game/projectiles/entries.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;

constexpr u32 speed_x_word = 0x300000, speed_y_word = 0x300004;

struct bounce_case {
    const char* what;
    i32 x, y;                                  // contact point, pixels
    std::vector<std::pair<i32, i32>> blocked;  // offsets from the contact point
    i32 vx, vy;
    u32 damping;
    i32 after_x, after_y;
};

const bounce_case bounce_cases[] = {
    {"ceiling", 100, 100, {{0, -4}}, 0, -1000, 0, 0, 300},
    {"ceiling, damped", 100, 100, {{0, -4}}, 0, -1000, 1, 0, 100},
    {"floor", 100, 100, {{0, 1}}, 300, 1000, 0, 300, -600},
    {"floor, damped", 100, 100, {{0, 1}}, 300, 1000, 7, 300, -200},
    {"slow floor contact stops, then friction", 100, 100, {{0, 1}}, 300, 500, 0, 269, 0},
    {"-384 itself still rebounds", 100, 100, {{0, 1}}, 0, 640, 0, 0, -384},
    {"-383 stops", 100, 100, {{0, 1}}, 0, 639, 0, 0, 0},
    {"the stop comes before the damping", 100, 100, {{0, 1}}, 0, 700, 1, 0, -140},
    {"wall on the right, then friction", 100, 100, {{1, -3}}, 800, 0, 0, -431, 0},
    {"a left probe does not stop a rightward motion", 100, 100, {{-2, -3}, {3, -3}}, 800, 0, 0, -431, 0},
    {"a right wall does not stop a leftward motion", 100, 100, {{2, -3}}, -800, 0, 0, 431, 0},
    {"vertical and side rebound in one call; no corner then",
     100,
     100,
     {{0, 1}, {1, -3}, {3, 1}},
     800,
     1000,
     1,
     -480,
     -200},
    {"no qualifying probe", 100, 100, {}, 1000, 500, 0, -600, -200},
    {"no probe, slow: friction and stop", 100, 100, {}, 100, 0, 0, 0, 0},
    {"side rebound truncates toward zero", 100, 100, {{3, -3}}, 1007, 10, 0, -604, 10},
    {"lower right corner", 100, 100, {{3, 1}}, 500, 500, 0, -300, -300},
    {"lower right corner, damped", 100, 100, {{3, 1}}, 600, 900, 1, -120, -180},
    {"upper left corner", 100, 100, {{-3, -4}}, -500, -500, 0, 300, 300},
    {"a blocked corner against the motion does not end the search",
     100,
     100,
     {{-3, 1}, {3, -4}},
     500,
     -500,
     0,
     -300,
     300},
    {"a blocked corner against the motion alone", 100, 100, {{-3, 1}}, 500, -500, 0, -300, 200},
    {"row 1 counts for the side probes", 100, 4, {{1, -3}}, 800, 0, 0, -431, 0},
    {"row 1 counts for the top probe", 100, 5, {{0, -4}}, 0, -1000, 0, 0, 300},
    {"left of the map the left probes are skipped, not read from the row above",
     1,
     100,
     {{958, -4}},
     -800,
     50,
     0,
     480,
     -20},
    {"right of the map the right probes are skipped, not read from the row below",
     958,
     100,
     {{-958, -2}},
     800,
     50,
     0,
     -480,
     -20},
    {"contact column 960: the side probes on the map still count", 960, 100, {{-1, -3}}, -800, 50, 0, 480, 50},
};

class bounce_move_test : public game_fixture {
protected:
    void bounce(i32 x, i32 y, i32 vx, i32 vy, u32 damping) {
        write_i32(speed_x_word, vx);
        write_i32(speed_y_word, vy);
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 8;  // the argument and the return address
        push_arguments({damping});
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        regs.ebx = speed_x_word;
        regs.ecx = speed_y_word;
        ASSERT_TRUE(call_guest(bounce_move, 4));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{speed_x_word, 8}, {stack, 8}}), "");
    }
};

TEST_F(bounce_move_test, each_speed_pointing_into_an_obstacle_rebounds_damped) {
    for (const bounce_case& c : bounce_cases) {
        SCOPED_TRACE(c.what);
        open_landscape();
        for (const auto& [dx, dy] : c.blocked) ground_at(c.x + dx, c.y + dy);
        bounce(c.x, c.y, c.vx, c.vy, c.damping);
        EXPECT_EQ(read_i32(speed_x_word), c.after_x);
        EXPECT_EQ(read_i32(speed_y_word), c.after_y);
    }
}

TEST_F(bounce_move_test, near_the_top_of_the_map_the_probes_above_row_1_find_nothing) {
    // Ground all over row 0 and above the contact: contact rows 3 and 4 see
    // no ceiling and no wall there.
    open_landscape();
    for (i32 x = 0; x < 960; ++x) ground_at(x, 0);
    for (const i32 y : {3, 4}) {
        bounce(100, y, 800, -1000, 0);
        EXPECT_EQ(read_i32(speed_x_word), -480) << "row " << y;
        EXPECT_EQ(read_i32(speed_y_word), 400) << "row " << y;
    }
}

TEST_F(bounce_move_test, probes_below_the_last_row_find_nothing_whatever_lies_after_the_map) {
    // The bytes after the map and the occupancy mask are not landscape: a
    // contact on row 399 falls through the bottom probe as on open ground.
    open_landscape();
    fill_guest_memory(0x00, landscape_map::first + landscape_map::size, 960);
    fill_guest_memory(0xff, occupancy_mask::first + occupancy_mask::size, 960);
    bounce(100, 399, 1000, 500, 0);
    EXPECT_EQ(read_i32(speed_x_word), -600);
    EXPECT_EQ(read_i32(speed_y_word), -200);
}

TEST_F(bounce_move_test, a_creature_blocks_as_the_callers_test_mask_counts_it) {
    for (const auto& [mask, after_y] : {std::pair<u16, i32>{0xffff, -600}, {0xffff ^ (1u << 6), -400}, {0, -400}}) {
        open_landscape();
        creature_at(6, 100, 101);
        mem_write16(occupancy_test_mask, mask);
        bounce(100, 100, 0, 1000, 0);
        EXPECT_EQ(read_i32(speed_y_word), after_y) << "mask " << mask;
        EXPECT_EQ(mem_read16(occupancy_test_mask), mask);
    }
}

}  // namespace
