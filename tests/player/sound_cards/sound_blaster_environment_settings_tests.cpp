// The environment's Sound Blaster settings through the real run-time
// scanner, against the C library's sscanf with the image's formats on the
// text after each field letter.
#include <cstdio>
#include <optional>
#include <string>

#include "player/sound_cards/entries.h"
#include "player/sound_cards/sb_environment_strings.h"
#include "runtime/entries.h"
#include "tests/player/sound_cards/sb_driver_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;

// Guest address where the getenv double puts the variable's value; parsed addresses are relative
// to it, so an empty value ends at 500000h itself.
constexpr u32 value_text = 0x500000;
// Four consecutive dwords, at +0, +4, +8 and +12; parse() hands their addresses over in EAX, EDX,
// EBX and ECX.
constexpr u32 outputs = 0x500400;  // port, DMA, IRQ, type
// Output i starts as this value plus i, so a field left alone and a field stored in the wrong
// place both show up.
constexpr u32 untouched = 0x5EEEEEE5;

// The four values as the C library reads them: for every token whose first
// character is a field letter, sscanf of the rest of the value with the
// letter's format.
void reference(const std::string& value, i32 (&fields)[4]) {
    // The position found here indexes both sb_formats and slot_of, so the three orders must agree.
    // For "I7" it is 1: format 1 reads the 7 and slot_of[1] = 2 puts it in the third output.
    const std::string letters = "aidt";   // the image's formats: A, I, D, T
    const int slot_of[4] = {0, 2, 1, 3};  // outputs: port, DMA, IRQ, type
    std::size_t p = 0;
    while (p < value.size()) {
        while (p < value.size() && (value[p] == ' ' || value[p] == '\t')) ++p;
        if (p >= value.size()) break;
        // Setting bit 20h folds capitals to small letters, so "A220" and "a220" take the same
        // path.
        const std::size_t letter = letters.find(static_cast<char>(value[p] | 0x20));
        if (letter != std::string::npos) {
            int read = 0;
            // The scan is bounded by the end of the value, not of the token. In "D 7" a number
            // conversion skips the blank and takes the 7 behind it. A failed conversion keeps the
            // field as it was.
            if (std::sscanf(value.c_str() + p + 1, player_image::sb_formats[letter], &read) == 1)
                fields[slot_of[letter]] = read;
        }
        while (p < value.size() && value[p] != ' ' && value[p] != '\t') ++p;
    }
}

class player_sb_environment_test : public player_sb_driver_test {
protected:
    // Empty means the variable is not set, which differs from a variable set to "".
    std::optional<std::string> variable;
    // The value is looked up at the time of the call, so a test can change or reset the variable
    // between two parses with the same double. EAX is cleared first, the answer for a missing
    // variable.
    recording_double getenv{rt_getenv, 0, [this](const recorded_call&) {
                                regs.eax = 0;
                                if (!variable) return;
                                write_guest_string(value_text, variable->c_str());
                                regs.eax = value_text;
                            }};
    // player_sb_parse_env into the four outputs.
    static ::testing::AssertionResult parse() {
        regs.eax = outputs;
        regs.edx = outputs + 4;
        regs.ebx = outputs + 8;
        regs.ecx = outputs + 12;
        return call_guest(player_sb_parse_env);
    }
};

// Expected fields come from reference(), not from a table, so an odd token needs no hand-made
// answer.
TEST_F(player_sb_environment_test, each_lettered_token_is_read_as_the_c_library_reads_it) {
    // Besides plain settings the list has leading blanks and tabs, small letters, unknown letters,
    // bad digits and blanks alone. In "A220 A240" the later token wins; in "A220,I7" the comma
    // separates nothing, so I7 is never looked at as a token.
    const char* const values[] = {
        "A220 I7 D1 T4",
        "a220 i5 d3 t6",
        " \tT4\tD1  A240",
        "A220 I5 D1 H5 P330 T6",
        "A220 A240",
        "A220,I7",
        "X1 Y2 Z3",
        "",
        "I5x D T9",
        "Azz Dq I-3",
        "A2a0 i012 d0x1 t+2  ",
        "IA3",
        "T4 ",
        "\t\t",
        "D 7",
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        variable = value;
        i32 expected[4] = {static_cast<i32>(untouched), static_cast<i32>(untouched + 1),
                           static_cast<i32>(untouched + 2), static_cast<i32>(untouched + 3)};
        // Guest outputs and expected fields start from equal marks, so a letter that is absent
        // compares equal just when the parser left its output alone.
        for (u32 i = 0; i < 4; ++i) mem_write32(outputs + 4 * i, static_cast<u32>(expected[i]));
        reference(value, expected);
        // Taken after the outputs are prepared, so that the test's own writes to them are not in
        // the difference.
        guest_memory_snapshot snapshot(0x400000, 0x600000);
        mark_registers();
        ASSERT_TRUE(parse());
        // EBX and ECX carry output addresses instead of marks, so their survival is checked
        // against the addresses passed in.
        EXPECT_EQ(regs.ebx, outputs + 8u);
        EXPECT_EQ(regs.ecx, outputs + 12u);
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        // The scan runs to the end even when the last token is followed by blanks: "T4 " leaves
        // EDX at 500003h.
        EXPECT_EQ(regs.edx, value_text + std::string(value).size()) << "the value's NUL";
        for (u32 i = 0; i < 4; ++i) EXPECT_EQ(static_cast<i32>(mem_read32(outputs + 4 * i)), expected[i]) << i;
        // Allowed are the four outputs, the text written by the getenv double and the stack just
        // below ESP.
        EXPECT_EQ(snapshot.writes_outside({{outputs, 16}, {value_text, 64}, {regs.esp - 64, 64}}), "");
        EXPECT_EQ(getenv.calls().back().registers.eax, sb_environment_strings::variable);
        EXPECT_EQ(read_guest_string(sb_environment_strings::variable), "BLASTER");
    }
}

TEST_F(player_sb_environment_test, the_systems_value_names_the_machines_card_and_a_missing_variable_nothing) {
    variable = "A220 I7 D1 T4";
    ASSERT_TRUE(parse());
    // The port's digits are hexadecimal, so "A220" gives 220h and not 220.
    EXPECT_EQ(mem_read32(outputs), 0x220u);
    EXPECT_EQ(mem_read32(outputs + 4), 1u);
    EXPECT_EQ(mem_read32(outputs + 8), 7u);
    EXPECT_EQ(mem_read32(outputs + 12), 4u);

    variable.reset();
    // The outputs still hold the first parse's values and lie inside the snapshot, so storing even
    // a default there would fail the test.
    guest_memory_snapshot snapshot(0x400000, 0x600000);
    mark_registers();
    ASSERT_TRUE(parse());
    EXPECT_EQ(regs.eax, 0u);
    // With a value EDX ends at its NUL; without one it comes back 0 like EAX.
    EXPECT_EQ(regs.edx, 0u);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

}  // namespace
