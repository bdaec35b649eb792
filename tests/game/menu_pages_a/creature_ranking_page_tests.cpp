// The creature ranking page: the figures of the 80 creature slots through
// the real int_to_text (the cap, a figure of 0 above the slots without one,
// the sort word packing quotient and total, the one overflowing division
// wrapping), their order with its ties, the eight lines, the page's drawing,
// opener and handler, and the page opened and drawn over a settings file
// with tallies the game never writes.
#include <string>
#include <vector>

#include "game/main/turn_state.h"
#include "game/menu_pages_a/creature_ranking_page.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_a/settings_file_fixture.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace rt = creature_ranking_table;

constexpr u32 line_area = 0x4a0000;
u32 line_at(u32 r) { return line_area + 0x40 * r; }
// A line of the game's data: 30 characters to write, character 16 the
// game's own, two more behind.
const std::string fresh_line = std::string(16, '?') + "|" + std::string(13, '?') + "##";
const std::string dashes = std::string(16, '-') + "|" + std::string(8, '-') + "    0##";

std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}
std::string team_name(u32 t) { return "TEAM" + std::to_string(100 + t) + "X"; }  // 8 characters
std::string creature_name(u32 t, u32 c) {
    std::string name = "C";  // appended in steps: GCC 12 warns falsely on "C" + std::string
    name += std::to_string(t) + "." + std::to_string(c) + " OF THE TEAM";
    return name;
}
// The line of creature c of record t with a figure field.
std::string shown(u32 t, u32 c, const std::string& figure) {
    return pad(creature_name(t, c), 16) + "|" + team_name(t) + figure + "##";
}

class ranking_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        for (u32 r = 0; r < 8; ++r) {
            write_guest_string(line_at(r), fresh_line);
            mem_write32(figure_row_texts::at(r), line_at(r));
        }
        for (u32 t = 0; t < 20; ++t) {
            write_guest_bytes(team_record::at(t), pad(team_name(t), 16));
            for (u32 c = 1; c <= 4; ++c) write_guest_bytes(team_record::at(t) + 18 * c, pad(creature_name(t, c), 16));
        }
    }
    static void plant(u32 t, u32 c, i32 total, i32 matches) {
        mem_write32(team_record::at(t) + team_record::sum_a + 4 * c, static_cast<u32>(total));
        mem_write32(team_record::at(t) + team_record::rounds + 4 * c, static_cast<u32>(matches));
    }
    void rank() {
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::rank_creature_figures));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    static std::string line(u32 r) { return read_guest_string(line_at(r)); }
    static u32 key(u32 n) { return mem_read32(rt::at(n) + rt::key); }
    static u32 value(u32 n) { return mem_read32(rt::at(n) + rt::value); }
};

TEST_F(ranking_test, with_no_tallied_match_every_line_shows_dashes_and_0) {
    guest_memory_snapshot snapshot;
    rank();
    for (u32 r = 0; r < 8; ++r) EXPECT_EQ(line(r), dashes) << r;
    for (u32 n = 0; n < 80; ++n) {
        EXPECT_EQ(key(n), (n / 4) << 16 | (n % 4 + 1)) << "slot order kept: " << n;
        EXPECT_EQ(value(n), rt::no_figure) << n;
    }
    std::vector<guest_range> written{{rt::first, rt::count * rt::size}, {regs.esp - 128, 128}};
    for (u32 r = 0; r < 8; ++r) written.push_back({line_at(r), 30});
    EXPECT_EQ(snapshot.writes_outside(written), "");
}

TEST_F(ranking_test, a_figure_is_100_times_the_total_over_the_matches_as_the_sort_word_packs_it) {
    struct figure_case {
        const char* name;
        i32 total, matches;
        const char* figure;
        u32 value;
    };
    const figure_case cases[] = {
        {"5 over 2", 5, 2, "  250", 250u << 16 | 5},
        {"500 over 3, capped", 500, 3, " 9999", 9999u << 16 | 500},
        {"0 over 4", 0, 4, "    0", 0},
        {"the total's bit 16 adds to the figure", 65536, 3276800, "    3", 3u << 16},
        {"a negative total fills the high half", -5, 1, "   -1", 0xfffffffb},
        {"2 over -1", 2, -1, " -200", 0xff380002},
        {"100 x 0x20000000 is 0x80000000, over -1 the same again", 0x20000000, -1, " 8192", 0x20000000},
    };
    for (const figure_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 r = 0; r < 8; ++r) write_guest_string(line_at(r), fresh_line);
        plant(7, 2, c.total, c.matches);
        rank();
        EXPECT_EQ(line(0), shown(7, 2, c.figure));
        for (u32 r = 1; r < 8; ++r) EXPECT_EQ(line(r), dashes) << r;
        EXPECT_EQ(key(0), 7u << 16 | 2);
        EXPECT_EQ(value(0), c.value);
        plant(7, 2, 0, 0);
    }
}

