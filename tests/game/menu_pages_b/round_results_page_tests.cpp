// Page 21 after a round with winners: the winning teams' lines (also page
// 22's), the titles with their two-digit numbers, the scenario pages' score
// and next code, the music of the opener, page 45 in place of page 21 after
// the last scenario, and the item leading to the next round, page 43 or 44.
#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/scenario_record.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/system/entries.h"
#include "tests/game/menu_pages_b/match_flow_support.h"
#include "tests/game/menu_pages_b/match_pages_support.h"
#include "tests/game/menu_pages_b/menu_page_support.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace ts = turn_state_block;
namespace rg = round_globals_block;
namespace tx = match_page_texts;
using names = std::vector<std::string>;
using lines = std::vector<drawn_text>;

// Guest address of the next-code line that the fixture plants. The line takes 27 bytes with its
// terminator, so it ends well below 0x452300, where the code texts start.
constexpr u32 code_line_buffer = 0x452200;

// Fills the slot table from slot 0 with team record numbers; -1 leaves a slot without a team. A
// list shorter than four would leave the later slots as they were.
void set_slots(std::initializer_list<i32> slots) {
    u32 k = 0;
    for (i32 s : slots) write_i32(ms::slot_team_table + 4 * k++, s);
}
// A scenario counts as won by team 0's rounds_won total, not by the winner mask passed in eax: the
// music cases below pass the same mask for the lost and the won scenario. The number is stored
// counted from zero, so 4 is shown as 05.
void set_scenario(bool on, bool won, u32 number) {
    mem_write32(rg::scenario_mode_flag, on ? 1 : 0);
    mem_write32(team_totals_record::at(0) + team_totals_record::rounds_won, won ? 1 : 0);
    mem_write32(scenario_record::scenario_number, number);
}

class round_results_test : public game_fixture {
protected:
    // The base set-up has to run first, because everything after it is written into the guest
    // memory it prepares.
    void SetUp() override {
        game_fixture::SetUp();
        plant_team_line_templates();
        // Each name is padded with spaces to exactly 16 bytes. The lines show its first 8
        // characters, so ABC appears with five spaces of padding. Team t goes to record t + 5,
        // which is why the slots are then set to 5 to 8.
        const char* team_names[] = {"REDBLOOD        ", "ABC             ", "GREENEYE        ", "YELLOWS!        "};
        for (u32 t = 0; t < 4; ++t) write_guest_bytes(team_record::at(t + 5), team_names[t], 16);
        set_slots({5, 6, 7, 8});
        // The dots mark the places the page overwrites with digits: two in a title, five in the
        // score line. Round 7 turns this text into ROUND 07 OVER.
        plant_text(tx::round_title, "ROUND .. OVER");
        plant_text(tx::time_up_round_title, "TIMED .. OUT");
        plant_text(tx::scenario_title, "SCENARIO  .. WON");
        plant_text(tx::time_up_scenario_title, "SCENARIO  .. TIMED");
        plant_text(tx::score_line, "YOUR SCORE IS: .....");
        plant_text(tx::next_round_item, "NEXT ROUND");
        plant_text(tx::scenario_lost_item, "RESULTS");
        plant_text(tx::scenario_won_item, "NEXT SCENARIO");
        // This word holds a pointer to the line, not the line itself. The page writes the code
        // over the question marks, and a shorter code must also end the text there.
        mem_write32(scenario_code_line::address, code_line_buffer);
        plant_text(code_line_buffer, "THE NEXT CODE IS: ????????");
        // Scenarios 0 to 24, each with a code text of its own, so a line built from the wrong
        // record shows up as a wrong number. The texts lie 16 bytes apart, enough for CODE24 and
        // its terminator.
        for (u32 n = 0; n < 25; ++n) {
            mem_write32(scenario_record::at(n) + scenario_record::code, 0x452300 + 16 * n);
            plant_text(0x452300 + 16 * n, "CODE" + std::to_string(n));
        }
        mem_write32(settings_image::music_volume_option, 7);
        // The two entries differ so that the music test can tell which of them was picked.
        mem_write32(page_music::round_won_entry, 21);
        mem_write32(page_music::scenario_lost_entry, 24);
    }

