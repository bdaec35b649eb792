// The time lines of the results pages, through the real int_to_text: two
// digits in every field (a leading 0; the round's line keeps the last two
// digits of 100 minutes or more, the match's line stops at 99:59), the
// scenario's own line, the rounds with their plural letter, and the line
// drawn centred on the row given.
#include <string>
#include <vector>

#include "game/main/round_globals.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/time_lines.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

// Checks how draw_round_time_line and draw_match_time_line turn tick counts, at 50 ticks a second,
// into text. SetUp plants the templates in guest memory, and a double in place of
// draw_text_centred_at records the registers and reads the finished text. The functions fill the
// templates in place, so within a test each call starts from the text the last one left and must
// overwrite every field. The draw helper makes one call and returns the line it recorded.
const std::string round_text = "ROUND LASTED XX:XX";
const std::string scenario_text = "SCENARIO TIME IS XX:XX";
// The X's show up in a comparison if a digit is not written, and the question mark holds the place
// of the plural letter.
const std::string match_text = "TIME: XX:XX  XX ROUND?";

// The registers of one drawing call, with a copy of the text taken at once, since the next call
// writes over the same guest memory.
struct drawn_line {
    u32 centre, row, text;
    std::string shown;
};

class time_lines_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_guest_string(round_time_line::first, round_text);
        write_guest_string(scenario_time_line::first, scenario_text);
        write_guest_string(match_time_line::first, match_text);
    }
    // One call with EAX = row; the line it drew.
    drawn_line draw(recompiled_fn fn, u32 row) {
        lines.clear();
        regs.eax = row;
        EXPECT_TRUE(call_guest(fn));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(lines.size(), 1u);
        // After a failed size check an empty line is returned, so the test can go on without
        // reading past an empty vector.
        return lines.empty() ? drawn_line{} : lines[0];
    }

    // Declared before the double that appends to it, so it is built first and destroyed last.
    std::vector<drawn_line> lines;
    recording_double text{
        draw_text_centred_at, 0, [this](const recorded_call& c) {
            lines.push_back({c.registers.eax, c.registers.edx, c.registers.ebx, read_guest_string(c.registers.ebx)});
        }};
};

TEST_F(time_lines_test, the_round_line_shows_minutes_and_seconds_as_two_digits_each) {
    struct round_case {
        i32 ticks;
        const char* shown;
    };
    // Part seconds are dropped: 3049 ticks are 60 seconds and 49 ticks, shown as 01:00. At 123
    // minutes 45 seconds only the 23 of the minutes is kept, while the seconds stay right.
    const round_case cases[] = {
        {0, "ROUND LASTED 00:00"},
        {49, "ROUND LASTED 00:00"},
        {3049, "ROUND LASTED 01:00"},
        {(7 * 60 + 5) * 50, "ROUND LASTED 07:05"},
        {(59 * 60 + 59) * 50 + 49, "ROUND LASTED 59:59"},
        {6000 * 50, "ROUND LASTED 00:00"},  // past 99:59 the last two digits of the minutes
        {(100 * 60 + 1) * 50, "ROUND LASTED 00:01"},
        {(123 * 60 + 45) * 50, "ROUND LASTED 23:45"},
    };
    for (const round_case& c : cases) {
        SCOPED_TRACE(c.ticks);
        mem_write32(round_timer::round_ticks_played, static_cast<u32>(c.ticks));
        const drawn_line line = draw(draw_round_time_line, 84);
        EXPECT_EQ(line.centre, 160u);
        EXPECT_EQ(line.row, 84u);
        EXPECT_EQ(line.text, round_time_line::first);
        EXPECT_EQ(line.shown, c.shown);
    }
}

TEST_F(time_lines_test, in_scenario_mode_the_round_time_goes_into_the_scenario_line_only) {
    mem_write32(round_globals_block::scenario_mode_flag, 1);
    // 12 * 60 + 3 = 723 seconds, or 36150 ticks, which must read 12:03.
    mem_write32(round_timer::round_ticks_played, (12 * 60 + 3) * 50);
    const drawn_line line = draw(draw_round_time_line, 96);
    EXPECT_EQ(line.text, scenario_time_line::first);
    EXPECT_EQ(line.row, 96u);
    EXPECT_EQ(line.shown, "SCENARIO TIME IS 12:03");
    // The round's template still has its X's, so scenario mode did not write to it.
    EXPECT_EQ(read_guest_string(round_time_line::first), round_text);
}

TEST_F(time_lines_test, the_match_line_adds_the_rounds_and_their_plural_letter) {
    struct match_case {
        i32 ticks, rounds;
        const char* shown;
    };
    // 99:59 is 5999 seconds, or 299950 ticks; one tick less still reads 99:58. From 6000 seconds
    // on the whole time is held, seconds included, so 100:01 does not become 99:01. No rounds and
    // one round both take a blank instead of the S.
    const match_case cases[] = {
        {0, 0, "TIME: 00:00  00 ROUND "},
        {(3 * 60 + 9) * 50, 1, "TIME: 03:09  01 ROUND "},
        {(25 * 60) * 50, 2, "TIME: 25:00  02 ROUNDS"},
        {(99 * 60 + 59) * 50 - 1, 9, "TIME: 99:58  09 ROUNDS"},
        {(99 * 60 + 59) * 50, 9, "TIME: 99:59  09 ROUNDS"},
        {(99 * 60 + 59) * 50 + 49, 9, "TIME: 99:59  09 ROUNDS"},
        {6000 * 50, 10, "TIME: 99:59  10 ROUNDS"},  // past 99:59 the line stays at 99:59
        {(100 * 60 + 1) * 50, 12, "TIME: 99:59  12 ROUNDS"},
        {(123 * 60 + 45) * 50, 14, "TIME: 99:59  14 ROUNDS"},
        {0x7fffffff, 99, "TIME: 99:59  99 ROUNDS"},
        {50, 1, "TIME: 00:01  01 ROUND "},  // the letter taken back
    };
    for (const match_case& c : cases) {
        SCOPED_TRACE(c.shown);
        mem_write32(round_timer::match_ticks_played, static_cast<u32>(c.ticks));
        // The order of the cases matters for the last one: the template still ends in S from the
        // case before, so the blank must really be written.
        mem_write32(match_flow_words::match_round_count, static_cast<u32>(c.rounds));
        const drawn_line line = draw(draw_match_time_line, 72);
        EXPECT_EQ(line.text, match_time_line::first);
        EXPECT_EQ(line.centre, 160u);
        EXPECT_EQ(line.row, 72u);
        EXPECT_EQ(line.shown, c.shown);
    }
}

}  // namespace
