// The status strip's slide, its top row, the order of what it draws, the
// copy of the bar halves and the team names around them.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/creatures_text/labels.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/round_setup_data.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "game/menu_pages_b/entries.h"
#include "game/renderer/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;
namespace options = game_options_block;

constexpr u32 bar_bitmap = round_setup_data::team_bar_image;

// One column to the right changes the byte by 3 and one row down changes it by 29, modulo 256, so
// a copy shifted by a single pixel fails the comparison. Pixel (2, 1) is 6 + 29 + 1 = 36.
u8 bitmap_pixel(u32 x, u32 y) { return static_cast<u8>(x * 3 + y * 29 + 1); }

// The clock and the wins routines are replaced by doubles that log their names into the shared
// order list, so only the bar halves and the team names can reach the work buffer.
class status_strip_test : public game_fixture {
protected:
    std::vector<std::string> order;
    recording_double clock{draw_round_clock, 0, [this](const recorded_call&) { order.push_back("clock"); }};
    recording_double wins{draw_round_wins, 0, [this](const recorded_call&) { order.push_back("wins"); }};

    void SetUp() override {
        game_fixture::SetUp();
        for (u32 y = 0; y < 14; ++y)
            for (u32 x = 0; x < 288; ++x) mem_write8(bar_bitmap + 288 * y + x, bitmap_pixel(x, y));
    }
    // The strip with the view at view_y and no ticks elapsed.
    void draw_at(i32 view_y, i32 offset) {
        write_i32(turn::view_origin_y, view_y);
        write_i32(options::status_strip_offset, offset);
        // With the stored tick equal to the current one the elapsed time is 0, so the offset
        // written above stays as it is whatever the menu flag and the wait hold.
        mem_write32(options::status_strip_tick, mem_read32(turn::game_tick_count));
        ASSERT_TRUE(call_guest(draw_status_strip));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(status_strip_test, the_strip_slides_one_pixel_per_tick_while_the_menu_or_the_wait_runs) {
    struct slide_case {
        i32 offset;
        u32 last, now;
        i32 menu, wait, offset_after;
    };
    // The offset grows by the elapsed ticks while the menu flag or the wait is nonzero, shrinks by
    // them otherwise, and stays within 0 to 40: 38 + 5 gives 40, 3 - 5 gives 0. A gap of 50 ticks
    // still counts, but 51 ticks or a tick count running backwards move nothing. The last case
    // crosses the 32-bit wrap: 3 - 0xfffffffe is 5.
    const slide_case cases[] = {
        {0, 100, 105, 1, 0, 5},   {38, 100, 105, 1, 0, 40},    {10, 100, 103, 0, 5, 13}, {40, 100, 150, 0, 0, 0},
        {40, 100, 151, 0, 0, 40}, {10, 100, 90, 0, 0, 10},     {10, 100, 90, 1, 0, 10},  {3, 100, 105, 0, 0, 0},
        {20, 100, 100, 1, 1, 20}, {0, 0xfffffffe, 3, 1, 0, 5},
    };
    for (const slide_case& c : cases) {
        write_i32(options::status_strip_offset, c.offset);
        mem_write32(options::status_strip_tick, c.last);
        mem_write32(turn::game_tick_count, c.now);
        write_i32(options::menu_open_flag, c.menu);
        write_i32(options::preview_countdown, c.wait);
        ASSERT_TRUE(call_guest(draw_status_strip));
        EXPECT_EQ(read_i32(options::status_strip_offset), c.offset_after) << c.offset << " " << c.last << " " << c.now;
        // The current tick is stored even when the gap was rejected, so one jump in time does not
        // block the slide on the next frame.
        EXPECT_EQ(mem_read32(options::status_strip_tick), c.now);
    }

    // Opened menu: 40 frames of one tick each hide the strip, 40 more bring it back.
    write_i32(options::status_strip_offset, 0);
    // The last table case left the wait at 0, so from here the menu flag alone decides the
    // direction.
    write_i32(options::menu_open_flag, 1);
    std::vector<i32> offsets;
    for (u32 frame = 1; frame <= 84; ++frame) {
        if (frame == 43) write_i32(options::menu_open_flag, 0);
        mem_write32(turn::game_tick_count, 1000 + frame);
        mem_write32(options::status_strip_tick, 1000 + frame - 1);
        ASSERT_TRUE(call_guest(draw_status_strip));
        offsets.push_back(read_i32(options::status_strip_offset));
    }
    // Index n holds the offset after frame n + 1. Frame 40 reaches 40, frames 41 and 42 stay
    // there, frame 43 is the first with the menu closed, and frame 82 is back at 0.
    EXPECT_EQ(offsets[39], 40);
    EXPECT_EQ(offsets[41], 40);
    EXPECT_EQ(offsets[42], 39);
    EXPECT_EQ(offsets[81], 0);
    EXPECT_EQ(offsets[83], 0);
}

TEST_F(status_strip_test, the_top_row_follows_a_fifth_of_the_view_and_the_clock_wins_and_names_come_first) {
    recording_double sprites(draw_sprite_clipped, 16, [this](const recorded_call&) { order.push_back("name"); });
    struct row_case {
        i32 view_y, offset, y;
    };
    // The top row is 16 - view_y / 5 - offset with the division rounding down: 4 still gives 16, 5
    // gives 15, and 100 with offset 10 gives 16 - 20 - 10 = -14.
    const row_case cases[] = {{0, 0, 16}, {70, 0, 2},   {100, 10, -14}, {4, 0, 16},
                              {5, 0, 15}, {0, 40, -24}, {999, 0, -183}};
    for (const row_case& c : cases) {
        order.clear();
        const u32 before = clock.count();
        draw_at(c.view_y, c.offset);
        ASSERT_EQ(clock.count(), before + 1);
        EXPECT_EQ(order, (std::vector<std::string>{"clock", "wins", "name", "name", "name", "name"}));
        // Negative rows are compared as their 32-bit register patterns, hence the casts. The clock
        // gets the row plus 2 in eax and the plain row in edx.
        EXPECT_EQ(clock.calls().back().registers.eax, static_cast<u32>(c.y + 2)) << c.view_y << " " << c.offset;
        EXPECT_EQ(clock.calls().back().registers.edx, static_cast<u32>(c.y));
        EXPECT_EQ(wins.calls().back().registers.eax, static_cast<u32>(c.y));
        EXPECT_EQ(wins.calls().back().registers.edx, static_cast<u32>(c.y));
        EXPECT_EQ(clock.calls().back().return_address, draw_status_strip_address);
        EXPECT_EQ(sprites.calls().back().registers.ecx, static_cast<u32>(c.y + 15)) << "team 3's row";
    }
}

TEST_F(status_strip_test, the_bar_halves_go_to_the_rows_of_the_strip_and_leave_the_clock_gap) {
    // Names of width 0 draw no pixel, which leaves the bar halves as the only change to the work
    // buffer.
    for (u32 t = 0; t < 4; ++t) write_i32(team_names::widths + 4 * t, 0);
    struct copy_case {
        i32 view_y, offset;
        int first_row, last_row, first_bitmap_row;
    };
    // Rows above the screen are cut off and the copy starts further down in the bitmap. View 105
    // puts the top at 16 - 21 = -5, so bitmap rows 5 to 13 land on rows 0 to 8. A top of -14 hides
    // all 14 rows, written as last row -1.
    const copy_case cases[] = {
        {0, 0, 16, 29, 0},   {70, 0, 2, 15, 0}, {105, 0, 0, 8, 5},
        {100, 10, 0, -1, 0}, {90, 8, 0, 3, 10}, {145, 0, 0, 0, 13},
    };
    for (const copy_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view_y << " " << c.offset);
        // The fill has to come before the snapshot, or it would count as a write of the strip.
        fill_guest_memory(0x77, work_buffer::first, work_buffer::size);
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        draw_at(c.view_y, c.offset);
        // The values draw_at writes after the snapshot are listed too, along with the stack space
        // below esp that the call may use.
        std::vector<guest_range> expected = {
            {options::status_strip_offset, 8}, {turn::view_origin_y, 4}, {regs.esp - 256, 256}};
        for (int row = 0; row < 200; ++row)
            for (u32 x = 0; x < 320; ++x) {
                // Each half is 134 columns wide, and columns 150 to 169 between them stay
                // untouched for the clock. Both halves keep their place in the 288-pixel row, so
                // column 170 shows bitmap column 154.
                const bool copied =
                    row >= c.first_row && row <= c.last_row && ((x >= 16 && x <= 149) || (x >= 170 && x <= 303));
                const u32 bitmap_row = static_cast<u32>(row - c.first_row + c.first_bitmap_row);
                const u8 expected_pixel = copied ? bitmap_pixel(x - 16, bitmap_row) : 0x77;
                ASSERT_EQ(mem_read8(work_buffer::first + 320 * static_cast<u32>(row) + x), expected_pixel)
                    << x << "," << row;
            }
        for (int row = c.first_row; row <= c.last_row; ++row) {
            expected.push_back({work_buffer::first + 320 * static_cast<u32>(row) + 16, 134});
            expected.push_back({work_buffer::first + 320 * static_cast<u32>(row) + 170, 134});
        }
        EXPECT_EQ(snapshot.writes_outside(expected), "");
    }
}

TEST_F(status_strip_test, team_names_sit_around_the_bars_clipped_to_the_view) {
    // Byte 128 is transparent in the labels. The other bytes lie between 2 and 102, so a drawn
    // pixel differs from both 128 and the 0x77 background.
    for (u32 i = 0; i < team_label_strip::size; ++i)
        mem_write8(team_label_strip::first + i, i % 9 == 4 ? 128 : static_cast<u8>(i % 101 + 2));
    const i32 widths[4] = {20, 35, 80, 5};
    for (u32 t = 0; t < 4; ++t) write_i32(team_names::widths + 4 * t, widths[t]);
    struct name_case {
        i32 y;
    };
    for (const name_case c : {name_case{16}, name_case{-14}, name_case{2}, name_case{160}, name_case{-30}}) {
        SCOPED_TRACE(c.y);
        fill_guest_memory(0x77, work_buffer::first, work_buffer::size);
        regs.eax = static_cast<u32>(c.y);
        ASSERT_TRUE(call_guest(draw_team_name_labels));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        std::vector<u8> model(work_buffer::size, 0x77);
        for (u32 t = 0; t < 4; ++t) {
            // Even teams start at column 18 and odd teams end at column 303, so a width of 35
            // starts at 269. Teams 0 and 1 sit above the bars, teams 2 and 3 below them.
            const int left = t % 2 == 0 ? 18 : 304 - widths[t], top = t < 2 ? c.y - 6 : c.y + 15;
            for (int r = 0; r < 6; ++r)
                for (int k = 0; k < widths[t]; ++k) {
                    const int x = left + k, y = top + r;
                    // Names are clipped at row 168, before the end of the buffer. With y at 160
                    // the upper names fill rows 154 to 159, while the lower ones would start at
                    // 175 and vanish.
                    if (x < 0 || x >= 320 || y < 0 || y >= 168) continue;
                    const u8 pixel =
                        mem_read8(team_label_strip::at(t) + 320 * static_cast<u32>(r) + static_cast<u32>(k));
                    if (pixel != 128) model[static_cast<size_t>(320 * y + x)] = pixel;
                }
        }
        EXPECT_EQ(read_guest_bytes(work_buffer::first, work_buffer::size), model);
    }
}

}  // namespace
