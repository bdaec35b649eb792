// The creature labels and the team name strip: glyph copies, the number
// cells of health and damage, name lengths and the rebuilt sheets.
#include <climits>
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/creatures_text/labels.h"
#include "game/main/creature_record.h"
#include "tests/game/creatures_text/label_glyphs.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
using labels_test = game_fixture;

// Plants names, healths and glyph strips in guest memory, calls the label routines and compares
// the pixels, record fields and registers they leave with values worked out on the host. Text is
// drawn in cells 5 bytes wide and 6 rows high, on sheets of 320 bytes a row. The glyph strips have
// to be written before a routine is called, since the expected pixels come from glyph_pixel. Names
// take 16 bytes padded with spaces, without a terminator, and numbers take three cells, whose rows
// cell_rows lists as permitted writes for a snapshot.
void write_name(u32 address, const std::string& text) {
    for (u32 k = 0; k < 16; ++k) mem_write8(address + k, k < text.size() ? static_cast<u8>(text[k]) : ' ');
}

// The rows of the three digit cells from `cells` on.
std::vector<guest_range> cell_rows(u32 cells) {
    // Three cells side by side are 15 bytes wide, so a number touches six separate runs, 320 bytes
    // apart. Listing them singly lets the snapshot catch a write between the runs.
    std::vector<guest_range> rows;
    for (u32 r = 0; r < 6; ++r) rows.push_back({cells + 320 * r, 15});
    return rows;
}

TEST_F(labels_test, a_glyph_is_copied_whole_and_codes_outside_the_strip_draw_inside_it) {
    write_label_glyph_strips();
    // Marker bytes right behind the last strip: a code past 90 would read them.
    fill_guest_memory(0xee, label_glyph_strips::at(4), 1776);
    struct glyph_case {
        u32 code, shown;
    };
    // Lower-case letters are shown as capitals, and the other codes outside 32-90 as the space
    // glyph. 31 and 91 are the nearest codes on either side.
    const glyph_case cases[] = {{32, 32},   {48, 48}, {65, 65}, {90, 90}, {'a', 'A'},
                                {'z', 'Z'}, {91, 32}, {31, 32}, {0, 32},  {255, 32}};
    const u32 target = 0x300000;
    for (const glyph_case& c : cases) {
        // Team 3 uses the last strip, directly before the marker bytes, so reading past its end
        // would show up as 0xee.
        for (u32 team : {0u, 3u}) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << " team " << team);
            fill_guest_memory(0x11, target, 320 * 7);
            guest_memory_snapshot snapshot(0x200000, 0x700000);
            // The routine takes the character code in EAX, the target address in EDX and the strip
            // address in EBX.
            regs.eax = c.code;
            regs.edx = target;
            regs.ebx = label_glyph_strips::at(team);
            ASSERT_TRUE(call_guest(copy_glyph_5x6));
            EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
            EXPECT_EQ(cell_mismatch(target, team, c.shown), "");
            // EBX comes back as the strip address with its low byte replaced by pixel (4, 5) of
            // the glyph, which is why it is tested here and not in the list of preserved
            // registers.
            EXPECT_EQ(lo8(regs.ebx), glyph_pixel(team, c.shown, 4, 5)) << "the last byte copied";
            EXPECT_EQ(regs.ebx & ~0xffu, label_glyph_strips::at(team) & ~0xffu);
            std::vector<guest_range> expected = cell_rows(target);
            // cell_rows describes three cells, and a single glyph may write only the first 5 bytes
            // of each row.
            for (auto& row : expected) row.size = 5;
            expected.push_back({regs.esp - 64, 64});
            EXPECT_EQ(snapshot.writes_outside(expected), "");
        }
    }
    // The see-through byte is copied too: a cell is always overwritten whole.
    fill_guest_memory(0x11, target, 320 * 7);
    regs.eax = 32;
    regs.edx = target;
    regs.ebx = label_glyph_strips::at(1);
    ASSERT_TRUE(call_guest(copy_glyph_5x6));
    // This is the last byte of the cell, at row 5 and column 4. It held 0x11 before the call, so
    // 128 shows that it was written.
    EXPECT_EQ(mem_read8(target + 320 * 5 + 4), 128);
}

