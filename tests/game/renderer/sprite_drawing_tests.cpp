// The sprite queue, world sprites at 1:1 and zoomed, clipped images and the
// screen copy. The see-through rectangle copies of the video primitives are
// doubles that copy as those routines are relied on to.
#include <algorithm>
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "game/renderer/entries.h"
#include "game/renderer/sprite_queue.h"
#include "game/video_primitives/entries.h"
#include "host/devices/vga.h"
#include "tests/support/game_fixture.h"
#include "tests/support/picture_files.h"
#include "tests/support/work_buffer_pictures.h"
#include "tests/support/shell_commands.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;

constexpr u32 sheet = 0x300000;  // sprite sheet, rows of 320

// copy_rect_see_through: EAX source, EDX target, EBX width, ECX height.
void copy_see_through(const recorded_call& call) {
    const guest_registers& r = call.registers;
    for (u32 y = 0; y < r.ecx; ++y)
        for (u32 x = r.ebx; x-- > 0;) {
            const u8 b = mem_read8(r.eax + 320 * y + x);
            if (b < 0x80) mem_write8(r.edx + 320 * y + x, b);
        }
}

// copy_rect_scaled_see_through: source, target, width, height, step.
void copy_scaled_see_through(const recorded_call& call) {
    const u32* a = call.arguments;
    for (u32 j = 0; j < a[3]; ++j)
        for (u32 i = 0; i < a[2]; ++i) {
            const u8 b =
                mem_read8(a[0] + 320 * static_cast<u32>(u64{j} * a[4] >> 16) + static_cast<u32>(u64{i} * a[4] >> 16));
            if (b < 0x80) mem_write8(a[1] + 320 * j + i, b);
        }
}

class sprite_drawing_test : public game_fixture {
protected:
    // Being fixture members, the doubles are made anew for each test, so the absolute call counts
    // checked below start from 0.
    recording_double plain{copy_rect_see_through, 0, copy_see_through};
    recording_double scaled{copy_rect_scaled_see_through, 0, copy_scaled_see_through};

    void SetUp() override {
        game_fixture::SetUp();
        // 0x10000 is 1.0 in 16.16, which selects the 1:1 path and its plain copy; the zoom tests
        // overwrite it.
        mem_write32(turn::zoom, 0x10000);
    }
    // A 16 x 16 sprite at sheet column 16 n: colour c, a see-through corner
    // of 0x80 and 0xC0 bytes.
    static u32 make_sprite(u32 n, u8 colour) {
        const u32 image = sheet + 16 * n;
        for (u32 y = 0; y < 16; ++y)
            for (u32 x = 0; x < 16; ++x)
                mem_write8(image + 320 * y + x, x + y < 4 ? (x % 2 ? 0xc0 : 0x80) : static_cast<u8>(colour + x % 4));
        return image;
    }
    // Four arguments go in registers and the height on the stack, which is the 4 bytes given to
    // call_guest. A failed ASSERT_TRUE leaves only this helper; the calling test carries on.
    static void queue(u32 image, i32 x, i32 y, i32 w, i32 h) {
        push32(static_cast<u32>(h));
        regs.eax = image;
        regs.edx = static_cast<u32>(x);
        regs.ebx = static_cast<u32>(y);
        regs.ecx = static_cast<u32>(w);
        ASSERT_TRUE(call_guest(queue_sprite, 4));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.ebx, static_cast<u32>(y));
        EXPECT_EQ(regs.ecx, static_cast<u32>(w));
    }
};

