// The page laid over the view through the real zero-key overlay at the slide
// offsets of a page coming in, in place, leaving (from a negative offset as
// well), with see-through zero bytes; the pointer drawn through the real
// clipped sprite copy, clipped at the view's corner and hidden while a name
// is typed; the page start; the pointer's motion and clamps; the string hash.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/renderer/work_buffer.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace fg = frame_globals_block;

// The page's own colours run from 1 to 168, one for each row, so 0xee (238) and 0xf0 (240) can't
// be mistaken for page pixels, and one byte of the view tells whether playfield, page or pointer
// is on top there. 0x80 is 128, also the colour of page row 127, so tests must not take it for a
// mark of the pointer.
constexpr u8 playfield = 0xee, pointer_colour = 0xf0, see_through_pointer = 0x80;
constexpr u32 pointer_image = sprite_files::sprite_at(272, 545);

// Page row r is coloured r + 1; every 7th column of every row is 0.
u8 page_pixel(u32 x, u32 y) { return x % 7 == 3 ? 0 : static_cast<u8>(y + 1); }

// SetUp lays out page, playfield and pointer image in guest memory, draw runs draw_menu once on
// them, and view_rows and pointer_pixels turn the resulting work buffer into numbers a test can
// compare. The work buffer is filled only in SetUp, so a test that draws more than once must
// refill it where leftovers would matter.
class draw_menu_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        std::vector<u8> page(menu_buffer::size);
        for (u32 y = 0; y < menu_buffer::height; ++y)
            for (u32 x = 0; x < menu_buffer::width; ++x) page[menu_buffer::width * y + x] = page_pixel(x, y);
        write_guest_bytes(menu_buffer::first, page.data(), menu_buffer::size);
        fill_guest_memory(playfield, work_buffer::first, work_buffer::size);
        // The pointer: a 16 x 14 block of one colour with a see-through
        // column, inside the sprite sheet's lines of 320.
        for (u32 y = 0; y < 14; ++y)
            for (u32 x = 0; x < 16; ++x)
                mem_write8(pointer_image + 320 * y + x, x == 4 ? see_through_pointer : pointer_colour);
        mem_write32(game_options_block::menu_open_flag, 1);
    }

    // The default pointer position keeps the whole 16 x 14 image inside the view and clear of
    // column 0, which view_rows reads to identify a row.
    void draw(i32 offset, u32 shown, u32 x = 100, u32 y = 60) {
        mem_write32(ms::slide_offset, static_cast<u32>(offset));
        mem_write32(ms::slide_in, shown);
        mem_write32(ms::pointer_x, x);
        mem_write32(ms::pointer_y, y);
        // Guard bytes around the work buffer show a stray row.
        fill_guest_memory(0x11, work_buffer::first - 320 * 2, 320 * 2);
        fill_guest_memory(0x11, work_buffer::first + work_buffer::size, 320 * 2);
        // Taken after the test's own writes above, so that only what draw_menu writes counts as a
        // change. The guard rows lie outside the permitted ranges, so a row written too high or
        // too low is reported; the 256 bytes below ESP are left to the call's own stack use.
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 256;
        ASSERT_TRUE(call_guest(draw_menu));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_edi}));
        EXPECT_EQ(snapshot.writes_outside({{work_buffer::first, work_buffer::view_rows * 320}, {stack, 256}}), "");
    }

    // The page row shown on each view row (-1 = playfield), checked over the
    // whole row: page pixels, see-through columns and pointer excepted.
    std::vector<int> view_rows() const {
        // Column 0 is never a see-through column (0 % 7 is not 3), so its byte names the row: 6
        // means page row 5. The other columns must then agree with that row. One mismatch sets
        // -100, a value expected_rows doesn't produce in these tests, so a torn or shifted row
        // fails the comparison. Pointer pixels are accepted wherever they appear and need
        // pointer_pixels to check them.
        std::vector<int> rows;
        for (u32 y = 0; y < work_buffer::height; ++y) {
            const u32 first = mem_read8(work_buffer::at(0, y));
            int shown = first == playfield ? -1 : static_cast<int>(first) - 1;
            for (u32 x = 0; x < 320; ++x) {
                const u8 b = mem_read8(work_buffer::at(x, y));
                const u8 expected = shown < 0 || x % 7 == 3 ? playfield : page_pixel(x, static_cast<u32>(shown));
                if (b != expected && b != pointer_colour) shown = -100;
            }
            rows.push_back(shown);
        }
        return rows;
    }

    // With 5, 0, 163 view row 5 gets page row 0 and view row 167 gets page row 162, the rest
    // staying -1. A count of 0 gives playfield everywhere, whatever the first two arguments. The
    // rows must fit the work buffer's height, as the index isn't checked.
    static std::vector<int> expected_rows(int first_view_row, int first_page_row, int count) {
        std::vector<int> rows(work_buffer::height, -1);
        for (int i = 0; i < count; ++i) rows[static_cast<size_t>(first_view_row + i)] = first_page_row + i;
        return rows;
    }

    // Counts over the whole work buffer, so pointer pixels drawn below the view would be counted
    // as well. The see-through column doesn't add to the count.
    u32 pointer_pixels() const {
        u32 n = 0;
        for (u32 i = 0; i < work_buffer::size; ++i) n += mem_read8(work_buffer::first + i) == pointer_colour;
        return n;
    }
};

