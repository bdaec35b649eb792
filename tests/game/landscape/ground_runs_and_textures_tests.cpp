// The ground passes over columns of chosen outline pixels: run markers by
// parity and the surface row, the fill tile between the markers, the top-edge
// strip below each start marker and the bottom-edge strip from each end
// marker down, with the markers they overwrite, keep or mistake.
#include <string>
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/landscape/surface_heights.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

// Runs the ground passes over planted outline pixels and compares whole columns of 400 bytes with
// columns put together from the same scenery sheet. Marking comes first: it turns outline pixels
// into start markers (0x81) and end markers (0x82) and notes the surface row. Filling then works
// between the markers, and the edge passes find their rows by the marker bytes. Markers and
// texture share one byte map, so what one pass writes can hide a marker from the next or pass for
// one.
constexpr u32 sheet_set = 3;

// Reads the sheet from guest memory, 320 bytes a row, so the tile pixel changed in SetUp appears
// in the expected columns too.
u8 sheet_byte(u32 x, u32 y) { return mem_read8(scenery_sheet::first + 320 * y + x); }
// The tile repeats every 128 pixels both ways: (130, 384) reads tile pixel (2, 0).
u8 fill_at(u32 x, u32 y) { return sheet_byte(x % 128, y % 128); }
u8 top_at(u32 x, u32 k) { return sheet_byte(x % 32, 128 + k); }
// The bottom strip lies in the same sheet rows as the top one, 32 columns further right: map
// column 40 reads sheet column 32 + 8 = 40.
u8 bottom_at(u32 x, u32 k) { return sheet_byte(32 + x % 32, 128 + k); }

// What a row range of a column should hold.
enum class kind { empty, fill, top, bottom, end_marker };
struct segment {
    u32 first, last;  // rows, inclusive
    kind what;
};

// Rows in no segment stay 0x80. A strip's rows count from the segment's first row, so a strip has
// to be given as one segment that begins where its marker stood.
std::vector<u8> expected_column(u32 x, std::initializer_list<segment> segments) {
    std::vector<u8> column(400, 0x80);
    for (const segment& s : segments)
        for (u32 y = s.first; y <= s.last; ++y) switch (s.what) {
                case kind::empty: column[y] = 0x80; break;
                case kind::fill: column[y] = fill_at(x, y); break;
                case kind::top: column[y] = top_at(x, y - s.first); break;
                case kind::bottom: column[y] = bottom_at(x, y - s.first); break;
                case kind::end_marker: column[y] = 0x82; break;
            }
    return column;
}

std::vector<u8> map_column(u32 x) {
    std::vector<u8> column(400);
    for (u32 y = 0; y < 400; ++y) column[y] = mem_read8(landscape_map::at(x, y));
    return column;
}

class ground_runs_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_guest_bytes(scenery_sheet::first, landscape_fixtures::scenery_sheet_bytes(sheet_set));
        // One tile pixel that looks like a start marker: column 45, tile row 22.
        mem_write8(scenery_sheet::first + 320 * 22 + 45, 0x81);
        ASSERT_TRUE(call_guest(clear_landscape_map));
        // A value that no case expects, so a surface of 0 proves that marking wrote the word even
        // for a column without a run.
        for (u32 x = 0; x < 960; ++x) mem_write32(surface_heights::at(x), 0xDEAD);
    }

    void outline(u32 x, std::initializer_list<u32> rows) {
        for (u32 y : rows) mem_write8(landscape_map::at(x, y), 1);
    }

    void run_passes() {
        ASSERT_TRUE(call_guest(mark_ground_runs));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        regs.eax = scenery_sheet::fill_texture;
        ASSERT_TRUE(call_guest(fill_ground_runs));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        regs.eax = scenery_sheet::top_edge_strip;
        // EDX carries the marker to look for, and the preserved list below leaves it out.
        regs.edx = 0x81;
        ASSERT_TRUE(call_guest(edge_run_tops));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        regs.eax = scenery_sheet::bottom_edge_strip;
        regs.edx = 0x82;
        ASSERT_TRUE(call_guest(edge_run_bottoms));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(ground_runs_test, clearing_empties_every_byte_of_the_map) {
    fill_guest_memory(0x11, landscape_map::first, landscape_map::size);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(clear_landscape_map));
    // EAX comes back as the size of the map, 960 * 400 bytes.
    EXPECT_EQ(regs.eax, 384000u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(landscape_map::first, landscape_map::size), std::vector<u8>(384000, 0x80));
    EXPECT_EQ(snapshot.writes_outside({{landscape_map::first, landscape_map::size}, {regs.esp - 16, 16}}), "");
}

