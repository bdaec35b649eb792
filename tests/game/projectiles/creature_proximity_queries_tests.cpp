// The proximity box on its borders (zero and odd sizes, each edge in and
// out), which creatures each query takes and reports, the current-only
// search of creature_in_box, the walker, and the larger axis distance.
#include <tuple>

#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/objects/walker_record.h"
#include "game/projectiles/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace cr = creature_record;
namespace ts = turn_state_block;

// The centre lies on whole pixels of 512 units. The box sizes and the offsets in the border table
// are in these units too, not in pixels.
constexpr i32 cx = 500 * px, cy = 200 * px;
// Written to the result word before a query, so that a query that reports nothing can be told from
// one that reports a creature.
constexpr u32 nobody = 99;

// Places creatures around one fixed centre and runs a query on them. The queries answer twice,
// with 2 or 0 in eax and with a creature number in box_test_creature, and the tests check both
// since the two can disagree.
class proximity_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(ts::current_creature, 15);
        mem_write32(ts::box_test_creature, nobody);  // found_creature
    }
    void place(u32 n, i32 x, i32 y) {
        write_i32(cr::at(n) + cr::x, x);
        write_i32(cr::at(n) + cr::y, y);
    }
    // The centre goes in eax and edx, the width and height in ebx and ecx. ebx and ecx are left
    // out of the register check because some queries return their result there too.
    void query(recompiled_fn fn, i32 w, i32 h) {
        regs.eax = static_cast<u32>(cx);
        regs.edx = static_cast<u32>(cy);
        regs.ebx = static_cast<u32>(w);
        regs.ecx = static_cast<u32>(h);
        ASSERT_TRUE(call_guest(fn));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }
};

struct border_case {
    const char* what;
    i32 w, h, dx, dy;
    bool inside;
};
// Even a box of size 0 reaches 4096 units to each side, 512 up and 4608 down, and a point exactly
// on a border is outside. An odd size splits unevenly: width 5 adds 2 on the left and 3 on the
// right, so the borders are at -4098 and 4099. Height 2048 adds 1024 at each end, moving the top
// from -512 to -1536 and the bottom from 4608 to 5632.
const border_case borders[] = {
    {"size 0: the centre", 0, 0, 0, 0, true},
    {"size 0: 8 px left, on the border", 0, 0, -4096, 0, false},
    {"size 0: just inside on the left", 0, 0, -4095, 0, true},
    {"size 0: just inside on the right", 0, 0, 4095, 0, true},
    {"size 0: 8 px right, on the border", 0, 0, 4096, 0, false},
    {"size 0: 1 px above, on the border", 0, 0, 0, -512, false},
    {"size 0: just inside above", 0, 0, 0, -511, true},
    {"size 0: just inside below", 0, 0, 0, 4607, true},
    {"size 0: 9 px below, on the border", 0, 0, 0, 4608, false},
    {"width 5: -4097 inside", 5, 0, -4097, 0, true},
    {"width 5: -4098 outside", 5, 0, -4098, 0, false},
    {"width 5: 4098 inside", 5, 0, 4098, 0, true},
    {"width 5: 4099 outside", 5, 0, 4099, 0, false},
    {"height 2048: 1536 below the top", 0, 2048, 0, -1535, true},
    {"height 2048: the top border", 0, 2048, 0, -1536, false},
    {"height 2048: the bottom border", 0, 2048, 0, 5632, false},
};

TEST_F(proximity_test, a_point_is_in_the_box_strictly_inside_its_widened_borders) {
    for (const border_case& c : borders) {
        SCOPED_TRACE(c.what);
        // Both creature queries must agree on the borders. Creature 3 is neither current nor
        // moving, so neither query has another reason to refuse it.
        for (recompiled_fn* fn : {&other_creature_in_box, &creature_in_box}) {
            mem_write32(ts::box_test_creature, nobody);
            place(3, cx + c.dx, cy + c.dy);
            query(*fn, c.w, c.h);
            EXPECT_EQ(regs.eax, c.inside ? 2u : 0u);
            EXPECT_EQ(mem_read32(ts::box_test_creature), c.inside ? 3u : nobody);
        }
        write_i32(walker_record::first + walker_record::x, cx + c.dx);
        write_i32(walker_record::first + walker_record::y, cy + c.dy);
        mem_write32(ts::box_test_creature, nobody);
        query(walker_in_box, c.w, c.h);
        EXPECT_EQ(regs.eax, c.inside ? 2u : 0u);
        // A walker has no creature number, so a hit reports the current creature, 15.
        EXPECT_EQ(mem_read32(ts::box_test_creature), c.inside ? 15u : nobody);
    }
}