    // The doubles below all report to this one trace, which gives the order of calls across
    // functions. It must be declared before them, as members are initialised in the order of
    // declaration.
    call_trace trace;
    // With the double in its place this function draws nothing, so the time line is missing from
    // the texts expected below and is checked by its registers instead.
    recording_double& time_line = trace.watch(draw_round_time_line, "draw_round_time_line");
    recording_double& score = trace.watch(add_scenario_score, "add_scenario_score");
    recording_double& freeze = trace.watch(freeze_game_clock, "freeze_game_clock");
    recording_double& music = trace.watch(play_music, "play_music");
    recording_double& resume = trace.watch(resume_game_clock, "resume_game_clock");
    recording_double& page_45 = trace.watch(open_page_45, "open_page_45");
    recording_double& fade_out = trace.watch(start_fade_out, "start_fade_out");
    text_recorder texts;
};

TEST_F(round_results_test, draw_team_name_lines_draws_one_line_per_winning_team_that_plays) {
    struct lines_case {
        const char* name;
        // Bit t of the mask stands for slot t. The first row places the first line and also picks
        // the wording: 72 gives the match, 85 the scenario, and 84 the round.
        u32 mask, first_row;
        std::initializer_list<i32> slots;
        lines drawn;
    };
    const lines_case cases[] = {
        {"teams 0 and 2 of a match",
         0b0101,
         84,
         {5, 6, 7, 8},
         {{160, 84, "REDBLOOD WON THE ROUND!"}, {160, 96, "GREENEYE WON THE ROUND!"}}},
        {"a short name keeps its spaces", 0b0010, 84, {5, 6, 7, 8}, {{160, 84, "ABC      WON THE ROUND!"}}},
        {"row 72: the match line", 0b1000, 72, {5, 6, 7, 8}, {{160, 72, "YELLOWS! WON THE MATCH!"}}},
        {"row 85: the scenario line", 0b0001, 85, {5, 6, 7, 8}, {{160, 85, "REDBLOOD WON THE SCENARIO!!"}}},
        {"a set bit without a team takes no row",
         0b0111,
         84,
         {5, -1, 7, 8},
         {{160, 84, "REDBLOOD WON THE ROUND!"}, {160, 96, "GREENEYE WON THE ROUND!"}}},
        {"bits above 3 are not looked at", 0b110000, 84, {5, 6, 7, 8}, {}},
    };
    for (const lines_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_slots(c.slots);
        texts.lines.clear();
        // The mask goes in eax and the first row in edx; eax comes back as the next free row. The
        // call may change edx, so it is not among the preserved registers.
        regs.eax = c.mask;
        regs.edx = c.first_row;
        // Taken after the slots are set, so that what it reports was written by the call alone.
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(draw_team_name_lines));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(texts.lines, c.drawn);
        // Lines are 12 rows apart. Two winners from row 84 give 84 + 24 = 108, while a mask that
        // draws nothing gives back 84 unchanged.
        EXPECT_EQ(regs.eax, c.first_row + 12 * c.drawn.size());
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 128, 128}}), "");  // its frame on the stack only
        regs.edx = register_marker(reg_edx);
    }
}

