// The unscaled row compositor: the columns it patches into its step fields,
// the merge of three layers against a per-pixel reference, the calls that draw
// nothing and its count-down of the cycle budget.
#include <vector>

#include "game/compositors/compositor_step_fields.h"
#include "game/compositors/entries.h"
#include "tests/game/compositors/compositor_calls.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace field = unscaled_step_fields;

// Checks a compositor that builds each row from 80 steps of four pixels, taking four neighbouring
// bytes of each layer at a column patched into the step's fields. Expected columns come from
// step_columns and expected bytes from pattern and reference_merge, all computed on the host, and
// are compared with the fields and the target after the call. Argument slots, the cycle budget and
// a snapshot of guest memory show what else the call changed. Buffers have to be filled before the
// snapshot is taken.
constexpr u32 layer1 = 0x100000, layer2 = 0x180000, layer3 = 0x200000, target = 0x280000;
// Buffers, step fields and the guest stack all lie in this range.
constexpr u32 snapshot_first = layer1, snapshot_end = 0x700000;

class unscaled_row_compositor_test : public game_fixture {};

// The column step k reads in one layer, by the wrap rule written out.
std::vector<i32> step_columns(i32 stride, i32 start) {
    // For strides other than 960 the limit is the last column whose four bytes still fit in the
    // row: at stride 324, column 320 covers 320 to 323.
    const i32 limit = stride == 960 ? 960 : stride - 4;
    std::vector<i32> columns;
    // The wrap keeps the offset beyond the limit: 318 + 4 is 322, above 320, so the next column is
    // 2. Column 320 itself is not wrapped and is followed by 4.
    for (i32 k = 0, c = start; k<80; ++k, c = c + 4> limit ? c + 4 - limit : c + 4) columns.push_back(c);
    return columns;
}

// A layer byte with runs of 0x80, bytes above 0x80 and opaque bytes.
u8 pattern(u32 layer, u32 row, u32 column) {
    // Four columns from a multiple of 4 on share v. A step at an odd place such as column 318
    // therefore reads bytes of two groups.
    const u32 v = (row * 3 + column / 4 * 5 + layer) % 7;
    if (v < 2) return 0x80;  // whole words of 0x80 in places
    if (v == 2) return static_cast<u8>(0x81 + (column * 11 + row) % 0x7f);
    // Opaque and see-through bytes alternate within one word here, so the merge has to choose by
    // byte and not by word.
    if (v == 3 && column % 2) return 0xff;
    return static_cast<u8>((layer * 0x28 + row * 3 + column) & 0x7f);
}

void fill_layer(u32 layer, u32 address, u32 stride, u32 rows) {
    for (u32 r = 0; r < rows; ++r)
        for (u32 c = 0; c < stride; ++c) mem_write8(address + r * stride + c, pattern(layer, r, c));
}

TEST_F(unscaled_row_compositor_test, patches_the_wrapped_columns_of_every_step) {
    struct column_case {
        u32 stride, start;
        std::vector<std::pair<u32, i32>> steps;  // step, column
    };
    // At stride 132 the limit is 128, so the columns repeat after 32 steps and 127 returns at
    // steps 32 and 64. From start 0 the limit itself is reached at step 32, and step 33 wraps to
    // 4.
    const column_case cases[] = {
        {324, 318, {{0, 318}, {1, 2}, {2, 6}, {79, 314}}},
        {324, 320, {{0, 320}, {1, 4}, {2, 8}}},
        {132, 127, {{0, 127}, {1, 3}, {2, 7}, {31, 123}, {32, 127}, {64, 127}}},
        {132, 0, {{0, 0}, {31, 124}, {32, 128}, {33, 4}}},
        {960, 638, {{0, 638}, {79, 954}}},
    };
    for (const column_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stride " << c.stride << " start " << c.start);
        call_unscaled_compositor(
            {{{{layer1, c.stride, c.start}, {layer2, c.stride, c.start}, {layer3, c.stride, c.start}}},
             target,
             320,
             1,
             0});
        const std::vector<i32> expected = step_columns(c.stride, c.start);
        for (u32 k = 0; k < 80; ++k) {
            for (u32 f : {field::layer1_column, field::layer2_column, field::layer3_column})
                EXPECT_EQ(static_cast<i32>(mem_read32(field::at(f, k))), expected[k]) << "step " << k;
            // Step k stores its pixels 4 * k bytes into the target row, up to 316 for the last
            // step.
            EXPECT_EQ(mem_read32(field::at(field::target_offset, k)), 4 * k);
        }
        // Ties step_columns to fixed numbers, so that the model and the compositor can't agree on
        // the same wrong wrap.
        for (auto [k, column] : c.steps) EXPECT_EQ(expected[k], column) << "step " << k;
    }
}

