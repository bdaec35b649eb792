// The rectangle copies (see-through, scaled see-through, zero key) and the
// 8x8 glyph blitter over guest buffers, and glyphs blitted onto the mode-13h
// screen compared with ImageMagick's drawing.
#include <string>
#include <vector>

#include "game/video_primitives/entries.h"
#include "tests/game/video_primitives/video_primitives_fixture.h"
#include "tests/support/picture_files.h"

namespace {

using namespace krnx;

class rectangle_copies_test : public video_primitives_fixture {
protected:
    u32 see_through(u32 width, u32 height) {
        regs.eax = source_buffer;
        regs.edx = target_buffer;
        regs.ebx = width;
        regs.ecx = height;
        return run_counting(copy_rect_see_through);
    }
    // Pushes the arguments as the sprite drawer does and removes them after.
    // Returns the countdowns; `height_after` gets the height argument's value.
    u32 scaled(u32 width, u32 height, u32 step, u32* height_after = nullptr) {
        // The source is pushed last and so lies at ESP, with target, width, height and step above
        // it at 4, 8, 12 and 16.
        push_arguments({step, height, width, target_buffer, source_buffer});
        const u32 countdowns = run_counting(copy_rect_scaled_see_through);
        // The routine counts the rows down in the argument itself, so the slot is read before the
        // 20 bytes of arguments are taken off the stack.
        if (height_after) *height_after = mem_read32(regs.esp + 12);
        regs.esp += 20;
        return countdowns;
    }
    // ECX is not a size here: the block is ten pixels wide whatever it holds, and it must be 0 for
    // anything to be drawn.
    u32 zero_key(u32 rows, u32 ecx) {
        regs.eax = source_buffer;
        regs.edx = target_buffer;
        regs.ebx = rows;
        regs.ecx = ecx;
        return run_counting(copy_rect_zero_key);
    }
};

TEST_F(rectangle_copies_test, see_through_bytes_keep_the_target) {
    // Bytes from 0x80 up are the see-through ones. 0x7f is the highest that is copied, and 0 is
    // copied like any other colour.
    const u8 source[] = {0x7f, 0x80, 0xff, 0x00};
    const u8 target[] = {1, 2, 3, 4};
    write_guest_bytes(source_buffer, source, 4);
    write_guest_bytes(target_buffer, target, 4);
    see_through(4, 1);
    EXPECT_EQ(read_guest_bytes(target_buffer, 4), (std::vector<u8>{0x7f, 2, 3, 0}));
}

TEST_F(rectangle_copies_test, see_through_copies_the_rectangle_and_counts_per_pixel) {
    struct rect_case {
        u32 width, height, countdowns;
    };
    // The count is one less than the pixels, 5 x 3 - 1 = 14, and 0 for a rectangle with no width
    // or no height.
    for (const rect_case c : {rect_case{0, 3, 0}, rect_case{5, 0, 0}, rect_case{1, 1, 0}, rect_case{5, 3, 14}}) {
        fill_pattern(source_buffer, 320 * 4, c.width);
        fill_guest_memory(0x11, target_buffer, 320 * 4);
        guest_memory_snapshot snapshot;
        EXPECT_EQ(see_through(c.width, c.height), c.countdowns) << c.width << "x" << c.height;
        for (u32 y = 0; y < c.height && c.width; ++y) {
            for (u32 x = 0; x < c.width; ++x) {
                const u8 s = mem_read8(source_buffer + 320 * y + x);
                EXPECT_EQ(mem_read8(target_buffer + 320 * y + x), s < 0x80 ? s : 0x11);
            }
        }
        EXPECT_EQ(snapshot.writes_outside({{target_buffer, 320 * 3}, {regs.esp - 36, 36}}), "");
    }
}

TEST_F(rectangle_copies_test, scaled_copy_steps_through_the_source_in_both_directions) {
    struct step_case {
        u32 step, width, height, countdowns;
    };
    // Steps are 16.16 fixed point, source pixels per target pixel: 1.5, 0.5 and 1. The last two
    // count the pixels less one, 7 x 3 - 1 = 20 and 6 x 5 - 1 = 29; at 1.5 the count is 21, two
    // above 5 x 4 - 1.
    for (const step_case c :
         {step_case{0x18000, 5, 4, 21}, step_case{0x8000, 7, 3, 20}, step_case{0x10000, 6, 5, 29}}) {
        fill_pattern(source_buffer, 320 * 8, c.step >> 12);
        fill_guest_memory(0x22, target_buffer, 320 * 8);
        u32 height_after = 1;
        EXPECT_EQ(scaled(c.width, c.height, c.step, &height_after), c.countdowns) << std::hex << c.step;
        EXPECT_EQ(height_after, 0u);
        for (u32 j = 0; j < 8; ++j)
            for (u32 i = 0; i < 320; ++i) {
                u8 expected = 0x22;
                if (i < c.width && j < c.height) {
                    // With 0x18000, target column 3 gives 0x48000, whose whole part is 4, so the
                    // columns read are 0, 1, 3, 4 and 6. With 0x8000 they are 0, 0, 1, 1, 2, 2 and
                    // 3.
                    const u8 s = mem_read8(source_buffer + 320 * (j * c.step >> 16) + (i * c.step >> 16));
                    if (s < 0x80) expected = s;
                }
                ASSERT_EQ(mem_read8(target_buffer + 320 * j + i), expected)
                    << std::hex << c.step << " " << i << "," << j;
            }
    }
}

TEST_F(rectangle_copies_test, scaled_copy_at_one_to_one_equals_the_plain_copy) {
    fill_pattern(source_buffer, 320 * 12, 3);
    fill_guest_memory(0x33, target_buffer, 320 * 12);
    see_through(17, 11);
    const std::vector<u8> plain = read_guest_bytes(target_buffer, 320 * 12);
    // Without a fresh fill the first copy's pixels would still be there, and the comparison would
    // pass even if the scaled copy drew nothing.
    fill_guest_memory(0x33, target_buffer, 320 * 12);
    scaled(17, 11, 0x10000);
    EXPECT_EQ(read_guest_bytes(target_buffer, 320 * 12), plain);
}

TEST_F(rectangle_copies_test, scaled_copy_of_an_empty_rectangle_keeps_its_height) {
    fill_pattern(source_buffer, 320 * 4, 1);
    for (const u32 width : {0u, 4u}) {
        guest_memory_snapshot snapshot;
        // One of the two sizes is 0 in each pass: 0 x 3, then 4 x 0. A height that comes back as 3
        // shows that an empty width is noticed before the countdown of rows begins.
        const u32 height = width ? 0 : 3;
        u32 height_after = 0;
        EXPECT_EQ(scaled(width, height, 0x18000, &height_after), 0u);
        EXPECT_EQ(height_after, height);
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 96, 96}}), "");
    }
}