TEST_F(round_results_test, build_page_21_of_a_match_numbers_the_round_and_lists_the_winners) {
    for (bool time_up : {false, true}) {
        SCOPED_TRACE(time_up);
        set_scenario(false, false, 3);
        mem_write32(match_flow_words::match_round_count, 7);
        mem_write32(round_timer::time_up_flag, time_up ? 1 : 0);
        texts.lines.clear();
        watched_items items;
        // The trace keeps growing over both passes, so each pass compares just the names added
        // from this position on.
        const std::size_t first = trace.names().size();
        regs.eax = 0b0101;
        ASSERT_TRUE(call_guest(build_page_21));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(texts.lines, (lines{{160, 24, time_up ? "TIMED 07 OUT" : "ROUND 07 OVER"},
                                      {160, 84, "REDBLOOD WON THE ROUND!"},
                                      {160, 96, "GREENEYE WON THE ROUND!"}}));
        // Both titles are written on every build.
        EXPECT_EQ(read_guest_string(tx::round_title), "ROUND 07 OVER");
        EXPECT_EQ(read_guest_string(tx::time_up_round_title), "TIMED 07 OUT");
        EXPECT_EQ(trace.names_from(first), names{"draw_round_time_line"});
        // The row handed over in edx is the one where the winners' lines start: 84 for a match
        // here, 85 for a scenario.
        EXPECT_EQ(time_line.calls().back().registers.eax, 48u);
        EXPECT_EQ(time_line.calls().back().registers.edx, 84u);
        EXPECT_EQ(registered_items(), (std::vector<registered_item>{{160, 144, tx::next_round_item}}));
        EXPECT_EQ(items.return_addresses(), std::vector<u32>{0x415f31});
    }
    // The time-up flag is still 1 from the second pass, yet the ordinary title is renumbered too.
    // Twelve also shows that the tens digit is a real one and not a fixed zero.
    mem_write32(match_flow_words::match_round_count, 12);
    regs.eax = 1;
    ASSERT_TRUE(call_guest(build_page_21));
    EXPECT_EQ(read_guest_string(tx::round_title), "ROUND 12 OVER");
}

TEST_F(round_results_test, build_page_21_of_a_lost_scenario_shows_the_score) {
    set_scenario(true, false, 4);
    // Four digits in five places: the number is set to the right and the free place becomes a
    // space, hence the two spaces before 1234.
    mem_write32(scenario_record::scenario_score, 1234);
    for (bool time_up : {false, true}) {
        SCOPED_TRACE(time_up);
        mem_write32(round_timer::time_up_flag, time_up ? 1 : 0);
        texts.lines.clear();
        regs.eax = 0b0010;
        ASSERT_TRUE(call_guest(build_page_21));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Timed out, the title shows the scenario's own number; else the number plus one.
        EXPECT_EQ(texts.lines, (lines{{160, 18, time_up ? "SCENARIO  04 TIMED" : "SCENARIO  05 WON"},
                                      {160, 85, "ABC      WON THE SCENARIO!!"},
                                      {160, 114, "YOUR SCORE IS:  1234"}}));
        EXPECT_EQ(time_line.calls().back().registers.edx, 85u);
        // The item keeps its position in all modes; its text alone tells the player where it
        // leads.
        EXPECT_EQ(registered_items(), (std::vector<registered_item>{{160, 144, tx::scenario_lost_item}}));
    }
    // Counted over both passes: a lost scenario shows the stored score without adding to it.
    EXPECT_EQ(score.count(), 0u);
}

TEST_F(round_results_test, build_page_21_of_a_won_scenario_scores_and_shows_the_next_code) {
    // Scenario 6's code text address, where the game's data keeps it.
    ASSERT_EQ(scenario_record::at(6) + scenario_record::code, 0x462b38u + 294 * 5);
    // Replaces CODE6 with a text unlike the others. With the number at 5 the page must take the
    // code from record 6, the scenario that comes next.
    plant_text(0x452300 + 16 * 6, "PLUTO");
    set_scenario(true, true, 5);
    mem_write32(round_timer::time_up_flag, 0);
    regs.eax = 0b0001;
    ASSERT_TRUE(call_guest(build_page_21));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(score.count(), 1u);
    // Row 114 now holds the code line, in the place where a lost scenario has its score; the two
    // are not drawn together.
    EXPECT_EQ(texts.lines, (lines{{160, 18, "SCENARIO  06 WON"},
                                  {160, 85, "REDBLOOD WON THE SCENARIO!!"},
                                  {160, 114, "THE NEXT CODE IS: PLUTO"}}));
    EXPECT_EQ(registered_items(), (std::vector<registered_item>{{160, 144, tx::scenario_won_item}}));
}