TEST_F(draw_menu_test, slides_lay_the_page_rows_at_the_offset_and_the_pointer_only_when_in_place) {
    struct slide_case {
        const char* name;
        i32 offset;
        u32 shown;
        int view_row, page_row, rows;
        u32 pointer;  // pixels of the pointer image drawn
    };
    // View row v shows page row v - offset in both directions: at -163 view row 0 shows page row
    // 163, and 168 - 163 = 5 rows are left; at 165 only page rows 0 to 2 fit. A whole pointer is
    // 16 columns less the see-through one, times 14 rows: 210 pixels.
    const slide_case cases[] = {
        {"coming in at -168: nothing", -168, 1, 0, 0, 0, 0},
        {"coming in at -163: the page's bottom 5 rows on top", -163, 1, 0, 163, 5, 0},
        {"in place: all 168 rows and the pointer", 0, 1, 0, 0, 168, 15 * 14},
        {"leaving at 5: page rows 0-162 on view rows 5-167", 5, 0, 5, 0, 163, 0},
        {"leaving at 165", 165, 0, 165, 0, 3, 0},
        {"left at 168: nothing", 168, 0, 0, 0, 0, 0},
        {"leaving from -20 (an idle start during the slide in): clipped to the view", -20, 0, 0, 20, 148, 0},
        {"leaving from -168", -168, 0, 0, 0, 0, 0},
        {"leaving from far below", -5000, 0, 0, 0, 0, 0},
    };
    for (const slide_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows the page doesn't cover, and its zero bytes, would otherwise still show the case
        // before.
        fill_guest_memory(playfield, work_buffer::first, work_buffer::size);
        draw(c.offset, c.shown);
        EXPECT_EQ(view_rows(), expected_rows(c.view_row, c.page_row, c.rows));
        EXPECT_EQ(pointer_pixels(), c.pointer);
    }
}

TEST_F(draw_menu_test, zero_bytes_of_the_page_keep_the_playfield_at_every_offset) {
    for (i32 offset : {-163, -80, 0, 5, 100}) {
        SCOPED_TRACE(offset);
        fill_guest_memory(playfield, work_buffer::first, work_buffer::size);
        // The pointer is put on rows 0 to 13 at the right. It is drawn only at offset 0, where row
        // 167 is examined, so it can't cover a tested pixel.
        draw(offset, offset <= 0 ? 1 : 0, 300, 0);
        // A page at a negative offset reaches the top of the view but not the bottom, one at a
        // positive offset the reverse; the row is chosen so that the page covers it. Columns 3 and
        // 311 both leave 3 when divided by 7 and are see-through, column 4 is not.
        const u32 y = offset < 0 ? 0 : 167;
        EXPECT_EQ(mem_read8(work_buffer::at(3, y)), playfield);
        EXPECT_EQ(mem_read8(work_buffer::at(311, y)), playfield);
        EXPECT_NE(mem_read8(work_buffer::at(4, y)), playfield);
    }
}

