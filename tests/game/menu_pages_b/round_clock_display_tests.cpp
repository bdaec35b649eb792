// The round clock drawn into the work buffer through the real glyph_index,
// int_to_text and copy_rect_zero_key: minutes above 59 seconds, blinking
// seconds below, the clamp at 99 minutes, "KO" with the clock off or no time
// limit, the see-through glyph bytes, and the rows cut at the top.
#include <string>

#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/renderer/work_buffer.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_b/match_flow_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

constexpr u8 strip = 0xee;
constexpr u32 clock_width = 20, glyph_rows = 10;

class round_clock_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_guest_bytes(match_flow_code::clock_text_template, std::string("KO\0", 3));
        // Glyph g: every byte g + 1 but its top-left one, which is see-through.
        for (u32 g = 0; g < 64; ++g)
            for (u32 r = 0; r < glyph_rows; ++r)
                for (u32 x = 0; x < 10; ++x)
                    mem_write8(menu_font::glyph(0, g) + 320 * r + x, r == 0 && x == 0 ? 0 : static_cast<u8>(g + 1));
        fill_guest_memory(strip, work_buffer::first, 320 * 40);
        mem_write32(settings_image::round_clock_option, 1);
        mem_write32(settings_image::round_time_option, 5);
    }
    // Draws the clock for the timer at row; true when anything was drawn.
    static bool draw(i32 timer, i32 row) {
        fill_guest_memory(strip, work_buffer::first, 320 * 40);
        write_i32(round_timer::address, timer);
        reset_register_markers();
        regs.eax = static_cast<u32>(row);
        EXPECT_TRUE(call_guest(draw_round_clock));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        for (u32 y = 0; y < 40; ++y)
            for (u32 x = 0; x < 320; ++x)
                if (mem_read8(work_buffer::first + 320 * y + x) != strip) return true;
        return false;
    }
    // The two characters on the rows from `row` (their second row's pixels).
    static std::string shown(u32 row) {
        std::string text;
        for (u32 i = 0; i < 2; ++i) {
            const u32 g = mem_read8(work_buffer::first + 320 * (row + 1) + 150 + 10 * i + 1) - 1u;
            char c = '?';
            for (char k : std::string(" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
                if (glyph_of(k) == g) c = k;
            text += c;
        }
        return text;
    }
};

TEST_F(round_clock_test, minutes_show_above_59_seconds_and_the_seconds_below) {
    struct clock_case {
        i32 timer;
        const char* shown;
    };
    const clock_case cases[] = {
        {61 * 50, "01"},        {60 * 50, "01"}, {59 * 50, "59"}, {600 * 50, "10"}, {6000 * 50, "99"},
        {5940 * 50 + 49, "99"}, {9 * 50, "09"},  {0, "00"},       {-1, "00"},       {-300, "00"},
    };
    for (const clock_case& c : cases) {
        SCOPED_TRACE(c.timer);
        ASSERT_TRUE(draw(c.timer, 5));
        EXPECT_EQ(shown(5), c.shown);
    }
    // The glyphs' zero bytes leave the strip, at columns 150 and 160 only.
    EXPECT_EQ(mem_read8(work_buffer::first + 320 * 5 + 150), strip);
    EXPECT_EQ(mem_read8(work_buffer::first + 320 * 5 + 160), strip);
    EXPECT_EQ(mem_read8(work_buffer::first + 320 * 5 + 149), strip);
    EXPECT_EQ(mem_read8(work_buffer::first + 320 * 5 + 170), strip);
    EXPECT_EQ(mem_read8(work_buffer::first + 320 * 14 + 169), glyph_of('0') + 1);
    EXPECT_EQ(mem_read8(work_buffer::first + 320 * 15 + 160), strip);
}

TEST_F(round_clock_test, the_seconds_blink_off_on_the_ticks_25_to_49_of_each_second) {
    for (i32 remainder = 0; remainder < 50; ++remainder) {
        SCOPED_TRACE(remainder);
        EXPECT_EQ(draw(9 * 50 + remainder, 3), remainder <= 24);
        EXPECT_EQ(mem_read32(round_timer::time_up_flag), 0u);
    }
    // Minutes do not blink.
    EXPECT_TRUE(draw(61 * 50 + 40, 3));
    EXPECT_EQ(shown(3), "01");
}

TEST_F(round_clock_test, the_clock_option_off_or_no_time_limit_shows_ko_steadily) {
    mem_write32(settings_image::round_clock_option, 0);
    for (i32 timer : {9 * 50 + 30, 3000, 0}) {
        ASSERT_TRUE(draw(timer, 2));
        EXPECT_EQ(shown(2), "KO");
    }
    mem_write32(settings_image::round_clock_option, 1);
    mem_write32(settings_image::round_time_option, 35);
    ASSERT_TRUE(draw(35 * 3000 + 250, 2));
    EXPECT_EQ(shown(2), "KO");
    ASSERT_TRUE(draw(20, 2));  // a timer under a minute does not blink "KO" away
    EXPECT_EQ(shown(2), "KO");
}

TEST_F(round_clock_test, rows_above_the_buffer_are_cut_and_from_row_minus_10_nothing_is_drawn) {
    // Row -9: the glyphs' bottom rows alone, into row 0.
    ASSERT_TRUE(draw(75 * 50, -9));
    EXPECT_EQ(mem_read8(work_buffer::first + 161), glyph_of('1') + 1);
    EXPECT_EQ(mem_read8(work_buffer::first + 150), glyph_of('0') + 1) << "the glyph's last row has no hole";
    EXPECT_EQ(mem_read8(work_buffer::first + 320 + 161), strip);
    // Row -4: six rows.
    ASSERT_TRUE(draw(75 * 50, -4));
    EXPECT_EQ(mem_read8(work_buffer::first + 320 * 5 + 161), glyph_of('1') + 1);
    EXPECT_EQ(mem_read8(work_buffer::first + 320 * 6 + 161), strip);
    // Row -10: nothing, but the seconds were still read.
    mem_write32(round_timer::time_up_flag, 0);
    EXPECT_FALSE(draw(20, -10));
    EXPECT_EQ(mem_read32(round_timer::time_up_flag), 1u);
}

}  // namespace