// The view as the sprites should leave it, drawn by ImageMagick from the
// same rectangles: background 0, each sprite's colour where it is opaque.
TEST_F(sprite_drawing_test, queued_sprites_overlap_first_on_top_and_clip_to_the_view) {
    // With the origin at (100, 50), a world position minus the origin is the view position noted
    // beside each sprite.
    mem_write32(turn::view_origin_x, 100);
    mem_write32(turn::view_origin_y, 50);
    const u32 a = make_sprite(0, 0x10), b = make_sprite(1, 0x20), c = make_sprite(2, 0x30), d = make_sprite(3, 0x28);
    queue(a, 110, 60, 16, 16);  // view (10, 10)
    queue(b, 118, 66, 16, 16);  // view (18, 16), under a
    queue(c, 95, 210, 16, 16);  // view (-5, 160): left and bottom cut
    queue(d, 410, 45, 16, 16);  // view (310, -5): right and top cut
    EXPECT_EQ(mem_read32(frame_globals_block::sprite_queue_count), 4u);
    fill_guest_memory(0, work_buffer::first, work_buffer::size);
    // Taken after the sprites are queued and the buffer is cleared, so that only writes of the
    // drawing itself are counted.
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    const guest_registers before = regs;
    ASSERT_TRUE(call_guest(draw_sprite_queue));
    EXPECT_EQ(regs.ebx, before.ebx);
    EXPECT_EQ(regs.ecx, before.ecx);
    EXPECT_EQ(regs.edx, before.edx);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(frame_globals_block::sprite_queue_count), 0u);
    // Drawing may touch the 168 view rows, the queue's count and 256 bytes of stack below esp. A
    // write to the buffer's rows below the view would be reported.
    EXPECT_EQ(
        snapshot.writes_outside(
            {{work_buffer::first, 320 * 168}, {frame_globals_block::sprite_queue_count, 4}, {regs.esp - 256, 256}}),
        "");
    ASSERT_EQ(plain.count(), 4u);
    // d lies 5 rows above the view, so its copy starts 5 source rows down.
    EXPECT_EQ(plain.calls()[0].registers.eax,
              d + 320 * 5);  // the last queued first

    // Each sprite column is one colour from row 4 - x down, clipped to the
    // view; the sprites queued last are drawn first.
    struct placed {
        int x, y;
        u8 colour;
    };
    std::string draw;
    // Listed from last queued to first, because later rectangles cover earlier ones: a must end up
    // over b where they share view columns 18 to 25 and rows 16 to 25.
    for (const placed& p : {placed{310, -5, 0x28}, {-5, 160, 0x30}, {18, 16, 0x20}, {10, 10, 0x10}})
        for (int x = 0; x < 16; ++x) {
            // The corner is see-through where x + y < 4, so column x is opaque from row 4 - x.
            // Column 0 of a starts at view row 14; column 0 of d would start at -1 and is cut to
            // 0; the columns of c would end at 175 and are cut to 167.
            const int vx = p.x + x, top = std::max(p.y + std::max(0, 4 - x), 0), bottom = std::min(p.y + 15, 167);
            if (vx < 0 || vx >= 320 || top > bottom) continue;
            const u8 v = static_cast<u8>(p.colour + x % 4);
            draw += rectangle({v, v, v}, vx, top, vx, bottom);
        }
    // Palette index i as the grey of DAC value i; the see-through corner shows
    // the background.
    EXPECT_EQ(work_buffer_differs_from("sprites", draw), 0);
}

TEST_F(sprite_drawing_test, zoomed_sprites_scale_and_clip) {
    struct zoom_case {
        i32 zoom, x, y;
        u32 target_x, target_y, width, height, skipped_columns;
    };
    // Positions and sizes are divided by the zoom and rounded toward zero: at 0x18000, 100 becomes
    // 66 and a width of 16 becomes 10. At 0x20000, x = -6 lands on -3, which drops 3 of 8 target
    // columns and skips 6 source columns. x = -1 rounds to 0, so nothing is cut.
    const zoom_case cases[] = {
        {0x20000, 100, 50, 50, 25, 8, 8, 0},   {0x8000, 100, 50, 200, 100, 32, 32, 0},
        {0x18000, 100, 50, 66, 33, 10, 10, 0}, {0x20000, -6, 50, 0, 25, 5, 8, 6},
        {0x20000, -1, 50, 0, 25, 8, 8, 0},
    };
    const u32 image = make_sprite(0, 0x10);
    for (const zoom_case& c : cases) {
        mem_write32(turn::zoom, static_cast<u32>(c.zoom));
        push_arguments({16, 16});
        regs.eax = image;
        regs.edx = work_buffer::first;
        regs.ebx = static_cast<u32>(c.x);
        regs.ecx = static_cast<u32>(c.y);
        // The double keeps the calls of earlier cases, so each case checks for exactly one more
        // and reads the newest.
        const u32 calls = scaled.count();
        ASSERT_TRUE(call_guest(draw_world_sprite, 8));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(scaled.count(), calls + 1);
        const u32* a = scaled.calls().back().arguments;
        EXPECT_EQ(a[0], image + c.skipped_columns) << c.zoom << " " << c.x;
        EXPECT_EQ(a[1], work_buffer::first + 320 * c.target_y + c.target_x);
        EXPECT_EQ(a[2], c.width);
        EXPECT_EQ(a[3], c.height);
        // The zoom itself is the source step per target pixel.
        EXPECT_EQ(a[4], static_cast<u32>(c.zoom));
    }
    // An offset beyond 16 bits cannot be scaled: the sprite is dropped.
    mem_write32(turn::zoom, 0x20000);
    push_arguments({16, 16});
    // 40000 is past 32767, the largest signed 16-bit value. The count below stays at the five
    // calls of the table.
    regs.ebx = 40000;
    regs.ecx = 10;
    ASSERT_TRUE(call_guest(draw_world_sprite, 8));
    EXPECT_EQ(scaled.count(), 5u);
}

