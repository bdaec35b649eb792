// Craters and debris colours: draw_crater against an independent clipped
// rasterisation of a planted shape at the map's edges, with the real
// undo_save_rect saving the clipped rectangle first (also at height 0 and for
// an empty shape); sample_debris_colours over planted columns, rows above
// and below the map reading as empty and a column past 959 reading the next
// row.
#include <vector>

#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/explosions/particle_record.h"
#include "game/landscape/replay_words.h"
#include "game/main/game_options.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace ct = debris_colour_table;

constexpr explosion_data::crater_shape shape = explosion_data::impact_crater;
// The disc of radius 10 around (10, 10) spans columns and rows 0 to 20, so it touches each edge of
// the 21 by 21 square and a clip that is off by one shows in the map.
constexpr i32 side = 21;

// The planted shape: a disc of radius 10 around its centre, with a hole.
bool inside_shape(i32 c, i32 r) {
    // The missing pixel is at column 13, row 8. It lies off both axes and the diagonal, so a
    // mirrored or transposed crater does not match.
    const i32 dx = c - 10, dy = r - 10;
    return dx * dx + dy * dy <= 100 && !(dx == 3 && dy == -2);
}

std::vector<u8> read_map() {
    std::vector<u8> map(landscape_map::size);
    for (u32 i = 0; i < landscape_map::size; ++i) map[i] = static_cast<u8>(mem_read8(landscape_map::first + i));
    return map;
}

class draw_crater_test : public explosions_fixture {
protected:
    void SetUp() override {
        explosions_fixture::SetUp();
        // Shape rows lie 320 bytes apart, as in the sheet the shape is cut from. Solid pixels hold
        // 0x17 to 0x2b by row and the rest 0x80, the value that leaves the map alone; a solid
        // pixel's own value must not reach the map.
        for (i32 r = 0; r < side; ++r)
            for (i32 c = 0; c < side; ++c)
                mem_write8(shape.address + static_cast<u32>(r) * 320 + static_cast<u32>(c),
                           inside_shape(c, r) ? static_cast<u8>(0x17 + r) : 0x80);
        // Ground in a pattern over the whole map.
        for (u32 y = 0; y < landscape_map::height; ++y)
            for (u32 x = 0; x < landscape_map::width; ++x)
                if ((x + 2 * y) % 7 != 0) ground(x, y, static_cast<u8>(1 + (x * 3 + y) % 120));
        // The count and the data pointer are reset together, so the next save uses entry 0 and
        // puts its bytes at undo_data::first, where the tests look.
        mem_write32(replay_words::undo_count, 0);
        mem_write32(replay_words::undo_data_pointer, undo_data::first);
    }
    // Four arguments go on the stack, hence the 16 bytes given to call_guest, and four in
    // registers. left and top may be negative; the cast to u32 keeps their bits.
    static ::testing::AssertionResult cut(i32 left, i32 top) {
        push_arguments({landscape_map::width, 320, side, side});
        regs.eax = shape.address;
        regs.edx = landscape_map::first;
        regs.ebx = static_cast<u32>(left);
        regs.ecx = static_cast<u32>(top);
        return call_guest(draw_crater, 16);
    }
};

