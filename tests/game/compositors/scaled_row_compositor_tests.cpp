// The scaled row compositor: the columns it patches into its step fields at
// various steps and strides, the rows it samples, the merge against a
// per-pixel reference, the call that draws nothing and its count-down of the
// cycle budget.
#include <vector>

#include "game/compositors/compositor_step_fields.h"
#include "game/compositors/entries.h"
#include "tests/game/compositors/compositor_calls.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace field = scaled_step_fields;

// Drives the scaled compositor through call_scaled_compositor and judges it by what it leaves
// behind: columns in the step fields, target pixels, argument slots and the cycle budget.
// pixel_columns works out the columns on the host, and pattern gives each layer byte from its
// place alone, so fill_layer can plant a byte and a test can compute it again without a copy.
// Layers have to be filled before a snapshot is taken, because the snapshot is compared with
// memory after the call. The four buffers start 0x80000 bytes apart, far more than the largest
// case fills.
constexpr u32 layer1 = 0x100000, layer2 = 0x180000, layer3 = 0x200000, target = 0x280000;
// Buffers, step fields and the guest stack all lie in this range.
constexpr u32 snapshot_first = layer1, snapshot_end = 0x700000;

class scaled_row_compositor_test : public game_fixture {};

// The column of target pixel j in one layer: the start column moved on by
// the whole source distance between neighbouring pixels, wrapped once at the
// limit (for whole steps below 1023).
std::vector<i32> pixel_columns(i32 stride, i32 start, u64 step, u32 pixels = 321) {
    // Except at stride 960, the last four bytes of a row lie behind the limit: stride 324 has
    // limit 320. The limit itself is still a valid column, so 320 stays and 321 becomes 1.
    const i32 limit = stride == 960 ? 960 : stride - 4;
    std::vector<i32> columns{start};
    for (u64 j = 1; j < pixels; ++j) {
        // The fraction is measured from pixel 0 and not from the wrapped column. At step 0x18000
        // the moves are 1, 2, 1, 2, so start 319 at stride 324 gives 319, 320, 2, 3, 5.
        i32 c = columns.back() + static_cast<i32>((j * step >> 16) - ((j - 1) * step >> 16));
        // A single subtraction, not a remainder: start 400 at limit 320 moves to 401 and then to
        // 81. Stride 0 gives limit -4, so there each pixel adds 4 on top of its step.
        if (c > limit) c -= limit;
        columns.push_back(c);
    }
    return columns;
}

// One step record serves two pixels, the even one through its a field and the odd one through its
// b field. Pixel 319 is the b field of record 159.
i32 field_column(u32 layer, u32 pixel) {
    const u32 a[3] = {field::layer1_a, field::layer2_a, field::layer3_a};
    const u32 b[3] = {field::layer1_b, field::layer2_b, field::layer3_b};
    return static_cast<i32>(mem_read32(field::at(pixel / 2) + (pixel % 2 ? b[layer] : a[layer])));
}

// An even column and the next one share v, so such a pair is wholly 0x80, wholly above 0x80 or
// wholly opaque. A pair that starts at an odd column can mix two kinds.
u8 pattern(u32 layer, u32 row, u32 column) {
    const u32 v = (row * 5 + column / 2 * 3 + layer) % 7;
    if (v < 2) return 0x80;
    if (v == 2) return static_cast<u8>(0x81 + (column * 7 + row) % 0x7f);
    return static_cast<u8>((layer * 0x28 + row * 3 + column) & 0x7f);
}

// The bytes behind the limit are filled too, because a column equal to the limit reads one of
// them, such as column 320 at stride 324.
void fill_layer(u32 layer, u32 address, u32 stride, u32 rows) {
    for (u32 r = 0; r < rows; ++r)
        for (u32 c = 0; c < stride; ++c) mem_write8(address + r * stride + c, pattern(layer, r, c));
}

