// Menu items: numbering and the 31-item limit, the rectangle's strict border
// in the hit test, relabelling in place, highlight counts drawn in the right
// bank, hover tracking and the dword-aligned background restore.
#include <string>
#include <vector>

#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;

// Slot n starts at texts + 16 * n, so a text may have up to 15 characters before its terminator
// runs into the next slot. Writing a slot again changes the text of an item that still points to
// it.
constexpr u32 texts = 0x500000;

// Starts every test on a cleared page and wraps the guest calls, so that a test passes plain
// arguments while the wrapper loads the registers and, in add and hit, checks what comes back.
class menu_items_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        clear_menu_page_as_driver();
    }
    // A text of the tests' own, 16 bytes a slot.
    static u32 text(u32 slot, const std::string& s) {
        write_guest_string(texts + 16 * slot, s);
        return texts + 16 * slot;
    }
    // Takes the centre column, not the left edge: the item starts 5 columns left of it for each
    // character. ebx held the text's address, so it is compared with t and not with its marker.
    void add(u32 centre, u32 row, u32 t) {
        reset_markers();
        regs.eax = centre;
        regs.edx = row;
        regs.ebx = t;
        ASSERT_TRUE(call_guest(krnx::add_menu_item));
        EXPECT_EQ(regs.ebx, t);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    u32 hit(i32 x, i32 y) {
        reset_markers();
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't stand in a
        // function that returns one.
        EXPECT_TRUE(call_guest(krnx::menu_hit_test));
        EXPECT_EQ(regs.edx, regs.eax);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // With edx left out it holds its marker, so a test of a one-argument call can still list
    // reg_edx among the preserved registers.
    void call_with(recompiled_fn fn, u32 eax, u32 edx = register_marker(reg_edx)) {
        reset_markers();
        regs.eax = eax;
        regs.edx = edx;
        ASSERT_TRUE(call_guest(fn));
    }
};

TEST_F(menu_items_test, items_are_numbered_in_order_and_a_32nd_replaces_item_31) {
    for (u32 i = 1; i <= 31; ++i) add(160, 5 * i, text(0, "AB"));
    EXPECT_EQ(mem_read32(menu_items::menu_item_count), 31u);
    EXPECT_EQ(item_top(31), 155);
    // The list is full, so this takes over record 31 while the count stays. Four characters are 40
    // wide and start at 100 - 20 = 80.
    add(100, 12, text(1, "XYZW"));
    EXPECT_EQ(mem_read32(menu_items::menu_item_count), 31u);
    EXPECT_EQ(item_left(31), 80);
    EXPECT_EQ(item_top(31), 12);
    EXPECT_EQ(item_width(31), 40);
    EXPECT_EQ(item_text(31), texts + 16);
    EXPECT_TRUE(shows_glyph(80, 12, 0, 24));  // its text is drawn all the same
    // The neighbouring record still has its row, 5 * 30, so the replacement stayed within record
    // 31.
    EXPECT_EQ(item_top(30), 150);

    reset_markers();
    // This call takes a row and a text but no centre. It uses column 160, so one character starts
    // at 155, and with the list still full it lands in item 31 again.
    regs.eax = 12;
    regs.edx = text(2, "Q");
    ASSERT_TRUE(call_guest(krnx::add_menu_item_centred));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(item_left(31), 155);
}

TEST_F(menu_items_test, the_hit_test_leaves_the_border_of_the_rectangle_out) {
    EXPECT_EQ(hit(160, 95), 0u);  // no items
    add(160, 90, text(0, "ABC"));
    EXPECT_EQ(item_left(1), 145);
    EXPECT_EQ(item_width(1), 30);
    EXPECT_EQ(mem_read32(menu_item_entry::at(1) + menu_item_entry::height), 10u);
    struct point {
        i32 x, y;
        u32 item;
    };
    // The rectangle runs from 145 to 175 and from 90 to 100 with both edges left out, so columns
    // 146 to 174 and rows 91 to 99 hit. The points lie on either side of these limits.
    for (const point p : {point{145, 95, 0}, point{160, 90, 0}, point{146, 91, 1}, point{174, 99, 1}, point{175, 95, 0},
                          point{160, 100, 0}, point{-5, -5, 0}}) {
        EXPECT_EQ(hit(p.x, p.y), p.item) << p.x << "," << p.y;
    }
    add(160, 94, text(1, "ABCDE"));  // overlapping: the first registered wins
    EXPECT_EQ(hit(160, 95), 1u);
    // The second item spans columns 135 to 185 and rows 94 to 104, so this point lies left of and
    // below the first item and inside the second.
    EXPECT_EQ(hit(140, 102), 2u);
    // A rectangle whose right edge passes the largest dword wraps as the guest's sum does: no hit.
    mem_write32(menu_item_entry::at(1) + menu_item_entry::left, 0x7FFFFFF0);
    // 0x7FFFFFF0 + 0x20 is 0x80000010, negative as a signed number, so the column tested next is
    // not below the right edge.
    mem_write32(menu_item_entry::at(1) + menu_item_entry::width, 0x20);
    EXPECT_EQ(hit(0x7FFFFFF8, 95), 0u);
}

TEST_F(menu_items_test, relabelling_in_place_keeps_the_centre_and_row) {
    add(100, 40, text(0, "AB"));
    reset_markers();
    regs.eax = 1;
    // -1 for the column and the row means keep the old place. The item spans 90 to 110, centre
    // 100, so the four new characters start at 80.
    regs.edx = static_cast<u32>(-1);
    regs.ebx = static_cast<u32>(-1);
    regs.ecx = text(1, "ABCD");
    ASSERT_TRUE(call_guest(krnx::set_item_rect));
    EXPECT_EQ(regs.ebx, texts + 16);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(item_left(1), 80);
    EXPECT_EQ(item_top(1), 40);
    EXPECT_EQ(item_width(1), 40);
    EXPECT_EQ(item_text(1), texts + 16);

    // Item 32 is past the last record, so the call must change no item. The snapshot comes before
    // text() writes its slot again, which is why those 5 bytes, terminator included, are allowed
    // beside the stack.
    guest_memory_snapshot snapshot;
    regs.eax = 32;
    regs.edx = 10;
    regs.ebx = 10;
    regs.ecx = text(1, "ABCD");
    ASSERT_TRUE(call_guest(krnx::set_item_rect));
    EXPECT_EQ(snapshot.writes_outside({{texts + 16, 5}, {regs.esp - 32, 32}}), "");
}

TEST_F(menu_items_test, highlight_counts_choose_the_bank_and_redraw_restores_the_background) {
    add(160, 90, text(0, "AB"));
    // The highlight is a count and not a flag: two raises and one lowering leave 1, and the item
    // stays highlighted until the count is back at 0.
    call_with(krnx::set_item_highlight, 1, 1);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    call_with(krnx::set_item_highlight, 1, 1);
    call_with(krnx::set_item_highlight, 1, 0);
    EXPECT_EQ(highlight_count(1), 1);
    EXPECT_EQ(mem_read32(menu_state_block::text_colour_bank), 0u);
    call_with(krnx::redraw_item, 1);
    EXPECT_TRUE(shows_glyph(150, 90, 1, 1));  // bank 1 over a restored background
    EXPECT_TRUE(shows_glyph(160, 90, 1, 2));
    // redraw_item must put the bank back to 0 after using bank 1, or later texts would come out
    // highlighted.
    EXPECT_EQ(mem_read32(menu_state_block::text_colour_bank), 0u);

    call_with(krnx::set_item_highlight, 1, 0);
    call_with(krnx::redraw_item, 1);
    EXPECT_TRUE(shows_glyph(150, 90, 0, 1));

    // A count lowered below 0 is non-zero: highlighted.
    call_with(krnx::set_item_highlight, 1, 0);
    EXPECT_EQ(highlight_count(1), -1);
    call_with(krnx::redraw_item, 1);
    EXPECT_TRUE(shows_glyph(150, 90, 1, 1));

    // Item 0 stands for no item. One snapshot covers the four calls, which may write nothing but
    // stack.
    guest_memory_snapshot snapshot;
    for (recompiled_fn fn :
         {krnx::set_item_highlight, krnx::redraw_item, krnx::draw_item_text, krnx::clear_item_background})
        call_with(fn, 0, 1);
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");

    call_with(krnx::clear_item_highlights, 0);
    EXPECT_EQ(regs.eax, 128u);
    EXPECT_EQ(highlight_count(1), 0);
}

TEST_F(menu_items_test, hover_moves_from_item_to_item_and_off) {
    add(100, 20, text(0, "A"));
    add(200, 20, text(1, "B"));
    call_with(krnx::track_hovered_item, 1);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(menu_state_block::hovered_item), 1u);
    EXPECT_EQ(highlight_count(1), 1);
    EXPECT_TRUE(shows_glyph(95, 20, 1, 1));
    // A second raise here would leave the count at 2, and the single lowering on leaving would not
    // end the highlight.
    call_with(krnx::track_hovered_item, 1);  // the same item: nothing
    EXPECT_EQ(highlight_count(1), 1);
    call_with(krnx::track_hovered_item, 2);
    EXPECT_EQ(highlight_count(1), 0);
    EXPECT_EQ(highlight_count(2), 1);
    call_with(krnx::track_hovered_item, 0);
    EXPECT_EQ(highlight_count(2), 0);
    EXPECT_EQ(mem_read32(menu_state_block::hovered_item), 0u);
    // Redrawn in the normal bank over the highlighted glyph: only its set pixels replaced.
    EXPECT_TRUE(shows_glyph(195, 20, 0, 2));
}

