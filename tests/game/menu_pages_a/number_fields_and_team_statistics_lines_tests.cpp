// Number fields, the team statistics lines with their signed difference, and
// the league order with its pass limit.
#include <algorithm>
#include <string>
#include <vector>

#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace st = team_stats_record;

constexpr u32 field = 0x500000, lines = 0x510000, line_size = 40;

class number_fields_test : public menu_fixture {
protected:
    std::string number(i32 value, u32 width) {
        fill_guest_memory('#', field, 16);
        reset_markers();
        regs.eax = field;
        regs.edx = static_cast<u32>(value);
        regs.ebx = width;
        EXPECT_TRUE(call_guest(krnx::int_to_text));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return read_guest_text(field, 16);
    }
    static void stats(u32 t, i32 played, i32 won, i32 kills, i32 losses, i32 score) {
        const i32 values[] = {played, won, 0, kills, losses, score};
        for (u32 i = 0; i < 6; ++i) mem_write32(st::at(t) + 4 * i, static_cast<u32>(values[i]));
    }
    static void use(u32 t, u32 flag) { mem_write32(team_record::at(t) + team_record::in_use, flag); }
    std::vector<u32> order() {
        EXPECT_TRUE(call_guest(krnx::sort_team_order));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        std::vector<u32> v;
        for (u32 i = 0; i < 16; ++i) v.push_back(mem_read32(team_order_table::first + 4 * i));
        return v;
    }
};

TEST_F(number_fields_test, numbers_are_right_aligned_without_sign_and_cut_from_the_top) {
    struct number_case {
        i32 value;
        u32 width;
        const char* text;
    };
    const number_case cases[] = {
        {0, 4, "   0############"},         {12345, 4, "2345############"},      {-7, 4, "   7############"},
        {500, 3, "500#############"},       {9, 1, "9###############"},          {100, 6, "   100##########"},
        {INT32_MIN, 4, "3648############"}, {INT32_MIN, 12, "  2147483648####"},
    };
    for (const number_case& c : cases) EXPECT_EQ(number(c.value, c.width), c.text) << c.value;
}

TEST_F(number_fields_test, team_lines_carry_the_name_figures_and_signed_difference) {
    struct line_case {
        i32 played, won, kills, losses;
        const char* line;
    };
    const line_case cases[] = {
        {3, 1, 9, 9, "ALPHA   .   3   1   9   9   0.."},
        {12, 7, 25, 20, "ALPHA   .  12   7  25  20  +5.."},
        {2, 0, 3, 45, "ALPHA   .   2   0   3  45 -42.."},
        {1, 1, 1500, 500, "ALPHA   .   1   11500 500+000.."},
        {1, 1, 0, 2000, "ALPHA   .   1   1   02000-000.."},
        {0, 0, INT32_MIN, 1, "ALPHA   .   0   03648   1+647.."},  // wraps as the guest's subtraction does
    };
    for (u32 t = 0; t < 16; ++t) mem_write32(menu_state_block::team_line_table + 4 * t, lines + line_size * t);
    write_guest_bytes(team_record::at(5), std::string("ALPHA   BETA    "));
    for (const line_case& c : cases) {
        for (u32 t = 0; t < 16; ++t) write_guest_string(lines + line_size * t, std::string(31, '.'));
        stats(5, c.played, c.won, c.kills, c.losses, 0);
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::build_team_lines));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_string(lines + line_size * 5), c.line) << c.kills << " " << c.losses;
        EXPECT_EQ(read_guest_text(lines + line_size * 6, 31).substr(8), std::string(".   0   0   0   0   0.."));
    }
}

