// plot_view_pixel, reached through the entry table as its only callers do:
// the mark lands at the pixel's place in the unzoomed view, never on the
// view's first column or row nor outside it.
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/renderer/work_buffer.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ts = turn_state_block;

using view_pixel_plot_test = game_fixture;

// call_guest needs a function to call, so this wrapper makes the indirect call and leaves eax and
// edx as the test loaded them.
void through_the_entry_table() { call_indirect(plot_view_pixel_address); }

// The camera counts quarter pixels: 400 / 4 = 100 and 80 / 4 = 20, so landscape pixel (150, 40)
// lands at (50, 20). Columns 1 to 319 and rows 1 to 167 can be marked. With the camera at (-7, -3)
// the view starts at (-1, 0), so pixel (5, 6) lands at (6, 6).
TEST_F(view_pixel_plot_test, marks_the_view_pixel_of_a_landscape_pixel) {
    struct plot_case {
        const char* name;
        i32 camera_x, camera_y, x, y;
        bool marked;
        u32 vx, vy;
    };
    const plot_case cases[] = {
        {"inside", 400, 80, 150, 40, true, 50, 20},
        {"column 1, row 1", 400, 80, 101, 21, true, 1, 1},
        {"column 0 is never written", 400, 80, 100, 40, false, 0, 0},
        {"row 0 is never written", 400, 80, 150, 20, false, 0, 0},
        {"column 319", 400, 80, 419, 40, true, 319, 20},
        {"column 320 lies outside", 400, 80, 420, 40, false, 0, 0},
        {"row 167", 400, 80, 150, 187, true, 50, 167},
        {"row 168 is the panel's", 400, 80, 150, 188, false, 0, 0},
        {"left of the view", 400, 80, 60, 40, false, 0, 0},
        {"above the view", 400, 80, 150, -5, false, 0, 0},
        {"quarter pixels of the camera are dropped", 403, 83, 101, 21, true, 1, 1},
        {"a negative camera rounds toward zero", -7, -3, 5, 6, true, 6, 6},
    };
    for (const plot_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        mem_write32(ts::camera_x, static_cast<u32>(c.camera_x));
        mem_write32(ts::camera_y, static_cast<u32>(c.camera_y));
        mem_write32(ts::zoom, 0x28000);  // not used
        // Taken after the camera is planted, so the comparison sees the routine's writes alone.
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        regs.eax = static_cast<u32>(c.x);
        regs.edx = static_cast<u32>(c.y);
        ASSERT_TRUE(call_guest(through_the_entry_table));
        // eax and edx bring the pixel in and are not expected back.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        if (c.marked) {
            EXPECT_EQ(mem_read8(work_buffer::at(c.vx, c.vy)), 1);
            // One byte and the stack: a mark wider than a pixel would fail here.
            EXPECT_EQ(snapshot.writes_outside({{work_buffer::at(c.vx, c.vy), 1}, {regs.esp - 16, 16}}), "");
        } else {
            // A pixel outside the range writes nothing, so it cannot spill into the neighbouring
            // row or the panel.
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "");
        }
    }
}

}  // namespace
