// build_bridge: the banks it accepts and refuses, the pieces it pastes and
// where, the surface it raises, and the outer right end piece that wraps
// onto the next rows of the map past column 959.
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/landscape/surface_heights.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

struct heights {
    u32 first, last;
    i32 value;
};
struct placed_piece {
    u32 sheet_x, height;
    i32 x, y;
    bool operator==(const placed_piece&) const = default;
};

class bridge_test : public game_fixture {
protected:
    // Every column 50 (no land) but the given ranges.
    static void set_heights(std::initializer_list<heights> ranges) {
        for (u32 x = 0; x < 960; ++x) mem_write32(surface_heights::at(x), 50);
        for (const heights& r : ranges)
            for (u32 x = r.first; x <= r.last; ++x) mem_write32(surface_heights::at(x), static_cast<u32>(r.value));
    }
    static i32 height(u32 x) { return static_cast<i32>(mem_read32(surface_heights::at(x))); }

    std::vector<placed_piece> build() {
        recording_double fill(fill_shape, 32);
        EXPECT_TRUE(call_guest(build_bridge));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        std::vector<placed_piece> pieces;
        for (const recorded_call& c : fill.calls()) {
            EXPECT_EQ(c.registers.eax, scenery_sheet::first);
            EXPECT_EQ(c.registers.ebx, 175u);
            EXPECT_EQ(c.registers.ecx, 32u);
            EXPECT_EQ(c.arguments[1], landscape_map::first);
            EXPECT_EQ(c.arguments[4], 320u);
            EXPECT_EQ(c.arguments[5], 960u);
            EXPECT_EQ(c.arguments[6], 400u);
            EXPECT_EQ(c.arguments[7], 0u);
            pieces.push_back(
                {c.registers.edx, c.arguments[0], static_cast<i32>(c.arguments[2]), static_cast<i32>(c.arguments[3])});
        }
        return pieces;
    }
};

TEST_F(bridge_test, the_narrowest_gaps_get_one_and_two_deck_pieces) {
    struct {
        u32 far_bank;
        std::vector<placed_piece> pieces;
        u32 last_raised;
    } const cases[] = {
        {328,
         {{224, 25, 168, 238}, {224, 25, 200, 222}, {256, 9, 232, 222}, {288, 25, 264, 222}, {288, 25, 296, 238}},
         295},
        {330,
         {{224, 25, 168, 238},
          {224, 25, 200, 222},
          {256, 9, 232, 222},
          {256, 9, 264, 222},
          {288, 25, 296, 222},
          {288, 25, 328, 238}},
         327},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.far_bank);
        set_heights({{48, 200, 250}, {c.far_bank, 959, 250}});
        EXPECT_EQ(build(), c.pieces);
        // The deck's top row from e - 8 to the inner right end piece.
        EXPECT_EQ(height(191), 250);
        for (u32 x = 192; x <= c.last_raised; ++x) ASSERT_EQ(height(x), 222) << x;
        EXPECT_EQ(height(c.last_raised + 1), c.last_raised + 1 >= c.far_bank ? 250 : 50);
    }
}

TEST_F(bridge_test, banks_that_do_not_qualify_leave_everything_as_it_was) {
    struct {
        const char* name;
        std::initializer_list<heights> ranges;
        bool bridge;
    } const cases[] = {
        {"no land from column 48 on", {{47, 47, 200}, {100, 100, 335}, {200, 300, 99}}, false},
        {"a near bank reaching column 959", {{48, 959, 250}}, false},
        {"far land at e + 127, even when it matches", {{48, 200, 250}, {327, 327, 250}, {400, 959, 250}}, false},
        {"far land from e + 128", {{48, 200, 250}, {328, 328, 250}}, true},
        {"128 misses are passed over", {{48, 200, 250}, {330, 457, 300}, {458, 458, 250}}, true},
        {"the 129th miss ends the search", {{48, 200, 250}, {330, 458, 300}, {459, 459, 250}}, false},
        {"a far bank 8 rows higher", {{48, 200, 250}, {400, 400, 242}}, true},
        {"a far bank 8 rows lower", {{48, 200, 250}, {400, 400, 258}}, true},
        {"a far bank 9 rows higher", {{48, 200, 250}, {400, 400, 241}}, false},
        {"a far bank 9 rows lower", {{48, 200, 250}, {400, 400, 259}}, false},
        {"far columns of 100 and 366 are no land", {{48, 200, 250}, {340, 340, 100}, {341, 341, 366}}, false},
        {"a near bank column of 366 widens the near bank", {{48, 200, 250}, {201, 201, 366}, {329, 959, 360}}, true},
        {"a first bank above row 100 does not count", {{48, 100, 99}, {101, 101, 335}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_heights(c.ranges);
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        const std::vector<placed_piece> pieces = build();
        if (c.bridge) {
            EXPECT_GE(pieces.size(), 5u);
        } else {
            EXPECT_TRUE(pieces.empty());
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
        }
    }
    // The widened near bank ends at 201 with the height of 366.
    set_heights({{48, 200, 250}, {201, 201, 366}, {329, 959, 360}});
    const std::vector<placed_piece> pieces = build();
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[1], (placed_piece{224, 25, 201, 338}));
}

TEST_F(bridge_test, the_outer_right_end_wraps_onto_the_next_rows_past_column_959) {
    write_guest_bytes(scenery_sheet::first, landscape_fixtures::scenery_sheet_bytes(4));
    fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
    // Banks 48..100 and from 940: p reaches 868, the outer right piece spans
    // columns 932..963.
    set_heights({{48, 100, 250}, {940, 959, 250}});
    mem_write32(surface_heights::first + surface_heights::size, 0x5a5a5a5a);
    ASSERT_TRUE(call_guest(build_bridge));
    auto sheet = [](u32 x, u32 y) { return mem_read8(scenery_sheet::first + 320 * y + x); };
    // Piece row 3 (sheet row 178) lands on map row 241 up to column 959, and
    // its last four columns on row 242, columns 0..3.
    for (u32 i = 0; i < 28; ++i) EXPECT_EQ(mem_read8(landscape_map::at(932 + i, 241)), sheet(288 + i, 178)) << i;
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(mem_read8(landscape_map::at(i, 242)), sheet(316 + i, 178)) << i;
    // The inner right piece at 900, the deck at 868.
    EXPECT_EQ(mem_read8(landscape_map::at(900, 222 + 3)), sheet(288, 178));
    EXPECT_EQ(mem_read8(landscape_map::at(868, 222 + 3)), sheet(256, 178));
    // The surface is raised from e - 8 to the outer right piece, and nothing
    // is written behind the table.
    for (u32 x = 92; x < 932; ++x) ASSERT_EQ(height(x), 222) << x;
    EXPECT_EQ(height(932), 50);
    EXPECT_EQ(height(959), 250);
    EXPECT_EQ(mem_read32(surface_heights::first + surface_heights::size), 0x5a5a5a5au);
}

}  // namespace