TEST_F(ground_runs_test, columns_of_outline_pixels_become_textured_runs) {
    using k = kind;
    // Outline pixels alternate from the top: the first starts a run, the next ends it, and a run
    // left open goes down to row 399. A top strip has up to 8 rows and stops short of an end
    // marker; a bottom strip covers 8 rows and writes over markers in its way. With {100, 110,
    // 112, 115} the strip on rows 110 to 117 swallows the short run at 112 and its end marker at
    // 115.
    struct {
        const char* name;
        u32 x;
        std::initializer_list<u32> outline;
        i32 surface;
        std::vector<u8> expected;
    } const cases[] = {
        {"no outline pixel", 5, {}, 0, expected_column(5, {})},
        {"one pixel: a run to the bottom, the tile seamless across rows 128, 256, 384",
         130,
         {100},
         100,
         expected_column(130, {{100, 107, k::top}, {108, 399, k::fill}})},
        {"a run of one pixel: one top row, the end marker kept for the full bottom strip",
         40,
         {200, 201},
         200,
         expected_column(40, {{200, 200, k::top}, {201, 208, k::bottom}})},
        {"an end marker 5 rows below another is overwritten",
         41,
         {100, 110, 112, 115},
         100,
         expected_column(41, {{100, 107, k::top}, {108, 109, k::fill}, {110, 117, k::bottom}})},
        {"an end marker 8 rows below another lies in the row passed over",
         42,
         {100, 110, 114, 118},
         100,
         expected_column(42,
                         {{100, 107, k::top}, {108, 109, k::fill}, {110, 117, k::bottom}, {118, 118, k::end_marker}})},
        {"a bottom strip near the last row stops at row 399",
         43,
         {300, 395},
         300,
         expected_column(43, {{300, 307, k::top}, {308, 394, k::fill}, {395, 399, k::bottom}})},
        {"a start marker on row 0 leaves the surface to the next one; the strip hangs below the run",
         44,
         {0, 10, 20},
         20,
         expected_column(44,
                         {{0, 7, k::top}, {8, 9, k::fill}, {10, 17, k::bottom}, {20, 27, k::top}, {28, 399, k::fill}})},
        {"tile pixels of 0x81 are taken for start markers by the top pass",
         45,
         {100},
         100,
         expected_column(45, {{100, 107, k::top},
                              {108, 149, k::fill},
                              {150, 157, k::top},
                              {158, 277, k::fill},
                              {278, 285, k::top},
                              {286, 399, k::fill}})},
    };
    // The columns are outlined together and go through one run of the passes, so a pass that
    // strayed sideways would spoil a neighbouring column.
    for (const auto& c : cases) outline(c.x, c.outline);
    // In column 45 the fill puts 0x81 on rows 22 + 128 = 150 and 22 + 256 = 278 before the top
    // pass comes by. Row 22 itself lies above the run and is not filled.
    run_passes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map_column(c.x), c.expected);
        EXPECT_EQ(static_cast<i32>(mem_read32(surface_heights::at(c.x))), c.surface);
    }
    // Every other column is empty, with surface 0.
    for (u32 x : {0u, 6u, 39u, 46u, 959u}) {
        EXPECT_EQ(map_column(x), expected_column(x, {})) << x;
        EXPECT_EQ(mem_read32(surface_heights::at(x)), 0u) << x;
    }
}

TEST_F(ground_runs_test, the_edge_passes_compare_the_whole_marker_register) {
    outline(7, {50, 60});
    ASSERT_TRUE(call_guest(mark_ground_runs));
    // 0x181 and 0x182 match no zero-extended map byte.
    guest_memory_snapshot snapshot(landscape_map::first, landscape_map::first + landscape_map::size);
    regs.eax = scenery_sheet::top_edge_strip;
    // The low byte is still 0x81, so a comparison of bytes alone would match the start marker on
    // row 50 and lay a strip there.
    regs.edx = 0x181;
    ASSERT_TRUE(call_guest(edge_run_tops));
    regs.eax = scenery_sheet::bottom_edge_strip;
    regs.edx = 0x182;
    ASSERT_TRUE(call_guest(edge_run_bottoms));
    // With no range allowed, a single changed byte of the map fails the test.
    EXPECT_EQ(snapshot.writes_outside({}), "");
    // Another strip address and marker value are taken as given: the top
    // strip laid from the end marker down.
    regs.eax = scenery_sheet::top_edge_strip;
    regs.edx = 0x82;
    ASSERT_TRUE(call_guest(edge_run_bottoms));
    for (u32 k = 0; k < 8; ++k) EXPECT_EQ(mem_read8(landscape_map::at(7, 60 + k)), top_at(7, k)) << k;
}

}  // namespace
