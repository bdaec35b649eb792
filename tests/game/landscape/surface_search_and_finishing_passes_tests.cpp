// The surface searches and finishing passes: spots refused by height and by
// creatures, the first ground row of a column, the column draw and the row
// searches of find_ground_spot (with the cap on its draws), the emptied
// bottom rows and the rebuilt surface heights.
#include <set>
#include <vector>

#include "game/ai/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/surface_heights.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

class surface_search_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        mem_write32(landscape_fixtures::ai_seed, 0x1357);
        mem_write32(landscape_fixtures::ai_addend, 0x2468);
    }

    static void ground(u32 x, u32 first, u32 last) {
        for (u32 y = first; y <= last; ++y) mem_write8(landscape_map::at(x, y), 0x01);
    }
    static void all_surfaces(i32 value) {
        for (u32 x = 0; x < 960; ++x) mem_write32(surface_heights::at(x), static_cast<u32>(value));
    }

    u32 unusable(u32 x, u32 y) {
        regs.eax = x;
        regs.edx = y;
        EXPECT_TRUE(call_guest(spot_unusable));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }

    i32 ground_row(i32 x) {
        regs.eax = static_cast<u32>(x);
        EXPECT_TRUE(call_guest(find_ground_row));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return static_cast<i32>(regs.eax);
    }

    struct spot {
        i32 x, y;
    };
    spot find_spot(u32 mode) {
        constexpr u32 x_dword = 0x500000, y_dword = 0x500004;
        mem_write32(x_dword, 0xAAAAAAAA);
        mem_write32(y_dword, 0xBBBBBBBB);
        mem_write16(occupancy_test_mask, 0xFFFF);
        recording_double ai(ai_random_range, 0,
                            [](const recorded_call&) { landscape_fixtures::ai_random_range_model(); });
        regs.eax = x_dword;
        regs.edx = y_dword;
        regs.ebx = mode;
        EXPECT_TRUE(call_guest(find_ground_spot));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0u);
        for (const recorded_call& c : ai.calls()) {
            EXPECT_EQ(c.registers.eax, 0u);
            EXPECT_EQ(c.registers.edx, 896u);
        }
        draws = ai.count();
        return {static_cast<i32>(mem_read32(x_dword)), static_cast<i32>(mem_read32(y_dword))};
    }

    u32 draws = 0;
};

TEST_F(surface_search_test, spots_too_high_too_low_or_near_a_creature_are_unusable) {
    struct {
        const char* name;
        u32 x, y;                    // 1/512 pixel
        i32 creature_x, creature_y;  // creature 9, pixels
        u32 expected;
    } const cases[] = {
        {"row 16", 500 * 512, 16 * 512, 900, 30, 1},
        {"row 374", 500 * 512, 374 * 512, 900, 30, 1},
        {"row 17", 500 * 512, 17 * 512, 900, 30, 0},
        {"row 373 and a fraction", 500 * 512, 373 * 512 + 511, 900, 30, 0},
        {"a creature 24 pixels left", 500 * 512, 200 * 512, 476, 200, 0},
        {"a creature 23 pixels left", 500 * 512, 200 * 512, 477, 200, 1},
        {"a creature 23 pixels right and 23 below", 500 * 512 + 300, 200 * 512, 523, 223, 1},
        {"a creature 24 pixels below", 500 * 512, 200 * 512, 500, 224, 0},
        {"a creature 23 pixels above", 500 * 512, 200 * 512, 500, 177, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 k = 0; k < 16; ++k) {
            mem_write32(creature_record::at(k) + creature_record::x, 900 * 512);
            mem_write32(creature_record::at(k) + creature_record::y, 30 * 512);
        }
        mem_write32(creature_record::at(9) + creature_record::x, static_cast<u32>(c.creature_x * 512));
        mem_write32(creature_record::at(9) + creature_record::y, static_cast<u32>(c.creature_y * 512));
        EXPECT_EQ(unusable(c.x, c.y), c.expected);
    }
    // Every record counts, an absent one (x 0) included.
    for (u32 k = 0; k < 16; ++k) mem_write32(creature_record::at(k) + creature_record::x, 0);
    for (u32 k = 0; k < 16; ++k) mem_write32(creature_record::at(k) + creature_record::y, 0);
    EXPECT_EQ(unusable(10 * 512, 20 * 512), 1u);
    EXPECT_EQ(unusable(24 * 512, 20 * 512), 0u);
}

TEST_F(surface_search_test, the_ground_row_is_the_first_of_16_to_333_that_is_not_empty) {
    ground(100, 16, 20);
    ground(101, 333, 399);
    ground(102, 334, 399);
    ground(103, 5, 10);
    ground(959, 200, 200);
    ground(0, 17, 17);
    // Occupancy counts as ground under the test mask (one word for the 2 x 2
    // pixels of columns 104-105, rows 250-251).
    mem_write16(occupancy_mask::word_at(104, 251), 1 << 3);
    mem_write16(occupancy_test_mask, 0xFFFF);
    struct {
        i32 x, row;
    } const cases[] = {{100, 16},  {101, 333}, {102, -1}, {103, -1}, {106, -1},
                       {959, 200}, {0, 17},    {960, -1}, {-1, -1},  {104, 250}};
    for (const auto& c : cases) EXPECT_EQ(ground_row(c.x), c.row) << c.x;
    mem_write16(occupancy_test_mask, 0xFFFF ^ (1 << 3));
    EXPECT_EQ(ground_row(104), -1);
    // Every map value but 0x80 is ground.
    for (u8 value : {0x00, 0x01, 0x7f, 0x81, 0xff}) {
        mem_write8(landscape_map::at(300, 150), value);
        EXPECT_EQ(ground_row(300), 150) << int{value};
    }
}

