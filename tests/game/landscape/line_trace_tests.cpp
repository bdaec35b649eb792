// trace_line on planted landscapes and occupancy masks: a table of paths with
// their result, stop and hit points, the pixels it counts as free, and the
// creatures the test mask lets block.
#include <cstdlib>
#include <ostream>
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/surface_heights.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;

constexpr u32 end_x = 0x700000, end_y = 0x700004, hit_x = 0x700010, hit_y = 0x700014;
constexpr u8 ground = 0x21;

struct point {
    i32 x, y;
    bool operator==(const point&) const = default;
};
std::ostream& operator<<(std::ostream& out, const point& p) { return out << "(" << p.x << ", " << p.y << ")"; }

struct trace_result {
    u32 blocked;
    point stop, hit;
};

class line_trace_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(landscape_map::empty, landscape_map::first, landscape_map::size);
        mem_write16(occupancy_test_mask, 0xffff);
    }
    static void solid(i32 x, i32 y) { mem_write8(landscape_map::first + static_cast<u32>(960 * y + x), ground); }

    // Traces from `from` to `to`, checking the register contract and, when
    // asked, that only the four dwords (and the stack below ESP) are written
    // in the 4 MiB that hold the map, the mask, the dwords and the stack.
    static trace_result trace(point from, point to, bool check_writes = true) {
        mem_write32(end_x, static_cast<u32>(to.x));
        mem_write32(end_y, static_cast<u32>(to.y));
        mem_write32(hit_x, 0x5a5a5a5a);
        mem_write32(hit_y, 0x5a5a5a5a);
        const u16 mask = mem_read16(occupancy_test_mask);
        const guest_memory_snapshot snapshot(0x400000, check_writes ? 0x800000 : 0x400000);
        push_arguments({hit_y, hit_x});
        regs.eax = end_x;
        regs.edx = end_y;
        regs.ebx = static_cast<u32>(from.x);
        regs.ecx = static_cast<u32>(from.y);
        EXPECT_TRUE(call_guest(trace_line, 8));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{end_x, 8}, {hit_x, 8}, {regs.esp - 64, 64}}), "");
        EXPECT_EQ(mem_read16(occupancy_test_mask), mask);
        return {regs.eax,
                {static_cast<i32>(mem_read32(end_x)), static_cast<i32>(mem_read32(end_y))},
                {static_cast<i32>(mem_read32(hit_x)), static_cast<i32>(mem_read32(hit_y))}};
    }
};

struct trace_case {
    const char* what;
    std::vector<point> solids;
    point from, to;
    u32 blocked;
    point stop, hit;
};

