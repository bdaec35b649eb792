// The shape fit test and the clipped fill over small maps: the range rule's
// border and the occupancy test mask it leaves, transparent shapes, creatures
// (the whole occupancy word), the edges of the map and the rows below it;
// the fill through the real fill_shape, clipped on all four edges and
// leaving landscape alone.
#include <vector>

#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/objects/placement_tool_state.h"
#include "tests/game/objects/objects_doubles.h"

namespace {

using namespace objects_test;
namespace ts = turn_state_block;
namespace cr = creature_record;

constexpr u32 current = 5, offset = 40 + 320 * 3;

// A w x h image at offset of the shape sheet: opaque (value 1 + (column +
// 16 x row) mod 127) where opaque(c, r), else transparent.
template <typename F>
void draw_image(i32 w, i32 h, F opaque) {
    for (i32 r = 0; r < h; ++r)
        for (i32 c = 0; c < w; ++c)
            mem_write8(placement_shapes::sheet + offset + 320 * static_cast<u32>(r) + static_cast<u32>(c),
                       opaque(c, r) ? static_cast<u32>(1 + (c + 16 * r) % 127) : 0x80u);
}

class check_shape_blocked_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        mem_write32(ts::current_creature, current);
        write_i32(cr::at(current) + cr::x, 300 * 512 + 511);
        write_i32(cr::at(current) + cr::y, 200 * 512 + 100);
    }
    u32 check(i32 w, i32 h, i32 left, i32 top) {
        push_arguments({static_cast<u32>(top)});
        regs.eax = static_cast<u32>(w);
        regs.edx = static_cast<u32>(h);
        regs.ebx = offset;
        regs.ecx = static_cast<u32>(left);
        EXPECT_TRUE(call_guest(check_shape_blocked, 4));
        EXPECT_EQ(regs.ecx, regs.eax);
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(check_shape_blocked_test, the_range_rule_takes_200_pixels_and_leaves_the_mask_when_it_refuses) {
    draw_image(4, 4, [](i32, i32) { return false; });
    struct range_case {
        u32 rule;
        i32 left, top;
        u32 result;
        u16 mask_after;
    };
    const range_case cases[] = {
        {1, 100, 200, 0, 0xffff}, {1, 500, 200, 0, 0xffff}, {1, 100, 201, 1, 0x1234},
        {1, 180, 360, 0, 0xffff}, {1, 180, 361, 1, 0x1234}, {0, 900, 20, 0, 0xffff},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        mem_write32(settings_image::placement_range_rule, c.rule);
        mem_write16(occupancy_test_mask, 0x1234);
        EXPECT_EQ(check(4, 4, c.left, c.top), c.result);
        EXPECT_EQ(mem_read16(occupancy_test_mask), c.mask_after);
    }
}

TEST_F(check_shape_blocked_test, only_opaque_pixels_on_the_map_below_row_0_meet_ground_or_creatures) {
    fill_ground(0, 0, 959, 399);
    draw_image(6, 6, [](i32, i32) { return false; });
    EXPECT_EQ(check(6, 6, 100, 100), 0u);  // all transparent over ground
    struct pixel_case {
        i32 left, top;
        u32 result;
    };
    // One opaque pixel at (c 2, r 3) of the image, everything under ground.
    draw_image(6, 6, [](i32 c, i32 r) { return c == 2 && r == 3; });
    const pixel_case cases[] = {
        {-3, 100, 0} /* X = -1 */,
        {-2, 100, 1},
        {957, 100, 1},
        {958, 100, 0} /* X = 960 */,
        {100, -3, 0} /* Y = 0 */,
        {100, -2, 1} /* Y = 1 */,
        {100, 397, 0} /* Y = 400 */,
        {100, 396, 1},
    };
    for (const pixel_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        EXPECT_EQ(check(6, 6, c.left, c.top), c.result);
    }
}

TEST_F(check_shape_blocked_test, a_creature_under_an_opaque_pixel_blocks_whatever_the_mask) {
    draw_image(3, 3, [](i32 c, i32 r) { return c == 1 && r == 1; });
    mem_write16(occupancy_mask::word_at(301, 201), 1u << current);
    EXPECT_EQ(check(3, 3, 300, 200), 1u);
    EXPECT_EQ(check(3, 3, 302, 200), 0u);  // the pixel lies in the next cell
}

class fill_shape_clipped_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        draw_image(20, 10, [](i32, i32) { return true; });
    }
    void fill(i32 x, i32 y, i32 w, i32 h) {
        push_arguments({static_cast<u32>(y), static_cast<u32>(x), landscape_map::first, static_cast<u32>(h)});
        regs.eax = placement_shapes::sheet;
        regs.ebx = 3;
        regs.ecx = static_cast<u32>(w);
        regs.edx = 40;
        ASSERT_TRUE(call_guest(fill_shape_clipped, 16));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }
    // The map pixels that are no longer empty.
    static u32 filled() {
        u32 n = 0;
        for (u32 a = 0; a < landscape_map::size; ++a) n += mem_read8(landscape_map::first + a) != 0x80;
        return n;
    }
};

TEST_F(fill_shape_clipped_test, the_rectangle_is_clipped_to_the_map_on_every_edge) {
    struct clip_case {
        i32 x, y, w, h;
        u32 filled;
        i32 probe_x, probe_y;
        u32 value;  // at the probe pixel
    };
    const clip_case cases[] = {
        {-5, 50, 20, 10, 150, 0, 50, 6},  // columns 5..19 at 0..14
        {955, 50, 10, 10, 50, 959, 50, 5},
        {100, 398, 20, 10, 40, 100, 399, 17},
        {100, -3, 20, 10, 140, 100, 0, 49},
        {970, 50, 5, 10, 0, 0, 0, 0x80},
        {970, 50, 20, 10, 0, 0, 0, 0x80},
        {960, 50, 20, 10, 0, 0, 0, 0x80},
        {100, 400, 20, 10, 0, 0, 0, 0x80},
        // One column past the right edge: cut, not put on column 0 of the row below.
        {951, 50, 10, 10, 90, 0, 51, 0x80},
    };
    for (const clip_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        clear_landscape();
        fill(c.x, c.y, c.w, c.h);
        EXPECT_EQ(filled(), c.filled);
        EXPECT_EQ(map_at(c.probe_x, c.probe_y), c.value);
    }
}

TEST_F(fill_shape_clipped_test, landscape_under_the_shape_keeps_its_bytes) {
    put_ground(105, 52, 0x33);
    fill(100, 50, 20, 10);
    EXPECT_EQ(map_at(105, 52), 0x33);
    EXPECT_EQ(map_at(106, 52), 1 + 6 + 32);
    EXPECT_EQ(filled(), 200u);
}

}  // namespace
