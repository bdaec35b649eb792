// rt_sscanf: fields and counts as the host's sscanf gives them, and the
// calls the video player makes for its sound-card settings.
#include <bit>
#include <cstdio>

#include "runtime/entries.h"
#include "tests/runtime/stack_arguments.h"

namespace {

constexpr u32 outputs = 0x610000;  // five output dwords
constexpr u32 unset = 0x5a5a5a5a;

struct scanned {
    i32 result;
    std::vector<u32> values;
    bool operator==(const scanned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const scanned& s) {
    out << s.result << " {";
    for (u32 v : s.values) out << ' ' << std::hex << v << std::dec;
    return out << " }";
}

// rt_sscanf(input, format, five output pointers) as a caller makes it.
scanned guest_sscanf(const std::string& input, const std::string& format) {
    stack_arguments args;
    args.text(input).text(format);
    for (u32 i = 0; i < 5; ++i) {
        mem_write32(outputs + 4 * i, unset);
        args.word(outputs + 4 * i);
    }
    args.push();
    EXPECT_TRUE(call_guest(rt_sscanf));
    regs.esp += args.bytes();
    scanned s{static_cast<i32>(regs.eax), {}};
    for (u32 i = 0; i < 5; ++i) s.values.push_back(mem_read32(outputs + 4 * i));
    return s;
}

scanned host_sscanf(const std::string& input, const std::string& format) {
    u32 values[5] = {unset, unset, unset, unset, unset};
    const int n =
        std::sscanf(input.c_str(), format.c_str(), &values[0], &values[1], &values[2], &values[3], &values[4]);
    return {n, std::vector<u32>(values, values + 5)};
}

using formatted_input_test = player_fixture;

TEST_F(formatted_input_test, integer_fields_and_counts_as_the_host_reads_them) {
    const std::pair<const char*, const char*> cases[] = {
        {"220 I7 D1 T4", "%x"},
        {"7 D1 T4", "%d"},
        {"4", "%d"},
        {"220,1,1,11,7", "%x,%d,%d,%d,%d"},
        {"240,5", "%x,%d,%d,%d,%d"},
        {"", "%d"},
        {"   ", "%d"},
        {"abc", "%d"},
        {"x5", "%x"},
        {"0x1F", "%x"},
        {"0X1f", "%X"},
        {"-12 +7", "%d %d"},
        {"1 2", "%d%d"},
        {"12345", "%2d%3d"},
        {"017 0x10 10", "%i %i %i"},
        {"5:6", "%d:%d"},
        {"5;6", "%d:%d"},
        {"42 43", "%*d %d"},
        {"", "abc"},
        {"abc7", "abc%d"},
        {"abd7", "abc%d"},
        {"  \t 9", "%u"},
        {"777", "%o"},
        {"-1", "%u"},
        {"9%", "%d%%"},
        {"1", "%d %d"},
        {"-", "%d"},
        {"2147483647", "%d"},
        {"ffffffff", "%x"},
        {"  8  ", " %d "},
        {"A220 I5", "A%x I%d"},
    };
    for (const auto& [input, format] : cases)
        EXPECT_EQ(guest_sscanf(input, format), host_sscanf(input, format)) << '"' << input << "\" with " << format;
    // The input ends after a conversion that stores nothing: that conversion
    // still counts as done, so the result is 0, not -1 (the host's library
    // gives -1 here, against the C standard).
    EXPECT_EQ(guest_sscanf("42", "%*d %d").result, 0);
}

TEST_F(formatted_input_test, the_sound_blaster_fields_keep_the_callers_registers) {
    // As player_sb_parse_env calls it: text, format, one output; the caller
    // removes the 12 bytes and relies on EBX, ECX, EDX, ESI and EDI.
    write_guest_string(0x520000, "220 I7 D1 T4");
    write_guest_string(0x520020, "%x");
    mem_write32(outputs, 0);
    push_arguments({outputs, 0x520020, 0x520000});
    const watched_memory snapshot;
    ASSERT_TRUE(call_guest(rt_sscanf));
    regs.esp += 12;
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(mem_read32(outputs), 0x220u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside({{outputs, 4}, {regs.esp - 16, 4}}), "");

    // A letter where the digits should be stores nothing.
    write_guest_string(0x520000, "X D1");
    mem_write32(outputs, 0x1234);
    push_arguments({outputs, 0x520020, 0x520000});
    ASSERT_TRUE(call_guest(rt_sscanf));
    regs.esp += 12;
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(mem_read32(outputs), 0x1234u);
}

TEST_F(formatted_input_test, texts_characters_counts_and_reals) {
    stack_arguments args;
    args.text("  name=KRANX  xyz 3.25 -1e3 12").text(" name=%s %2c%n%*c %f %lf %hd");
    const u32 name = 0x620000, chars = 0x620020, count = 0x620030, single = 0x620040, real = 0x620048, half = 0x620050;
    fill_guest_memory(0x77, 0x620000, 0x60);
    args.word(name).word(chars).word(count).word(single).word(real).word(half);
    args.push();
    ASSERT_TRUE(call_guest(rt_sscanf));
    regs.esp += args.bytes();
    EXPECT_EQ(regs.eax, 5u);  // %n is not counted
    EXPECT_EQ(read_guest_string(name), "KRANX");
    EXPECT_EQ(read_guest_bytes(chars, 3), (std::vector<u8>{'x', 'y', 0x77}));  // %c adds no zero
    EXPECT_EQ(mem_read32(count), 16u);
    EXPECT_EQ(std::bit_cast<float>(mem_read32(single)), 3.25f);
    const u64 bits = mem_read32(real) | u64{mem_read32(real + 4)} << 32;
    EXPECT_EQ(std::bit_cast<double>(bits), -1000.0);
    EXPECT_EQ(mem_read32(half), 0x7777000cu);  // h stores 16 bits
}

TEST_F(formatted_input_test, input_ends_at_the_end_of_guest_memory) {
    // An input without its zero before the end ends there; a %s output at
    // the end stores only what fits.
    write_guest_bytes(guest_memory_size - 3, "123", 3);
    push_arguments({outputs, 0x520020, guest_memory_size - 3});
    write_guest_string(0x520020, "%d");
    ASSERT_TRUE(call_guest(rt_sscanf));
    regs.esp += 12;
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(mem_read32(outputs), 123u);

    write_guest_string(0x520000, "abcdef");
    write_guest_string(0x520020, "%s");
    push_arguments({guest_memory_size - 2, 0x520020, 0x520000});
    const watched_memory snapshot;
    ASSERT_TRUE(call_guest(rt_sscanf));
    regs.esp += 12;
    EXPECT_EQ(read_guest_bytes(guest_memory_size - 2, 2), (std::vector<u8>{'a', 'b'}));
    EXPECT_EQ(snapshot.writes_outside({{guest_memory_size - 2, 2}, {regs.esp - 16, 4}}), "");
}

}  // namespace
