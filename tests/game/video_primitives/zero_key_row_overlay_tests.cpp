// The zero-key row overlay: pixels per source byte, whole rows, and the menu
// bands the menu drawing passes while its page slides.
#include <vector>

#include "game/video_primitives/entries.h"
#include "tests/game/video_primitives/video_primitives_fixture.h"

namespace {

using namespace krnx;

constexpr u32 menu_buffer = 0x63a3bc;
constexpr u32 work_buffer = 0x54b2f0;

class zero_key_row_overlay_test : public video_primitives_fixture {
protected:
    // Source and target rows are both 320 bytes apart; ebx holds the number of rows.
    u32 overlay(u32 source, u32 target, u32 rows) {
        regs.eax = source;
        regs.edx = target;
        regs.ebx = rows;
        return run_counting(overlay_rows_zero_key);
    }
};

// Only zero is see-through here: 0x80 and 0xff are drawn, where the strip overlay would keep the
// target. Source row 0 is all zero and must leave its target row alone, and the third target row
// lies past the two rows asked for.
TEST_F(zero_key_row_overlay_test, zero_keeps_the_target_and_every_other_value_is_drawn) {
    const u8 source[] = {0, 9, 0, 0, 7, 0, 0, 8, 0x80, 0xff, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    fill_guest_memory(0, source_buffer, 320 * 2);
    write_guest_bytes(source_buffer + 320, source, sizeof source);
    fill_pattern(target_buffer, 320 * 3, 8);
    const std::vector<u8> before = read_guest_bytes(target_buffer, 320 * 3);
    EXPECT_EQ(overlay(source_buffer, target_buffer, 2), 1u);
    std::vector<u8> expected = before;
    for (u32 i = 0; i < sizeof source; ++i)
        if (source[i] != 0) expected[320 + i] = source[i];
    EXPECT_EQ(read_guest_bytes(target_buffer, 320 * 3), expected);
}

TEST_F(zero_key_row_overlay_test, counts_the_budget_once_per_row_but_the_last) {
    struct count_case {
        u32 rows, countdowns;
    };
    // Zero rows must give zero countdowns, not wrap round to a huge count.
    for (const count_case c : {count_case{1, 0}, count_case{168, 167}, count_case{0, 0}}) {
        fill_pattern(source_buffer, 320 * 168, 1);
        EXPECT_EQ(overlay(source_buffer, target_buffer, c.rows), c.countdowns) << c.rows;
    }
}

// The band draw_menu passes for a slide direction and offset s.
TEST_F(zero_key_row_overlay_test, menu_bands_follow_the_slide) {
    struct slide_case {
        i32 s;
        bool sliding_in;
        // Written out by hand instead of computed, so the table checks the formulas in the loop.
        u32 first_menu_row, first_view_row, rows;
    };
    const slide_case cases[] = {
        {-163, true, 163, 0, 5}, {0, true, 0, 0, 168}, {100, false, 0, 100, 68}, {167, false, 0, 167, 1}};
    // Row y is filled with y + 1, which runs from 1 to 168 and so never hits the see-through zero.
    for (u32 y = 0; y < 168; ++y) fill_guest_memory(static_cast<u8>(y + 1), menu_buffer + 320 * y, 320);
    for (const slide_case& c : cases) {
        fill_guest_memory(0, work_buffer, 320 * 168);
        // Sliding in with s = -163 skips 163 menu rows and draws the last 5 at the top of the
        // view. Sliding out with s = 100 starts at menu row 0 and draws 168 - 100 = 68 rows from
        // view row 100 down.
        const u32 source = c.sliding_in && c.s < 0 ? menu_buffer + 320 * static_cast<u32>(-c.s) : menu_buffer;
        const u32 target = c.sliding_in ? work_buffer : work_buffer + 320 * static_cast<u32>(c.s);
        overlay(source, target, c.sliding_in ? static_cast<u32>(168 + std::min(c.s, 0)) : 168 - static_cast<u32>(c.s));
        for (u32 y = 0; y < 168; ++y) {
            const bool covered = y >= c.first_view_row && y < c.first_view_row + c.rows;
            // For s = -163, view row 4 shows menu row 167 and so the value 168; rows outside the
            // band keep the cleared 0.
            const u8 value = covered ? static_cast<u8>(c.first_menu_row + y - c.first_view_row + 1) : 0;
            EXPECT_EQ(read_guest_bytes(work_buffer + 320 * y, 320), std::vector<u8>(320, value)) << c.s << " " << y;
        }
    }
}

}  // namespace
