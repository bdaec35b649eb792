// The three value texts of the option pages: exactly characters 27-29 of the
// label the table entry names, "OFF" for 0 in all three, a level above 3
// leaving the label and the registers, and the level's case taken from the
// game's switch table at use.
#include <string>

#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/option_labels.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/further_option_pages.h"
#include "tests/game/menu_pages_b/option_page_tables.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;

constexpr u32 label = 0x452300;
constexpr char blank_label[] = "LABEL OF THE OPTION NUMBER ...>!";  // 27-29 are "...", 30 is '>'

class option_value_texts_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        plant_cases(level_value_cases::table, level_value_cases::cases);
        mem_write32(option_labels::page_41 + 4 * 3, label);
    }
    // The routine on option 3 of page 41's labels; the label's text after.
    std::string write(recompiled_fn routine, u32 value) {
        write_guest_string(label, blank_label);
        reset_register_markers();
        regs.eax = option_labels::page_41;
        regs.ebx = 3;
        regs.edx = value;
        EXPECT_TRUE(call_guest(routine));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return read_guest_string(label);
    }
};

std::string with_value(const char* three) { return std::string("LABEL OF THE OPTION NUMBER ") + three + ">!"; }

TEST_F(option_value_texts_test, each_routine_writes_its_three_characters) {
    const struct {
        const char* name;
        recompiled_fn* routine;
        u32 value;
        const char* shown;
    } cases[] = {
        {"on/off", &write_on_off_value, 1, " ON"}, {"on/off", &write_on_off_value, 0x100, " ON"},
        {"on/off", &write_on_off_value, 0, "OFF"}, {"digit", &write_digit_value, 0, "OFF"},
        {"digit", &write_digit_value, 1, "  1"},   {"digit", &write_digit_value, 3, "  3"},
        {"digit", &write_digit_value, 9, "  9"},   {"level", &write_level_value, 0, "OFF"},
        {"level", &write_level_value, 1, "MIN"},   {"level", &write_level_value, 2, "MED"},
        {"level", &write_level_value, 3, "MAX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
        write_guest_string(label, blank_label);
        guest_memory_snapshot before;
        EXPECT_EQ(write(*c.routine, c.value), with_value(c.shown));
        EXPECT_EQ(before.writes_outside({{label + 27, 3}, {regs.esp - 16, 16}}), "");
    }
    // A label that showed "OFF" then shows the digit.
    write_guest_string(label, with_value("OFF"));
    regs.eax = option_labels::page_41, regs.ebx = 3, regs.edx = 1;
    ASSERT_TRUE(call_guest(write_digit_value));
    EXPECT_EQ(read_guest_string(label), with_value("  1"));
}

TEST_F(option_value_texts_test, the_digit_is_48_plus_the_low_byte_and_all_three_characters_are_written) {
    // 48 + 0xd0 wraps to byte 0, which is written like any other character.
    const struct {
        u32 value;
        std::string shown;
    } cases[] = {
        {0x03, std::string("  3")},
        {0xd0, std::string("  \0", 3)},
        {0xd1, std::string("  \x01", 3)},
        {0x1d0, std::string("  \0", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value);
        write_guest_string(label, blank_label);
        guest_memory_snapshot before;
        write(write_digit_value, c.value);
        EXPECT_EQ(read_guest_text(label + 27, 3), c.shown);
        EXPECT_EQ(read_guest_text(label + 30, 2), ">!");
        EXPECT_EQ(before.writes_outside({{label + 27, 3}, {regs.esp - 16, 16}}), "");
    }
}

TEST_F(option_value_texts_test, a_level_above_3_leaves_the_label_and_every_register) {
    for (u32 level : {4u, 5u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(write(write_level_value, level), blank_label);
        EXPECT_EQ(regs.eax, option_labels::page_41);
        EXPECT_EQ(regs.ebx, 3u);
        EXPECT_EQ(regs.edx, level);
    }
}

TEST_F(option_value_texts_test, the_level_texts_follow_the_game_s_table) {
    // Level 0's entry planted with the "MAX" case.
    mem_write32(level_value_cases::table, level_value_cases::cases[3]);
    EXPECT_EQ(write(write_level_value, 0), with_value("MAX"));
    // A foreign entry runs through the entry table in place of the rest.
    recording_double foreign{have_two_teams};
    mem_write32(level_value_cases::table + 4 * 2, have_two_teams_address);
    EXPECT_EQ(write(write_level_value, 2), blank_label);
    ASSERT_EQ(foreign.count(), 1u);
    EXPECT_EQ(foreign.calls()[0].return_address, test_return_address);
    EXPECT_EQ(foreign.calls()[0].registers.edx, 2u);
}

}  // namespace
