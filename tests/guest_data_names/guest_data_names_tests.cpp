// The check that one guest data address has one name: what it reads as an
// address in a header, and the verdicts on two small trees.
#include "tests/guest_data_names/guest_data_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace guest_data_names;

// Reduces a scan to name and address pairs, so a row can state its result briefly. The default
// mask names one program, which programs_of_name leaves as it is.
std::vector<std::pair<std::string, std::uint64_t>> names_of(const std::string& text, unsigned programs = krnx) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (const named_address& n : scan_header(text, "x.h", programs)) out.push_back({n.name, n.address});
    return out;
}

using N = std::vector<std::pair<std::string, std::uint64_t>>;

// Each row is a header text with the names it must give, in text order; an empty list means that
// nothing may be read. In the decimal row 6455402 is 0x62806a, which lies in the address range, so
// the base of a literal makes no difference.
TEST(guest_data_names, reads_the_named_literals_of_a_header) {
    struct row {
        const char* what;
        const char* text;
        N expected;
    } rows[] = {
        {"a word", "constexpr u32 game_clock = 0x6335e4;  // u32", {{"game_clock", 0x6335e4}}},
        {"a record: first counts, offsets and sizes do not",
         "namespace creature_record {\nconstexpr u32 first = 0x627542, size = 172, count = 16;\n"
         "constexpr u32 at(u32 n) { return first + size * n; }\nconstexpr u32 health = 0x64;\n}",
         {{"creature_record::first", 0x627542}}},
        {"nested and qualified namespaces",
         "namespace krnx {\nnamespace a::b {\nconstexpr u32 w = 0x400010;\n}\n}",
         {{"krnx::a::b::w", 0x400010}}},
        {"a value on the next line, upper-case digits and a suffix",
         "constexpr u32 strip =\n    0x46292Au;",
         {{"strip", 0x46292a}}},
        {"digit separators and decimal",
         "constexpr u32 a = 0x62'706a, b = 6455402;",
         {{"a", 0x62706a}, {"b", 6455402}}},
        {"the image base counts, the end of guest memory does not",
         "constexpr u32 lo = 0x400000, below = 0x3fffff, top = 0x3ffffff, end = 0x4000000, all = 0xFFFFFFFFu;",
         {{"lo", 0x400000}, {"top", 0x3ffffff}}},
        {"comments and strings are not names",
         "// constexpr u32 a = 0x6335e4;\n/* b = 0x6335e4; */\nconst char* s = \"c = 0x6335e4;\";",
         {}},
        {"a name computed from another is a reference",
         "constexpr u32 copy = timer_state::game_clock;\nconstexpr u32 line = 0x454322 + 41;",
         {}},
        {"tables are contents",
         "constexpr u32 names[2] = {0x4500fc, 0x450107};\nconstexpr row rows[] = {{0x400a59, 0x450046}, {1, 2}};",
         {}},
        {"comparisons and compound assignments are not initialisers",
         "inline bool f(u32 a) { a += 0x400000; return a == 0x6335e4 || a <= 0x6335e8; }",
         {}},
        {"a name after a table is read again",
         "constexpr u32 t[1] = {0x450000};\nconstexpr u32 w = 0x461cdc;",
         {{"w", 0x461cdc}}},
        {"brace initialisation",
         "constexpr u32 w{0x45dcbf};\ninline u32 f() { return u32{0x45dcc3}; }",
         {{"w", 0x45dcbf}}},
        {"enumerators", "enum : u32 { a = 0x45dcc3, b = 0x45dcc7 };", {{"a", 0x45dcc3}, {"b", 0x45dcc7}}},
        {"preprocessor lines", "#define X 0x400000\n#include \"a.h\"\nconstexpr u32 y = 0x400004;", {{"y", 0x400004}}},
    };
    // EXPECT lets the later rows run after a failure, and what tells which row it was.
    for (const row& r : rows) EXPECT_EQ(names_of(r.text), r.expected) << r.what;
}

