// The run-time library's string and memory-block functions.
#include <strings.h>

#include <cstring>

#include "host/devices/vga.h"
#include "runtime/entries.h"
#include "tests/runtime/stack_arguments.h"

namespace {

constexpr u32 first_text = 0x520000;
constexpr u32 second_text = 0x530000;
constexpr u32 block = 0x540000;

// Folds a result to -1, 0 or 1, since the host's comparisons define the sign of their result and
// not its size: for -32 it gives 0 - 1 = -1.
int sign(i32 v) { return (v > 0) - (v < 0); }

using strings_test = game_fixture;

// EAX = first, EDX = second, EBX = count; the result's sign.
int compare(recompiled_fn function, const std::string& a, const std::string& b, u32 count = 0) {
    write_guest_string(first_text, a);
    write_guest_string(second_text, b);
    regs.eax = first_text;
    regs.edx = second_text;
    regs.ebx = count;
    EXPECT_TRUE(call_guest(function));
    EXPECT_EQ(regs.edx, second_text);
    EXPECT_EQ(regs.ebx, count);
    // Nothing here loads these four, so they still hold the markers from the fixture's SetUp,
    // however often a test calls compare.
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    return sign(static_cast<i32>(regs.eax));
}

TEST_F(strings_test, comparisons_order_as_the_host_library_orders) {
    // The pairs "_" / "A" and "[" / "a" tell folding to lower case from folding to upper. "_"
    // (5Fh) lies above "A" (41h) but below "a" (61h), so for the first pair strcmp gives 1 and the
    // case-blind comparison -1.
    const std::pair<const char*, const char*> pairs[] = {
        {"", ""},
        {"a", ""},
        {"", "a"},
        {"abc", "abd"},
        {"abc", "abc"},
        {"ab", "abc"},
        {"KRANX", "kranx"},
        {"ABC", "abd"},
        {"a", "B"},
        {"_", "A"},
        {"Zuzi", "zUZI!"},
        {"[", "a"},
        {"DATA.PAK", "data.pak"},
    };
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(std::string(a) + " / " + b);
        EXPECT_EQ(compare(rt_strcmp, a, b), sign(std::strcmp(a, b)));
        EXPECT_EQ(compare(rt_stricmp, a, b), sign(strcasecmp(a, b)));
        // A count of 0 has to give 0 whatever the texts, and 100 runs past both zeros, where the
        // comparison must have ended. For "ab" and "abc" a count of 2 gives 0 and 3 gives -1.
        for (u32 count : {0u, 1u, 2u, 3u, 4u, 100u})
            EXPECT_EQ(compare(rt_strncmp, a, b, count), sign(std::strncmp(a, b, count)));
    }
    // Bytes above 7Fh compare unsigned and have no case (the Windows host's
    // strcasecmp takes them as signed).
    for (recompiled_fn function : {rt_strcmp, rt_stricmp}) EXPECT_EQ(compare(function, "\xe0", "a"), 1);
    // C4h and E4h differ by 20h, as the two cases of an ASCII letter do; folding them would give 0
    // here instead of -1.
    EXPECT_EQ(compare(rt_stricmp, "\xc4", "\xe4"), -1);
    // The four-byte signatures the player compares are not texts: no zero ends them early.
    EXPECT_EQ(compare(rt_strncmp, "RIFFxxxx", "RIFF", 4), 0);
    EXPECT_EQ(compare(rt_strncmp, "RIFX", "RIFF", 4), 1);
}

TEST_F(strings_test, a_text_without_its_zero_ends_at_the_end_of_guest_memory) {
    write_guest_bytes(guest_memory_size - 2, "ab", 2);
    write_guest_string(second_text, "ab");
    // The two letters fill the last two bytes of guest memory, so the zero that ends the other
    // "ab" has to be matched by the end of memory itself.
    regs.eax = guest_memory_size - 2;
    regs.edx = second_text;
    ASSERT_TRUE(call_guest(rt_strcmp));
    EXPECT_EQ(regs.eax, 0u);
}

TEST_F(strings_test, strstr_finds_the_first_occurrence) {
    struct row {
        const char* text;
        const char* sought;
        int offset;  // -1: not found
    };
    // In "aab" the first try fails at offset 1, which is also where the match begins, so a search
    // that went on behind the failing letter would miss it.
    const row rows[] = {{"hello world", "world", 6},
                        {"abc", "", 0},
                        {"abc", "abcd", -1},
                        {"aab", "ab", 1},
                        {"", "", 0},
                        {"", "a", -1},
                        {"ipx=1 com=2", "com=", 6},
                        {"abab", "bab", 1},
                        {"xyz", "z", 2}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " / " + r.sought);
        write_guest_string(first_text, r.text);
        write_guest_string(second_text, r.sought);
        regs.eax = first_text;
        regs.edx = second_text;
        ASSERT_TRUE(call_guest(rt_strstr));
        EXPECT_EQ(regs.eax, r.offset < 0 ? 0u : first_text + r.offset);
        EXPECT_EQ(regs.edx, second_text);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(strings_test, strupr_upper_cases_in_place_and_keeps_ebx_and_edx) {
    for (const auto& [text, upper] : {std::pair<std::string, std::string>{"Hello, world! \xe4z", "HELLO, WORLD! \xe4Z"},
                                      {"", ""},
                                      {"a220 i7", "A220 I7"}}) {
        write_guest_string(first_text, text);
        regs.eax = first_text;
        // Taken after the text is in place, so that it sees just what the function itself changes.
        const guest_memory_snapshot snapshot(first_text, first_text + 64);
        ASSERT_TRUE(call_guest(rt_strupr));
        EXPECT_EQ(regs.eax, first_text);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_string(first_text), upper);
        // The allowed range leaves out the closing zero; for the empty text it has size 0, so any
        // changed byte in the 64 fails.
        EXPECT_EQ(snapshot.writes_outside({{first_text, static_cast<u32>(text.size())}}), "");
    }
}