TEST_F(rectangle_copies_test, the_glyph_blitter_copies_all_64_bytes_and_nothing_else) {
    fill_pattern(source_buffer, 480 * 8, 4);
    fill_guest_memory(0x44, target_buffer, 640 * 8);
    guest_memory_snapshot snapshot;
    regs.eax = source_buffer;
    regs.edx = target_buffer;
    EXPECT_EQ(run_counting(blit_glyph_8x8), 0u);
    // Source rows are 480 bytes apart and target rows 640. No byte value is see-through here.
    for (u32 r = 0; r < 8; ++r) {
        EXPECT_EQ(read_guest_bytes(target_buffer + 640 * r, 8), read_guest_bytes(source_buffer + 480 * r, 8)) << r;
    }
    EXPECT_EQ(snapshot.writes_outside({{target_buffer, 8},
                                       {target_buffer + 640, 8},
                                       {target_buffer + 1280, 8},
                                       {target_buffer + 1920, 8},
                                       {target_buffer + 2560, 8},
                                       {target_buffer + 3200, 8},
                                       {target_buffer + 3840, 8},
                                       {target_buffer + 4480, 8},
                                       {regs.esp - 36, 36}}),
              "");
}

// Glyphs of a font sheet blitted straight onto the mode-13h screen: the 640
// stride puts glyph row r on screen row 2r, the odd rows keep their colour.
TEST_F(rectangle_copies_test, glyphs_on_the_screen_match_imagemagick) {
    set_mode_13h();
    fill_guest_memory(15, 0xa0000, 64000);
    // Colours 0, 0x85 and 0xff are among them because the other copies leave out one or another of
    // these, and the glyph copy must draw them.
    const std::vector<painted_rect> glyphs = {
        {0x00, 0, 0, 7, 7},  {4, 2, 1, 5, 6},   {0x85, 8, 0, 15, 7},
        {0xff, 8, 3, 12, 4}, {2, 16, 0, 23, 7}, {0, 20, 0, 20, 7},
    };
    paint_rects(source_buffer, 480, glyphs);
    const u32 cells[] = {0, 1, 2, 1};  // glyph per screen cell
    for (u32 cell = 0; cell < 4; ++cell) {
        regs.eax = source_buffer + 8 * cells[cell];
        regs.edx = 0xa0000 + 320 * 20 + 8 * cell + 16;
        ASSERT_TRUE(call_guest(blit_glyph_8x8));
    }
    std::vector<painted_rect> expected_rects;
    for (u32 cell = 0; cell < 4; ++cell)
        for (const painted_rect& g : glyphs) {
            // Each rectangle lies within one 8-pixel cell of the sheet, so its left edge is enough
            // to tell the glyph.
            if (g.x0 / 8 != static_cast<int>(cells[cell])) continue;
            // The rectangle {4, 2, 1, 5, 6} in screen cell 0 goes to columns 18 to 21, and its row
            // 1 to screen row 22. Each glyph row becomes a rectangle one row high, which leaves
            // the row below it in the background colour.
            const int x = 16 + 8 * static_cast<int>(cell) + g.x0 % 8, width = g.x1 - g.x0;
            for (int y = g.y0; y <= g.y1; ++y)
                expected_rects.push_back({g.index, x, 20 + 2 * y, x + width, 20 + 2 * y});
        }
    const std::string folder = make_test_folder("glyphs");
    const std::string built = folder + "/built.png", expected = folder + "/expected.png";
    ASSERT_TRUE(write_shown_frame(built));
    const std::vector<painted_rect> background = {{15, 0, 0, 319, 199}};
    // +antialias switches smoothing off, so edges keep their exact colours. The background comes
    // first because later rectangles paint over earlier ones.
    ASSERT_EQ(0, run_command("convert -size 320x200 xc:black +antialias" + drawn_rects(background) +
                             drawn_rects(expected_rects) + " PNG24:'" + expected + "'"));
    EXPECT_EQ(count_differing_pixels(built, expected), 0);
}