// On Windows the fatal error waits in its message box, so the death test
// runs on the native side only.
#if !defined(_WIN32)
using sprite_drawing_death_test = sprite_drawing_test;

TEST_F(sprite_drawing_death_test, a_zoom_of_0_is_the_guests_divide_error) {
    // In this style the child process runs the test again from its start, so the set-up and the
    // register values below are in place there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mem_write32(turn::zoom, 0);
    push_arguments({16, 16});
    regs.eax = make_sprite(0, 0x10);
    regs.edx = work_buffer::first;
    regs.ebx = 100;
    regs.ecx = 50;
    // The dividend is x in 16.16: 100 << 16 is 0x00640000, the eax of the message, with edx as its
    // empty upper half.
    EXPECT_EXIT((void)call_guest(draw_world_sprite, 8), ::testing::ExitedWithCode(3),
                "divide error \\(eax=00640000 edx=00000000\\)");
}
#endif

TEST_F(sprite_drawing_test, the_1_1_clip_cuts_columns_and_rows) {
    struct clip_case {
        i32 x, y;
        u32 calls, source_offset, target_x, target_y, width, height;
    };
    // The view is 320 x 168. x = -5 skips 5 source columns and leaves 11; x = 310 leaves 10; y =
    // 160 leaves 8 rows; y = -3 skips 3 source rows, 3 * 320 = 960 bytes, and leaves 13. At x =
    // -16 the last column is at -1, so no copy is made.
    const clip_case cases[] = {
        {0, 10, 1, 0, 0, 10, 16, 16},    {-5, 10, 1, 5, 0, 10, 11, 16}, {310, 10, 1, 0, 310, 10, 10, 16},
        {20, 160, 1, 0, 20, 160, 16, 8}, {-16, 10, 0, 0, 0, 0, 0, 0},   {20, -3, 1, 960, 20, 0, 16, 13},
    };
    for (const clip_case& c : cases) {
        push_arguments({16, 16});
        regs.eax = sheet;
        regs.edx = work_buffer::first;
        regs.ebx = static_cast<u32>(c.x);
        regs.ecx = static_cast<u32>(c.y);
        const u32 before = plain.count();
        ASSERT_TRUE(call_guest(draw_world_sprite, 8));
        ASSERT_EQ(plain.count() - before, c.calls) << c.x << "," << c.y;
        // Without a call, the newest record would belong to an earlier case.
        if (!c.calls) continue;
        const guest_registers& r = plain.calls().back().registers;
        EXPECT_EQ(r.eax, sheet + c.source_offset);
        EXPECT_EQ(r.edx, work_buffer::first + 320 * c.target_y + c.target_x);
        EXPECT_EQ(r.ebx, c.width);
        EXPECT_EQ(r.ecx, c.height);
    }
}

TEST_F(sprite_drawing_test, a_full_queue_drops_further_sprites) {
    // Marks the place just past the last usable entry, so that a 256th sprite written there would
    // be seen.
    fill_guest_memory(0x5a, sprite_queue_entry::at(255), 64);
    // Each sprite gets its own address, which tells the entries apart: entry 254 must hold sheet +
    // 254, and the sprites for n = 255 to 257 must leave no trace.
    for (u32 n = 0; n < 258; ++n) queue(sheet + n, static_cast<i32>(n), 2, 3, 4);
    EXPECT_EQ(mem_read32(frame_globals_block::sprite_queue_count), 255u);
    EXPECT_EQ(mem_read32(sprite_queue_entry::at(254) + sprite_queue_entry::sprite), sheet + 254);
    EXPECT_EQ(mem_read32(sprite_queue_entry::at(254) + sprite_queue_entry::height), 4u);
    EXPECT_EQ(read_guest_bytes(sprite_queue_entry::at(255), 64), std::vector<u8>(64, 0x5a));
}

