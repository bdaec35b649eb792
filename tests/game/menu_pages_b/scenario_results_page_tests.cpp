// Page 44, the results list: the lines written from the list through the real
// number routine (long and negative scores, the share of the 25 scenarios in
// two characters, the line's own text around them), the page's title, lines
// and item, a share of 100 drawn as 100 while the line keeps its own
// character for the next build, the series entered when the page opens in
// scenario mode and left alone otherwise, and the handler.
#include <string>
#include <vector>

#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/scenario_pages.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_b/scenario_support.h"

namespace {

using namespace krnx;
using namespace scenario_support;
namespace ms = menu_state_block;
namespace tx = scenario_page_texts;
namespace re = scenario_result_entry;

// The ten line strings lie 64 bytes apart from 0x4b0000, so the last ends at 0x4b0280, well below
// drawn_alone, which holds a comparison text and must not overlap them.
constexpr u32 lines = 0x4b0000, drawn_alone = 0x4b1000;
u32 line_at(u32 i) { return lines + 64 * i; }
// Each position has a character of its own, so a stray write shows where it fell. Characters 0-19
// are replaced by name, blanks and score, U and V at 20 and 21 must survive, w and x at 22 and 23
// give way to the share, and the rest from y on must stay.
const std::string untouched_line = "abcdefghijklmnopqrstUVwxyz[END]";

class results_page_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        // The routines find their lines through a table of pointers in guest memory, so both the
        // table and the strings it points to have to exist before a call.
        for (u32 i = 0; i < 10; ++i) {
            mem_write32(tx::result_line_table + 4 * i, line_at(i));
            write_guest_string(line_at(i), untouched_line);
        }
        write_guest_string(tx::results_title, "BEST");
    }
    // The name must be 8 characters long, since bytes 8-15 follow it directly. They are filled
    // with readable text so that a line taking more than 8 characters of the name would show it.
    static void write_entry(u32 c, const std::string& name, i32 score, u32 reached) {
        write_guest_bytes(re::at(c), name);
        write_guest_bytes(re::at(c) + 8, std::string("(unused)"));
        mem_write32(re::at(c) + re::score, static_cast<u32>(score));
        mem_write32(re::at(c) + re::reached, reached);
    }
};

TEST_F(results_page_test, each_line_shows_the_name_the_score_and_the_share_reached) {
    struct line_case {
        std::string name;
        i32 score;
        u32 reached;
        std::string line;
    };
    // The score keeps its last five digits and loses its sign: 1234567 gives 34567, 100000 gives
    // 00000 and -42 gives 42. The share is 4 for each scenario reached, so 13 gives 52, with a
    // space for the tens below 10. The C name is split in two literals because a D directly after
    // \x01 would be read as another hex digit.
    const line_case cases[] = {
        {"ALPHA   ", 1234, 25, "ALPHA        1234   UV00yz[END]"},  // all 25: 00, the V the line's own
        {"BRAVO123", 0, 1, "BRAVO123        0   UV 4yz[END]"},      // lost at the first: a space and 4
        {"C\x01"
         "D     ",
         99999, 24,
         "C\x01"
         "D         99999   UV96yz[END]"},
        {"DELTA   ", 100000, 13, "DELTA       00000   UV52yz[END]"},
        {"ECHO    ", 1234567, 2, "ECHO        34567   UV 8yz[END]"},
        {"FOXTROT ", -42, 10, "FOXTROT        42   UV40yz[END]"},
        {"GOLF    ", 7, 0, "GOLF            7   UV 0yz[END]"},
        {"HOTEL   ", 500, 12, "HOTEL         500   UV48yz[END]"},
        {"INDIA   ", 3, 3, "INDIA           3   UV12yz[END]"},
        {"JULIET  ", 60, 5, "JULIET         60   UV20yz[END]"},
    };
    for (u32 i = 0; i < 10; ++i) write_entry(i, cases[i].name, cases[i].score, cases[i].reached);
    // The list holds eleven entries but the page has ten lines. The last one is filled as well, so
    // that a loop running one entry too far has something to write, which the snapshot check would
    // report.
    write_entry(10, "HIDDEN  ", 1, 1);
    guest_memory_snapshot snapshot;
    // The 64 bytes below the stack pointer are the called routine's own working space. The address
    // is taken before the call and allowed among the writes below.
    const u32 stack = regs.esp - 64;
    ASSERT_TRUE(call_guest(format_scenario_results));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    std::vector<guest_range> written;
    for (u32 i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read_guest_string(line_at(i)), cases[i].line);
        // Only characters 0-23 may be written. A terminator placed after the share, at character
        // 24, would fall outside this range and cut off the line's own text.
        written.push_back({line_at(i), 24});
    }
    written.push_back({stack, 64});
    EXPECT_EQ(snapshot.writes_outside(written), "");
}