TEST_F(draw_crater_test, cuts_the_clipped_shape_and_saves_the_clipped_rectangle_first) {
    struct clip_case {
        i32 left, top;
        bool saved;                         // an undo entry is made
        i32 width, height, skip_x, skip_y;  // the rectangle saved and where it starts in the shape
    };
    // Left -5 hides 5 columns and leaves 21 - 5 = 16; left 950 leaves 960 - 950 = 10. The limits
    // are uneven: top 400 or -21 leaves height 0 and still makes an entry, while left 960 or -21
    // leaves width 0 and makes none.
    const clip_case cases[] = {
        {100, 100, true, 21, 21, 0, 0}, {-5, 50, true, 16, 21, 5, 0},   {300, -5, true, 21, 16, 0, 5},
        {950, 379, true, 10, 21, 0, 0}, {500, 390, true, 21, 10, 0, 0}, {400, 400, true, 21, 0, 0, 0},
        {960, 10, true, 0, 21, 0, 0},   {-21, 10, false, 0, 0, 0, 0},   {961, 10, false, 0, 0, 0, 0},
        {10, 401, false, 0, 0, 0, 0},   {10, -21, true, 21, 0, 0, 21},  {-3, -4, true, 18, 17, 3, 4},
    };
    for (const clip_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.left << ", " << c.top);
        mem_write32(game_options_block::undo_saving_on, 1);
        mem_write32(replay_words::undo_count, 0);
        mem_write32(replay_words::undo_data_pointer, undo_data::first);
        // The map is not restored between cases, so the expectation starts from the map as the
        // earlier craters left it.
        std::vector<u8> expected = read_map();
        const std::vector<u8> before = expected;
        for (i32 r = 0; r < side; ++r)
            for (i32 col = 0; col < side; ++col) {
                const i32 x = c.left + col, y = c.top + r;
                // Each pixel is tested on its own instead of clipping a rectangle. Without the x
                // test, column -1 would land on column 959 of the row above.
                if (x < 0 || x >= 960 || y < 0 || y >= 400 || !inside_shape(col, r)) continue;
                expected[static_cast<u32>(y) * 960 + static_cast<u32>(x)] = 0x80;
            }
        ASSERT_TRUE(cut(c.left, c.top));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_TRUE(read_map() == expected);
        // x = 960 leaves no column: nothing saved either.
        const bool entry = c.saved && c.width > 0;
        ASSERT_EQ(mem_read32(replay_words::undo_count), entry ? 1u : 0u);
        // Without a new entry, the record at index 0 may still hold an earlier case's values, so
        // its fields are not compared.
        if (!entry) continue;
        const i32 x0 = c.left < 0 ? 0 : c.left, y0 = c.top < 0 ? 0 : c.top;
        const u32 entry0 = undo_entry::at(0);
        // The source is the first shape pixel inside the map: for (-3, -4) that is 4 * 320 + 3 =
        // 1283 bytes into the shape, with the target at map pixel (0, 0).
        EXPECT_EQ(mem_read32(entry0 + undo_entry::source),
                  shape.address + static_cast<u32>(c.skip_y) * 320 + static_cast<u32>(c.skip_x));
        EXPECT_EQ(mem_read32(entry0 + undo_entry::target), landscape_map::at(x0, y0));
        EXPECT_EQ(read_i32(entry0 + undo_entry::width), c.width);
        EXPECT_EQ(read_i32(entry0 + undo_entry::height), c.height);
        // Saved rows are packed, c.width bytes each, without the map's stride of 960. Comparing
        // them with the map from before the call shows that the save came ahead of the cut. At
        // height 0 the loop compares nothing.
        for (i32 r = 0; r < c.height; ++r)
            for (i32 col = 0; col < c.width; ++col)
                ASSERT_EQ(mem_read8(undo_data::first + static_cast<u32>(r * c.width + col)),
                          before[static_cast<u32>(y0 + r) * 960 + static_cast<u32>(x0 + col)]);
    }
}

TEST_F(draw_crater_test, an_empty_shape_changes_nothing_but_is_saved_and_no_saving_when_off) {
    for (u32 n = 0; n < 21; ++n) fill_guest_memory(0x80, shape.address + 320 * n, side);
    mem_write32(game_options_block::undo_saving_on, 1);
    // The snapshot covers just the map, because the save is expected to write its entry and data
    // elsewhere.
    guest_memory_snapshot snapshot(landscape_map::first, landscape_map::first + landscape_map::size);
    ASSERT_TRUE(cut(200, 200));
    EXPECT_EQ(snapshot.writes_outside({}), "");
    EXPECT_EQ(mem_read32(replay_words::undo_count), 1u);
    mem_write32(game_options_block::undo_saving_on, 0);
    // One solid corner pixel falls on map pixel (200, 200), which holds 1 + (3 * 200 + 200) % 120
    // = 81 until this cut.
    mem_write8(shape.address, 0x11);
    guest_memory_snapshot whole;
    ASSERT_TRUE(cut(200, 200));
    EXPECT_EQ(mem_read8(landscape_map::at(200, 200)), 0x80u);
    // With saving off, a changed undo count, entry or data byte would show here. The 64 bytes
    // below esp are the stack the call used.
    EXPECT_EQ(whole.writes_outside({{landscape_map::at(200, 200), 1}, {regs.esp - 64, 64}}), "");
}