TEST_F(surface_search_test, only_columns_with_a_surface_of_32_to_334_are_drawn) {
    for (u32 x = 0; x < 960; ++x) mem_write32(surface_heights::at(x), x % 2 ? 31 : 335);
    mem_write32(surface_heights::at(100), 32);
    mem_write32(surface_heights::at(700), 334);
    ground(100, 50, 399);
    ground(700, 210, 399);
    std::set<i32> columns;
    for (int n = 0; n < 12; ++n) {
        const spot s = find_spot(0);
        columns.insert(s.x);
        EXPECT_EQ(s.y, s.x == 100 ? 50 : 210);
        EXPECT_GE(draws, 1u);
    }
    EXPECT_EQ(columns, (std::set<i32>{100, 700}));
}

TEST_F(surface_search_test, the_top_and_the_upward_search_find_their_rows) {
    all_surfaces(0);
    mem_write32(surface_heights::at(400), 100);
    struct {
        const char* name;
        std::vector<std::pair<u32, u32>> ground;
        i32 top, upward;
    } const cases[] = {
        {"surface at 150 (3 x 50)", {{150, 399}}, 150, 150},
        {"surface at 151", {{151, 399}}, 151, 150},
        {"surface at 152", {{152, 399}}, 152, 153},
        {"a hollow 150..249 under ground", {{100, 149}, {250, 399}}, 100, 249},
        {"a hollow 250..253 under ground", {{100, 249}, {254, 399}}, 100, 103},
        // Rows above 16 are looked at only from the top: an empty column gives
        // 15 from below, ground above row 16 gives row 4 from the top.
        {"an empty column", {}, 400, 15},
        {"ground only above row 16", {{0, 15}}, 400, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        for (const auto& [first, last] : c.ground) ground(400, first, last);
        const spot top = find_spot(0);
        EXPECT_EQ(top.x, 400);
        EXPECT_EQ(top.y, c.top);
        const spot upward = find_spot(7);
        EXPECT_EQ(upward.x, 400);
        EXPECT_EQ(upward.y, c.upward);
    }
}

TEST_F(surface_search_test, a_landscape_without_a_usable_column_gives_row_400_after_a_bounded_search) {
    // No column qualifies: no draw at all.
    for (u32 x = 0; x < 960; ++x) ground(x, 0, 399);
    all_surfaces(0);
    mem_write32(surface_heights::at(10), 100);   // outside 32..928
    mem_write32(surface_heights::at(929), 100);  // outside 32..928
    spot s = find_spot(0);
    EXPECT_EQ(draws, 0u);
    EXPECT_EQ(s.y, 400);
    EXPECT_EQ(s.x, 32);
    // A stream stuck on column 32 never reaches the usable column 500: the
    // search stops after one period of the stream, 65536 draws.
    mem_write32(surface_heights::at(500), 100);
    mem_write32(landscape_fixtures::ai_seed, 0);
    mem_write32(landscape_fixtures::ai_addend, 65536 - 13849);
    s = find_spot(1);
    EXPECT_EQ(draws, 65536u);
    EXPECT_EQ(s.x, 32);
    EXPECT_EQ(s.y, 400);
    // With the stream moving again the column is found.
    mem_write32(landscape_fixtures::ai_addend, 3);
    s = find_spot(0);
    EXPECT_EQ(s.x, 500);
    EXPECT_EQ(s.y, 16);
}

TEST_F(surface_search_test, a_column_the_stream_reaches_only_late_is_still_found) {
    // From seed 0 with addend 0 the stream first gives 92 (column 124) at its
    // 5941st draw: every other column is unusable, so the search must go on
    // that long.
    for (u32 x = 0; x < 960; ++x) ground(x, 0, 399);
    all_surfaces(0);
    mem_write32(surface_heights::at(124), 200);
    for (u32 y = 0; y < 200; ++y) mem_write8(landscape_map::at(124, y), landscape_map::empty);
    mem_write32(landscape_fixtures::ai_seed, 0);
    mem_write32(landscape_fixtures::ai_addend, 0);
    const spot s = find_spot(0);
    EXPECT_EQ(draws, 5941u);
    EXPECT_EQ(s.x, 124);
    EXPECT_EQ(s.y, 200);
}

TEST_F(surface_search_test, the_finishing_passes_empty_the_bottom_rows_and_rebuild_the_surface) {
    for (u32 x = 0; x < 960; ++x) ground(x, 383, 399);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(clear_bottom_rows));
    EXPECT_EQ(regs.eax, 384000u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(landscape_map::at(0, 384), 960 * 16), std::vector<u8>(960 * 16, 0x80));
    EXPECT_EQ(read_guest_bytes(landscape_map::at(0, 383), 960), std::vector<u8>(960, 0x01));
    EXPECT_EQ(snapshot.writes_outside({{landscape_map::at(0, 384), 960 * 16}, {regs.esp - 16, 16}}), "");

    fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
    struct {
        u32 x;
        std::vector<u32> rows;
        i32 surface;
    } const cases[] = {{5, {}, 0}, {6, {0, 50}, 0}, {7, {77, 78, 200}, 77}, {959, {399}, 399}, {8, {383}, 383}};
    for (const auto& c : cases)
        for (u32 y : c.rows) mem_write8(landscape_map::at(c.x, y), 0x80 ^ (y | 1));
    all_surfaces(0x1111);
    guest_memory_snapshot tables;
    ASSERT_TRUE(call_guest(compute_surface_heights));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    for (const auto& c : cases) EXPECT_EQ(static_cast<i32>(mem_read32(surface_heights::at(c.x))), c.surface) << c.x;
    EXPECT_EQ(tables.writes_outside({{surface_heights::first, surface_heights::size}, {regs.esp - 16, 16}}), "");
}

}  // namespace
