// rt_sprintf and rt_printf: the same format and values give the text and the
// count the host's snprintf gives; the guest-memory edges hold.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/devices/vga.h"
#include "host/dos/dos_int21.h"
#include "runtime/entries.h"
#include "tests/runtime/stack_arguments.h"
#include "tests/support/log_capture.h"

namespace {

constexpr u32 buffer_address = 0x600000;

struct formatted {
    i32 result;
    std::string text;
    bool operator==(const formatted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const formatted& f) { return out << f.result << " \"" << f.text << '"'; }

// A value as the host's snprintf and as the guest stack take it.
void add(stack_arguments& args, int v) { args.word(static_cast<u32>(v)); }
void add(stack_arguments& args, unsigned v) { args.word(v); }
void add(stack_arguments& args, long v) { args.word(static_cast<u32>(v)); }
void add(stack_arguments& args, unsigned long v) { args.word(static_cast<u32>(v)); }
void add(stack_arguments& args, double v) { args.real(v); }
void add(stack_arguments& args, const char* v) { args.text(v); }

// rt_sprintf(buffer, format, values...) as a caller makes it: arguments
// pushed, the call, the arguments removed again.
template <typename... A>
formatted guest_sprintf(u32 buffer, const std::string& format, A... values) {
    stack_arguments args;
    args.word(buffer).text(format);
    (add(args, values), ...);
    args.push();
    EXPECT_TRUE(call_guest(rt_sprintf));
    regs.esp += args.bytes();
    const i32 result = static_cast<i32>(regs.eax);
    if (result < 0) return {result, ""};
    const std::vector<u8> bytes = read_guest_bytes(buffer, static_cast<u32>(result) + 1);
    EXPECT_EQ(bytes.back(), 0) << "no terminating zero after " << result << " characters";
    return {result, std::string(bytes.begin(), bytes.end() - 1)};
}

template <typename... A>
formatted host_sprintf(const char* format, A... values) {
    char text[4096];
    // Through a pointer: the formats come from the tables, with or without values.
    int (*const print)(char*, std::size_t, const char*, ...) = std::snprintf;
    const int n = print(text, sizeof text, format, values...);
    return {n, std::string(text, n > 0 ? static_cast<size_t>(n) : 0)};
}

template <typename... A>
void expect_like_host(const char* format, A... values) {
    EXPECT_EQ(guest_sprintf(buffer_address, format, values...), host_sprintf(format, values...)) << format;
}

using formatted_output_test = game_fixture;

TEST_F(formatted_output_test, integers_with_flags_width_precision_and_sizes) {
    const char* formats[] = {"%d",     "%i",   "%u",    "%x",   "%X",     "%o",     "%5d",   "%-5d|",
                             "%05d",   "%+d",  "% d",   "%.3d", "%.0d|",  "%#x",    "%#X",   "%#o",
                             "%#.0o",  "%hd",  "%hu",   "%hx",  "%8.3x|", "%-+8d|", "%+.0d", "%-08d|",
                             "%08.3d", "%+ d", "%#08x", "%c|",  "%3c|",   "%-3c|",  "%ld",   "%lx"};
    const int values[] = {0, 1, -1, 42, INT_MAX, INT_MIN, 65535, 0x12345678, -32768, 0x1ff80};
    for (const char* format : formats)
        for (int value : values) {
            // The Windows host's library drops the zero that # asks of an
            // octal 0 with precision 0; the C standard keeps it.
            if (std::string(format) == "%#.0o" && value == 0)
                EXPECT_EQ(guest_sprintf(buffer_address, format, value), (formatted{1, "0"}));
            else if (std::string(format) == "%ld")
                expect_like_host(format, static_cast<long>(value));
            else if (std::string(format) == "%lx")
                expect_like_host(format, static_cast<unsigned long>(static_cast<u32>(value)));
            else
                expect_like_host(format, value);
        }
}

TEST_F(formatted_output_test, reals_in_every_form) {
    const char* formats[] = {"%f",    "%e",       "%g",       "%E",    "%G",    "%.0f",  "%.3e",     "%#.0f",  "%#.0e",
                             "%#g",   "%+010.2f", "%-12.4e|", "% g",   "%.10g", "%.0e",  "%20.15g|", "%.1g",   "%.0g",
                             "%#.3g", "%010g",    "%-+9.1f|", "%.17g", "%.30f", "%.40e", "%Lf",      "%12.3E|"};
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             0.5,
                             1.5,
                             2.5,
                             123456789.0,
                             1e-5,
                             0.0001,
                             0.00001234,
                             1e100,
                             -3.14159,
                             9.9999995,
                             1e21,
                             999999.5,
                             DBL_MAX,
                             5e-324,
                             1.0 / 3,
                             100000.0,
                             1e15,
                             0.1,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const char* format : formats)
        for (double value : values) {
            // Where a host's library departs from the C standard, the
            // standard's text: glibc drops the zeros of %#g where rounding
            // carries into the next power of ten, the Windows host's library
            // leaves %010g of 100000 unpadded.
            if (std::string(format) == "%#g" && value == 999999.5)
                EXPECT_EQ(guest_sprintf(buffer_address, format, value), (formatted{11, "1.00000e+06"}));
            else if (std::string(format) == "%010g" && value == 100000.0)
                EXPECT_EQ(guest_sprintf(buffer_address, format, value), (formatted{10, "0000100000"}));
            else if (format[1] == 'L')
                EXPECT_EQ(guest_sprintf(buffer_address, format, value), host_sprintf("%f", value));
            else
                expect_like_host(format, value);
        }
    // Precision past a double's exact digits: the rest is zeros.
    expect_like_host("%.1200f", 0.1);
    expect_like_host("%.1200e", 5e-324);
    expect_like_host("%.1300g", 1.0 / 3);
    expect_like_host("%#.1300g", 2.0);
}

TEST_F(formatted_output_test, texts_stars_and_mixed_arguments) {
    for (const char* format : {"%s|", "%10s|", "%-10s|", "%.3s|", "%10.2s|", "%.0s|", "%-3.5s|"})
        for (const char* text : {"", "KRANX", "a much longer text than ten"}) expect_like_host(format, text);
    expect_like_host("plain text without conversions");
    expect_like_host("");
    expect_like_host("100%% %d%%", 5);
    expect_like_host("%*d|", 6, 42);
    expect_like_host("%*d|", -6, 42);
    expect_like_host("%-*d|", 6, 42);
    expect_like_host("%.*f", 2, 3.14159);
    expect_like_host("%.*f", -1, 3.14159);
    expect_like_host("%*.*s|", 8, 3, "abcdef");
    expect_like_host("%s\\%s.AVI", "D:\\FMV", "LOGO2");
    expect_like_host("%d %s %x %5.1f%% %c", -12, "mid", 0xbeefu, 99.44, 'z');
    expect_like_host("%f then %d", 2.5, 7);
}

TEST_F(formatted_output_test, pointers_counts_and_unknown_letters) {
    EXPECT_EQ(guest_sprintf(buffer_address, "%p|%10p|", 0x1234u, 0x43a29du), (formatted{20, "00001234|  0043A29D|"}));
    // %n stores the count so far into guest memory; h stores 16 bits.
    mem_write32(0x510000, 0xffffffff);
    mem_write32(0x510004, 0xffffffff);
    EXPECT_EQ(guest_sprintf(buffer_address, "abc%nde%hnf", 0x510000u, 0x510004u), (formatted{6, "abcdef"}));
    EXPECT_EQ(mem_read32(0x510000), 3u);
    EXPECT_EQ(mem_read32(0x510004), 0xffff0005u);
    // A letter of no conversion stands as it is; a format ending in % ends there.
    EXPECT_EQ(guest_sprintf(buffer_address, "a%yb%"), (formatted{3, "ayb"}));
}

TEST_F(formatted_output_test, keeps_every_register_but_eax_and_writes_only_its_text) {
    fill_guest_memory(0x5a, buffer_address, 64);
    stack_arguments args;
    args.word(buffer_address).text("%s=%d").text("wind").word(static_cast<u32>(-3));
    args.push();
    const watched_memory snapshot;
    ASSERT_TRUE(call_guest(rt_sprintf));
    EXPECT_EQ(regs.eax, 7u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside({{buffer_address, 8}, {regs.esp - 4, 4}}), "");
    EXPECT_EQ(read_guest_string(buffer_address), "wind=-3");
}

TEST_F(formatted_output_test, texts_and_buffers_end_at_the_end_of_guest_memory) {
    // A %s text without its zero before the end of memory ends there.
    write_guest_bytes(guest_memory_size - 3, "ABC", 3);
    EXPECT_EQ(guest_sprintf(buffer_address, "%s|", guest_memory_size - 3), (formatted{4, "ABC|"}));
    // A %s pointer past the end reads as an empty text.
    EXPECT_EQ(guest_sprintf(buffer_address, "[%s]", guest_memory_size + 0x100), (formatted{2, "[]"}));

    // The buffer's text is cut so that its zero is the last byte of memory,
    // and nothing wraps to address 0.
    const guest_range stack{program_.initial_esp - 64, 64};
    const watched_memory snapshot;
    EXPECT_EQ(guest_sprintf(guest_memory_size - 4, "hello %d", 12345), (formatted{3, "hel"}));
    EXPECT_EQ(snapshot.writes_outside({{guest_memory_size - 4, 4}, {test_text_area, 64}, stack}), "");
    // A buffer at the end gets nothing.
    EXPECT_EQ(guest_sprintf(guest_memory_size, "x").result, -1);
    EXPECT_EQ(guest_sprintf(0xfffffff0u, "x").result, -1);
    EXPECT_EQ(snapshot.writes_outside({{guest_memory_size - 4, 4}, {test_text_area, 64}, stack}), "");
}

TEST_F(formatted_output_test, a_format_in_the_vga_window_is_read_through_the_adapter) {
    // The format starts in plain memory and runs on into the window.
    vga_set_mode(0x13);  // chain-4: the window reads back what was written
    write_guest_bytes(0x9FFFC, "N=%d", 4);
    const std::string rest = " %s";
    for (u32 i = 0; i <= rest.size(); ++i) vga_write8(0xA0000 + i, i < rest.size() ? rest[i] : 0);
    write_guest_string(0x520000, "ok");
    push_arguments({0x520000, 7, 0x9FFFC, buffer_address});
    ASSERT_TRUE(call_guest(rt_sprintf));
    regs.esp += 16;
    EXPECT_EQ(read_guest_string(buffer_address), "N=7 ok");
    // The guest memory behind the window is not what was read.
    EXPECT_EQ(*guest_ptr(0xA0000), 0);
}

TEST_F(formatted_output_test, the_game_reaches_it_through_its_entry_table) {
    push_arguments({0x1234, 0x520000, buffer_address});
    write_guest_string(0x520000, "%04x");
    push32(test_return_address);
    call_indirect(rt_sprintf_address);
    EXPECT_EQ(regs.esp, program_.initial_esp - 12);
    EXPECT_EQ(read_guest_string(buffer_address), "1234");
}

using player_formatted_output_test = player_fixture;

TEST_F(player_formatted_output_test, the_player_formats_through_its_own_stack) {
    EXPECT_EQ(guest_sprintf(buffer_address, "/%s %d", "modex", 320), (formatted{10, "/modex 320"}));
}

TEST_F(formatted_output_test, printf_writes_the_text_to_standard_output_and_counts_it) {
    reset_dos();
    log_capture log;
    stack_arguments args;
    args.text("checksum %08x, expected %08x\n").word(0xdead).word(0xbeef);
    args.push();
    ASSERT_TRUE(call_guest(rt_printf));
    regs.esp += args.bytes();
    EXPECT_EQ(regs.eax, 37u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_TRUE(log.contains("dos out: checksum 0000dead, expected 0000beef")) << testing::PrintToString(log.lines());

    // Text longer than the formatter's chunk of output is counted whole.
    std::string long_text(600, 'k');
    long_text += "\n";
    push_arguments({0x530000, 0x540000});
    write_guest_string(0x540000, "%s");
    write_guest_string(0x530000, long_text);
    ASSERT_TRUE(call_guest(rt_printf));
    regs.esp += 8;
    EXPECT_EQ(regs.eax, 601u);
}

}  // namespace