TEST_F(draw_menu_test, pointer_at_the_corner_shows_only_its_top_left_three_pixels) {
    // Of the pointer only columns 317 to 319 of row 167 lie inside the view. Its see-through
    // column would fall on 321, so all three pixels are solid.
    draw(0, 1, 317, 167);
    EXPECT_EQ(pointer_pixels(), 3u);
    for (u32 x = 317; x < 320; ++x) EXPECT_EQ(mem_read8(work_buffer::at(x, 167)), pointer_colour);
    // Byte 128 of the pointer image lets the page show through.
    draw(0, 1, 40, 50);
    // Pointer column 4 falls on 40 + 4 = 44. 44 % 7 is 2, so the page isn't see-through there and
    // its colour 56 must appear, neither pointer nor playfield.
    EXPECT_EQ(mem_read8(work_buffer::at(44, 55)), page_pixel(44, 55));
    EXPECT_EQ(mem_read8(work_buffer::at(43, 55)), pointer_colour);
}

TEST_F(draw_menu_test, nothing_while_the_menu_is_closed_and_no_pointer_while_a_name_is_typed) {
    mem_write32(game_options_block::menu_open_flag, 0);
    draw(0, 1);
    // The closed menu leaves the playfield as SetUp filled it, which is why the next draw can go
    // without a refill.
    EXPECT_EQ(view_rows(), expected_rows(0, 0, 0));
    mem_write32(game_options_block::menu_open_flag, 1);
    mem_write32(game_options_block::pointer_hide, 1);
    draw(0, 1);
    EXPECT_EQ(view_rows(), expected_rows(0, 0, 168));
    // view_rows tolerates pointer pixels, so the hidden pointer has to be checked by this count.
    EXPECT_EQ(pointer_pixels(), 0u);
}

class menu_pointer_test : public game_fixture {};

TEST_F(menu_pointer_test, clear_menu_page_copies_the_background_and_resets_the_page_words) {
    std::vector<u8> background(menu_buffer::size);
    // Neighbouring bytes differ by 7, and a row starts 193 above the one before (320 * 7 + 1
    // modulo 256), so a copy shifted by a column or a row doesn't match.
    for (u32 i = 0; i < background.size(); ++i) background[i] = static_cast<u8>(i * 7 + i / 320);
    write_guest_bytes(menu_background::first, background.data(), menu_buffer::size);
    // The words to be cleared start out nonzero, so that the zeros found afterwards come from the
    // call.
    mem_write32(ms::hovered_item, 4);
    mem_write32(ms::editor_state, 2);
    mem_write32(ms::hovered_item + 4, 0x1234);  // the dword after it stays
    mem_write32(menu_items::menu_item_count, 9);
    for (u32 i = 0; i < 32; ++i) mem_write32(menu_items::item_highlight_counts + 4 * i, 3 + i);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(clear_menu_page));
    // 320 * 168, the number of bytes in the page.
    EXPECT_EQ(regs.eax, 53760u);
    for (u32 i = 0; i < 32; ++i) EXPECT_EQ(mem_read32(menu_items::item_highlight_counts + 4 * i), 0u) << i;
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(menu_buffer::first, menu_buffer::size), background);
    EXPECT_EQ(mem_read32(ms::hovered_item), 0u);
    EXPECT_EQ(mem_read32(ms::editor_state), 0u);
    EXPECT_EQ(mem_read32(ms::hovered_item + 4), 0x1234u);
    EXPECT_EQ(mem_read32(menu_items::menu_item_count), 9u);
    // The 128 bytes are the 32 highlight counts of four bytes each; menu_item_count isn't in the
    // list and must keep its 9.
    EXPECT_EQ(snapshot.writes_outside({{menu_buffer::first, menu_buffer::size},
                                       {menu_items::item_highlight_counts, 128},
                                       {ms::hovered_item, 4},
                                       {ms::editor_state, 4},
                                       {regs.esp - 64, 64}}),
              "");
}

