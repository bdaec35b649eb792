// The view copies on the real VGA: the frame a mode-X page shows after the
// view and the two bottom-panel bands went onto it, the mode-13h screen after
// the linear copy, and plain buffer copies.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/system/entries.h"
#include "game/video_primitives/entries.h"
#include "host/devices/vga.h"
#include "tests/game/video_primitives/video_primitives_fixture.h"
#include "tests/support/picture_files.h"

namespace {

using namespace krnx;

constexpr u32 work_buffer = 0x54b2f0;
constexpr u32 view_bytes = 168 * 320;

class view_copies_test : public video_primitives_fixture {};

// The two bottom-panel bands onto the page at the display page offset, as
// the frame drawing does with the display flag set.
void copy_panel_bands(u32 page_offset) {
    // Buffer rows are 320 bytes and page rows 80, so row 176 lies at 176 * 80 = 0x3700 in the
    // page, and row 187 below at 0x3a70.
    regs.eax = work_buffer + 176 * 320;
    regs.edx = 0xa3700 + page_offset;
    // 240 groups of 8 pixels are 1920 bytes, six rows: 176 to 181 here and 187 to 192 in the
    // second band.
    regs.ebx = 240;
    ASSERT_TRUE(call_guest(copy_rows_to_planes));
    // ebx is not loaded again: the second call relies on the first having kept 240 in it.
    regs.eax = work_buffer + 187 * 320;
    regs.edx = 0xa3a70 + page_offset;
    ASSERT_TRUE(call_guest(copy_rows_to_planes));
}

// The rows that reach the page: the view and the two six-row bands. Rows 168-175, 182-186 and
// 193-199 are never copied.
bool copied_row(u32 y) { return y < 168 || (y >= 176 && y <= 181) || (y >= 187 && y <= 192); }

TEST_F(view_copies_test, a_mode_x_frame_shows_the_view_and_both_bands_row_for_row) {
    set_mode_x();
    fill_pattern(work_buffer, 320 * 200, 3);
    // Must name the page the copies write to, 0xa0000 + 0x4000, before flip_page runs, or another
    // page would be shown.
    mem_write32(frame_globals_block::display_page_offset, 0x4000);
    regs.eax = work_buffer;
    regs.edx = 0xa4000;
    // The budget is counted once per plane pass but the last: 168 * 4 - 1.
    EXPECT_EQ(run_counting(copy_view_to_planes), 671u);
    copy_panel_bands(0x4000);
    ASSERT_TRUE(call_guest(flip_page));
    const std::vector<u8> shown = shown_pixels();
    const std::vector<u8> buffer = read_guest_bytes(work_buffer, 320 * 200);
    for (u32 y = 0; y < 200; ++y) {
        const std::vector<u8> row(shown.begin() + y * 320, shown.begin() + (y + 1) * 320);
        if (copied_row(y))
            EXPECT_EQ(row, std::vector<u8>(buffer.begin() + y * 320, buffer.begin() + (y + 1) * 320)) << y;
        else
            EXPECT_EQ(row, std::vector<u8>(320, 0)) << y;  // as set_mode_x cleared it
    }
    EXPECT_EQ(vga.sequencer_index, 2);
    // The mask of plane 3, the last one written, stays selected after the copies.
    EXPECT_EQ(vga.sequencer[2], 8);
}

// The same rectangles go through the guest copies and through ImageMagick, which checks plane
// order and palette without relying on the test's own reading of the buffer.
TEST_F(view_copies_test, the_mode_x_page_picture_matches_imagemagick) {
    set_mode_x();
    const std::vector<painted_rect> picture = {
        {1, 0, 0, 319, 199},      {4, 3, 5, 130, 60},       {10, 101, 40, 318, 150},  {14, 0, 150, 319, 199},
        {0x2c, 7, 170, 250, 190}, {0x50, 313, 0, 319, 199}, {0x9f, 33, 100, 34, 180},
    };
    paint_rects(work_buffer, 320, picture);
    mem_write32(frame_globals_block::display_page_offset, 0xc000);
    regs.eax = work_buffer;
    regs.edx = 0xac000;
    ASSERT_TRUE(call_guest(copy_view_to_planes));
    copy_panel_bands(0xc000);
    ASSERT_TRUE(call_guest(flip_page));

    const std::string folder = make_test_folder("mode_x_page");
    const std::string built = folder + "/built.png", expected = folder + "/expected.png";
    ASSERT_TRUE(write_shown_frame(built));
    // The first rectangle fills the whole screen, so the rows that are not copied have to be
    // covered again with index 0 in the expected picture.
    const std::vector<painted_rect> untouched = {{0, 0, 168, 319, 175}, {0, 0, 182, 319, 186}, {0, 0, 193, 319, 199}};
    // Without antialiasing the edges stay hard, which the demand for zero differing pixels needs.
    ASSERT_EQ(0, run_command("convert -size 320x200 xc:black +antialias" + drawn_rects(picture) +
                             drawn_rects(untouched) + " PNG24:'" + expected + "'"));
    EXPECT_EQ(count_differing_pixels(built, expected), 0);
}

TEST_F(view_copies_test, in_mode_13h_the_view_copy_equals_the_buffer) {
    set_mode_13h();
    // Marks the 32 rows below the view, so a copy that runs too far shows up on the screen.
    fill_guest_memory(0x33, 0xa0000 + view_bytes, 320 * 32);
    fill_pattern(work_buffer, view_bytes, 5);
    regs.eax = work_buffer;
    regs.edx = 0xa0000;
    // One countdown per row but the last, against four per row in the planar copy.
    EXPECT_EQ(run_counting(copy_view), 167u);
    const std::vector<u8> shown = shown_pixels();
    EXPECT_EQ(std::vector<u8>(shown.begin(), shown.begin() + view_bytes), read_guest_bytes(work_buffer, view_bytes));
    EXPECT_EQ(std::vector<u8>(shown.begin() + view_bytes, shown.end()), std::vector<u8>(320 * 32, 0x33));
}

TEST_F(view_copies_test, copy_view_between_buffers_copies_exactly_the_view) {
    // Source and target go 64 bytes past the view, and the snapshot then catches any write beyond
    // it.
    fill_pattern(source_buffer, view_bytes + 64, 7);
    fill_guest_memory(0xee, target_buffer, view_bytes + 64);
    guest_memory_snapshot snapshot;
    regs.eax = source_buffer;
    regs.edx = target_buffer;
    ASSERT_TRUE(call_guest(copy_view));
    EXPECT_EQ(read_guest_bytes(target_buffer, view_bytes), read_guest_bytes(source_buffer, view_bytes));
    EXPECT_EQ(snapshot.writes_outside({{target_buffer, view_bytes}, {regs.esp - 36, 36}}), "");
}

// The pushed values stay in memory below the stack pointer after the return, so they can still be
// read there. The call's return address takes the first 4 bytes; eax follows at entry_esp - 4 and
// edi ends at entry_esp - 32.
TEST_F(view_copies_test, both_copies_save_the_registers_in_push_all_order) {
    for (recompiled_fn copy : {copy_view, copy_view_to_planes}) {
        regs.eax = source_buffer;
        regs.edx = target_buffer;
        const u32 entry_esp = regs.esp - 4;
        run_counting(copy);
        // The fifth slot holds esp as it was before the first push. The other values can be taken
        // after the call because run_counting has checked them against those at entry.
        const u32 saved[] = {regs.eax, regs.ecx, regs.edx, regs.ebx, entry_esp, regs.ebp, regs.esi, regs.edi};
        for (u32 i = 0; i < 8; ++i) EXPECT_EQ(mem_read32(entry_esp - 4 - 4 * i), saved[i]) << i;
    }
}

}  // namespace