TEST_F(unscaled_row_compositor_test, merges_front_middle_and_back_bytes) {
    // Byte 3 is see-through in front and middle, so the back byte 0xa0 is stored as it is,
    // although it is above 0x80.
    const u8 front[4] = {0x05, 0x90, 0x80, 0xff}, middle[4] = {0x11, 0x22, 0x85, 0x85},
             back[4] = {0x31, 0x32, 0x33, 0xa0};
    write_guest_bytes(layer1, front, 4);
    write_guest_bytes(layer2, middle, 4);
    write_guest_bytes(layer3, back, 4);
    call_unscaled_compositor({{{{layer1, 960, 0}, {layer2, 324, 0}, {layer3, 132, 0}}}, target, 320, 1, 0});
    EXPECT_EQ(read_guest_bytes(target, 4), (std::vector<u8>{0x05, 0x22, 0x33, 0xa0}));
}

TEST_F(unscaled_row_compositor_test, every_pixel_of_every_row_is_the_reference_merge) {
    // The stride leaves 10 bytes behind the 320 drawn, where a row that ran on would hit the fill.
    // As 330 is no multiple of 4, row 1 also starts off a word boundary.
    const u32 rows = 6, target_stride = 330;
    fill_layer(0, layer1, 960, rows);
    fill_layer(1, layer2, 324, rows);
    fill_layer(2, layer3, 132, rows);
    fill_guest_memory(0xee, target, target_stride * rows);
    // A first call with other columns: the second must use only its own.
    call_unscaled_compositor({{{{layer1, 960, 12}, {layer2, 324, 40}, {layer3, 132, 8}}}, target, target_stride, 2, 0});
    // Taken after the first call, so only the writes of the second are judged.
    guest_memory_snapshot snapshot(snapshot_first, snapshot_end);
    // The middle layer wraps once, at step 1, and the back layer at steps 1, 33 and 65, while the
    // front layer never reaches its limit.
    const compositor_slots slots = call_unscaled_compositor(
        {{{{layer1, 960, 638}, {layer2, 324, 318}, {layer3, 132, 127}}}, target, target_stride, rows, 0});
    const std::vector<i32> c1 = step_columns(960, 638), c2 = step_columns(324, 318), c3 = step_columns(132, 127);
    for (u32 r = 0; r < rows; ++r)
        for (u32 j = 0; j < 330; ++j) {
            const u8 got = mem_read8(target + r * target_stride + j);
            if (j >= 320) {
                EXPECT_EQ(got, 0xee) << "row " << r << " column " << j;
                continue;
            }
            // The step is j / 4 and the byte within its word j % 4: pixel 5 of the middle layer is
            // column 2 + 1 = 3.
            const u8 expected = reference_merge(pattern(0, r, c1[j / 4] + j % 4), pattern(1, r, c2[j / 4] + j % 4),
                                                pattern(2, r, c3[j / 4] + j % 4));
            ASSERT_EQ(got, expected) << "row " << r << " column " << j;
        }
    EXPECT_EQ(slots.values[8], 0u);  // the row count slot counted down in place
    EXPECT_EQ(slots.values[4], 960u);
    EXPECT_EQ(slots.values[5], 324u);  // the strides back as passed
    EXPECT_EQ(slots.values[6], 132u);
    // The start column of the back layer is still the one passed; the set-up does not move it on
    // in its slot.
    EXPECT_EQ(slots.values[11], 127u);
    EXPECT_EQ(snapshot.writes_outside({{target, target_stride * rows},
                                       {field::layer1_column, field::count * field::distance},
                                       {regs.esp - 128, 128}}),
              "");
}

TEST_F(unscaled_row_compositor_test, a_row_count_of_zero_or_less_writes_nothing) {
    for (i32 rows : {0, -1, -32}) {
        SCOPED_TRACE(rows);
        guest_memory_snapshot snapshot(snapshot_first, snapshot_end);
        const compositor_slots slots =
            call_unscaled_compositor({{{{layer1, 960, 8}, {layer2, 324, 4}, {layer3, 132, 0}}}, target, 320, rows, 0});
        // Only stack bytes may change: without rows the step fields are left alone as well.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 128, 128}}), "");
        EXPECT_EQ(slots.values[8], static_cast<u32>(rows));
        EXPECT_EQ(slots.values[5], 324u);
        EXPECT_EQ(slots.values[9], 8u);
    }
}

TEST_F(unscaled_row_compositor_test, counts_the_budget_down_once_per_back_edge) {
    // The 80 set-up steps have 79 back edges and 5 rows have 4 more, which makes 83. A single row
    // adds none, and without rows the set-up is skipped too.
    for (auto [rows, count_downs] : {std::pair{5, 83}, {1, 79}, {0, 0}}) {
        cycle_budget = 1000;
        call_unscaled_compositor({{{{layer1, 960, 0}, {layer2, 324, 0}, {layer3, 132, 0}}}, target, 320, rows, 0});
        EXPECT_EQ(cycle_budget, 1000 - count_downs) << rows << " rows";
    }
}

}  // namespace