TEST_F(proximity_test, other_creature_in_box_takes_the_lowest_resting_creature_but_the_current_one) {
    // All creatures placed near the centre are inside the box, so only their state decides. 15 is
    // current, 2 is moving and 4 has an action state, which leaves 6 and 9, and the lower number
    // wins although 9 is nearer.
    place(15, cx, cy);  // the current creature
    place(2, cx + 100, cy);
    write_i32(cr::at(2) + cr::moving, 1);
    place(4, cx - 100, cy);
    write_i32(cr::at(4) + cr::action_state, 3);
    place(6, cx + 200, cy);
    place(9, cx, cy);
    place(1, 0, cy);  // absent
    query(other_creature_in_box, 64, 64);
    EXPECT_EQ(regs.eax, 2u);
    EXPECT_EQ(regs.ecx, 2u);
    EXPECT_EQ(mem_read32(ts::box_test_creature), 6u);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    // Without 6 and 9 nobody qualifies.
    place(6, 0, 0);
    place(9, 0, 0);
    mem_write32(ts::box_test_creature, nobody);
    query(other_creature_in_box, 64, 64);
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(regs.ecx, 0u);
    EXPECT_EQ(mem_read32(ts::box_test_creature), nobody);
}

TEST_F(proximity_test, creature_in_box_takes_any_creature_and_with_the_current_only_flag_only_the_current_one) {
    place(2, cx, cy);
    write_i32(cr::at(2) + cr::moving, 1);
    write_i32(cr::at(2) + cr::action_state, 5);
    place(5, cx + 10, cy);
    // Without the flag, creature 2 is taken although it is moving and busy. With the flag and
    // current creature 7, the result is 0 but the word still holds 5, the last creature inside the
    // box. The word alone is therefore no sign of a hit; eax must be tested first.
    for (const auto& [flag, current, result, found] :
         {std::tuple{0u, 5u, 2u, 2u}, {1u, 5u, 2u, 5u}, {1u, 7u, 0u, 5u}, {1u, 2u, 2u, 2u}}) {
        mem_write32(turn_event_block::current_only_flag, flag);
        mem_write32(ts::current_creature, current);
        mem_write32(ts::box_test_creature, nobody);
        regs.ecx = 0x2c2c2c2c;
        query(creature_in_box, 0, 0);
        EXPECT_EQ(regs.eax, result) << flag << " " << current;
        EXPECT_EQ(regs.ebx, result);
        EXPECT_EQ(mem_read32(ts::box_test_creature), found) << flag << " " << current;
    }
}

TEST_F(proximity_test, without_a_walker_walker_in_box_finds_nothing_and_keeps_ecx) {
    write_i32(walker_record::first + walker_record::x, 0);
    write_i32(walker_record::first + walker_record::y, cy);
    guest_memory_snapshot snapshot;
    const u32 stack = regs.esp - 4;
    // The box is so large that x = 0 lies inside it: the centre is 256000 units away and half the
    // width is 524288. The miss can only come from the walker being absent.
    query(walker_in_box, 1 << 20, 1 << 20);
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(regs.ebx, 0u);
    EXPECT_EQ(regs.ecx, static_cast<u32>(1 << 20));
    // Only the 4 bytes of stack just below esp may change, so the miss must also leave
    // box_test_creature alone.
    EXPECT_EQ(snapshot.writes_outside({{stack, 4}}), "");
}

TEST_F(proximity_test, max_axis_distance_gives_the_larger_magnitude_and_its_sign) {
    // edx is the sign of the chosen value, all ones for negative and 0 otherwise. On equal
    // magnitudes the second value is chosen: -7 and 7 give the sign 0.
    for (const auto& [dx, dy, distance, sign] : {std::tuple{3, -7, 7u, 0xffffffffu},
                                                 {-7, 7, 7u, 0u},
                                                 {-8, 7, 8u, 0xffffffffu},
                                                 {0, 0, 0u, 0u},
                                                 {9, -2, 9u, 0u},
                                                 {-5, -5, 5u, 0xffffffffu}}) {
        regs.eax = static_cast<u32>(dx);
        regs.edx = static_cast<u32>(dy);
        ASSERT_TRUE(call_guest(max_axis_distance));
        EXPECT_EQ(regs.eax, distance) << dx << ", " << dy;
        EXPECT_EQ(regs.edx, sign) << dx << ", " << dy;
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

}  // namespace