TEST_F(scaled_row_compositor_test, patches_the_column_of_every_pixel) {
    struct column_case {
        u32 stride, start, step;
        std::vector<i32> first_columns;
        i32 pixel_319;
    };
    // The last two steps hold 1024 whole columns, which count as none: 0x4000000 stays at 7 and
    // 0x4008000 moves like 0x8000. With stride 0 and step 0x10000 each pixel moves by 5, so pixel
    // 319 is at 10 + 5 * 319 = 1605.
    const column_case cases[] = {
        {324, 318, 0x10000, {318, 319, 320, 1, 2, 3}, 317},
        {960, 5, 0x8000, {5, 5, 6, 6, 7, 7}, 164},
        {324, 319, 0x18000, {319, 320, 2, 3, 5, 6, 8, 9}, 157},
        {132, 127, 0x10000, {127, 128, 1, 2, 3}, 62},
        {960, 638, 0x10000, {638, 639, 640}, 957},
        {0, 10, 0x10000, {10, 15, 20}, 1605},
        {0, 10, 0x14000, {10, 15, 20, 25, 31}, 1684},
        {324, 400, 0x10000, {400, 81, 82, 83}, 79},
        {960, 7, 0x4000000, {7, 7, 7, 7}, 7},
        {960, 7, 0x4008000, {7, 7, 8, 8, 9}, 166},
    };
    for (const column_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stride " << c.stride << " start " << c.start << " step " << std::hex
                                        << c.step);
        // A row count of 0 still patches the step fields, so the columns can be tested without any
        // layer data.
        const compositor_slots slots = call_scaled_compositor(
            {{{{layer1, c.stride, c.start}, {layer2, c.stride, c.start}, {layer3, c.stride, c.start}}},
             target,
             320,
             0,
             c.step});
        for (u32 layer = 0; layer < 3; ++layer) {
            for (u32 j = 0; j < c.first_columns.size(); ++j) EXPECT_EQ(field_column(layer, j), c.first_columns[j]);
            EXPECT_EQ(field_column(layer, 319), c.pixel_319);
        }
        // 0x3ff0000 is 1023 whole columns, where pixel_columns stops being a model of the
        // compositor. Larger steps rest on the listed columns alone.
        if (c.step < 0x3ff0000) {
            const std::vector<i32> columns = pixel_columns(c.stride, c.start, c.step);
            for (u32 j = 0; j < 320; ++j) ASSERT_EQ(field_column(0, j), columns[j]) << "pixel " << j;
            EXPECT_EQ(static_cast<i32>(slots.values[10]),
                      columns[320]);  // the slots moved on to pixel 320
            EXPECT_EQ(static_cast<i32>(slots.values[12]), columns[320]);
        }
    }
}

TEST_F(scaled_row_compositor_test, every_pixel_of_every_row_is_the_reference_merge) {
    struct row_case {
        u32 step, strides[3], starts[3], target_stride;
        i32 rows;
    };
    const row_case cases[] = {
        {0x20000, {324, 960, 400}, {0, 12, 3}, 640, 5},
        {0x18000, {960, 324, 132}, {400, 319, 127}, 320, 5},
        {0x8000, {132, 324, 960}, {5, 100, 0}, 320, 4},
        {0x10000, {960, 132, 324}, {638, 0, 318}, 320, 3},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << std::hex << c.step);
        const u32 addresses[3] = {layer1, layer2, layer3};
        // Target row r samples source row r * step / 0x10000. The largest step, 0x20000, reaches
        // row 2 * (rows - 1), so this many rows cover every sample.
        for (u32 n = 0; n < 3; ++n) fill_layer(n, addresses[n], c.strides[n], 2 * c.rows + 2);
        fill_guest_memory(0xee, target, c.target_stride * c.rows);
        guest_memory_snapshot snapshot(snapshot_first, snapshot_end);
        const compositor_slots slots = call_scaled_compositor({{{{layer1, c.strides[0], c.starts[0]},
                                                                 {layer2, c.strides[1], c.starts[1]},
                                                                 {layer3, c.strides[2], c.starts[2]}}},
                                                               target,
                                                               c.target_stride,
                                                               c.rows,
                                                               c.step});
        std::vector<i32> columns[3];
        for (u32 n = 0; n < 3; ++n) columns[n] = pixel_columns(c.strides[n], c.starts[n], c.step);
        for (u32 r = 0; r < static_cast<u32>(c.rows); ++r) {
            // Rows advance by the same step as columns: at 0x18000 the target rows 0 to 4 read
            // source rows 0, 1, 3, 4 and 6.
            const u32 source_row = static_cast<u32>(u64{r} * c.step >> 16);
            for (u32 j = 0; j < c.target_stride; ++j) {
                const u8 got = mem_read8(target + r * c.target_stride + j);
                // A row is 320 pixels wide whatever the stride. At stride 640 the other 320 bytes
                // must keep the fill.
                const u8 expected = j >= 320 ? 0xee
                                             : reference_merge(pattern(0, source_row, columns[0][j]),
                                                               pattern(1, source_row, columns[1][j]),
                                                               pattern(2, source_row, columns[2][j]));
                ASSERT_EQ(got, expected) << "row " << r << " pixel " << j;
            }
        }
        // The row count is counted down in its own argument slot, while the step and the front
        // stride come back as passed.
        EXPECT_EQ(slots.values[8], 0u);
        EXPECT_EQ(slots.values[9], c.step);
        EXPECT_EQ(slots.values[4], c.strides[0]);
        EXPECT_EQ(snapshot.writes_outside({{target, c.target_stride * c.rows},
                                           {field::first, field::count * field::distance},
                                           {regs.esp - 128, 128}}),
                  "");
    }
}