TEST_F(round_results_test, open_page_21_plays_the_page_music_with_the_clock_held) {
    struct music_case {
        const char* name;
        bool scenario, won;
        u32 entry;
    };
    const music_case cases[] = {
        {"a match", false, false, 21},
        {"a lost scenario", true, false, 24},
        {"a won scenario before the last", true, true, 21},
    };
    for (const music_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_scenario(c.scenario, c.won, 3);
        mem_write32(ts::game_tick_count, 5150);
        const std::size_t first = trace.names().size();
        regs.eax = 0b0001;
        ASSERT_TRUE(call_guest(open_page_21));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        names expected{"draw_round_time_line", "freeze_game_clock", "play_music", "resume_game_clock"};
        // The score is added while the page is being built, after the time line and before the
        // clock is frozen. The freeze therefore covers just the start of the music.
        if (c.won) expected.insert(expected.begin() + 1, "add_scenario_score");
        EXPECT_EQ(trace.names_from(first), expected);
        EXPECT_EQ(music.calls().back().registers.eax, c.entry);
        EXPECT_EQ(music.calls().back().registers.edx, 178u);  // 7 x 255 / 10
        EXPECT_EQ(music.calls().back().return_address, 0x41488cu);
        EXPECT_EQ(resume.calls().back().return_address, 0x414891u);
        // The pointer is put at the next item, which is registered at column 160, row 144.
        EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
        EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
        expect_page_words(21, 5150);
    }
    EXPECT_EQ(page_45.count(), 0u);
}

TEST_F(round_results_test, open_page_21_after_the_last_scenario_won_opens_page_45_instead) {
    // 24 is the highest scenario number, so there is no record after it to take a next code from.
    set_scenario(true, true, 24);
    mem_write32(ms::page_id, 0);
    guest_memory_snapshot snapshot;
    regs.eax = 1;
    ASSERT_TRUE(call_guest(open_page_21));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The full list of traced calls: page 21 is not built first, so no score is added and no music
    // is started here.
    EXPECT_EQ(trace.names(), names{"open_page_45"});
    // The double of page 45 writes nothing, so the opener itself must leave the page words and
    // texts untouched and use nothing but its stack.
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(round_results_test, run_page_21_goes_on_by_mode) {
    // Makes the hit test report item 1 wherever the pointer is, until the last loop changes it.
    fixed_hit_test hit{1};
    struct go_case {
        const char* name;
        bool scenario, won;
        i32 page;
        u32 number, fades;
    };
    // A match gives page -2 with a fade-out. The scenario modes move straight to another page
    // without a fade, and winning also raises the scenario number, here from 5 to 6.
    const go_case cases[] = {
        {"a match: the next round", false, false, -2, 5, 1},
        {"a lost scenario: the results page", true, false, 44, 5, 0},
        {"scenario 5 won: page 43 of scenario 6", true, true, 43, 6, 0},
    };
    for (const go_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_scenario(c.scenario, c.won, 5);
        // Starts at 1 in each case, so the check at the end shows that going on from a match
        // clears it and the scenario modes leave it.
        mem_write32(menu_driver_words::quiet_flag, 1);
        mem_write32(frame_globals_block::mouse_left_button, 1);
        mem_write32(ms::page_id, 21);
        mem_write32(ms::slide_in, 1);
        // The double counts over all cases, so each one compares the difference.
        const u32 fades = fade_out.count();
        ASSERT_TRUE(call_guest(run_page_21));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), c.page);
        EXPECT_EQ(mem_read32(ms::slide_in), 0u);
        EXPECT_EQ(mem_read32(scenario_record::scenario_number), c.number);
        EXPECT_EQ(fade_out.count() - fades, c.fades);
        EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), c.scenario ? 1u : 0u);
    }
    // The right button alone, or a click beside the item, does nothing.
    for (auto [left, item] : {std::pair<u32, u32>{0, 1}, {1, 0}}) {
        // First the left button is up over the item, then it is down with no item hit. The right
        // button is held both times and must not count as a click.
        mem_write32(frame_globals_block::mouse_left_button, left);
        mem_write32(frame_globals_block::mouse_right, 2);
        hit.item = item;
        mem_write32(ms::page_id, 21);
        mem_write32(ms::slide_in, 1);
        ASSERT_TRUE(call_guest(run_page_21));
        EXPECT_EQ(mem_read32(ms::page_id), 21u);
        EXPECT_EQ(mem_read32(ms::slide_in), 1u);
    }
}

}  // namespace
