// The spot queries: crate and creature-set distances from their bounds, the
// clearance with the map's sides and bottom, the free rows above a point,
// and the two tests no routine calls.
#include "game/ai/entries.h"
#include "game/main/game_state_region.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace code = computer_player_code;

// Puts questions about single points to the guest routines, all but one through ask, which loads
// the registers and returns eax. The distance queries take pixels and answer in squared pixels,
// starting from a bound in guest memory that is returned when nothing nearer is found. Tests
// change bounds, creatures and ground as they go, so later expectations in a test depend on what
// earlier lines placed.
class spot_queries_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        control(5, 0);
        open_landscape();
    }
    // The meaning of ebx depends on the routine: a creature set, a start count or a squared
    // radius. It is not among the registers checked here.
    static u32 ask(recompiled_fn& routine, i32 x, i32 y, u32 ebx) {
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        regs.ebx = ebx;
        EXPECT_TRUE(call_guest(routine));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi}));
        return regs.eax;
    }
};

TEST_F(spot_queries_test, crates_and_creature_sets_from_their_bounds) {
    write_i32(code::crate_distance_bound, 4321);
    write_i32(code::creature_distance_bound, 8765);
    EXPECT_EQ(ask(ai_crate_distance, 100, 100, 0), 4321u);
    write_i32(game_state_region::crate_records + 36 * 4, 103 * 512);
    write_i32(game_state_region::crate_records + 36 * 4 + 4, 104 * 512);
    // The crate is 3 px right and 4 px below the point: 9 + 16 = 25.
    EXPECT_EQ(ask(ai_crate_distance, 100, 100, 0), 25u);
    place_creature(5, 110, 100);
    place_creature(9, 101, 100);
    EXPECT_EQ(ask(ai_creature_distance, 100, 100, 0), 8765u);
    // Bit n of the set admits creature n. Bit 5 alone finds the creature 10 px away, although it
    // is the controlled one; the full set finds creature 9 at 1 px.
    EXPECT_EQ(ask(ai_creature_distance, 100, 100, 1u << 5), 100u);
    EXPECT_EQ(ask(ai_creature_distance, 100, 100, 0xffff), 1u);
}

TEST_F(spot_queries_test, the_clearance_is_the_smallest_of_bound_creatures_mines_and_edges) {
    write_i32(code::clearance_bound, 0x7fffffff);
    EXPECT_EQ(ask(ai_spot_clearance, 0, 100, 0xffff), 0u);
    EXPECT_EQ(ask(ai_spot_clearance, 480, 382, 0xffff), 0u);
    // The bottom counts as row 382, so 382 - 100 = 282 px. The top is only 100 px away and would
    // give 10000, so it is not an edge here.
    EXPECT_EQ(ask(ai_spot_clearance, 480, 100, 0xffff), 282u * 282u);
    EXPECT_EQ(ask(ai_spot_clearance, 950, 300, 0xffff), 100u);
    place_creature(7, 480, 150);
    EXPECT_EQ(ask(ai_spot_clearance, 480, 100, 0xffff), 2500u);
    EXPECT_EQ(ask(ai_spot_clearance, 480, 100, 0), 282u * 282u);
    write_i32(code::clearance_bound, 99);
    EXPECT_EQ(ask(ai_spot_clearance, 480, 100, 0xffff), 99u);
}

TEST_F(spot_queries_test, free_rows_above_add_to_the_start_count) {
    // Columns 8 to 955 are accepted; outside them the answer is 0 and even the start count is
    // dropped.
    EXPECT_EQ(ask(ai_free_rows_above, 7, 100, 500), 0u);
    EXPECT_EQ(ask(ai_free_rows_above, 955, 100, 500), 500u + 100u);
    EXPECT_EQ(ask(ai_free_rows_above, 956, 100, 500), 0u);
    EXPECT_EQ(ask(ai_free_rows_above, 8, 100, 500), 600u);
    EXPECT_EQ(regs.ebx, 500u);
    // The eight bytes x' - 4 .. x' + 3: a byte at x' - 5 or x' + 4 does not
    // count, one at x' + 3 ends the count.
    fill_box(204 - 5, 60, 1, 1, 0);
    fill_box(204 + 4, 61, 1, 1, 0);
    EXPECT_EQ(ask(ai_free_rows_above, 206, 100, 0), 100u);
    // x' is x rounded down to a multiple of 4, so 206 gives 204 and this byte lies at 207, the
    // last of the eight. Rows 100 down to 71 are free, which makes 30.
    fill_box(204 + 3, 70, 1, 1, 0x81);
    EXPECT_EQ(ask(ai_free_rows_above, 206, 100, 0), 30u);
    // A start row that is not empty: the start count.
    fill_box(204 - 4, 100, 1, 1, 0);
    EXPECT_EQ(ask(ai_free_rows_above, 205, 100, 77), 77u);
}

TEST_F(spot_queries_test, a_point_within_the_controlled_creatures_radius_and_four_solid_bytes) {
    place_raw(5, 300 * 512, 200 * 512);
    // The difference is taken in raw units and then truncated to whole pixels: 1 unit is 0 px, and
    // 0 < 1 holds while 0 < 0 does not. Likewise 5119 units are 9 px, within a squared radius of
    // 100, but 5120 units are 10 px and outside.
    EXPECT_EQ(ask(ai_point_within_radius, 300 * 512 - 1, 200 * 512, 1), 1u);
    EXPECT_EQ(ask(ai_point_within_radius, 300 * 512 - 1, 200 * 512, 0), 0u);
    EXPECT_EQ(ask(ai_point_within_radius, 310 * 512, 200 * 512, 100), 0u);
    EXPECT_EQ(ask(ai_point_within_radius, 310 * 512 - 1, 200 * 512, 100), 1u);
    constexpr u32 bytes = 0x500000;
    // One byte of exactly 0x80, in whichever position, makes the answer 0. The neighbours 0x7f and
    // 0x81 pass, so a test of the top bit alone would not do.
    for (const auto& [value, solid] : {std::pair{0xff817f00u, 1u}, std::pair{0xff807f00u, 0u},
                                       std::pair{0x80000000u, 0u}, std::pair{0x00000080u, 0u}}) {
        reset_markers();
        mem_write32(bytes, value);
        regs.eax = bytes;
        ASSERT_TRUE(call_guest(ai_bytes_solid));
        EXPECT_EQ(regs.eax, solid);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

}  // namespace