TEST_F(number_fields_test, the_league_order) {
    for (u32 t = 0; t < 16; ++t) use(t, 1);
    std::vector<u32> identity;
    for (u32 i = 0; i < 16; ++i) identity.push_back(i);
    EXPECT_EQ(order(), identity);  // nothing played: no pass swaps anything

    stats(3, 4, 2, 0, 0, 2 * 65536);
    stats(7, 2, 2, 0, 0, 2 * 65536);  // the same score in fewer matches: ahead of 3
    stats(9, 1, 0, 5, 0, 5);
    stats(0, 0, 0, 0, 0, 999999);  // never played: behind the ones that have, whatever its score word
    std::vector<u32> expected = {7, 3, 9, 0, 1, 2, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(order(), expected);

    // Equal scores and matches keep their order.
    stats(11, 2, 2, 0, 0, 2 * 65536);
    expected = {7, 11, 3, 9, 0, 1, 2, 4, 5, 6, 8, 10, 12, 13, 14, 15};
    EXPECT_EQ(order(), expected);
}

TEST_F(number_fields_test, a_record_out_of_use_with_statistics_swaps_every_pass_until_the_limit) {
    for (u32 t = 0; t < 16; ++t) use(t, t == 0 ? 0 : 1);
    stats(0, 5, 5, 0, 0, 5 * 65536);  // the best score, but out of use
    // Each pass that starts with 0 first takes it down to the last line, and
    // each later one brings it up one line: a cycle of 16 passes, in which 1
    // stands first and 0 second only after the 15th. So this holds the limit
    // to one less than a multiple of 16 (15, 31, ..., 255): it tells 255 from
    // 253, 254 or 256 passes, but not from 239 or 15.
    const std::vector<u32> v = order();
    EXPECT_EQ(v[0], 1u);
    EXPECT_EQ(v[1], 0u);
    use(0, 1);
    EXPECT_EQ(order()[0], 0u);
}

// Where such a record's line stands among the teams in use: below each one
// that ranks as high or higher, anywhere among those that rank lower or have
// not played (the first line too), and always ahead of the records out of
// use that never played.
TEST_F(number_fields_test, a_record_out_of_use_with_statistics_stands_below_the_teams_in_use_that_rank_as_high) {
    struct team_figures {
        u32 team;
        i32 played, won, kills;
    };
    struct placement_case {
        const char* name;
        std::vector<u32> in_use;
        std::vector<team_figures> figures;  // record 3, out of use, among them
        std::vector<u32> first;             // the order's head; the rest follow in record order
    };
    const placement_case cases[] = {
        {"three that never played", {0, 1, 2}, {{3, 1, 1, 1}}, {3, 0, 1, 2}},
        {"four that never played", {0, 1, 2, 4}, {{3, 1, 1, 1}}, {0, 1, 2, 3, 4}},
        // A cycle of 7 passes: 255 passes leave the order as 3 do; 15 would
        // leave it as 1 does (0, 1, 3, 2, ...).
        {"six that never played", {0, 1, 2, 4, 5, 6}, {{3, 1, 1, 1}}, {3, 0, 1, 2}},
        {"one that ranks higher", {0, 1, 2}, {{3, 1, 1, 1}, {2, 1, 1, 3}}, {2, 0, 1, 3}},
        {"one with the same figures", {0, 1, 2}, {{3, 1, 1, 1}, {2, 1, 1, 1}}, {2, 0, 1, 3}},
        {"one with the same score in more matches", {0, 1, 2}, {{3, 1, 1, 1}, {2, 2, 1, 1}}, {3, 2, 0, 1}},
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 t = 0; t < 16; ++t) {
            use(t, 0);
            stats(t, 0, 0, 0, 0, 0);
        }
        for (u32 t : c.in_use) use(t, 1);
        for (const team_figures& f : c.figures) stats(f.team, f.played, f.won, f.kills, 0, f.won * 65536 + f.kills);
        std::vector<u32> expected = c.first;
        for (u32 t = 0; t < 16; ++t)
            if (std::find(expected.begin(), expected.end(), t) == expected.end()) expected.push_back(t);
        EXPECT_EQ(order(), expected);
    }
}

}  // namespace