TEST_F(rectangle_copies_test, zero_key_block_is_ten_pixels_wide_and_keeps_zero_bytes) {
    fill_guest_memory(0, source_buffer, 320 * 10);
    // Here 0 is the value that keeps the target, while 0x80 and 0xff are drawn. The two 9s in
    // columns 10 and 11 would show up if the block were wider than ten.
    const u8 row[] = {0, 0, 5, 0, 0, 6, 0x80, 0xff, 1, 1, 9, 9};
    for (u32 y = 0; y < 10; ++y) write_guest_bytes(source_buffer + 320 * y, row, sizeof row);
    fill_pattern(target_buffer, 320 * 11, 5);
    const std::vector<u8> before = read_guest_bytes(target_buffer, 320 * 11);
    EXPECT_EQ(zero_key(10, 0), 9u);
    std::vector<u8> expected = before;
    for (u32 y = 0; y < 10; ++y)
        for (u32 x = 0; x < 10; ++x)
            if (row[x]) expected[320 * y + x] = row[x];
    EXPECT_EQ(read_guest_bytes(target_buffer, 320 * 11), expected);
}

TEST_F(rectangle_copies_test, zero_key_block_without_rows_or_with_ecx_set_draws_nothing) {
    struct count_case {
        u32 rows, ecx;
    };
    fill_pattern(source_buffer, 320 * 4, 6);
    // The first case has rows to draw and is stopped by ECX alone. 0xffffffff is -1 as a signed
    // number and draws nothing, like 0 rows.
    for (const count_case c : {count_case{10, 1}, count_case{0, 0}, count_case{0xffffffff, 0}}) {
        guest_memory_snapshot snapshot;
        EXPECT_EQ(zero_key(c.rows, c.ecx), 0u);
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 36, 36}}), "");
    }
}

}  // namespace