TEST_F(ranking_test, a_quotient_beyond_16_bits_sorts_below_the_slots_without_a_figure) {
    plant(12, 3, 400, 1);  // 40000 << 16 is negative
    rank();
    for (u32 r = 0; r < 8; ++r) EXPECT_EQ(line(r), dashes) << r;
    EXPECT_EQ(key(79), 12u << 16 | 3);
    EXPECT_EQ(value(79), 40000u << 16 | 400);
    EXPECT_EQ(key(78), 19u << 16 | 4) << "the others in slot order above it";
}

TEST_F(ranking_test, the_best_eight_come_first_ties_by_the_higher_total_then_the_lower_slot) {
    plant(3, 1, 10, 2);   // 500
    plant(18, 4, 20, 4);  // 500, higher total
    plant(0, 3, 7, 1);    // 700
    plant(5, 2, 10, 2);   // 500, as record 3
    plant(2, 4, 10, 2);   // 500, as record 3, lower record
    plant(2, 2, 10, 2);   // 500, same record, lower creature
    plant(19, 1, 0, 4);   // 0
    rank();
    const std::string expected[] = {
        shown(0, 3, "  700"), shown(18, 4, "  500"), shown(2, 2, "  500"),  shown(2, 4, "  500"),
        shown(3, 1, "  500"), shown(5, 2, "  500"),  shown(19, 1, "    0"), dashes,
    };
    for (u32 r = 0; r < 8; ++r) EXPECT_EQ(line(r), expected[r]) << r;
    EXPECT_EQ(key(7), 0u << 16 | 1) << "then the slots without a figure in slot order";
    EXPECT_EQ(key(8), 0u << 16 | 2);
}

TEST_F(ranking_test, the_page_draws_its_texts_and_the_lines_and_leaves_by_item_1) {
    call_trace trace;
    std::vector<std::vector<u32>> drawn;
    trace.watch(clear_menu_page, "clear_menu_page");
    trace.watch(draw_text_centred_at, "draw", 0, [&](const recorded_call& c) {
        drawn.push_back({c.registers.eax, c.registers.edx, c.registers.ebx});
    });
    trace.watch(add_menu_item, "add_menu_item", 0, [&](const recorded_call& c) {
        drawn.push_back({c.registers.eax, c.registers.edx, c.registers.ebx, mem_read32(menu_items::menu_item_count)});
    });
    mem_write32(menu_items::menu_item_count, 6);
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::build_page_16));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    std::vector<std::vector<u32>> expected{{160, 0, creature_ranking_texts::title},
                                           {160, 24, creature_ranking_texts::heading}};
    for (u32 r = 0; r < 8; ++r) expected.push_back({160, 42 + 12 * r, line_at(r)});
    expected.push_back({160, 144, menu_texts::back, 0});
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(trace.names().front(), "clear_menu_page");

    trace.clear();
    call_trace openers;
    openers.watch(rank_creature_figures, "rank");
    openers.watch(build_page_16, "build");
    mem_write32(turn_state_block::game_tick_count, 909);
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::open_page_16));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(openers.names(), (std::vector<std::string>{"rank", "build"}));
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    expect_page_opened(16, 909);

    fixed_hit_test hit;
    struct handler_case {
        u32 item, left, right;
        u32 page, repeat_tick;
    };
    const handler_case cases[] = {
        {1, 0, 0, 16, 0}, {1, 1, 0, 1, 77}, {1, 0, 2, 1, 77}, {0, 1, 0, 16, 77}, {2, 1, 2, 16, 77},
    };
    for (const handler_case& c : cases) {
        SCOPED_TRACE(c.item * 100 + c.left * 10 + c.right);
        run_handler_on_page(krnx::run_page_16, 16, hit, c.item, c.left, c.right, 77);
        EXPECT_EQ(mem_read32(ms::page_id), c.page);
        EXPECT_EQ(mem_read32(ms::slide_in), c.page == 16 ? 1u : 0u);
        EXPECT_EQ(mem_read32(ms::button_repeat_tick), c.repeat_tick);
    }
}

