// The rope and cord line against an independent walk in the test (each
// pixel computed from its step number, not accumulated): x-major, y-major
// and diagonal lines, lines leaving the view, both zooms, the cord's shift
// either way, and the states and ends that draw nothing; the panel rows and
// everything outside the line stay as they were.
#include <cstring>
#include <vector>

#include "game/objects/entries.h"
#include "game/objects/line_tool_state.h"
#include "game/renderer/work_buffer.h"
#include "tests/game/objects/objects_doubles.h"

namespace {

using namespace objects_test;
namespace lt = line_tool_state;
namespace ts = turn_state_block;

// Draws the rope or cord line through draw_rope_lines and compares the whole work buffer with a
// picture built by a second, simpler method. The fixture sets the view origin; draw fills the
// buffer with this colour, writes the line's ends, zoom, shift and states to guest memory and
// makes the call. expected_picture works from the same line_case and the same fill. The fill
// differs from the line's colours 9 and 10, so a stray pixel fails the comparison just as a
// missing one does.
constexpr u8 background = 0x55;

// Zoom divides distances from the view origin: 0x10000 draws one to one, 0x20000 halves them and
// 0x8000 doubles them.
struct line_case {
    const char* name;
    i32 end_x, end_y, far_x, far_y;  // 1/512 pixel
    i32 zoom, shift;                 // shift: the cord's (0: the rope)
};

// The picture the line must give: the far end's pixel first, the creature's
// end left out, each step's pixel from its number.
std::vector<u8> expected_picture(const line_case& c, i32 origin_x, i32 origin_y) {
    std::vector<u8> picture(work_buffer::size, background);
    const auto zoomed = [&](i32 v) { return static_cast<i32>(static_cast<i64>(v) * 65536 / c.zoom); };
    const i32 x0 = zoomed(c.end_x / 512 - origin_x), y0 = zoomed(c.end_y / 512 - origin_y);
    // The shift is subtracted in whole pixels before zooming, so at zoom 0x10000 a shift of 3 puts
    // the far end 3 pixels further left. dx grows by 3 * 512 to match.
    const i32 x1 = zoomed(c.far_x / 512 - origin_x - c.shift), y1 = zoomed(c.far_y / 512 - origin_y);
    const i64 dx = i64{c.end_x} - c.far_x + 512 * c.shift, dy = i64{c.end_y} - c.far_y;
    if (std::llabs(dy) < std::llabs(dx)) {
        // The slope is the change in y per column in 1/512 pixel, cut toward zero. In the x-major
        // case dy is 10540 and dx 25693, so each column moves 210 units and 50 columns lead from
        // row 60 to row 80.
        const i64 slope = dy * 512 / std::llabs(dx), step = x1 < x0 ? 1 : -1;
        for (i64 i = 0; x1 + i * step != x0; ++i) {
            const i64 x = x1 + i * step, yf = i64{y1} * 512 + 256 + i * slope;
            // yf is tested before the division, since -1 / 512 is 0 and would land in row 0. The
            // colour follows the view column: 9 on even ones, 10 on odd ones.
            if (x >= 0 && x < 320 && yf >= 0 && yf < 168 * 512)
                picture[static_cast<size_t>(yf / 512 * 320 + x)] = static_cast<u8>(9 + (x & 1));
        }
    } else {
        // Equal distances come here too. dy is 0 only when dx is 0 as well, so the divisor 1 just
        // avoids a division by zero and the loop below ends at once.
        const i64 slope = dx * 512 / (dy == 0 ? 1 : std::llabs(dy)), step = y1 < y0 ? 1 : -1;
        for (i64 i = 0; y1 + i * step != y0; ++i) {
            const i64 y = y1 + i * step, xf = i64{x1} * 512 + 256 + i * slope;
            if (xf >= 0 && xf < 320 * 512 && y >= 0 && y < 168)
                picture[static_cast<size_t>(y * 320 + xf / 512)] = static_cast<u8>(9 + (y & 1));
        }
    }
    return picture;
}

class draw_rope_lines_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_i32(ts::view_origin_x, 200);
        write_i32(ts::view_origin_y, 100);
    }
    static std::vector<u8> picture() {
        std::vector<u8> out(work_buffer::size);
        std::memcpy(out.data(), guest_ptr(work_buffer::first), work_buffer::size);
        return out;
    }
    void draw(const line_case& c, i32 rope_state, i32 cord_state) {
        std::memset(guest_ptr(work_buffer::first), background, work_buffer::size);
        write_i32(lt::line_end_x, c.end_x);
        write_i32(lt::line_end_y, c.end_y);
        write_i32(lt::line_far_x, c.far_x);
        write_i32(lt::line_far_y, c.far_y);
        write_i32(ts::zoom, c.zoom);
        write_i32(lt::cord_draw_shift, c.shift);
        write_i32(lt::rope_state, rope_state);
        write_i32(lt::cord_state, cord_state);
        ASSERT_TRUE(call_guest(draw_rope_lines));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(draw_rope_lines_test, the_line_equals_an_independent_walk) {
    const line_case cases[] = {
        {"x-major", 300 * 512 + 100, 180 * 512 + 300, 250 * 512 + 7, 160 * 512, 0x10000, 0},
        {"x-major leftward", 250 * 512, 160 * 512, 400 * 512 + 511, 190 * 512 + 20, 0x10000, 0},
        {"y-major", 260 * 512 + 5, 250 * 512, 250 * 512, 110 * 512 + 400, 0x10000, 0},
        {"y-major upward", 260 * 512, 110 * 512, 300 * 512, 250 * 512, 0x10000, 0},
        {"diagonal", 300 * 512, 200 * 512, 260 * 512, 160 * 512, 0x10000, 0},
        {"leaves the view", 100 * 512, 50 * 512, 600 * 512, 350 * 512, 0x10000, 0},
        {"zoomed out", 500 * 512, 300 * 512, 250 * 512, 120 * 512, 0x20000, 0},
        {"zoomed in", 230 * 512, 140 * 512, 215 * 512, 110 * 512, 0x8000, 0},
        {"cord shift right", 300 * 512, 200 * 512, 300 * 512, 150 * 512, 0x10000, 3},
        {"cord shift left", 300 * 512, 200 * 512, 300 * 512, 150 * 512, 0x10000, -3},
        {"long x-major zoomed out", 600 * 512, 140 * 512, 450 * 512, 135 * 512, 0x20000, 0},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        draw(c, c.shift != 0 ? 0 : 2, c.shift != 0 ? 2 : 0);
        const std::vector<u8> want = expected_picture(c, 200, 100);
        const std::vector<u8> got = picture();
        EXPECT_TRUE(got == want);
        u32 drawn = 0;
        for (u32 i = 0; i < work_buffer::size; ++i) drawn += got[i] != background;
        // Two blank pictures would also be equal, so the line must really have left pixels.
        EXPECT_GT(drawn, 10u);
        for (u32 i = 168 * 320; i < work_buffer::size; ++i) ASSERT_EQ(got[i], background);
    }
}

TEST_F(draw_rope_lines_test, the_far_end_s_pixel_is_drawn_and_the_creature_s_is_not) {
    const line_case c{"short", 210 * 512, 105 * 512, 205 * 512, 105 * 512, 0x10000, 0};
    // Rope state 1 draws as well. With the origin at (200, 100) the line runs from column 5 to
    // column 10 of row 5, and column 10 is the end left out.
    draw(c, 1, 0);
    const std::vector<u8> got = picture();
    EXPECT_EQ(got[5 * 320 + 5], 10);
    EXPECT_EQ(got[5 * 320 + 9], 10);
    EXPECT_EQ(got[5 * 320 + 10], background);
    EXPECT_EQ(got[5 * 320 + 6], 9);
}

TEST_F(draw_rope_lines_test, no_line_without_an_end_a_state_or_a_length) {
    const line_case c{"plain", 300 * 512, 200 * 512, 250 * 512, 150 * 512, 0x10000, 0};
    struct quiet_case {
        line_case line;
        i32 rope, cord;
    };
    // In the last case 301 - 200 and 300 - 200 both halve to 50 and the rows to 70, so the ends
    // share one pixel although they are more than a pixel apart. The first case shows that cord
    // state 1 draws nothing.
    const quiet_case cases[] = {
        {c, 0, 1},
        {{"no end", 0, 200 * 512, 250 * 512, 150 * 512, 0x10000, 0}, 1, 0},
        {{"one pixel", 300 * 512 + 5, 200 * 512, 300 * 512 + 500, 200 * 512 + 9, 0x10000, 0}, 2, 0},
        {{"one column when zoomed", 301 * 512, 240 * 512 + 3, 300 * 512, 240 * 512, 0x20000, 0}, 2, 0},
    };
    for (const quiet_case& q : cases) {
        SCOPED_TRACE(q.line.name);
        draw(q.line, q.rope, q.cord);
        EXPECT_TRUE(picture() == std::vector<u8>(work_buffer::size, background));
    }
}

}  // namespace
