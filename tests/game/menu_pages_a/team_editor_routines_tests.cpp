// The team editor's routines: the text tests, which names validate_name
// refuses, the names between record and editor lines with the in-use rule,
// the hint drawn once and cleared, right-aligned names and the page build.
#include <string>
#include <vector>

#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_page_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace tr = team_record;
namespace tx = menu_texts;

// Tests the helpers behind the team editor one by one and then the page build that uses their
// results. Names live in two places, in a team record padded with spaces and in five editor lines
// behind a 13-character title, and the fixture plants both. Texts passed to a routine go to one
// fixed address, so a new text replaces the one before it. In both places entry 0 is the team,
// with 8 characters used, and entries 1 to 4 are the creatures, with 16.
constexpr u32 texts = 0x500000, lines = 0x510000, line_size = 32;

// Names are padded with spaces to 16 characters and longer ones are cut, so an entry is filled
// completely and no older name shows through.
void name_entry(u32 t, u32 k, const std::string& name) {
    write_guest_bytes(tr::at(t) + tr::entry(k), (name + std::string(16, ' ')).substr(0, 16));
}

class team_editor_routines_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        for (u32 k = 0; k < 5; ++k) {
            mem_write32(ms::editor_line_table + 4 * k, lines + line_size * k);
            // The title takes 13 characters: LINE, a space, the digit, six spaces and the colon.
            // The name field follows, and even the long lines end within the 32 bytes between two
            // lines.
            write_guest_string(lines + line_size * k,
                               "LINE " + std::to_string(k) + "      :" + std::string(k ? 16 : 8, '?'));
        }
    }
    // ebx holds its marker unless a third argument is given, so callers with two arguments can
    // still check that it is preserved.
    u32 call2(recompiled_fn fn, u32 eax, u32 edx, u32 ebx = register_marker(reg_ebx)) {
        reset_markers();
        regs.eax = eax;
        regs.edx = edx;
        regs.ebx = ebx;
        EXPECT_TRUE(call_guest(fn));
        return regs.eax;
    }
    static u32 text(const std::string& s) {
        write_guest_bytes(texts, s);
        return texts;
    }
    u32 validate(const std::string& name, u32 t0, u32 k0) {
        // The text goes in eax, the team in edx and the entry in ebx. The answer is 1 for a
        // refused name and 0 for one that may stay.
        const u32 r = call2(krnx::validate_name, text(name), t0, k0);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return r;
    }
    static void editor_names(const std::vector<std::string>& names) {
        // Writes behind the 13 characters of the title, 8 for the team and 16 for a creature, so
        // the rest of the line stays.
        for (u32 k = 0; k < 5; ++k)
            write_guest_bytes(lines + line_size * k + 13, (names[k] + std::string(16, ' ')).substr(0, k ? 16 : 8));
    }
    static u32 flag(u32 t, u32 k) { return mem_read32(tr::at(t) + tr::in_use + 4 * k); }
};

