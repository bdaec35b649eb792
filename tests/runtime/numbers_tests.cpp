// The run-time library's numbers: text to integers and reals, the power and
// the truncation of ST(0).
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/entries.h"
#include "tests/runtime/stack_arguments.h"

namespace {

// The two areas lie 64 KiB apart, so no string written here reaches the end pointer's dword. Both
// fall in the image range that watched_memory snapshots.
constexpr u32 text = 0x520000;
constexpr u32 end_pointer = 0x530000;

// ST(i) counts up from the top and wraps in the eight slots: with top 6, ST(3) is slot 1.
double st(u32 i) { return regs.fpu.slots[(regs.fpu.top + i) & 7]; }

// Bit-exact equality, so that -0.0 and NaNs count.
::testing::AssertionResult same_double(double a, double b) {
    // A plain == would take 0.0 and -0.0 for equal and a NaN for different from itself. Two NaNs
    // match here whatever their payload bits are.
    if (std::bit_cast<u64>(a) == std::bit_cast<u64>(b) || (std::isnan(a) && std::isnan(b)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is not " << b;
}

using numbers_test = game_fixture;
using player_numbers_test = player_fixture;

TEST_F(numbers_test, strtol_reads_sign_base_prefix_and_holds_at_the_limits) {
    struct row {
        const char* text;
        u32 base;
        i32 value;
        u32 end;  // offset of the end pointer
    };
    // The end offset counts from the start of the text, blanks included: "  -0x1A" is two blanks,
    // a sign, the prefix and two digits, so 7. "0x" with no digit after it is just the number "0"
    // and ends at 1. A value past the limits is held at INT_MAX or INT_MIN, yet its remaining
    // digits are still read, hence 20 for the twenty nines. Without digits, or with base 1 or 37,
    // the value is 0 and the end is the start of the text.
    const row rows[] = {
        {"123", 10, 123, 3},
        {"  -0x1A", 16, -26, 7},
        {"0x", 16, 0, 1},
        {"0x1g", 16, 1, 3},
        {"ff", 16, 255, 2},
        {"FF,", 16, 255, 2},
        {"0777", 8, 511, 4},
        {"0x10", 0, 16, 4},
        {"010", 0, 8, 3},
        {"99", 0, 99, 2},
        {"2147483647", 10, INT_MAX, 10},
        {"2147483648", 10, INT_MAX, 10},
        {"-2147483648", 10, INT_MIN, 11},
        {"-2147483649", 10, INT_MIN, 11},
        {"99999999999999999999", 10, INT_MAX, 20},
        {"", 10, 0, 0},
        {"+", 10, 0, 0},
        {"-x", 10, 0, 0},
        {"z", 36, 35, 1},
        {"12", 1, 0, 0},
        {"12", 37, 0, 0},
        {"\t\n 42 x", 10, 42, 5},
        {"+7", 10, 7, 2},
        {"1z", 10, 1, 1},
        {"0x7fffffff", 16, INT_MAX, 10},
        {"0xffffffff", 16, INT_MAX, 10},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " base " + std::to_string(r.base));
        write_guest_string(text, r.text);
        // The marker shows whether the call stored an end pointer at all, also in the rows where
        // the end is the start of the text.
        mem_write32(end_pointer, 0xdeadbeef);
        regs.eax = text;
        regs.edx = end_pointer;
        regs.ebx = r.base;
        ASSERT_TRUE(call_guest(rt_strtol));
        EXPECT_EQ(static_cast<i32>(regs.eax), r.value);
        EXPECT_EQ(mem_read32(end_pointer), text + r.end);
        // EDX and EBX carry arguments, so they are compared with the values passed in and left out
        // of the preserved() list.
        EXPECT_EQ(regs.edx, end_pointer);
        EXPECT_EQ(regs.ebx, r.base);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // The host's strtol does not accept base 1 or 37. Base 0 is left out too, so its rows rest
        // on the table alone.
        if (r.base >= 2 && r.base <= 36) {
            // The host's strtol agrees inside the 32-bit range.
            const long host = std::strtol(r.text, nullptr, static_cast<int>(r.base));
            // Where the host's long has 64 bits it reads "2147483648" as that number, while the
            // guest's result is held at INT_MAX; such rows cannot be compared.
            if (host >= INT_MIN && host <= INT_MAX) {
                EXPECT_EQ(host, r.value);
            }
        }
    }
}

TEST_F(numbers_test, strtol_without_an_end_pointer_writes_nothing) {
    write_guest_string(text, "0x451c85");
    regs.eax = text;
    regs.edx = 0;
    regs.ebx = 16;
    // Taken after the text and the registers are set up, so that only writes made by the call
    // itself are reported.
    const watched_memory snapshot;
    ASSERT_TRUE(call_guest(rt_strtol));
    EXPECT_EQ(regs.eax, 0x451c85u);
    // The one dword allowed lies just below the final ESP, where the call's return address was.
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 4, 4}}), "");
}