class sample_debris_colours_test : public explosions_fixture {};

TEST_F(sample_debris_colours_test, collects_up_to_four_colours_every_second_row) {
    struct plant {
        i32 column, row;
        u8 colour;
    };
    struct sample_case {
        const char* name;
        i32 column, top, rows;
        std::vector<plant> plants;
        std::vector<u32> slots;
        u32 count;
    };
    // Rows top, top + 2 and so on are read while the offset is below rows: 50 to 70 for 21 rows. A
    // colour equal to the last one taken is skipped, but a b a counts 3. Unfilled slots keep 65 to
    // 68, and the first comparison is with 65, so a leading 65 is lost.
    const sample_case cases[] = {
        {"sky only", 100, 50, 21, {}, {65, 66, 67, 68}, 0},
        {"a a b", 100, 50, 21, {{100, 52, 9}, {100, 54, 9}, {100, 58, 12}}, {9, 12, 67, 68}, 2},
        {"a b a", 100, 50, 21, {{100, 52, 9}, {100, 54, 12}, {100, 56, 9}}, {9, 12, 9, 68}, 3},
        {"a first 65 passed over", 100, 50, 21, {{100, 50, 65}, {100, 52, 30}}, {30, 66, 67, 68}, 1},
        {"five colours", 7, 0, 61, {{7, 2, 1}, {7, 4, 2}, {7, 6, 3}, {7, 8, 4}, {7, 10, 5}}, {1, 2, 3, 4}, 4},
        {"odd rows unseen", 100, 50, 21, {{100, 51, 9}, {100, 69, 10}}, {65, 66, 67, 68}, 0},
        {"the last row scanned", 100, 50, 21, {{100, 70, 9}, {100, 72, 10}}, {9, 66, 67, 68}, 1},
        {"rows above the map", 300, -31, 47, {{300, -29, 45}, {300, 1, 44}, {300, 3, 0x80}}, {44, 66, 67, 68}, 1},
        {"rows below the map", 300, 391, 21, {{300, 401, 44}, {300, 403, 45}}, {65, 66, 67, 68}, 0},
        {"a column past 959", 960, 100, 21, {{0, 101, 77}, {959, 104, 78}}, {77, 66, 67, 68}, 1},
    };
    constexpr u32 g = 5;
    for (const sample_case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
        // Planted bytes outside the map lie in the guest memory around it.
        for (const plant& p : c.plants)
            mem_write8(landscape_map::first + static_cast<u32>(p.row * 960 + p.column), p.colour);
        // These marks differ from the defaults 65 to 68, so a slot the call leaves unwritten fails
        // the comparison.
        for (u32 r = 0; r < 4; ++r) mem_write32(ct::slot(g, r), 0xdead0000 + r);
        guest_memory_snapshot snapshot;
        regs.eax = static_cast<u32>(c.column);
        regs.edx = static_cast<u32>(c.top);
        regs.ebx = g;
        regs.ecx = static_cast<u32>(c.rows);
        ASSERT_TRUE(call_guest(sample_debris_colours));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, c.count);
        std::vector<u32> slots;
        for (u32 r = 0; r < 4; ++r) slots.push_back(mem_read32(ct::slot(g, r)));
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(snapshot.writes_outside({{ct::at(g), ct::size}, {regs.esp - 4, 4}}), "");
    }
}

}  // namespace