TEST_F(team_editor_routines_test, the_fixed_width_text_tests) {
    // Ten bytes: six characters, two spaces at 70 and 71, a zero at 72 and one more space at 73.
    write_guest_bytes(texts + 64, std::string("ABCDxF  \0 ", 10));
    EXPECT_EQ(call2(krnx::text_equal, texts + 64, text("ABCDEF"), 6), 0u);
    // The comparison stops at the first difference: x against E at index 4, with edx at that place
    // in the second text.
    EXPECT_EQ(regs.ebx, 4u);
    EXPECT_EQ(regs.edx, texts + 4);
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(call2(krnx::text_equal, texts + 64, text("ABCD"), 4), 1u);
    // A length of 0 or below compares nothing and counts as equal, even though A and Q differ.
    EXPECT_EQ(call2(krnx::text_equal, texts + 64, text("Q"), 0), 1u);
    EXPECT_EQ(call2(krnx::text_equal, texts + 64, text("Q"), static_cast<u32>(-3)), 1u);
    EXPECT_EQ(call2(krnx::is_blank_text, texts + 70, 2), 1u);
    EXPECT_EQ(regs.edx, 2u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(call2(krnx::is_blank_text, texts + 70, 4), 0u);  // a zero byte is not blank
    // The two spaces pass and the zero at index 2 ends the test, so edx is 2 again, this time as
    // the place of the failure.
    EXPECT_EQ(regs.edx, 2u);
    EXPECT_EQ(call2(krnx::is_blank_text, texts + 64, 0), 1u);
}

TEST_F(team_editor_routines_test, which_names_are_refused) {
    // Records 2, 9 and 15 lie inside the range that is searched. 16 and 17 lie behind it and hold
    // names found nowhere else.
    name_entry(2, 0, "REDS");
    name_entry(2, 1, "FRED");
    name_entry(2, 3, "GEORGE");
    name_entry(9, 2, "ALICE");
    name_entry(9, 0, "BLUES");
    name_entry(15, 0, "LASTS");
    name_entry(15, 4, "ZED");
    name_entry(16, 0, "PINKS");
    name_entry(17, 0, "GREENS");
    struct validate_case {
        const char* what;
        std::string name;
        u32 t0, k0, refused;
    };
    // A creature's name is compared with creatures and a team's name with teams, leaving out the
    // entry being edited. That is why BLUES is free for a creature and FRED for a team. A blank
    // name is accepted at once, though blank entries exist elsewhere. In the last case the first
    // eight characters match BLUES, so the XYZ behind them does not help.
    const validate_case cases[] = {
        {"a blank creature name", std::string(16, ' '), 2, 1, 0},
        {"a blank team name", std::string(8, ' '), 2, 0, 0},
        {"another creature of the same team", "FRED" + std::string(12, ' '), 2, 4, 1},
        {"a creature of another team", "ALICE" + std::string(11, ' '), 2, 4, 1},
        {"the entry itself, unchanged", "FRED" + std::string(12, ' '), 2, 1, 0},
        {"a team's name for a creature", "BLUES" + std::string(11, ' '), 2, 4, 0},
        {"a creature's name for a team", "FRED    ", 5, 0, 0},
        {"another team's name", "BLUES   ", 2, 0, 1},
        {"its own team name", "REDS    ", 2, 0, 0},
        {"the team name of record 15, the editor's last", "LASTS   ", 2, 0, 1},
        {"a creature of record 15", "ZED" + std::string(13, ' '), 2, 1, 1},
        {"a name only record 16 has", "PINKS   ", 2, 0, 0},
        {"a name only record 17 has", "GREENS  ", 2, 0, 0},
        {"eight equal characters of a team", "BLUES   XYZ", 3, 0, 1},
    };
    for (const validate_case& c : cases) EXPECT_EQ(validate(c.name, c.t0, c.k0), c.refused) << c.what;
}

TEST_F(team_editor_routines_test, names_go_between_the_record_and_the_editor_lines) {
    mem_write32(ms::edited_team, 4);
    // Sixteen characters in the team's entry: the editor line takes the first eight, and the other
    // eight must still be there at the end.
    name_entry(4, 0, "TEAMNAMEXXXXXXXX");
    name_entry(4, 2, "CREATURE TWO");
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::copy_names_to_editor));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_string(lines), "LINE 0      :TEAMNAME");
    EXPECT_EQ(read_guest_string(lines + 2 * line_size), "LINE 2      :CREATURE TWO    ");

    struct in_use_case {
        const char* what;
        std::vector<std::string> names;
        u32 team_in_use;
    };
    // A team is in use when its own name and at least one creature's name are not blank. The first
    // two cases each lack one half of this.
    const in_use_case cases[] = {
        {"a name and four blank creatures", {"REDS", "", "", "", ""}, 0},
        {"no name and four creatures", {"", "A", "B", "C", "D"}, 0},
        {"a name and one creature", {"REDS", "", "", "C", ""}, 1},
    };
    for (const in_use_case& c : cases) {
        for (u32 k = 0; k < 5; ++k) {
            // A creature whose name is blank loses its three numbers, while a named one keeps
            // them. The 9s make both visible.
            mem_write32(tr::at(4) + tr::rounds + 4 * k, 9);
            mem_write32(tr::at(4) + tr::sum_a + 4 * k, 9);
            mem_write32(tr::at(4) + tr::sum_b + 4 * k, 9);
        }
        // Starts at 1, so the first two cases must really take the flag away.
        mem_write32(tr::at(4) + tr::in_use, 1);
        editor_names(c.names);
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::update_team_in_use));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(flag(4, 0), c.team_in_use) << c.what;
        // Entry 0 is left out because its flag follows the rule for the whole team; a creature's
        // flag depends on its own name alone.
        for (u32 k = 1; k < 5; ++k) {
            const bool blank = c.names[k].empty();
            EXPECT_EQ(flag(4, k), blank ? 0u : 1u) << c.what << " " << k;
            EXPECT_EQ(mem_read32(tr::at(4) + tr::sum_a + 4 * k), blank ? 0u : 9u) << c.what << " " << k;
            EXPECT_EQ(mem_read32(tr::at(4) + tr::rounds + 4 * k), blank ? 0u : 9u) << c.what << " " << k;
            EXPECT_EQ(mem_read32(tr::at(4) + tr::sum_b + 4 * k), blank ? 0u : 9u) << c.what << " " << k;
        }
        EXPECT_EQ(read_guest_text(tr::at(4), 8), (c.names[0] + std::string(8, ' ')).substr(0, 8));
    }
    EXPECT_EQ(read_guest_text(tr::at(4) + 8, 8), "XXXXXXXX");  // characters 8-15 of the team entry stay
}