TEST_F(line_trace_test, paths_stop_before_the_first_solid_pixel) {
    const trace_case cases[] = {
        {"level, one solid pixel", {{15, 100}}, {10, 100}, {20, 100}, 1, {14, 100}, {15, 100}},
        {"level leftwards", {{15, 100}}, {20, 100}, {10, 100}, 1, {16, 100}, {15, 100}},
        {"free level path", {}, {10, 100}, {20, 100}, 0, {20, 100}, {20, 100}},
        {"slope 43690, only the end pixel solid", {{3, 102}}, {0, 100}, {3, 102}, 1, {3, 101}, {3, 102}},
        {"slope 43690 reaches (3, 101)", {{3, 101}}, {0, 100}, {3, 102}, 1, {2, 101}, {3, 101}},
        {"slope 43690 visits (2, 101)", {{2, 101}}, {0, 100}, {3, 102}, 1, {1, 100}, {2, 101}},
        {"slope 43690 passes (2, 100)", {{2, 100}}, {0, 100}, {3, 102}, 0, {3, 101}, {3, 102}},
        {"blocked start", {{10, 100}}, {10, 100}, {20, 100}, 1, {10, 100}, {10, 100}},
        {"start equal to a solid end", {{40, 200}}, {40, 200}, {40, 200}, 0, {40, 200}, {40, 200}},
        {"falling straight down", {{300, 250}}, {300, 200}, {300, 300}, 1, {300, 249}, {300, 250}},
        {"rising straight up", {{300, 150}}, {300, 200}, {300, 100}, 1, {300, 151}, {300, 150}},
        {"exact diagonal goes by rows", {{504, 104}}, {500, 100}, {510, 110}, 1, {503, 103}, {504, 104}},
        {"steep line, minor pixels floored", {{99, 205}}, {100, 200}, {98, 210}, 1, {99, 204}, {99, 205}},
        {"negative minor steps", {{55, 97}}, {50, 100}, {60, 95}, 1, {54, 98}, {55, 97}},
        {"end row 7 is not traced", {{10, 100}}, {10, 100}, {10, 7}, 0, {10, 100}, {10, 7}},
        {"end row 401 is not traced", {{10, 100}}, {10, 100}, {10, 401}, 0, {10, 100}, {10, 401}},
        {"end row 8 is traced", {{10, 9}}, {10, 20}, {10, 8}, 1, {10, 10}, {10, 9}},
        {"end row 400 is traced", {{10, 399}}, {10, 390}, {10, 400}, 1, {10, 398}, {10, 399}},
        {"row 0 and above are free", {{50, 0}, {50, 5}}, {50, -5}, {50, 10}, 1, {50, 4}, {50, 5}},
        {"columns beside the map are free", {{2, 100}}, {-5, 100}, {5, 100}, 1, {1, 100}, {2, 100}},
        {"a path right of the map", {{959, 100}}, {990, 100}, {960, 100}, 0, {960, 100}, {960, 100}},
        {"the right edge column blocks", {{959, 100}}, {990, 100}, {950, 100}, 1, {960, 100}, {959, 100}},
    };
    for (const trace_case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_guest_memory(landscape_map::empty, landscape_map::first, landscape_map::size);
        for (const point& p : c.solids) solid(p.x, p.y);
        const trace_result r = trace(c.from, c.to);
        EXPECT_EQ(r.blocked, c.blocked);
        EXPECT_EQ(r.stop, c.stop);
        EXPECT_EQ(r.hit, c.hit);
    }
}

// End rows outside 8..400 and zero-length moves test no pixel: on an all-solid
// map any test would block.
TEST_F(line_trace_test, untraced_paths_read_no_pixel) {
    fill_guest_memory(ground, landscape_map::first, landscape_map::size);
    const point untraced[][2] = {{{10, 100}, {12, 7}},
                                 {{10, 100}, {12, 401}},
                                 {{10, 100}, {10, -3}},
                                 {{300, 50}, {300, 50}},
                                 {{5, 5}, {500, 100000}}};
    for (const auto& p : untraced) {
        SCOPED_TRACE(testing::Message() << p[0] << " to " << p[1]);
        const trace_result r = trace(p[0], p[1]);
        EXPECT_EQ(r.blocked, 0u);
        EXPECT_EQ(r.stop, p[0]);
        EXPECT_EQ(r.hit, p[1]);
    }
}

// The bytes around the map would block if they were read as map pixels: the
// rows above it, the row of 400 (surface_heights follows the map) and the
// neighbouring rows that columns beside the map would reach.
TEST_F(line_trace_test, pixels_off_the_map_are_free_whatever_lies_at_their_addresses) {
    fill_guest_memory(ground, landscape_map::first - 960 * 8, 960 * 8);
    fill_guest_memory(ground, surface_heights::first, 960 * 60);
    for (i32 x = 0; x < 960; ++x) solid(x, 0);
    for (i32 y = 1; y < 400; ++y) solid(0, y), solid(959, y);
    // Creatures in the first and the last word of every mask row, and in the
    // row after the mask.
    for (u32 r = 0; r <= occupancy_mask::rows; ++r) {
        mem_write16(occupancy_mask::first + r * occupancy_mask::row_bytes, 0xffff);
        mem_write16(occupancy_mask::first + r * occupancy_mask::row_bytes + 958, 0xffff);
    }
    struct free_case {
        point from, to, stop;
    };
    const free_case cases[] = {
        {{100, 450}, {100, 400}, {100, 400}},  // rows 400 and below
        {{200, 420}, {250, 400}, {250, 400}},  // x-major on rows 400 and below
        {{300, -40}, {300, 8}, {300, 8}},      // rows 0 and above
        {{-20, 100}, {-1, 100}, {-1, 100}},    // left of the map
        {{1000, 10}, {960, 30}, {960, 30}},    // right of the map
    };
    for (const free_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const trace_result r = trace(c.from, c.to);
        EXPECT_EQ(r.blocked, 0u);
        EXPECT_EQ(r.stop, c.stop);
        EXPECT_EQ(r.hit, c.to);
    }
}

