// Both playfield renderers and their entry on synthetic layers: the band
// calls at the views and zooms worth a look, and the pictures against a merge
// written out pixel by pixel.
#include <vector>

#include "game/compositors/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/scenery_buffers.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "game/renderer/entries.h"
#include "game/system/timer_state.h"
#include "tests/game/renderer/playfield_layers.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace scenery = scenery_buffers;
namespace turn = turn_state_block;

// The tests look at the renderers from two sides. Some let the real compositors run and compare
// the work buffer with a reference picture; others replace the compositor and check the arguments
// of each band, which also reveals empty bands that leave no pixels.
class playfield_drawing_test : public game_fixture {
protected:
    void view(i32 x, i32 y, i32 zoom, u32 clock) {
        mem_write32(turn::view_origin_x, x);
        mem_write32(turn::view_origin_y, y);
        mem_write32(turn::zoom, zoom);
        mem_write32(timer_state::game_clock, clock);
    }
};

// The row count is signed because the renderers also hand over bands of zero or negative height.
struct band {
    u32 view_row;
    i32 rows;
};

// A compositor double that keeps all 12 or 13 stack arguments of each call.
struct compositor_call_record {
    u32 return_address;
    u32 arguments[13];
};
// The double's handler holds a pointer to this object and appends to calls_, so a copied or moved
// recording would still write to the old one. Keep it where it was made.
class compositor_recording {
public:
    explicit compositor_recording(recompiled_fn& slot)
        : double_(slot, 0, [this](const recorded_call& call) {
              compositor_call_record record{call.return_address, {}};
              // The word at esp is the return address, so the arguments start 4 bytes above it.
              // For a call with 12 arguments the 13th word is whatever lies next on the stack and
              // means nothing.
              for (u32 i = 0; i < 13; ++i) record.arguments[i] = mem_read32(call.registers.esp + 4 + 4 * i);
              calls_.push_back(record);
          }) {}
    const std::vector<compositor_call_record>& calls() const { return calls_; }
    u32 count() const { return static_cast<u32>(calls_.size()); }

private:
    // Declared before double_, so that it exists before the handler can run and outlives it on
    // destruction.
    std::vector<compositor_call_record> calls_;
    recording_double double_;
};

// The bands a recording of compositor calls drew: first view row and row count.
std::vector<band> bands_of(const compositor_recording& compositor) {
    // Argument 3 is the target address in the work buffer, with 320 bytes to a row, and argument 8
    // is the row count. The subtraction is unsigned, so a target before the buffer would show up
    // as a huge row.
    std::vector<band> bands;
    for (const compositor_call_record& call : compositor.calls())
        bands.push_back({(call.arguments[3] - work_buffer::first) / 320, static_cast<i32>(call.arguments[8])});
    return bands;
}

TEST_F(playfield_drawing_test, the_1_1_view_covers_every_row_once_and_equals_the_merge) {
    fill_playfield_layers();
    view(300, 230, 0x10000, 1000);
    // A filler value makes a pixel that no band wrote stand out against the reference.
    fill_guest_memory(0xee, work_buffer::first, work_buffer::size);
    // Taken after the layers and the filler are in place, otherwise those writes would be counted
    // as the renderer's. The allowed ranges further down include 256 bytes of stack below esp.
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(draw_playfield));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    const std::vector<u8> expected = reference_view(300, 230, 1000), got = work_buffer_view();
    for (u32 i = 0; i < expected.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "row " << i / 320 << " column " << i % 320;
    EXPECT_EQ(snapshot.writes_outside({{work_buffer::first, 320 * 168}, {0x43039a, 80 * 0x84}, {regs.esp - 256, 256}}),
              "");
}