TEST_F(team_editor_routines_test, the_hint_is_drawn_once_and_cleared_from_the_background) {
    clear_menu_page_as_driver();
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::show_editor_hint));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(menu_page_words::editor_hint_flag), 1u);
    EXPECT_TRUE(shows_glyph(105, 156, 0, 14));  // "NAME IN USE" centred on column 160
    // Paints over the row just above the hint, to show later that the clearing starts at row 156.
    fill_guest_memory(9, menu_buffer::at(0, 155), 320);
    {
        // The flag is already 1, so the second call must not draw. The double lives in this block
        // only, and the real drawing is back afterwards.
        recording_double draw(krnx::draw_text_centred_at);
        ASSERT_TRUE(call_guest(krnx::show_editor_hint));
        EXPECT_EQ(draw.count(), 0u);
    }
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::clear_editor_hint));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_TRUE(shows_background(0, 156, 320, 10));
    EXPECT_EQ(mem_read8(menu_buffer::at(10, 155)), 9u);  // row 155 is not the hint's
    EXPECT_EQ(mem_read32(menu_page_words::editor_hint_flag), 0u);
    // The flag is 0 now, so the second clearing must leave these marks alone.
    fill_guest_memory(9, menu_buffer::at(0, 156), 320);
    ASSERT_TRUE(call_guest(krnx::clear_editor_hint));
    EXPECT_EQ(mem_read8(menu_buffer::at(10, 156)), 9u);  // no hint: untouched
}

TEST_F(team_editor_routines_test, names_right_aligned_into_eight_characters) {
    struct align_case {
        std::string source, field;
    };
    // The name ends at the first space or after eight characters, and is moved to the right end of
    // the field: AB gets six spaces before it. A space in front means an empty name, so the whole
    // field becomes blank.
    const align_case cases[] = {
        {"AB CDEFGH", "      AB"},
        {"ABCDEFGHIJ", "ABCDEFGH"},
        {" ABCDEFG", "        "},
        {std::string("AB\0\0\0\0\0\0", 8), std::string("AB\0\0\0\0\0\0", 8)},  // a zero is a character
    };
    for (const align_case& c : cases) {
        // Ten bytes are filled but the field has eight, so the last two show that neither a
        // terminator nor anything else is written behind it.
        fill_guest_memory('#', texts + 32, 10);
        call2(krnx::right_align_name, text(c.source), texts + 32);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_text(texts + 32, 10), c.field + "##") << c.source;
    }
}