TEST_F(menu_pointer_test, mouse_motion_moves_the_pointer_within_the_page) {
    struct motion_case {
        const char* name;
        i32 x, y, dx, dy;
        u32 left, right;
        i32 to_x, to_y;
        u32 activity;
    };
    // The clamps apply to the sum: 300 + 500 = 800 becomes 317, 160 + 400 = 560 becomes 167, and
    // 10 - 512 = -502 becomes 0. A button alone counts as activity without moving the pointer. The
    // case that expects no activity runs first, before another has noted any.
    const motion_case cases[] = {
        {"still, no button", 100, 50, 0, 0, 0, 0, 100, 50, 0},
        {"still, right button down", 100, 50, 0, 0, 0, 2, 100, 50, 1},
        {"still, left button down", 100, 50, 0, 0, 1, 0, 100, 50, 1},
        {"a small motion", 100, 50, 7, -3, 0, 0, 107, 47, 1},
        {"far right and down: 317, 167", 300, 160, 500, 400, 0, 0, 317, 167, 1},
        {"far left and up: 0, 0", 10, 10, -512, -512, 0, 0, 0, 0, 1},
    };
    for (const motion_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(ms::pointer_x, static_cast<u32>(c.x));
        mem_write32(ms::pointer_y, static_cast<u32>(c.y));
        // Motion is the difference between the current and previous mouse positions, so both are
        // written anew for each case; a base of 512 leaves room for -512 without a negative
        // position.
        mem_write32(fg::mouse_prev_x, 512);
        mem_write32(fg::mouse_prev_y, 512);
        mem_write32(fg::mouse_x, static_cast<u32>(512 + c.dx));
        mem_write32(fg::mouse_y, static_cast<u32>(512 + c.dy));
        mem_write32(fg::mouse_left_button, c.left);
        mem_write32(fg::mouse_right, c.right);
        ASSERT_TRUE(call_guest(move_menu_pointer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::pointer_x)), c.to_x);
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::pointer_y)), c.to_y);
        EXPECT_EQ(mem_read32(ms::pointer_activity), c.activity);
    }
    // While a name is typed the pointer stays and nothing is noted.
    mem_write32(game_options_block::pointer_hide, 1);
    // 7 is neither of the values the cases above produce, so clearing the word would show as much
    // as setting it. The pointer is still at 0 from the last case, and the mouse position 600
    // would otherwise move it right.
    mem_write32(ms::pointer_activity, 7);
    mem_write32(fg::mouse_x, 600);
    ASSERT_TRUE(call_guest(move_menu_pointer));
    EXPECT_EQ(mem_read32(ms::pointer_x), 0u);
    EXPECT_EQ(mem_read32(ms::pointer_activity), 7u);
}

TEST_F(menu_pointer_test, centre_menu_pointer_and_hash_string) {
    mem_write32(turn_state_block::target_choice_active, 1);
    ASSERT_TRUE(call_guest(centre_menu_pointer));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 100u);
    EXPECT_EQ(mem_read32(turn_state_block::target_choice_active), 0u);

    constexpr u32 text = 0x500000;
    // The values fit a hash that XORs in each byte and then rotates right by one bit. For "abc":
    // 0x61 becomes 0x80000030, with 0x62 it becomes 0x40000029, with 0x63 0x20000025. The byte
    // 0xff gives 0x8000007f only when taken as unsigned; sign-extended it would give 0xffffffff.
    for (auto [s, hash] : {std::pair<const char*, u32>{"", 0}, {"abc", 0x20000025}, {"\xff", 0x8000007f}}) {
        SCOPED_TRACE(s);
        write_guest_string(text, s);
        regs.eax = text;
        ASSERT_TRUE(call_guest(hash_string));
        EXPECT_EQ(regs.eax, hash);
        EXPECT_TRUE(preserved({reg_ebx, reg_edx}));
    }
}

}  // namespace