TEST_F(labels_test, numbers_blank_only_leading_zeros_and_show_their_last_three_digits) {
    write_label_glyph_strips();
    struct number_case {
        i32 number;
        const char* shown;
        u32 digits;
    };
    // The number is cut to its last three digits before leading zeros are blanked: 1005 leaves
    // 005, shown as a lone 5 with a digit count of 1. The zero inside 105 stays, and 0 keeps its
    // last digit. Negative numbers are shown as 0, and INT_MAX, 2147483647, as 647.
    const number_case cases[] = {
        {0, "  0", 1},    {7, "  7", 1},    {10, " 10", 2},      {100, "100", 3},     {105, "105", 3},
        {1000, "  0", 1}, {1005, "  5", 1}, {1234, "234", 3},    {999, "999", 3},     {60, " 60", 2},
        {-5, "  0", 1},   {-120, "  0", 1}, {INT_MIN, "  0", 1}, {INT_MAX, "647", 3},
    };
    u32 n = 0;
    for (const number_case& c : cases) {
        // Steps of 5 modulo 16 give the 14 cases 14 different creatures from all four teams: 0, 5,
        // 10, 15, 4 and so on. Each team has four creatures in a row, so creature 10 belongs to
        // team 2.
        const u32 creature = (5 * n++) % 16, team = creature / 4;
        const u32 record = creature_record::at(creature), label = label_sheet::at(creature);
        SCOPED_TRACE(testing::Message() << c.number << " for creature " << creature);

        // Health: the health cells and +0x58.
        mem_write32(record + creature_record::health, static_cast<u32>(c.number));
        // No digit count can be 77, so a count that is not stored is noticed.
        mem_write32(record + creature_record::label_health, 77);
        {
            guest_memory_snapshot snapshot(0x400000, 0x700000);
            regs.eax = creature;
            regs.edx = register_marker(reg_edx);  // the damage call below sets it
            ASSERT_TRUE(call_guest(draw_label_health));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            EXPECT_EQ(cells_mismatch(label + label_sheet::health_cells, team, c.shown), "");
            // Counts the digits shown, not the blanks: -5 is drawn as 0 and stores 1.
            EXPECT_EQ(mem_read32(record + creature_record::label_health), c.digits);
            std::vector<guest_range> expected = cell_rows(label + label_sheet::health_cells);
            expected.push_back({record + creature_record::label_health, 4});
            expected.push_back({regs.esp - 256, 256});
            EXPECT_EQ(snapshot.writes_outside(expected), "");
        }
        // Damage: the number in EDX, the damage cells and +0x5c.
        {
            guest_memory_snapshot snapshot(0x400000, 0x700000);
            regs.eax = creature;
            regs.edx = static_cast<u32>(c.number);
            ASSERT_TRUE(call_guest(draw_label_value));
            // EDX is left out because it carries the number into the call and need not survive it.
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
            EXPECT_EQ(cells_mismatch(label + label_sheet::damage_cells, team, c.shown), "");
            EXPECT_EQ(mem_read32(record + creature_record::label_value), c.digits);
            std::vector<guest_range> expected = cell_rows(label + label_sheet::damage_cells);
            expected.push_back({record + creature_record::label_value, 4});
            expected.push_back({regs.esp - 256, 256});
            EXPECT_EQ(snapshot.writes_outside(expected), "");
        }
    }
}