TEST_F(team_editor_routines_test, the_editor_page_shows_the_edited_team) {
    mem_write32(ms::edited_team, 11);
    name_entry(11, 0, "REDS");
    name_entry(11, 1, "FRED");
    // The tables have four bytes per team, so 44 is the entry of team 11. Control value 2 picks
    // the third text, at texts + 32, which the item list below expects as item 6.
    mem_write32(settings_image::team_control + 44, 2);
    mem_write32(settings_image::team_start_health + 44, 275);
    write_guest_bytes(bank_name_record::at(11), std::string("KRX 1234", 8));
    for (u32 i = 0; i < 4; ++i) {
        write_guest_string(texts + 16 * i, "LEVEL " + std::to_string(i));
        mem_write32(ms::control_text_table + 4 * i, texts + 16 * i);
    }
    write_guest_string(ms::start_health_line, "HEALTH ###");
    // The mark characters are the field to be filled: eight of them for the bank, so KRX gets five
    // spaces before it.
    write_guest_string(ms::sound_bank_line, "SOUND BANK      ########");
    write_guest_string(ms::picture_item_text, "PICTURE");
    for (u32 t = 0; t < 16; ++t) mem_write32(ms::team_line_table + 4 * t, 0x520000 + 40 * t);
    // The old hint flag and editor state must both be 0 after the build.
    mem_write32(menu_page_words::editor_hint_flag, 1);
    mem_write32(ms::editor_state, 3);
    // The record's picture (entry 5 of the sheet) marked in its first and last pixel.
    mem_write32(team_picture_number::at(11), 5);
    const u32 picture = team_editor_data::team_image_sheet + team_editor_data::image_step * 5;
    mem_write8(picture, 0xe1);
    // Row 13 and column 12 are the last of a picture 13 wide and 14 high, in a sheet with 320
    // bytes to a row. Both corners must arrive at the same distance on the page.
    mem_write8(picture + 320 * 13 + 12, 0xe2);
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::build_page_3));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(menu_page_words::editor_hint_flag), 0u);
    EXPECT_EQ(mem_read32(ms::editor_state), 0u);
    EXPECT_EQ(mem_read8(menu_buffer::at(268, 94)), 0xe1);  // the team's picture beside its line
    EXPECT_EQ(mem_read8(menu_buffer::at(268 + 12, 94 + 13)), 0xe2);
    EXPECT_EQ(read_guest_text(0x520000 + 40 * 11, 8), "REDS    ");  // the team lines rebuilt
    EXPECT_EQ(read_guest_string(ms::start_health_line), "HEALTH 275");
    EXPECT_EQ(read_guest_string(ms::sound_bank_line), "SOUND BANK           KRX");
    EXPECT_EQ(read_guest_string(lines + line_size), "LINE 1      :FRED            ");
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 13u);
    // In the order of the item numbers, which is not the order on the page: item 6, the control
    // text, stands at row 24 between the team and the first creature.
    const u32 item_texts[] = {lines,
                              lines + 32,
                              lines + 64,
                              lines + 96,
                              lines + 128,
                              texts + 32,
                              tx::editor_previous,
                              tx::editor_next,
                              tx::back,
                              ms::start_health_line,
                              tx::editor_clear,
                              ms::picture_item_text,
                              ms::sound_bank_line};
    const i32 tops[] = {6, 42, 54, 66, 78, 24, 138, 126, 132, 24, 132, 96, 108};
    for (u32 i = 1; i <= 13; ++i) {
        EXPECT_EQ(item_text(i), item_texts[i - 1]) << i;
        EXPECT_EQ(item_top(i), tops[i - 1]) << i;
    }
    // Five pixels to the left for each character: LEVEL 2 has seven and is centred on column 55,
    // HEALTH 275 has ten and is centred on 232.
    EXPECT_EQ(item_left(6), 55 - 35);
    EXPECT_EQ(item_left(10), 232 - 50);
}

}  // namespace
