// The tool panel's icons and pointer drawn into the work buffer by the real
// clipped sprite drawing, compared with pictures that ImageMagick draws.
#include <algorithm>
#include <string>
#include <vector>

#include "game/main/entries.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_panel.h"
#include "game/main/tool_slot_table.h"
#include "game/renderer/work_buffer.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"
#include "tests/support/picture_files.h"
#include "tests/support/work_buffer_pictures.h"

namespace {

using namespace krnx;

// Icon n of the sheet: page 0 in rows 0-23, page 1 in rows 24-47.
i32 icon(u32 n) { return static_cast<i32>(24 * (n % 12) + 320 * 24 * (n / 12)); }

class tool_panel_drawing_test : public game_fixture {
protected:
    static constexpr u32 pointer_picture = 0x51c7f0;  // in the sprite sheet

    // The pointer names the slot under it.
    recording_double named{show_message_at_once}, counted{write_tool_count};

    void SetUp() override {
        game_fixture::SetUp();
        for (u32 n = 0; n < 24; ++n) {
            mem_write32(tool_slot_entry::at(n) + tool_slot_entry::name_line, text_line_table::tool_line(n));
            write_i32(tool_slot_entry::at(n) + tool_slot_entry::icon_offset, icon(n));
        }
        // Icon n one colour, 12 + n, its highlighted variant 40 + n; the top
        // left 2 x 2 of each see-through.
        for (u32 n = 0; n < 24; ++n) {
            for (u32 y = 0; y < 24; ++y)
                for (u32 x = 0; x < 24; ++x) {
                    const u32 at = tool_panel::icon_sheet + static_cast<u32>(icon(n)) + 320 * y + x;
                    const bool see_through = x < 2 && y < 2;
                    mem_write8(at, see_through ? 0x80 : 12 + n % 24);
                    mem_write8(at + tool_panel::highlight_offset, see_through ? 0x80 : 40 + n % 24);
                }
        }
        // The pointer: colour 63 with its right half see-through.
        for (u32 y = 0; y < 13; ++y)
            for (u32 x = 0; x < 16; ++x) mem_write8(pointer_picture + 320 * y + x, x < 8 ? 63 : 0x80);
        fill_guest_memory(0, work_buffer::first, work_buffer::size);
    }

    // An icon at (x, top) with rows up to bottom (inclusive) and its
    // see-through corner.
    static std::string icon_rects(u8 colour, int x, int top, int bottom) {
        std::string draw = rectangle({colour, colour, colour}, x, top, x + 23, bottom);
        draw += rectangle({0, 0, 0}, x, top, x + 1, std::min(top + 1, bottom));
        return draw;
    }
};

TEST_F(tool_panel_drawing_test, the_open_panel_shows_its_icons_the_blinking_highlight_and_the_pointer) {
    // Page 1 at rest, slot 12 + 3 empty, the pointer over column 5.
    write_i32(tool_slot_entry::at(15) + tool_slot_entry::icon_offset, -1);
    write_i32(tool_panel::page, 1);
    write_i32(tool_panel::position, 132);
    write_i32(tool_panel::velocity, 0);
    write_i32(tool_panel::open_flag, 1);
    write_i32(tool_panel::pointer_x, 4 * (16 + 24 * 5 + 10));
    write_i32(tool_panel::pointer_y, 8);
    ASSERT_TRUE(call_guest(track_panel_pointer));
    mem_write32(tool_panel::redraw_flag, 1);
    write_i32(tool_panel::blink_phase, 7);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(draw_tool_panel));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_TRUE(call_guest(draw_panel_pointer));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
    EXPECT_EQ(mem_read32(tool_panel::redraw_flag), 0u);
    EXPECT_EQ(mem_read32(tool_panel::pointer_flag), 0u);
    EXPECT_EQ(
        snapshot.writes_outside({{work_buffer::first, 320 * 168}, {tool_panel::redraw_flag, 8}, {regs.esp - 256, 256}}),
        "");

    std::string draw;
    for (u32 k = 0; k < 12; ++k) {
        if (k == 3) continue;
        const u8 colour = static_cast<u8>(k == 5 ? 40 + 12 + k : 12 + 12 + k);
        draw += icon_rects(colour, static_cast<int>(16 + 24 * k), 132, 155);
    }
    const int px = 16 + 24 * 5 + 10, py = 132 + 2;
    draw += rectangle({63, 63, 63}, px, py, px + 7, py + 12);
    EXPECT_EQ(work_buffer_differs_from("panel_open", draw), 0);

    // Nothing new to draw: the next frame leaves the buffer alone.
    fill_guest_memory(0, work_buffer::first, work_buffer::size);
    ASSERT_TRUE(call_guest(draw_tool_panel));
    ASSERT_TRUE(call_guest(draw_panel_pointer));
    EXPECT_EQ(work_buffer_differs_from("panel_unchanged", ""), 0);

    // Blink phase 8: the highlight is off.
    mem_write32(tool_panel::redraw_flag, 1);
    write_i32(tool_panel::blink_phase, 8);
    ASSERT_TRUE(call_guest(draw_tool_panel));
    EXPECT_EQ(mem_read8(work_buffer::at(16 + 24 * 5 + 4, 140)), 12u + 12 + 5);
}

TEST_F(tool_panel_drawing_test, a_moving_panel_is_cut_at_the_views_edge_and_shows_no_highlight) {
    write_i32(tool_panel::position, 160);
    write_i32(tool_panel::velocity, -2);
    write_i32(tool_panel::pointer_column, 0);
    write_i32(tool_panel::blink_phase, 0);
    mem_write32(tool_panel::redraw_flag, 1);
    ASSERT_TRUE(call_guest(draw_tool_panel));
    std::string draw;
    for (u32 k = 0; k < 12; ++k) draw += icon_rects(static_cast<u8>(12 + k), static_cast<int>(16 + 24 * k), 160, 167);
    EXPECT_EQ(work_buffer_differs_from("panel_moving", draw), 0);
}

}  // namespace