TEST_F(results_page_test, build_page_44_draws_the_title_the_ten_lines_and_the_back_item) {
    for (u32 i = 0; i < 10; ++i) write_entry(i, "TEAM" + std::to_string(i) + "   ", static_cast<i32>(100 * i), i);
    call_trace trace;
    std::vector<std::pair<u32, std::string>> rows;
    trace.pass(clear_menu_page, "clear");
    trace.pass(format_scenario_results, "format");
    // The title routine takes its centre column in EAX, its row in EDX and its text in EBX, while
    // the line routine takes the row in EAX and the text in EDX. The text is read during the call,
    // because what counts is the string as it stands when it is drawn.
    trace.pass(draw_text_centred_at, "title", [&](const recorded_call& c) {
        EXPECT_EQ(c.registers.eax, 160u);
        rows.push_back({c.registers.edx, read_guest_string(c.registers.ebx)});
    });
    trace.pass(draw_text_centred, "line", [&](const recorded_call& c) {
        rows.push_back({c.registers.eax, read_guest_string(c.registers.edx)});
    });
    trace.pass(add_menu_item, "item");
    // A leftover count of 5 must not survive: ending at 1 shows that the build starts its items
    // afresh instead of adding a sixth.
    mem_write32(menu_items::menu_item_count, 5);
    ASSERT_TRUE(call_guest(build_page_44));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    std::vector<std::string> names = {"clear", "format", "title"};
    names.insert(names.end(), 10, "line");
    names.push_back("item");
    EXPECT_EQ(trace.names(), names);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0], (std::pair<u32, std::string>{0, "BEST"}));
    for (u32 i = 0; i < 10; ++i) {
        // The lines stand 12 rows apart, from row 24 for the first to row 132 for the tenth.
        EXPECT_EQ(rows[1 + i].first, 24 + 12 * i);
        EXPECT_EQ(rows[1 + i].second.substr(0, 5), "TEAM" + std::to_string(i));
    }
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 1u);
    EXPECT_EQ(item_text(1), menu_texts::back);
    EXPECT_EQ(item_left(1), 160 - 20);
    EXPECT_EQ(item_top(1), 153);
}

TEST_F(results_page_test, a_share_of_100_is_drawn_as_100_and_the_next_build_shows_the_lines_own_character) {
    // Line i's own character 21 is a letter of its own, so that one put back
    // into the wrong line shows.
    const auto own = [](u32 i) { return static_cast<char>('K' + i); };
    struct share_case {
        u32 reached;
        std::string share;  // characters 22 and 23
        bool hundred;       // drawn with a 1 for character 21
    };
    struct line_case {
        share_case first, second;
    };
    // Each line is built twice, so a 1 left behind by the first build would show in the second.
    // Only a share of exactly 100 gets the 1: 26 reached gives 104 and is drawn with the line's
    // own character before 04. For 0x80000019 the product is 50 x 2^32 + 2500, of which 32 bits
    // keep 2500, and 2500 / 25 is 100.
    const line_case cases[] = {
        {{25, "00", true}, {24, "96", false}},
        {{25, "00", true}, {1, " 4", false}},
        {{25, "00", true}, {25, "00", true}},                      // 100 in both builds
        {{26, "04", false}, {25, "00", true}},                     // above 100: the last two digits
        {{static_cast<u32>(-25), "00", false}, {0, " 0", false}},  // -100: the last two digits of its magnitude
        {{0x80000019, "00", true}, {12, "48", false}},             // 100 x reached wraps to 2500
        {{24, "96", false}, {25, "00", true}},
        {{1, " 4", false}, {2, " 8", false}},
        {{0, " 0", false}, {25, "00", true}},
        {{13, "52", false}, {25, "00", true}},
    };
    // The strings are written once, before both builds, so the second build works on whatever the
    // first one left in them.
    for (u32 i = 0; i < 10; ++i)
        write_guest_string(line_at(i), "abcdefghijklmnopqrstU" + std::string(1, own(i)) + "wxyz");
    const auto name = [](u32 i) { return "TEAM" + std::to_string(i) + "   "; };
    // The ten pixel rows of the line on row y, all 320 columns.
    const auto rows_of = [](u32 y) { return read_guest_bytes(menu_buffer::at(0, y), menu_buffer::width * 10); };
    for (u32 build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        for (u32 i = 0; i < 10; ++i)
            write_entry(i, name(i), static_cast<i32>(i), build == 0 ? cases[i].first.reached : cases[i].second.reached);
        ASSERT_TRUE(call_guest(build_page_44));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The pixels of all ten lines are copied first, because the comparison below clears the
        // same page buffer and draws into it again.
        std::vector<std::vector<u8>> drawn;
        for (u32 i = 0; i < 10; ++i) drawn.push_back(rows_of(24 + 12 * i));
        for (u32 i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            const share_case& c = build == 0 ? cases[i].first : cases[i].second;
            // Name, eight blanks and a one-digit score fill characters 0-16, and three blanks
            // bring the U to character 20.
            const std::string start = name(i) + "        " + std::to_string(i) + "   U";
            // The string in memory must hold its own character 21 again after the build, even
            // where the page was drawn with a 1 there.
            EXPECT_EQ(read_guest_string(line_at(i)), start + own(i) + c.share + "yz");
            // The line as the page shows it, drawn alone by the real routine
            // on a fresh page.
            const std::string shown = start + (c.hundred ? '1' : own(i)) + c.share + "yz";
            clear_menu_page_as_driver();
            write_guest_string(drawn_alone, shown);
            regs.eax = 24 + 12 * i;
            regs.edx = drawn_alone;
            ASSERT_TRUE(call_guest(draw_text_centred));
            // The vectors are compared inside EXPECT_TRUE so that a failure prints the line's text
            // and not 3200 pixel values.
            EXPECT_TRUE(drawn[i] == rows_of(24 + 12 * i)) << "line " << i << " drawn as \"" << shown << "\"";
        }
        // Drawing the single lines put arguments into EAX and EDX, so the register markers are set
        // again before the next build is checked for preserved registers.
        reset_markers();
    }
}