// A settings file with tallies the game never writes, loaded by the real
// load_settings: creature 2 of record 7 with a total of 0x20000000 over -1
// matches (100 x the total wraps to 0x80000000, the most negative quotient's
// dividend) and creature 1 of record 3 with 5 over 2. Page 16 then opens and
// draws through the real functions.
class ranking_from_a_settings_file_test : public settings_file_fixture::settings_file_test {
protected:
    void SetUp() override {
        settings_file_test::SetUp();
        write_menu_font_and_texts();
        write_guest_string(creature_ranking_texts::title, "RANKING");
        write_guest_string(creature_ranking_texts::heading, "NAME TEAM FIGURE");
        for (u32 r = 0; r < 8; ++r) {
            write_guest_string(line_at(r), fresh_line);
            mem_write32(figure_row_texts::at(r), line_at(r));
        }
        std::string file(settings_image::size, '\0');
        const auto put = [&](u32 address, const std::string& bytes) {
            file.replace(address - settings_image::first, bytes.size(), bytes);
        };
        const auto put_dword = [&](u32 address, i32 v) {
            const u32 u = static_cast<u32>(v);
            put(address, {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                          static_cast<char>(u >> 24)});
        };
        for (u32 t = 0; t < 20; ++t) {
            put(team_record::at(t), pad(team_name(t), 16));
            for (u32 c = 1; c <= 4; ++c) put(team_record::at(t) + 18 * c, pad(creature_name(t, c), 16));
        }
        put_dword(team_record::at(7) + team_record::sum_a + 4 * 2, 0x20000000);
        put_dword(team_record::at(7) + team_record::rounds + 4 * 2, -1);
        put_dword(team_record::at(3) + team_record::sum_a + 4 * 1, 5);
        put_dword(team_record::at(3) + team_record::rounds + 4 * 1, 2);
        ::write_file(folders.game + "/KRANX.CFG", file);
    }
    // The figure's characters 25 to 29 of the line on row y, drawn from
    // column 0 (a line of 32 characters centred on column 160).
    static bool shows_figure(u32 y, const std::string& figure) {
        for (u32 k = 0; k < figure.size(); ++k)
            if (figure[k] != ' ' && !shows_glyph(10 * (25 + k), y, 0, glyph_of(figure[k]))) return false;
        return true;
    }
};

TEST_F(ranking_from_a_settings_file_test, the_page_opens_and_draws_the_wrapped_figure_first) {
    call(krnx::load_settings);
    ASSERT_EQ(mem_read32(team_record::at(7) + team_record::rounds + 4 * 2), 0xffffffffu) << "the file was loaded";
    mem_write32(ms::text_colour_bank, 0);  // the fixture marks the menu state after the image
    mem_write32(turn_state_block::game_tick_count, 4321);
    call(krnx::open_page_16);
    expect_page_opened(16, 4321);

    // The wrapped quotient leaves the total alone in the sort word: its high
    // half, 0x2000, is the figure.
    EXPECT_EQ(mem_read32(rt::at(0) + rt::key), 7u << 16 | 2);
    EXPECT_EQ(mem_read32(rt::at(0) + rt::value), 0x20000000u);
    EXPECT_EQ(read_guest_string(line_at(0)), shown(7, 2, " 8192"));
    EXPECT_EQ(read_guest_string(line_at(1)), shown(3, 1, "  250"));
    for (u32 r = 2; r < 8; ++r) EXPECT_EQ(read_guest_string(line_at(r)), dashes) << r;

    EXPECT_TRUE(shows_glyph(0, 42, 0, glyph_of('C'))) << "line 0 on row 42";
    EXPECT_TRUE(shows_figure(42, " 8192"));
    EXPECT_TRUE(shows_figure(54, "  250"));
    EXPECT_TRUE(shows_figure(66, "    0"));
    EXPECT_EQ(mem_read32(menu_items::menu_item_count), 1u);
}

}  // namespace