TEST_F(sprite_drawing_test, clipped_images_keep_only_0x80_see_through) {
    // Column 2 is the see-through value and column 3 the first one above it. This routine must
    // copy 0x81, where the copies used for world sprites skip it.
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 20; ++x) mem_write8(sheet + 320 * y + x, x == 2 ? 0x80 : x == 3 ? 0x81 : 0x10 + x);
    struct clip_case {
        i32 x, y, w, h;
        u32 first_row, last_row, first_column, columns;
    };
    // Rows 161 to 167 just fit the view, and from 165 only three are left. x = -3 leaves 17
    // columns, the first of them source column 3. The last three cases lie just past the right,
    // bottom and left edges and must draw nothing.
    const clip_case cases[] = {{44, 161, 20, 7, 161, 167, 44, 20}, {44, 165, 20, 7, 165, 167, 44, 20},
                               {-3, 10, 20, 7, 10, 16, 0, 17},     {320, 10, 20, 7, 0, 0, 0, 0},
                               {10, 168, 20, 7, 0, 0, 0, 0},       {-20, 10, 20, 7, 0, 0, 0, 0}};
    for (const clip_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        fill_guest_memory(0xee, work_buffer::first, work_buffer::size);
        push_arguments({320, 320, static_cast<u32>(c.h), static_cast<u32>(c.w)});
        regs.eax = sheet;
        regs.edx = work_buffer::first;
        regs.ebx = static_cast<u32>(c.x);
        regs.ecx = static_cast<u32>(c.y);
        ASSERT_TRUE(call_guest(draw_sprite_clipped, 16));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        // All 200 buffer rows are compared, so drawing into rows 168 to 199, below the view, fails
        // as well.
        for (u32 y = 0; y < 200; ++y)
            for (u32 x = 0; x < 320; ++x) {
                u8 expected = 0xee;
                if (c.columns && y >= c.first_row && y <= c.last_row && x >= c.first_column &&
                    x < c.first_column + c.columns) {
                    // For a negative x the unsigned subtraction wraps to the right column: 0 -
                    // (-3) gives 3.
                    const u32 column = x - static_cast<u32>(c.x);
                    expected = column == 2 ? 0xee : column == 3 ? 0x81 : static_cast<u8>(0x10 + column);
                }
                ASSERT_EQ(mem_read8(work_buffer::first + 320 * y + x), expected) << x << "," << y;
            }
    }
}

TEST_F(sprite_drawing_test, sprite_rows_copy_with_their_own_strides_and_skip_only_0x80) {
    // copy_sprite_rows on its own: strides other than the screen's, a width
    // or height of 0 (or a negative one) copies nothing.
    constexpr u32 source = 0x300000, target = 0x310000;
    constexpr u32 source_stride = 7, target_stride = 11;
    // Every fifth byte is 0x80 and the others run from 0x81 up to 0xc0, so all bytes but 0x80 have
    // to be copied although none is below 0x80.
    for (u32 i = 0; i < 64; ++i) mem_write8(source + i, i % 5 == 1 ? 0x80 : static_cast<u8>(0x81 + i));
    struct rows_case {
        i32 width, height;
    } const cases[] = {{5, 3}, {1, 1}, {0, 3}, {5, 0}, {5, -1}};
    for (const rows_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        fill_guest_memory(0xee, target, 64);
        // The range covers source and target, so a write to the source is reported too.
        guest_memory_snapshot snapshot(0x300000, 0x320000);
        push_arguments({target_stride, source_stride});
        regs.eax = source;
        regs.edx = target;
        regs.ebx = static_cast<u32>(c.width);
        regs.ecx = static_cast<u32>(c.height);
        ASSERT_TRUE(call_guest(copy_sprite_rows, 8));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        // Negative sizes count as 0 here; read as unsigned, a height of -1 would be a huge row
        // count.
        const i32 rows = std::max(c.height, 0), columns = std::max(c.width, 0);
        std::vector<u8> expected(64, 0xee);
        for (i32 y = 0; y < rows; ++y)
            for (i32 x = 0; x < columns; ++x) {
                const u8 pixel = mem_read8(source + source_stride * static_cast<u32>(y) + static_cast<u32>(x));
                // Row 1 goes from source offset 7 to target offset 11: the byte 0x88 lands there,
                // and target bytes 5 to 10 between the rows keep 0xee.
                if (pixel != 0x80) expected[target_stride * static_cast<u32>(y) + static_cast<u32>(x)] = pixel;
            }
        EXPECT_EQ(read_guest_bytes(target, 64), expected);
        EXPECT_EQ(snapshot.writes_outside({{target, 64}}), "");
    }
}

TEST_F(sprite_drawing_test, the_screen_copy_writes_video_memory_last_dword_first) {
    reset_vga();
    vga_set_mode(0x13);
    // The row term keeps rows apart: 4 * 320 * 7 is a multiple of 256, so without it every fourth
    // row would be the same.
    for (u32 i = 0; i < work_buffer::size; ++i) mem_write8(work_buffer::first + i, static_cast<u8>(i * 7 + i / 320));
    regs.eax = work_buffer::first;
    regs.edx = 0xa0000;
    cycle_budget = 100000;
    ASSERT_TRUE(call_guest(copy_screen_buffer));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    // Both pointers walk down by 4 and end one dword below their start, which shows that the dword
    // at offset 0 went last.
    EXPECT_EQ(regs.eax, work_buffer::first - 4);
    EXPECT_EQ(regs.edx, 0xa0000u - 4);
    // One cycle is charged per dword: 320 * 200 / 4 = 16000.
    EXPECT_EQ(cycle_budget, 100000 - 16000);
    EXPECT_EQ(read_guest_bytes(0xa0000, work_buffer::size), read_guest_bytes(work_buffer::first, work_buffer::size));
}

}  // namespace