TEST(guest_data_names, reports_lines_and_programs) {
    const std::vector<named_address> n = scan_header(
        "#pragma once\n\nconstexpr u32 a = 0x400000;\nconstexpr u32 rt_zuzi_x = 0x400004, rt_krnx_y = 0x400008;\n",
        "runtime/library.h", programs_of("runtime/library.h"));
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].line, 3);
    EXPECT_EQ(n[0].programs, unsigned{krnx | zuzi});
    EXPECT_EQ(n[1].line, 4);
    EXPECT_EQ(n[1].programs, unsigned{zuzi});
    EXPECT_EQ(n[2].programs, unsigned{krnx});
    EXPECT_EQ(programs_of("game/main/turn_state.h"), unsigned{krnx});
    EXPECT_EQ(programs_of("player/codec/codec_state.h"), unsigned{zuzi});
    // A folder outside the three gives mask 0, and find_conflicts would put such a name in neither
    // group.
    EXPECT_EQ(programs_of("host/core/guest.h"), 0u);
}

// A name with just the fields that matter to find_conflicts. The line is 1 throughout, so names
// are told apart by header.
named_address at(const std::string& header, std::uint64_t address, unsigned programs, const std::string& name = "n") {
    return {header, 1, name, address, programs};
}

// Covers what makes a conflict: one address, two different headers and a program in common.
TEST(guest_data_names, one_address_in_two_headers_of_one_program_conflicts) {
    // Two headers of one program, or the run-time library and either program.
    EXPECT_EQ(find_conflicts({at("game/a.h", 0x6335e4, krnx), at("game/b.h", 0x6335e4, krnx)}).size(), 1u);
    // Only the zuzi pass sees both names here; the krnx pass finds a single header and reports
    // nothing.
    EXPECT_EQ(find_conflicts({at("runtime/r.h", 0x4237aa, krnx | zuzi), at("player/p.h", 0x4237aa, zuzi)}).size(), 1u);
    // A word and its block's first in one header, and one number of two programs, do not.
    EXPECT_TRUE(find_conflicts({at("game/a.h", 0x6288c2, krnx), at("game/a.h", 0x6288c2, krnx)}).empty());
    // The same number lands in two separate groups with one header each.
    EXPECT_TRUE(find_conflicts({at("game/a.h", 0x62706a, krnx), at("player/p.h", 0x62706a, zuzi)}).empty());
    // A run-time name of both programs against another such name: one report.
    const std::vector<conflict> both =
        find_conflicts({at("runtime/a.h", 0x430000, krnx | zuzi), at("runtime/b.h", 0x430000, krnx | zuzi)});
    // Both passes build the same list of two, so the second one is recognised as already reported.
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0].names.size(), 2u);
}

// Scans a fixture tree and gives its conflicts. The scan is checked with EXPECT because gtest's
// ASSERT macros need a function that returns void.
std::vector<conflict> conflicts_in(const std::string& tree, const std::vector<std::string>& folders) {
    std::vector<named_address> names;
    std::string error;
    EXPECT_TRUE(scan_tree(std::string(GUEST_DATA_NAMES_FIXTURES) + "/" + tree, folders, names, error)) << error;
    return find_conflicts(names);
}

// Fixes the report text to the character. main/ comes before system/ because scan_tree sorts the
// paths, and the paths are relative to the tree's root.
TEST(guest_data_names, a_tree_with_two_headers_naming_one_address_fails) {
    const std::vector<conflict> c = conflicts_in("duplicate", {"game"});
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].address, 0x6335e4u);
    EXPECT_EQ(describe(c[0]),
              "0x6335e4 is named in more than one header:\n"
              "    game/main/movie_table.h:5 movie_words::game_clock\n"
              "    game/system/timer_state.h:5 timer_state::game_clock");
}

TEST(guest_data_names, a_region_that_names_its_record_passes) {
    // The clean tree also holds an entry list row, a player header and run-time
    // names at the record's address.
    EXPECT_TRUE(conflicts_in("clean", {"game", "player", "runtime"}).empty());
    // The second scan shows that the pass is not empty: the game folder does give a name. It gives
    // exactly one, so the record's address is written as a literal once and not again by the
    // region.
    std::vector<named_address> names;
    std::string error;
    ASSERT_TRUE(scan_tree(std::string(GUEST_DATA_NAMES_FIXTURES) + "/clean", {"game"}, names, error));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].name, "fragment_record::first");
}

// A mistyped folder must not pass as a tree without conflicts. The message has to contain the
// folder, so the user sees which argument was wrong.
TEST(guest_data_names, a_missing_folder_is_an_error) {
    std::vector<named_address> names;
    std::string error;
    EXPECT_FALSE(scan_tree(GUEST_DATA_NAMES_FIXTURES, {"no_such_folder"}, names, error));
    EXPECT_NE(error.find("no_such_folder"), std::string::npos);
}

}  // namespace
