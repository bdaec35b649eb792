// Page 22 after the round that decides the match: its title by the time-up
// flag and the number of leaders, the match time line, the winners on the
// match line, the music started while it is built, and its item leading to
// page 23 without a fade.
#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/scenario_pages.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/system/entries.h"
#include "tests/game/menu_pages_b/match_pages_support.h"
#include "tests/game/menu_pages_b/menu_page_support.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace ts = turn_state_block;
namespace tx = match_page_texts;
using names = std::vector<std::string>;
using lines = std::vector<drawn_text>;

// Gives the four playing slots teams from records 10 to 13 and puts recording doubles in place of
// the routines page 22 calls, so a test can compare drawn texts, call order and registers without
// music or fades really starting.
class match_results_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        plant_team_line_templates();
        // Slot t maps to record 10 + t, never to record t, so a page that took the slot number for
        // the record number would draw the wrong name.
        for (u32 t = 0; t < 4; ++t) {
            write_guest_bytes(team_record::at(10 + t), std::string("TEAM") + char('A' + t) + "           ");
            mem_write32(ms::slot_team_table + 4 * t, 10 + t);
        }
        plant_text(tx::tied_match_title, "A TIE ON TIME");
        plant_text(tx::match_title, "MATCH OVER");
        plant_text(tx::awards_title, "AWARDS");
        // The play_music check expects 22 in eax, the word planted here as final_music, and 255 in
        // edx while the volume option stands at 10.
        mem_write32(settings_image::music_volume_option, 10);
        mem_write32(scenario_page_texts::final_music, 22);
    }

    // The trace must be declared before the references, because members are initialised in order
    // and each reference comes from a call on it. Sharing one trace also keeps the order of calls
    // across the six routines.
    call_trace trace;
    recording_double& time_line = trace.watch(draw_match_time_line, "draw_match_time_line");
    recording_double& freeze = trace.watch(freeze_game_clock, "freeze_game_clock");
    recording_double& music = trace.watch(play_music, "play_music");
    recording_double& resume = trace.watch(resume_game_clock, "resume_game_clock");
    recording_double& fade_out = trace.watch(start_fade_out, "start_fade_out");
    recording_double& fade_in = trace.watch(start_fade_in, "start_fade_in");
    text_recorder texts;
};

TEST_F(match_results_test, build_page_22_title_teams_item_and_music) {
    struct title_case {
        u32 time_up;
        i32 leaders;
        const char* title;
    };
    // The tie title needs both the time-up flag and more than one leader. The count of -1 shows
    // that the comparison is signed: read as unsigned it would be a huge number of leaders and
    // give the tie title.
    const title_case cases[] = {
        {1, 2, "A TIE ON TIME"}, {1, 3, "A TIE ON TIME"}, {1, 1, "MATCH OVER"},
        {0, 2, "MATCH OVER"},    {1, -1, "MATCH OVER"},
    };
    for (const title_case& c : cases) {
        SCOPED_TRACE(c.leaders);
        mem_write32(round_timer::time_up_flag, c.time_up);
        mem_write32(match_flow_words::winner_count, static_cast<u32>(c.leaders));
        texts.lines.clear();
        // The trace keeps growing over the cases, so each case compares only the names recorded
        // from this point on.
        const std::size_t first = trace.names().size();
        // Bits 1 and 3 are set, so slots 1 and 3 win, which are records 11 and 13: TEAMB at y 72
        // and TEAMD one line lower at y 84.
        regs.eax = 0b1010;
        ASSERT_TRUE(call_guest(build_page_22));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(
            texts.lines,
            (lines{{160, 0, c.title}, {160, 72, "TEAMB    WON THE MATCH!"}, {160, 84, "TEAMD    WON THE MATCH!"}}));
        // The clock is frozen before the music starts and resumed after it. The list also proves
        // that neither fade, though watched, is called.
        EXPECT_EQ(trace.names_from(first),
                  (names{"draw_match_time_line", "freeze_game_clock", "play_music", "resume_game_clock"}));
        EXPECT_EQ(time_line.calls().back().registers.eax, 36u);
        EXPECT_EQ(music.calls().back().registers.eax, 22u);
        EXPECT_EQ(music.calls().back().registers.edx, 255u);
        EXPECT_EQ(registered_items(), (std::vector<registered_item>{{160, 144, tx::awards_title}}));
    }
}

TEST_F(match_results_test, open_page_22_passes_the_mask_to_its_builder) {
    mem_write32(ts::game_tick_count, 60000);
    regs.eax = 0b0001;
    ASSERT_TRUE(call_guest(open_page_22));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    expect_page_opened(22, 60000);
    // The pointer lands on the column of the page's item and 6 below its y of 144.
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    EXPECT_EQ(texts.lines.at(1), (drawn_text{160, 72, "TEAMA    WON THE MATCH!"}));
    EXPECT_EQ(music.count(), 1u);  // the music starts before the slide
}

TEST_F(match_results_test, run_page_22_leads_to_the_awards_without_a_fade) {
    fixed_hit_test hit;
    struct click {
        u32 left, right, item;
        u32 page, shown;
    };
    // Only the left button on item 1 leads on, and it clears slide_in so that the page leaves. The
    // right button on item 1, or both buttons with item 0, leave page 22 where it is.
    for (const click& c : {click{1, 0, 1, 23, 0}, click{0, 2, 1, 22, 1}, click{1, 2, 0, 22, 1}}) {
        SCOPED_TRACE(c.item);
        run_handler_on_page(run_page_22, 22, hit, c.item, c.left, c.right, 0);
        EXPECT_EQ(mem_read32(ms::page_id), c.page);
        EXPECT_EQ(mem_read32(ms::slide_in), c.shown);
    }
    // Checked after all three clicks: none of them reached a watched routine, the two fades
    // included.
    EXPECT_TRUE(trace.names().empty());
}

}  // namespace