TEST_F(scaled_row_compositor_test, merges_pairs_front_to_back) {
    // Pixels 0..7: front, middle, back bytes and the result.
    const u8 front[8] = {0x05, 0x06, 0x90, 0x80, 0x80, 0x80, 0x05, 0x90};
    // Pixels 2 and 3 are one pair whose halves come from different layers, 0x22 from the middle
    // and 0x33 from the back. At pixel 4 front and middle are both see-through, so the back byte
    // 0xfe is stored although it is above 0x80 itself.
    const u8 middle[8] = {0x77, 0x77, 0x22, 0x85, 0x90, 0x80, 0x80, 0x80};
    const u8 back[8] = {0x66, 0x66, 0x66, 0x33, 0xfe, 0x44, 0x55, 0x55};
    write_guest_bytes(layer1, front, 8);
    write_guest_bytes(layer2, middle, 8);
    write_guest_bytes(layer3, back, 8);
    call_scaled_compositor({{{{layer1, 960, 0}, {layer2, 324, 0}, {layer3, 132, 0}}}, target, 320, 1, 0x10000});
    EXPECT_EQ(read_guest_bytes(target, 8), (std::vector<u8>{0x05, 0x06, 0x22, 0x33, 0xfe, 0x44, 0x05, 0x55}));
}

TEST_F(scaled_row_compositor_test, a_row_count_of_zero_or_less_writes_fields_but_no_pixel) {
    for (i32 rows : {0, -4}) {
        SCOPED_TRACE(rows);
        guest_memory_snapshot snapshot(snapshot_first, snapshot_end);
        const compositor_slots slots = call_scaled_compositor(
            {{{{layer1, 960, 8}, {layer2, 324, 4}, {layer3, 132, 0}}}, target, 320, rows, 0x10000});
        EXPECT_EQ(snapshot.writes_outside({{field::first, field::count * field::distance}, {regs.esp - 128, 128}}), "");
        // The set-up runs in full even without rows: start 4 plus 319 is 323, which wraps to 3 at
        // limit 320.
        EXPECT_EQ(field_column(1, 319), 3);
        EXPECT_EQ(slots.values[8], static_cast<u32>(rows));
        EXPECT_EQ(slots.values[10], 328u);  // pixel 320's columns
        EXPECT_EQ(slots.values[11], 4u);    // 324 wraps to 4
        // Start 0 plus 320 wraps twice at limit 128, which leaves 64.
        EXPECT_EQ(slots.values[12], 64u);
    }
}

TEST_F(scaled_row_compositor_test, counts_the_budget_down_at_every_back_edge) {
    // 159 set-up passes, one pass per source row advanced (also after the last
    // target row) and one between target rows.
    struct budget_case {
        u32 step;
        i32 rows, count_downs;
    };
    // Step 0x30000 advances three source rows after each of 2 target rows, 6 in all, while 0x8000
    // advances only 2 over 4 rows. The 160 pixel pairs of the set-up have 159 back edges, and
    // these remain when there are no rows.
    for (const budget_case& c : {budget_case{0x30000, 2, 159 + 6 + 1},
                                 {0x10000, 5, 159 + 5 + 4},
                                 {0x8000, 4, 159 + 2 + 3},
                                 {0x10000, 0, 159}}) {
        // The budget is shared by all calls and was lowered by the previous case, so each case
        // starts it afresh.
        cycle_budget = 1000;
        call_scaled_compositor({{{{layer1, 960, 0}, {layer2, 324, 0}, {layer3, 132, 0}}}, target, 320, c.rows, c.step});
        EXPECT_EQ(cycle_budget, 1000 - c.count_downs) << std::hex << c.step << " " << c.rows;
    }
}

}  // namespace