TEST_F(line_trace_test, creatures_block_where_the_test_mask_counts_them) {
    // Creature 3 in the cell of (200, 300), creatures 3 and 7 in that of (210, 300).
    mem_write16(occupancy_mask::word_at(200, 300), 1 << 3);
    mem_write16(occupancy_mask::word_at(210, 300), 1 << 3 | 1 << 7);
    struct mask_case {
        u16 mask;
        u32 blocked;
        point stop, hit;
    };
    const mask_case cases[] = {
        {0xffff, 1, {199, 300}, {200, 300}},
        {static_cast<u16>(~(1u << 3)), 1, {209, 300}, {210, 300}},
        {static_cast<u16>(~(1u << 3 | 1u << 7)), 0, {220, 300}, {220, 300}},
        {1 << 7, 1, {209, 300}, {210, 300}},
        {0, 0, {220, 300}, {220, 300}},
    };
    for (const mask_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mask);
        mem_write16(occupancy_test_mask, c.mask);
        const trace_result r = trace({190, 300}, {220, 300});
        EXPECT_EQ(r.blocked, c.blocked);
        EXPECT_EQ(r.stop, c.stop);
        EXPECT_EQ(r.hit, c.hit);
    }
    // A cell covers 2 x 2 pixels: (201, 301) lies in the first creature's cell.
    mem_write16(occupancy_test_mask, 0xffff);
    const trace_result r = trace({201, 320}, {201, 290});
    EXPECT_EQ(r.blocked, 1u);
    EXPECT_EQ(r.stop, (point{201, 302}));
    EXPECT_EQ(r.hit, (point{201, 301}));
}

// Long paths over a map with scattered ground: whatever the slope, the stop
// point is free, the hit pixel is solid and one step from the stop point, and
// a free path stops within a pixel of its end point.
TEST_F(line_trace_test, long_paths_stop_next_to_their_hit_pixel) {
    u32 seed = 12345;
    const auto next = [&seed](u32 n) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % n;
    };
    for (u32 i = 0; i < 3000; ++i) {
        const i32 x = static_cast<i32>(next(960)), y = static_cast<i32>(1 + next(399));
        solid(x, y);
    }
    const auto is_solid = [](point p) {
        return p.y >= 1 && p.y < 400 && p.x >= 0 && p.x < 960 &&
               mem_read8(landscape_map::first + static_cast<u32>(960 * p.y + p.x)) != landscape_map::empty;
    };
    u32 blocked = 0;
    for (u32 i = 0; i < 300; ++i) {
        const point from{static_cast<i32>(next(1000)) - 20, static_cast<i32>(next(420)) - 10};
        const point to{static_cast<i32>(next(1000)) - 20, static_cast<i32>(8 + next(393))};
        if (from == to || is_solid(from)) continue;
        SCOPED_TRACE(testing::Message() << from << " to " << to);
        const trace_result r = trace(from, to, false);
        EXPECT_FALSE(is_solid(r.stop));
        EXPECT_LE(std::abs(r.stop.x - r.hit.x), 1);
        EXPECT_LE(std::abs(r.stop.y - r.hit.y), 1);
        if (r.blocked) {
            ++blocked;
            EXPECT_TRUE(is_solid(r.hit));
        } else {
            EXPECT_EQ(r.hit, to);
        }
    }
    EXPECT_GT(blocked, 20u);
}

}  // namespace