TEST_F(menu_items_test, the_background_comes_back_in_whole_aligned_dwords) {
    add(160, 90, text(0, "ABC"));  // left 145, 145 AND 3 = 1
    // 7 lies outside the background's 128 to 223, so a byte that was not restored can't pass for
    // background.
    for (u32 y = 90; y < 100; ++y)
        for (u32 x = 140; x < 180; ++x) mem_write8(menu_buffer::at(x, y), 7);
    guest_memory_snapshot snapshot;
    call_with(krnx::clear_item_background, 1);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The item covers columns 145 to 174. The smallest run of whole aligned dwords around it is
    // 144 to 175, hence one extra column on either side.
    EXPECT_TRUE(shows_background(144, 90, 32, 10));  // 8 dwords a row from column 144
    EXPECT_EQ(mem_read8(menu_buffer::at(143, 95)), 7u);
    EXPECT_EQ(mem_read8(menu_buffer::at(176, 95)), 7u);
    // Row 100 was not painted with 7 and must still hold the background from the page's start.
    EXPECT_EQ(mem_read8(menu_buffer::at(150, 100)), background_pixel(150, 100));
    std::vector<guest_range> rows;
    // One range a row, so that a write between the rows is caught as well. The stack is not in the
    // list, unlike in the test of item 0.
    for (u32 y = 90; y < 100; ++y) rows.push_back({menu_buffer::at(144, y), 32});
    EXPECT_EQ(snapshot.writes_outside(rows), "");
}

}  // namespace