TEST_F(results_page_test, opened_from_the_first_page_it_shows_the_list_unchanged) {
    for (u32 i = 0; i < 11; ++i) write_entry(i, "SAME    ", 50, 2);
    mem_write32(round_globals_block::scenario_mode_flag, 0);
    // A score other than 0 makes an unwanted entry visible twice: 777 would appear in the list,
    // and the score would be cleared.
    mem_write32(sr::scenario_score, 777);
    call_trace trace;
    trace.pass(record_scenario_result, "record");
    trace.watch(save_settings_backup, "save");
    const std::vector<u8> list = read_guest_bytes(re::first, re::size * re::count);
    mem_write32(turn_state_block::game_tick_count, 321);
    reset_markers();
    ASSERT_TRUE(call_guest(open_page_44));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // Opening the page calls the recording routine even outside scenario mode. That routine itself
    // decides to do nothing, which is why "record" is expected here and "save" is not.
    EXPECT_EQ(trace.names(), std::vector<std::string>{"record"});
    EXPECT_TRUE(read_guest_bytes(re::first, re::size * re::count) == list);
    EXPECT_EQ(mem_read32(sr::scenario_score), 777u);
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 157u);
    expect_page_opened(44, 321);
    EXPECT_EQ(read_guest_string(line_at(9)), "SAME           50   UV 8yz[END]");
}

TEST_F(results_page_test, opened_at_the_end_of_a_series_it_shows_the_series_in_its_place) {
    // 100, 90 (B), 90 (C), 80 ... 20 and a new 90 reached at scenario 10.
    const i32 scores[] = {100, 90, 90, 80, 70, 60, 50, 40, 30, 20};
    for (u32 i = 0; i < 10; ++i) write_entry(i, std::string(8, static_cast<char>('A' + i)), scores[i], 5);
    write_entry(10, "STALE   ", 0, 0);
    mem_write32(round_globals_block::scenario_mode_flag, 1);
    // The scenario number counts from 0, so 9 means ten scenarios reached and a share of 40.
    mem_write32(sr::scenario_number, 9);
    mem_write32(sr::scenario_score, 90);
    mem_write32(ms::slot_team_table, 3);
    write_guest_bytes(team_record::at(3), std::string("NEWCOMER"));
    // The double stands in for the save and sets EAX to 0, so the test depends on no settings
    // file.
    recording_double save{save_settings_backup, 0, [](const recorded_call&) { regs.eax = 0; }};
    ASSERT_TRUE(call_guest(open_page_44));
    EXPECT_EQ(save.count(), 1u);
    // The new 90 comes after both older ones, C and B have traded places, and the 20 drops to the
    // eleventh entry. The sorted order is therefore already in the lines when the page opens.
    const std::vector<std::string> shown = {
        "AAAAAAAA      100   UV20yz[END]", "CCCCCCCC       90   UV20yz[END]", "BBBBBBBB       90   UV20yz[END]",
        "NEWCOMER       90   UV40yz[END]", "DDDDDDDD       80   UV20yz[END]", "EEEEEEEE       70   UV20yz[END]",
        "FFFFFFFF       60   UV20yz[END]", "GGGGGGGG       50   UV20yz[END]", "HHHHHHHH       40   UV20yz[END]",
        "IIIIIIII       30   UV20yz[END]",
    };
    for (u32 i = 0; i < 10; ++i) EXPECT_EQ(read_guest_string(line_at(i)), shown[i]) << i;
    EXPECT_EQ(read_guest_text(re::at(10), 8), "JJJJJJJJ");  // the 20, not shown
    EXPECT_EQ(mem_read32(sr::scenario_score), 0u);
}

TEST_F(results_page_test, run_page_44_goes_back_to_the_first_page_with_either_button) {
    expect_one_item_handler(run_page_44, 44, 1);
}

}  // namespace
