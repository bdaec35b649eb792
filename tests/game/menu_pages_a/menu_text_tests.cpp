// The menu text: glyph numbers of every class of character, strings drawn from
// either colour bank with see-through glyph bytes, the centring rule, and
// menu_buffer compared with pictures ImageMagick composes from the font sheet
// for a title, a highlighted item, '_' and glyph 63.
#include <memory>
#include <string>
#include <vector>

#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/video_primitives/entries.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/picture_files.h"

namespace {

using namespace krnx;

constexpr u32 text_address = 0x500000;

// Draws a text straight to an address in menu_buffer and keeps a snapshot of memory from just
// before the call, so a test can ask afterwards what was written.
class menu_text_test : public menu_fixture {
protected:
    void draw(u32 target, const std::string& text) {
        write_guest_string(text_address, text);
        // Taken after the text is in place, so that writing the text does not count as a write of
        // draw_text. The pointer lets the snapshot outlive this function and be replaced by the
        // next draw.
        snapshot = std::make_unique<guest_memory_snapshot>();
        regs.eax = target;
        regs.edx = text_address;
        ASSERT_TRUE(call_guest(krnx::draw_text));
    }
    std::unique_ptr<guest_memory_snapshot> snapshot;
};

struct glyph_case {
    // Unsigned, so that 0x80 stays 128 and does not turn negative.
    u8 character;
    u32 glyph;
};

TEST_F(menu_text_test, glyph_numbers_of_each_kind_of_character) {
    // '@' and '[' stand right before 'A' and right after 'Z', so they catch a range test that is
    // off by one. Bytes that are no space, capital, digit or table character get 63.
    const glyph_case cases[] = {
        {' ', 0},  {'A', 1},  {'Z', 26}, {'1', 34},  {'9', 42}, {'0', 43}, {'a', 46},  // 'a' stands twice: the first
        {'.', 47}, {'&', 62}, {'z', 63}, {0x80, 63}, {'@', 63}, {'[', 63}, {'/', 57},
    };
    for (const glyph_case& c : cases) {
        // The upper three bytes hold junk, so a lookup that used more than the low byte would give
        // a wrong glyph.
        regs.eax = 0x12345600u | c.character;
        ASSERT_TRUE(call_guest(krnx::glyph_index));
        EXPECT_EQ(regs.eax, c.glyph) << "character " << int(c.character);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(menu_text_test, a_text_advances_ten_columns_a_byte_and_spaces_draw_nothing) {
    clear_menu_page_as_driver();
    draw(menu_buffer::at(20, 30), "A B");
    // draw loads just eax and edx, so this relies on clear_menu_page_as_driver having put the
    // other registers back.
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_TRUE(shows_glyph(20, 30, 0, 1));
    EXPECT_TRUE(shows_background(30, 30, 10, 10));
    EXPECT_TRUE(shows_glyph(40, 30, 0, 2));
    std::vector<guest_range> rows;
    // Three bytes at 10 columns make 30 columns a row. The space's cell is within the range, so
    // the background check above is what shows that it stayed empty.
    for (u32 y = 30; y < 40; ++y) rows.push_back({menu_buffer::at(20, y), 30});
    rows.push_back({regs.esp - 64, 64});
    EXPECT_EQ(snapshot->writes_outside(rows), "");
}

TEST_F(menu_text_test, underscore_is_the_dash_four_rows_lower_and_unknown_bytes_glyph_63) {
    clear_menu_page_as_driver();
    draw(menu_buffer::at(100, 50), "_z");
    EXPECT_TRUE(shows_glyph(100, 54, 0, 52));  // '-' is the table's 7th character: 46 + 6
    EXPECT_TRUE(shows_background(100, 50, 10, 4));
    // 'z' stands at row 50 again: the four-row drop belongs to the underscore and does not carry
    // over to the next character.
    EXPECT_TRUE(shows_glyph(110, 50, 0, 63));
}

TEST_F(menu_text_test, the_highlighted_bank_draws_the_second_sheet_at_the_same_place) {
    clear_menu_page_as_driver();
    mem_write32(menu_state_block::text_colour_bank, 1);
    draw(menu_buffer::at(0, 100), "K0");
    // Set pixels of 'K' are 1 + 11 + 64 = 76 here and would be 12 in bank 0, so drawing from the
    // wrong bank fails.
    EXPECT_TRUE(shows_glyph(0, 100, 1, 11));
    EXPECT_TRUE(shows_glyph(10, 100, 1, 43));
}

TEST_F(menu_text_test, only_the_glyphs_set_pixels_replace_a_copy_in_the_other_bank) {
    clear_menu_page_as_driver();
    mem_write32(menu_state_block::text_colour_bank, 1);
    // The set pixels of 'Q' are 82 after this draw and 18 after the next, so a pixel that the
    // second draw misses shows up as 82.
    draw(menu_buffer::at(60, 60), "Q");
    mem_write32(menu_state_block::text_colour_bank, 0);
    draw(menu_buffer::at(60, 60), "Q");
    // Glyph Q's pixels are the same in both banks' patterns, so bank 0 covers every one of bank 1.
    EXPECT_TRUE(shows_glyph(60, 60, 0, 17));
}

TEST_F(menu_text_test, centred_texts_start_five_columns_a_character_left_of_the_centre) {
    clear_menu_page_as_driver();
    write_guest_string(text_address, "ABC");
    // eax is the row; the centre is column 160, so three characters start at 160 - 15 = 145. The
    // cells on both sides, from 135 and from 175, must stay background.
    regs.eax = 90;
    regs.edx = text_address;
    ASSERT_TRUE(call_guest(krnx::draw_text_centred));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_TRUE(shows_background(135, 90, 10, 10));
    EXPECT_TRUE(shows_glyph(145, 90, 0, 1));
    EXPECT_TRUE(shows_glyph(165, 90, 0, 3));  // columns 165..174
    EXPECT_TRUE(shows_background(175, 90, 10, 10));

    write_guest_string(text_address, "ZZ");
    // Here the centre comes in eax, the row in edx and the text in ebx. Two characters start at
    // 250 - 10 = 240, and ebx comes back as the address of that first pixel.
    regs.eax = 250;
    regs.edx = 20;
    regs.ebx = text_address;
    ASSERT_TRUE(call_guest(krnx::draw_text_centred_at));
    EXPECT_EQ(regs.ebx, menu_buffer::at(240, 20));
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_TRUE(shows_glyph(240, 20, 0, 26));
    EXPECT_TRUE(shows_glyph(250, 20, 0, 26));

    // An empty text draws nothing.
    write_guest_string(text_address, "");
    // This local hides the fixture's member of the same name, which draw fills and which plays no
    // part here.
    guest_memory_snapshot snapshot;
    regs.eax = 10;
    regs.edx = text_address;
    ASSERT_TRUE(call_guest(krnx::draw_text_centred));
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(menu_text_test, each_glyph_is_one_zero_key_copy_of_ten_rows) {
    clear_menu_page_as_driver();
    recording_double copy(krnx::copy_rect_zero_key);
    draw(menu_buffer::at(0, 0), "A Z");
    // The space makes no copy, so three characters give two calls. ASSERT stops the test before
    // calls()[1] is read from a shorter list.
    ASSERT_EQ(copy.count(), 2u);
    EXPECT_EQ(copy.calls()[0].registers.eax, menu_font::glyph(0, 1));
    // The second copy goes to column 20, not 10: the space is skipped but still takes its cell.
    EXPECT_EQ(copy.calls()[1].registers.edx, menu_buffer::at(20, 0));
    for (const recorded_call& c : copy.calls()) {
        EXPECT_EQ(c.registers.ebx, 10u);
        EXPECT_EQ(c.registers.ecx, 0u);
        EXPECT_EQ(c.return_address, draw_text_address);
    }
}

// A glyph placed in the reference picture: the top-left pixel in the menu
// picture, the bank and the glyph number.
struct placed_glyph {
    u32 x, y, bank, glyph;
};

// Returns the number of differing pixels, or -1 when a picture can't be written or the command
// fails. A caller must compare with 0 exactly, since a test for "not above 0" would let a failure
// pass.
long differs_from_composed(const std::string& name, const std::vector<placed_glyph>& glyphs) {
    const std::string folder = make_test_folder(name);
    const std::string drawn = write_menu_buffer_png(folder), font = write_font_png(folder);
    const std::string background = write_background_png(folder);
    if (drawn.empty() || font.empty() || background.empty()) return -1;
    std::string command = "convert " + shell_quote(background);
    for (const placed_glyph& g : glyphs) {
        // The sheet has 32 glyphs a row and two rows a bank: glyph 43 of bank 1 is at column 110,
        // row 20 + 10 = 30.
        const u32 sx = 10 * (g.glyph % 32), sy = 20 * g.bank + 10 * (g.glyph / 32);
        // Zero bytes are black in the font picture, so making black transparent gives the
        // see-through pixels; set pixels are at least 1 and stay. +repage drops the crop's offset,
        // which would otherwise shift the glyph. Glyphs are laid on in list order, later ones on
        // top.
        command += " \\( " + shell_quote(font) + " -crop 10x10+" + std::to_string(sx) + "+" + std::to_string(sy) +
                   " +repage -transparent black \\) -geometry +" + std::to_string(g.x) + "+" + std::to_string(g.y) +
                   " -composite";
    }
    const std::string expected = folder + "/expected.png";
    command += " -colorspace gray -depth 8 " + shell_quote(expected);
    if (run_command(command) != 0) return -1;
    return count_differing_pixels(drawn, expected);
}

TEST_F(menu_text_test, a_page_equals_the_picture_composed_from_the_font_sheet) {
    clear_menu_page_as_driver();
    write_guest_string(text_address, "KRANX");
    regs.eax = 0;
    regs.edx = text_address;
    ASSERT_TRUE(call_guest(krnx::draw_text_centred));  // a title: columns 135..184 of row 0
    // The item's record keeps the address of its text, so "GO" has a place of its own that the
    // later text does not overwrite before the item is drawn again.
    write_guest_string(text_address + 16, "GO");
    regs.eax = 100;
    regs.edx = 60;
    regs.ebx = text_address + 16;
    ASSERT_TRUE(call_guest(krnx::add_menu_item));
    regs.eax = 1;
    regs.edx = 1;
    ASSERT_TRUE(call_guest(krnx::set_item_highlight));  // a highlighted item over its normal copy
    // Three characters centred on 30 start at 15. The underscore is expected at row 154 as glyph
    // 52, and '~', which is not in the table, as glyph 63.
    write_guest_string(text_address + 32, "A_~");
    regs.eax = 30;
    regs.edx = 150;
    regs.ebx = text_address + 32;
    ASSERT_TRUE(call_guest(krnx::draw_text_centred_at));

    // "GO" is listed in bank 0 and then in bank 1, in the order it is drawn. Both banks set the
    // same pixels, so the second pair covers the first.
    const std::vector<placed_glyph> glyphs = {
        {135, 0, 0, 11},  {145, 0, 0, 18}, {155, 0, 0, 1},   {165, 0, 0, 14}, {175, 0, 0, 24},  {90, 60, 0, 7},
        {100, 60, 0, 15}, {90, 60, 1, 7},  {100, 60, 1, 15}, {15, 150, 0, 1}, {25, 154, 0, 52}, {35, 150, 0, 63},
    };
    EXPECT_EQ(differs_from_composed("menu_text_page", glyphs), 0);
}

}  // namespace