// Water begins at map row 352: the top band takes 352 - 230 = 122 rows, five water bands take 8
// each, and the last gets the 6 that remain of 168. Bands 1 and 2 of the water share a call site,
// hence the repeated return address.
TEST_F(playfield_drawing_test, the_1_1_bands_follow_view_and_clock) {
    compositor_recording compositor(composite_playfield_rows);
    regs.eax = 300;
    regs.edx = 230;
    mem_write32(timer_state::game_clock, 1000);
    ASSERT_TRUE(call_guest(render_playfield));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(compositor.count(), 7u);
    const std::vector<band> expected_bands{{0, 122}, {122, 8}, {130, 8}, {138, 8}, {146, 8}, {154, 8}, {162, 6}};
    const u32 returns[] = {0x406e68, 0x406f2f, 0x407002, 0x407002, 0x4070d5, 0x40719e, 0x407270};
    // Water bands 0..5: the front water layer's frame address and column.
    const u32 frames[] = {scenery::water_frame(0, 5), scenery::water_frame(1, 7), scenery::water_frame(2, 1),
                          scenery::water_frame(3, 3), scenery::water_frame(3, 5), scenery::water_frame(4, 7)};
    const u32 columns[] = {87, 115, 15, 44, 72, 100};
    const std::vector<band> bands = bands_of(compositor);
    for (u32 n = 0; n < 7; ++n) {
        const compositor_call_record& call = compositor.calls()[n];
        EXPECT_EQ(bands[n].view_row, expected_bands[n].view_row) << n;
        EXPECT_EQ(bands[n].rows, expected_bands[n].rows) << n;
        EXPECT_EQ(call.return_address, returns[n]) << n;
        if (n == 0) continue;
        // Arguments 0 to 2 are the layers from front to back and 9 to 11 their columns in the same
        // order, so one index finds both the water's frame and its column.
        const u32 front = n <= 3 ? 1 : 0;  // the landscape lies in front in bands 0 to 2
        EXPECT_EQ(call.arguments[front], frames[n - 1]) << n;
        EXPECT_EQ(call.arguments[9 + front], columns[n - 1]) << n;
    }
    const compositor_call_record& last = compositor.calls()[6];  // landscape rows 392.. from the column of band 3
    EXPECT_EQ(last.arguments[2], landscape_map::first + 960 * 392);
    EXPECT_EQ(last.arguments[11], 44u);
    EXPECT_EQ(compositor.calls()[0].arguments[1],
              scenery::near_backdrop + 324 * 57);  // top row 0 here
    // The backdrops move more slowly than the map: at view x 300 the near one starts at column
    // 150, a half, and the far one at 100, a third.
    EXPECT_EQ(compositor.calls()[0].arguments[10], 150u);
    EXPECT_EQ(compositor.calls()[0].arguments[11], 100u);
}

// Row 352 lies below this view, so the top band is cut to all 168 rows. The water bands are still
// handed to the compositor, with 8 rows fewer each time, so it has to cope with counts of 0 and
// less.
TEST_F(playfield_drawing_test, a_view_without_water_gives_empty_water_bands) {
    compositor_recording compositor(composite_playfield_rows);
    regs.eax = 0;
    regs.edx = 0;
    ASSERT_TRUE(call_guest(render_playfield));
    const std::vector<band> bands = bands_of(compositor);
    ASSERT_EQ(bands.size(), 6u);
    const i32 rows[] = {168, 0, -8, -16, -24, -32};
    for (u32 n = 0; n < 6; ++n) EXPECT_EQ(bands[n].rows, rows[n]) << n;
}

// A band's height is its map rows divided by the zoom, cut to a whole number: at 0x14000, or 1.25,
// the top band has 163 / 1.25 = 130 rows and a water band 8 / 1.25 = 6. In the first case the
// target even runs backwards, from row 168 by -4 to 164 and by -8 to 156.
TEST_F(playfield_drawing_test, scaled_bands_follow_the_zoom) {
    struct zoom_case {
        i32 zoom, vx, vy;
        u32 clock;
        std::vector<band> bands;
        std::vector<u32> water_columns;  // of the water bands, front layer
    };
    const zoom_case cases[] = {
        // The target moves by every row count, also a negative one.
        {0x20000, 0, 0, 0, {{0, 100}, {100, 68}, {168, 0}, {168, -4}, {164, -8}, {156, -12}, {144, -16}}, {}},
        {0x14000,
         300,
         189,
         1000,
         {{0, 130}, {130, 6}, {136, 6}, {142, 6}, {148, 6}, {154, 6}, {160, 6}, {166, 2}},
         {87, 115, 15, 44, 72, 100, 0}},
        {0x18000,
         100,
         146,
         7,
         {{0, 122}, {122, 15}, {137, 5}, {142, 5}, {147, 5}, {152, 5}, {157, 5}, {162, 5}, {167, 1}},
         {71, 81, 90, 100, 109, 118, 0}},
    };
    for (const zoom_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << std::hex << c.zoom);
        compositor_recording compositor(composite_playfield_rows_scaled);
        view(c.vx, c.vy, c.zoom, c.clock);
        ASSERT_TRUE(call_guest(draw_playfield));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        const std::vector<band> bands = bands_of(compositor);
        ASSERT_EQ(bands.size(), c.bands.size());
        for (u32 n = 0; n < bands.size(); ++n) {
            EXPECT_EQ(bands[n].view_row, c.bands[n].view_row) << n;
            EXPECT_EQ(bands[n].rows, c.bands[n].rows) << n;
            EXPECT_EQ(compositor.calls()[n].arguments[9], static_cast<u32>(c.zoom));
        }
        // The water bands are the last ones, and one or two bands come before them, depending on
        // whether the top band is cut. With no columns listed the loop below does nothing.
        const u32 first_water = static_cast<u32>(bands.size() - c.water_columns.size());
        for (u32 k = 0; k < c.water_columns.size(); ++k) {
            const compositor_call_record& call = compositor.calls()[first_water + k];
            // Argument 9 holds the zoom here, so the columns sit one place later than in the 1:1
            // calls. Water is the second layer in its bands 0 to 2 and the front layer after that.
            EXPECT_EQ(call.arguments[k <= 2 ? 11 : 10], c.water_columns[k]) << "band " << k;
        }
    }
}