TEST_F(strings_test, memset_fills_exactly_the_block_from_dl) {
    fill_guest_memory(0x11, block - 8, 64);
    const guest_memory_snapshot snapshot(block - 0x1000, block + 0x1000);
    // From this odd address three bytes lead up to a dword boundary, then 34 remain, eight dwords
    // and two bytes, so a fill by dwords has loose bytes at both ends.
    regs.eax = block + 1;
    // Just DL, 80h, is the fill value; the upper bytes are there to show that they are ignored and
    // kept.
    regs.edx = 0x12345680;
    regs.ebx = 37;
    ASSERT_TRUE(call_guest(rt_memset));
    EXPECT_EQ(regs.eax, block + 1);
    EXPECT_EQ(regs.edx, 0x12345680u);
    EXPECT_EQ(regs.ebx, 37u);
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(block + 1, 37), std::vector<u8>(37, 0x80));
    EXPECT_EQ(snapshot.writes_outside({{block + 1, 37}}), "");

    // A count of 0 writes nothing.
    const guest_memory_snapshot untouched(block - 0x1000, block + 0x1000);
    regs.eax = block;
    regs.ebx = 0;
    ASSERT_TRUE(call_guest(rt_memset));
    EXPECT_EQ(untouched.writes_outside({}), "");
}

TEST_F(strings_test, memset_goes_through_the_vga_window_and_stops_at_the_end_of_memory) {
    vga_set_mode(0x13);
    // Two of the four bytes lie below A0000h and two in the VGA window, which mode 13h spreads
    // over the planes: A0000h goes to plane 0 and A0001h to plane 1, both at offset 0.
    regs.eax = 0x9FFFE;
    regs.edx = 0x33;
    regs.ebx = 4;
    ASSERT_TRUE(call_guest(rt_memset));
    EXPECT_EQ(read_guest_bytes(0x9FFFE, 4), std::vector<u8>(4, 0x33));  // the last two read back from the window
    EXPECT_EQ(*guest_ptr(0xA0000), 0);
    EXPECT_EQ(vga.planes[0][0], 0x33);
    EXPECT_EQ(vga.planes[1][0], 0x33);

    const watched_memory snapshot;
    regs.eax = guest_memory_size - 2;
    regs.ebx = 10;
    ASSERT_TRUE(call_guest(rt_memset));
    // Two of the ten bytes fit. The other range is the return address that call_guest pushed, just
    // below the restored ESP.
    EXPECT_EQ(snapshot.writes_outside({{guest_memory_size - 2, 2}, {regs.esp - 4, 4}}), "");
}

TEST_F(strings_test, fill_pattern_rotates_the_pattern_from_the_first_byte) {
    fill_guest_memory(0xee, block, 32);
    const guest_memory_snapshot snapshot(block - 0x100, block + 0x100);
    regs.eax = block + 1;  // unaligned: single bytes first
    // The low byte comes first. After three single bytes the pattern goes on with 44h, so a dword
    // stored at block + 4 has to be 33221144h.
    regs.edx = 0x44332211;
    regs.ecx = 11;
    ASSERT_TRUE(call_guest(rt_fill_pattern));
    EXPECT_TRUE(preserved({reg_ebx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, block + 1);
    EXPECT_EQ(regs.edx, 0x44332211u);
    EXPECT_EQ(regs.ecx, 11u);
    EXPECT_EQ(read_guest_bytes(block, 13),
              (std::vector<u8>{0xee, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0xee}));
    EXPECT_EQ(snapshot.writes_outside({{block + 1, 11}}), "");

    // As install_keyboard clears key_table.
    fill_guest_memory(1, 0x632cd8, 256);
    regs.eax = 0x632cd8;
    regs.edx = 0;
    regs.ecx = 256;
    ASSERT_TRUE(call_guest(rt_fill_pattern));
    EXPECT_EQ(read_guest_bytes(0x632cd8, 256), std::vector<u8>(256, 0));
}

TEST_F(strings_test, return_zero_only_clears_eax) {
    const guest_memory_snapshot snapshot(0x600000, 0x700000);
    ASSERT_TRUE(call_guest(rt_return_zero));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 4, 4}}), "");
}

using player_strings_test = player_fixture;

TEST_F(player_strings_test, the_player_compares_and_fills_with_the_same_functions) {
    EXPECT_EQ(compare(rt_strcmp, "/modex", "/modex"), 0);
    EXPECT_EQ(compare(rt_strncmp, "LIST", "LISx", 4), -1);
    regs.eax = block;
    regs.edx = 0x80;
    regs.ebx = 50;
    ASSERT_TRUE(call_guest(rt_memset));
    // The 51st byte is still 0, which shows that the fill ended after 50.
    EXPECT_EQ(read_guest_bytes(block, 51), [] {
        std::vector<u8> expected(50, 0x80);
        expected.push_back(0);
        return expected;
    }());
}

}  // namespace