TEST_F(player_numbers_test, atoi_reads_blanks_sign_and_digits) {
    // The number ends at the first character that does not fit: "320 200" gives 320, and in "- 3"
    // the blank after the sign leaves no digits, so 0. Values out of range are held at the limits
    // as in strtol.
    const std::pair<const char*, i32> rows[] = {{"42", 42},
                                                {"  -17x", -17},
                                                {"+5", 5},
                                                {"", 0},
                                                {"abc", 0},
                                                {"\t\n 9", 9},
                                                {"320 200", 320},
                                                {"- 3", 0},
                                                {"2147483648", INT_MAX},
                                                {"-2147483648", INT_MIN}};
    for (const auto& [t, value] : rows) {
        SCOPED_TRACE(t);
        write_guest_string(text, t);
        regs.eax = text;
        ASSERT_TRUE(call_guest(rt_atoi));
        EXPECT_EQ(static_cast<i32>(regs.eax), value);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(player_numbers_test, atof_pushes_the_nearest_double_as_the_host_reads_it) {
    std::string long_digits(1000, '1');  // past the digits kept: the rest still rounds
    std::string halfway = "9007199254740993" + std::string(900, '0') + "1";  // 2^53 + 1 and a bit
    // The rows cover overflow to infinity (1e400), underflow to zero (1e-400), the smallest
    // subnormal (4.9406564584124654e-324), a value just under the normal range, and exponents
    // without digits ("1e", "1e+"), where only the 1 counts.
    const std::string rows[] = {"3.25",
                                "  -1e3",
                                "1.5e-3x",
                                ".5",
                                "5.",
                                "1e400",
                                "-1e400",
                                "1e-400",
                                "0.1",
                                "123456789012345678901234567890",
                                "4.9406564584124654e-324",
                                "2.2250738585072011e-308",
                                "1e",
                                "1e+",
                                "-",
                                "",
                                "abc",
                                "-0",
                                "0.000000000000000000000000000001e30",
                                "1.7976931348623157e308",
                                "2.2",
                                "1.0",
                                long_digits,
                                "0." + long_digits + "e5",
                                halfway,
                                "\t+7.5e+1"};
    // A known value for the first row to find below its result. Nothing is popped between rows, so
    // later rows find the result of the row before there.
    regs.fpu.slots[regs.fpu.top] = 99.0;
    for (const std::string& t : rows) {
        SCOPED_TRACE(t.substr(0, 40));
        write_guest_string(text, t);
        regs.eax = text;
        const u32 top = regs.fpu.top;
        const double below = st(0);
        ASSERT_TRUE(call_guest(rt_atof));
        // A push moves the top down by one and wraps from 0 to 7; with more than eight rows the
        // oldest slots are overwritten.
        EXPECT_EQ(regs.fpu.top, (top - 1) & 7);
        EXPECT_TRUE(same_double(st(0), std::strtod(t.c_str(), nullptr)));
        EXPECT_TRUE(same_double(st(1), below));
        // The result comes back in ST(0) alone, so EAX must still hold the address of the text.
        EXPECT_EQ(regs.eax, text);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // Hexadecimal reals and the names of infinity and NaN are not numbers here.
    for (const char* t : {"0x10", "inf", "nan"}) {
        // The host's strtod would read these as 16, infinity and NaN, so it cannot serve as the
        // reference. The expected result is a positive zero, since same_double tells it from -0.0.
        write_guest_string(text, t);
        regs.eax = text;
        ASSERT_TRUE(call_guest(rt_atof));
        EXPECT_TRUE(same_double(st(0), 0.0)) << t;
    }
}

TEST_F(player_numbers_test, pow_takes_two_doubles_off_the_stack_and_pushes_the_power) {
    // Besides plain powers the rows hold 0 to the 0 (1), a negative base with a fractional
    // exponent (NaN) and 0 to the -1 (infinity).
    const std::pair<double, double> rows[] = {
        {2.0, 10.0}, {2.0, 0.5}, {0.0, 0.0}, {10.0, -2.0}, {-2.0, 3.0}, {-8.0, 1.0 / 3}, {255.0, 0.6000000238418579},
        {0.0, -1.0}};
    for (const auto& [base, exponent] : rows) {
        SCOPED_TRACE(std::to_string(base) + " ^ " + std::to_string(exponent));
        stack_arguments args;
        args.real(base).real(exponent);
        args.push();
        const u32 top = regs.fpu.top;
        // 16 is the size of the two doubles on the guest stack, 8 bytes each.
        ASSERT_TRUE(call_guest(rt_pow, 16));
        EXPECT_EQ(regs.fpu.top, (top - 1) & 7);
        EXPECT_TRUE(same_double(st(0), std::pow(base, exponent)));
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The eight rows fill the eight slots exactly, so 2 to the 10 is still there. A row added to
    // the table would overwrite it and break this check.
    EXPECT_EQ(st(7), 1024.0);  // the first power, seven pushes down
}

TEST_F(numbers_test, fpu_truncate_rounds_st0_toward_zero_and_restores_the_control_word) {
    const double inf = std::numeric_limits<double>::infinity();
    // -0.5 must become -0.0, with its sign kept. 4294967295.9 and 1e20 do not fit signed 32-bit
    // and 64-bit integers, so a truncation that went through one of those would fail here.
    const std::pair<double, double> rows[] = {
        {2.7, 2.0}, {-2.7, -2.0}, {0.5, 0.0}, {-0.5, -0.0}, {1e20, 1e20},
        {inf, inf}, {-inf, -inf}, {2.5, 2.0}, {-3.5, -3.0}, {4294967295.9, 4294967295.0}};
    // The three control words select rounding to nearest, down and up. Under each of them 2.7 or
    // -2.7 would round away from the expected value, so the routine cannot rely on the caller's
    // mode and must put it back afterwards.
    for (u16 control : {u16{0x037f}, u16{0x077f}, u16{0x0b7f}}) {
        for (const auto& [value, truncated] : rows) {
            SCOPED_TRACE(std::to_string(value));
            regs.fpu.control = control;
            // With the top at 3, slot 3 is ST(0) and slot 4 is ST(1), the neighbour that must stay
            // as it is.
            regs.fpu.top = 3;
            regs.fpu.slots[3] = value;
            regs.fpu.slots[4] = 1.25;
            ASSERT_TRUE(call_guest(rt_fpu_truncate));
            EXPECT_TRUE(same_double(regs.fpu.slots[3], truncated));
            EXPECT_EQ(regs.fpu.slots[4], 1.25);
            EXPECT_EQ(regs.fpu.top, 3u);
            EXPECT_EQ(regs.fpu.control, control);
            EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        }
    }
    // The top is still 3 from the last pass of the loop, so slot 3 is again ST(0).
    regs.fpu.slots[3] = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(call_guest(rt_fpu_truncate));
    EXPECT_TRUE(std::isnan(regs.fpu.slots[3]));
}

TEST_F(numbers_test, the_game_reaches_fpu_truncate_through_its_entry_table) {
    regs.fpu.slots[regs.fpu.top] = -7.9;
    // call_indirect gets no return address from call_guest here, so the test pushes one. The
    // routine's return takes it off again, which the ESP check below confirms.
    push32(test_return_address);
    call_indirect(rt_fpu_truncate_address);
    EXPECT_EQ(st(0), -7.0);
    EXPECT_EQ(regs.esp, program_.initial_esp);
}

}  // namespace