// At zoom 2 the upper band's 100 rows cover map rows 0 to 199, and the lower one goes on from 200.
// A stride of 0 makes the near backdrop repeat its row 200 for the whole lower band.
TEST_F(playfield_drawing_test, the_cut_top_band_freezes_the_near_backdrop) {
    compositor_recording compositor(composite_playfield_rows_scaled);
    view(0, 0, 0x20000, 0);
    ASSERT_TRUE(call_guest(draw_playfield));
    const compositor_call_record& lower = compositor.calls()[1];
    EXPECT_EQ(lower.return_address, 0x407523u);
    EXPECT_EQ(lower.arguments[0], landscape_map::first + 960 * 200);
    EXPECT_EQ(lower.arguments[1],
              scenery::near_backdrop + 324 * 200);  // top row 0 in this fixture
    EXPECT_EQ(lower.arguments[5], 0u);              // stride 0
    EXPECT_EQ(lower.arguments[2],
              compositor.calls()[0].arguments[2]);  // the far backdrop from its start row
    EXPECT_EQ(compositor.calls()[2].arguments[6],
              0u);  // water band 0 gets the frozen row
}

// The view shows 168 / 4 = 42 map rows, and 399 - 42 = 357. That is 5 rows below the water line at
// 352, so the top band would have (352 - 357) * 4 = -20 rows; it has to be cut to 0, or the next
// target would lie before the buffer.
TEST_F(playfield_drawing_test, a_view_below_the_water_line_writes_nothing_above_the_buffer) {
    // At a zoom of 0x4000 the clamp of the view origin allows view y up to 357.
    compositor_recording compositor(composite_playfield_rows_scaled);
    view(0, 357, 0x4000, 0);
    ASSERT_TRUE(call_guest(draw_playfield));
    const std::vector<band> bands = bands_of(compositor);
    EXPECT_EQ(bands[0].rows, 0);
    i32 covered = 0;
    for (const compositor_call_record& call : compositor.calls()) {
        EXPECT_GE(call.arguments[3], work_buffer::first);
        const i32 rows = static_cast<i32>(call.arguments[8]);
        if (rows > 0) {
            // Each band with rows must start where the previous one ended, so the final sum of 168
            // proves there is neither a gap nor an overlap.
            EXPECT_EQ(call.arguments[3], work_buffer::first + 320 * static_cast<u32>(covered));
            covered += rows;
        }
    }
    EXPECT_EQ(covered, 168);
}

TEST_F(playfield_drawing_test, the_scaled_view_at_1_1_equals_the_1_1_view) {
    fill_playfield_layers();
    // Besides a view with water, these take the top left corner, the right edge at 639 + 320 =
    // 959, the lowest view at 231, and y 184, where the last row shown is 351, just above the
    // water.
    for (auto [vx, vy] : {std::pair{300, 230}, {0, 0}, {639, 184}, {17, 231}}) {
        SCOPED_TRACE(testing::Message() << vx << ", " << vy);
        regs.eax = vx;
        regs.edx = vy;
        regs.ebx = 0x10000;
        mem_write32(turn::zoom, 0x10000);
        ASSERT_TRUE(call_guest(render_playfield_scaled));
        // Copied out now, because the 1:1 renderer draws into the same work buffer.
        const std::vector<u8> scaled = work_buffer_view();
        regs.eax = vx;
        regs.edx = vy;
        ASSERT_TRUE(call_guest(render_playfield));
        EXPECT_EQ(scaled, work_buffer_view());
        EXPECT_EQ(scaled, reference_view(vx, vy, 0));
    }
}

// Just an exact 0x10000 selects the 1:1 renderer; one unit more or less already takes the scaled
// one.
TEST_F(playfield_drawing_test, the_entry_passes_the_view_origin_and_keeps_ebx_and_edx) {
    for (i32 zoom : {0x10000, 0x10001, 0xffff}) {
        recording_double plain(render_playfield), scaled(render_playfield_scaled);
        view(123, 45, zoom, 0);
        ASSERT_TRUE(call_guest(draw_playfield));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx}));
        const recording_double& used = zoom == 0x10000 ? plain : scaled;
        ASSERT_EQ(used.count(), 1u);
        EXPECT_EQ(plain.count() + scaled.count(), 1u);
        EXPECT_EQ(used.calls()[0].registers.eax, 123u);
        EXPECT_EQ(used.calls()[0].registers.edx, 45u);
        // The scaled renderer receives the zoom in ebx, whereas the plain one sees the caller's
        // ebx untouched. The entry must therefore restore ebx after the scaled call.
        EXPECT_EQ(used.calls()[0].registers.ebx, zoom == 0x10000 ? register_marker(reg_ebx) : static_cast<u32>(zoom));
        EXPECT_EQ(used.calls()[0].return_address, zoom == 0x10000 ? 0x407e08u : 0x407e1du);
    }
}

}  // namespace