TEST_F(labels_test, creature_labels_hold_every_name_cell_and_the_health_of_creatures_present) {
    write_label_glyph_strips();
    // The filler differs from the 128 expected between the cells, so the build has to write those
    // bytes as well.
    fill_guest_memory(0x33, label_sheet::first, label_sheet::size);
    struct name_case {
        std::string name;
        u32 length;
    };
    // The length runs to the last character that is not a space. Leading and inner spaces count,
    // so two spaces and an X give 3 and "Z   Z" gives 5, while a name of nothing but spaces gives
    // 0.
    const name_case names[16] = {
        {"AB", 2},  {"A B", 3}, {"ABCDEFGHIJKLMNOP", 16}, {"", 0},  // 16 spaces
        {"  X", 3}, {"Q", 1},   {"KRANX 9", 7},           {"Z   Z", 5}, {"0123456789", 10}, {"HELLO, WORLD!", 13},
        {"ab", 2},  // shown in capitals
        {"M", 1},   {"N", 1},   {"LAST ONE", 8},          {"XYZ", 3},   {"FIFTEEN", 7},
    };
    for (u32 i = 0; i < 16; ++i) {
        write_name(creature_names::at(i), names[i].name);
        const u32 record = creature_record::at(i);
        // An x of 0 marks a creature as absent, here creatures 2 and 15.
        mem_write32(record + creature_record::x, i == 2 || i == 15 ? 0 : 512 * (20 + i));
        // The creatures present have healths from 5 to 145, so numbers of one, two and three
        // digits all occur.
        mem_write32(record + creature_record::health, 10 * i + 5);
        mem_write32(record + creature_record::label_health, 99);
        mem_write32(record + creature_record::name_length, 99);
    }
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(build_creature_labels));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));

    std::vector<u8> sheet(label_sheet::size, 128);  // what the sheet must hold
    auto put_cells = [&](u32 creature, u32 offset, const std::string& text) {
        // The model starts at index 0, so the sheet's guest address is taken off. The offset then
        // picks the name cells (0) or the health cells within the creature's label.
        const u32 at = label_sheet::at(creature) - label_sheet::first + offset;
        for (size_t k = 0; k < text.size(); ++k) {
            u32 code = static_cast<u8>(text[k]);
            if (code >= 'a' && code <= 'z') code -= 32;
            for (u32 row = 0; row < 6; ++row)
                for (u32 column = 0; column < 5; ++column)
                    sheet[at + 320 * row + 5 * k + column] = glyph_pixel(creature / 4, code, column, row);
        }
    };
    for (u32 i = 0; i < 16; ++i) {
        SCOPED_TRACE(testing::Message() << "creature " << i);
        const u32 record = creature_record::at(i);
        EXPECT_EQ(mem_read32(record + creature_record::name_length), names[i].length);
        // All 16 name cells are drawn, padding included, and this holds for absent creatures too.
        std::string cells = names[i].name;
        cells.resize(16, ' ');
        put_cells(i, 0, cells);
        // Nothing is put into the model for an absent creature's health, so its health cells must
        // hold 128.
        if (i == 2 || i == 15) {
            EXPECT_EQ(mem_read32(record + creature_record::label_health), 99u) << "absent: kept";
        } else {
            const std::string health = std::to_string(10 * i + 5);
            // Right-aligned in three cells: 5 becomes two blanks and a 5.
            put_cells(i, label_sheet::health_cells, std::string(3 - health.size(), ' ') + health);
            EXPECT_EQ(mem_read32(record + creature_record::label_health), health.size());
        }
    }
    const std::vector<u8> built = read_guest_bytes(label_sheet::first, label_sheet::size);
    for (u32 i = 0; i < label_sheet::size; ++i)
        ASSERT_EQ(built[i], sheet[i]) << "sheet row " << i / 320 << " column " << i % 320;
    std::vector<guest_range> expected = {{label_sheet::first, label_sheet::size}, {regs.esp - 256, 256}};
    for (u32 i = 0; i < 16; ++i) {
        expected.push_back({creature_record::at(i) + creature_record::name_length, 4});
        // This permits the field for absent creatures too; that theirs is kept rests on the 99
        // tested above.
        expected.push_back({creature_record::at(i) + creature_record::label_health, 4});
    }
    EXPECT_EQ(snapshot.writes_outside(expected), "");
}

TEST_F(labels_test, the_team_strip_is_rewritten_whole_with_each_teams_glyphs) {
    write_label_glyph_strips();
    fill_guest_memory(0x44, team_label_strip::first, team_label_strip::size);
    // Team 2's name is blank and must still overwrite its cells, and team 3's fills all 16 without
    // padding.
    const std::string teams[4] = {"REDS", "BLUE TEAM", "", "GREENS  ALL FOUR"};
    for (u32 t = 0; t < 4; ++t) write_name(team_names::at(t), teams[t]);
    // Four different values, so a width that is rewritten or swapped between teams is noticed.
    for (u32 t = 0; t < 4; ++t) mem_write32(team_names::widths + 4 * t, 1000 + t);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(build_team_labels));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    for (u32 t = 0; t < 4; ++t) {
        std::string cells = teams[t];
        cells.resize(16, ' ');
        EXPECT_EQ(cells_mismatch(team_label_strip::at(t), t, cells), "");
        EXPECT_EQ(mem_read32(team_names::widths + 4 * t), 1000 + t) << "the widths are the team set-up's";
    }
    EXPECT_EQ(snapshot.writes_outside({{team_label_strip::first, team_label_strip::size}, {regs.esp - 256, 256}}), "");
}

}  // namespace
