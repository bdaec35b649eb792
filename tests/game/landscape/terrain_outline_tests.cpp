// The bounds-tested pixel access and the outline walk: its start draws, one
// angle draw a pass, the outline pixels it may leave (value 1, down to row
// 398, a turn's second pixel down to row 399), every column reached while the
// curve stays on the map, and the same seed giving the same outline.
#include <string>
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/system/entries.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

using pixel_access_test = game_fixture;

TEST_F(pixel_access_test, pixels_outside_the_map_are_neither_read_nor_written) {
    struct {
        i32 x, y;
        bool inside;
    } const cases[] = {
        {0, 0, true},   {959, 399, true}, {960, 0, false},   {0, 400, false},
        {-1, 5, false}, {5, -1, false},   {959, 400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const u32 at = landscape_map::first + 960 * static_cast<u32>(c.y) + static_cast<u32>(c.x);
        if (c.inside) mem_write8(at, 0x9a);
        reset_register_markers({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp});
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        regs.eax = static_cast<u32>(c.x);
        regs.edx = static_cast<u32>(c.y);
        ASSERT_TRUE(call_guest(get_map_pixel));
        EXPECT_EQ(regs.eax, c.inside ? 0x9au : 0u);
        EXPECT_EQ(regs.edx, static_cast<u32>(c.y));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        regs.eax = static_cast<u32>(c.x);
        regs.edx = static_cast<u32>(c.y);
        regs.ebx = 0x1234561b;  // only BL is stored
        ASSERT_TRUE(call_guest(set_map_pixel));
        EXPECT_EQ(regs.ebx, 0x1234561bu);
        EXPECT_EQ(regs.edx, static_cast<u32>(c.y));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        if (c.inside) {
            EXPECT_EQ(mem_read8(at), 0x1b);
            EXPECT_EQ(snapshot.writes_outside({{at, 1}, {regs.esp - 8, 8}}), "");
        } else {
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 8, 8}}), "");
        }
    }
    // Pixel (959, 399) is the map's last byte.
    EXPECT_EQ(mem_read8(0x5fb9af), 0x1b);
}

class terrain_outline_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        landscape_fixtures::plant_sine_table();
    }

    // Seeds the stream, clears the map and draws the outline, recording the
    // bounds of every draw.
    void draw_outline(u32 seed) {
        regs.eax = seed;
        ASSERT_TRUE(call_guest(set_random_seed));
        ASSERT_TRUE(call_guest(clear_landscape_map));
        bounds.clear();
        results.clear();
        pass_through draws(
            random_range,
            [this](const recorded_call& call) {
                bounds.push_back({static_cast<i32>(call.registers.eax), static_cast<i32>(call.registers.edx)});
            },
            [this](const recorded_call&) { results.push_back(static_cast<i32>(regs.eax)); });
        reset_register_markers();
        ASSERT_TRUE(call_guest(draw_terrain_outline));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    std::string map_digest() { return guest_sha1(landscape_map::first, landscape_map::size); }

    struct range {
        i32 low, high;
        bool operator==(const range&) const = default;
    };
    std::vector<range> bounds;
    std::vector<i32> results;
};

TEST_F(terrain_outline_test, the_walk_leaves_only_outline_pixels_above_the_last_row) {
    for (u32 seed : {0u, 0x12345678u, 0xfeedbeefu, 77u}) {
        SCOPED_TRACE(seed);
        draw_outline(seed);
        // The start values, in their order.
        ASSERT_GE(bounds.size(), 7u);
        EXPECT_EQ(std::vector<range>(bounds.begin(), bounds.begin() + 6),
                  (std::vector<range>{{50, 100}, {0, 359}, {250, 350}, {50, 150}, {-1, 1}, {25, 50}}));
        // Every pass begins with the angle draw.
        EXPECT_EQ(bounds[6], (range{0, 1}));
        for (u32 x = 0; x < 960; ++x) {
            for (u32 y = 0; y < 400; ++y) {
                const u8 p = mem_read8(landscape_map::at(x, y));
                if (p == 0x80) continue;
                ASSERT_EQ(p, 1) << x << ", " << y;
                // Only a turn's second pixel can lie on row 399, below a
                // drawn one.
                if (y == 399) {
                    EXPECT_EQ(mem_read8(landscape_map::at(x, 398)), 1) << x;
                }
            }
        }
    }
}

TEST_F(terrain_outline_test, a_flat_curve_reaches_every_column_and_a_seed_repeats_its_outline) {
    // With every sine entry 0 the row is the base row (250..350): the walk
    // never leaves the map, so every column holds an outline pixel; the first
    // lies on the base row that the third start draw gave.
    for (u32 a = 0; a < 360; ++a) mem_write32(degree_sine_table::first + 4 * a, 0);
    draw_outline(0x5eed);
    const i32 base = results[2];
    EXPECT_EQ(mem_read8(landscape_map::at(0, static_cast<u32>(base))), 1);
    for (u32 x = 0; x < 960; ++x) {
        u32 in_column = 0;
        for (u32 y = 249; y < 352; ++y) in_column += mem_read8(landscape_map::at(x, y)) == 1;
        EXPECT_GE(in_column, 1u) << x;
    }
    const std::string flat = map_digest();
    landscape_fixtures::plant_sine_table();
    draw_outline(0x5eed);
    const std::string curved = map_digest();
    const std::vector<range> first_bounds = bounds;
    // Something else in between changes nothing.
    draw_outline(0x1111);
    draw_outline(0x5eed);
    EXPECT_EQ(map_digest(), curved);
    EXPECT_EQ(bounds, first_bounds);
    EXPECT_NE(flat, curved);
}

}  // namespace
