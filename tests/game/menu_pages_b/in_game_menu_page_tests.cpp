// The in-game menu page 30: its items in both modes, the tool panel hidden
// and saved by the opener and brought back as it was by item 3 (and by
// restore_tool_panel), extra time at once from item 1, a new round from item
// 2, and item 4 leaving for page 1 without a fade, music or clock call.
#include <string>
#include <vector>

#include "game/landscape/replay_words.h"
#include "game/link/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/tool_panel.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "tests/game/menu_pages_b/match_pages_support.h"
#include "tests/game/menu_pages_b/menu_page_support.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace ts = turn_state_block;
namespace go = game_options_block;
namespace rg = round_globals_block;
namespace tx = match_page_texts;
using names = std::vector<std::string>;

// The live words, the saved words below and the half_open values are matched by position, so all
// three lists must keep the same order.
const u32 panel_words[] = {tool_panel::position, tool_panel::velocity, tool_panel::open_flag,
                           tool_panel::pointer_active, tool_panel::flip_request};
const u32 saved_words[] = {tool_panel_save::position, tool_panel_save::velocity, tool_panel_save::open_flag,
                           tool_panel_save::pointer_active, tool_panel_save::flip_request};
// A half-open panel on its second page, on its way up.
const u32 half_open[] = {150, static_cast<u32>(-2), 1, 1, 0x51};

// The handler has to find this creature's record through its number, and a number other than 0
// shows that it does.
constexpr u32 creature = 9;

// Each test starts with the half-open panel, recorded fade, clock and music calls, and a hit test
// answered through `hit`. The pause calls are compared by name and order.
class in_game_menu_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        plant_text(tx::in_game_title, "PAUSED");
        plant_text(tx::extra_time_item, "EXTRA TIME");
        plant_text(tx::new_round_item, "NEW ROUND");
        plant_text(tx::resume_item, "RESUME");
        plant_text(tx::scenario_resume_item, "RESUME SCENARIO");
        plant_text(tx::leave_item, "QUIT GAME");
        plant_text(menu_texts::placeholder, "-");
        for (auto [slot, name] : {std::pair<recompiled_fn*, const char*>{&freeze_game_clock, "freeze_game_clock"},
                                  {&cd_resume, "cd_resume"},
                                  {&fade_music_in, "fade_music_in"},
                                  {&resume_game_clock, "resume_game_clock"},
                                  {&start_fade_in, "start_fade_in"},
                                  {&start_fade_out, "start_fade_out"},
                                  {&play_music, "play_music"}})
            trace.watch(*slot, name);
        trace.watch(round_timer_set, "round_timer_set", 0, answer_round_timer_set);
        mem_write32(ts::current_creature, creature);
        for (u32 k = 0; k < 5; ++k) mem_write32(panel_words[k], half_open[k]);
        // A 7 here tells the two cases apart: leaving the menu for play writes 50, while hiding
        // the panel must not touch it.
        mem_write32(go::tool_name_delay, 7);
    }

    // The mode flag is set first because the opener builds the page and places the pointer by it.
    void open(bool scenario) {
        mem_write32(rg::scenario_mode_flag, scenario ? 1 : 0);
        ASSERT_TRUE(call_guest(open_page_30));
    }

    // One handler tick with the left button down over an item.
    void click(u32 item) {
        hit.item = item;
        mem_write32(frame_globals_block::mouse_left_button, 1);
        // Page and slide flag are set before each click, so values still there afterwards mean
        // that the item did nothing.
        mem_write32(ms::slide_in, 1);
        mem_write32(ms::page_id, 30);
        ASSERT_TRUE(call_guest(run_page_30));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    // Gives the five words in the order of panel_words, so the result can be compared directly
    // with half_open or with the hidden panel.
    std::vector<u32> live_panel() const {
        std::vector<u32> v;
        for (u32 w : panel_words) v.push_back(mem_read32(w));
        return v;
    }

    call_trace trace;
    text_recorder texts;
    fixed_hit_test hit;
};

TEST_F(in_game_menu_test, build_page_30_registers_four_items_in_either_mode) {
    struct mode {
        bool scenario;
        std::vector<registered_item> items;
    };
    // In scenario mode the first two items become placeholders instead of being left out, so
    // resuming and leaving stay items 3 and 4 in both modes. The resume item moves up from row 96
    // to 84.
    const mode modes[] = {
        {false,
         {{160, 48, tx::extra_time_item},
          {160, 72, tx::new_round_item},
          {160, 96, tx::resume_item},
          {160, 144, tx::leave_item}}},
        {true,
         {{160, 48, menu_texts::placeholder},
          {160, 72, menu_texts::placeholder},
          {160, 84, tx::scenario_resume_item},
          {160, 144, tx::leave_item}}},
    };
    for (const mode& m : modes) {
        SCOPED_TRACE(m.scenario);
        mem_write32(rg::scenario_mode_flag, m.scenario ? 1 : 0);
        // The stale count of 9 must be dropped, or the registered items would not be just the four
        // listed.
        mem_write32(menu_items::menu_item_count, 9);
        texts.lines.clear();
        watched_items items;
        ASSERT_TRUE(call_guest(build_page_30));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(texts.lines, (std::vector<drawn_text>{{160, 12, "PAUSED"}}));
        EXPECT_EQ(registered_items(), m.items);
        const u32 own = build_page_30_address;
        // The first three items are registered from the builder itself; the last one returns to
        // another address.
        EXPECT_EQ(items.return_addresses(), (std::vector<u32>{own, own, own, 0x414de7}));
    }
}

TEST_F(in_game_menu_test, save_and_hide_tool_panel_keeps_the_five_words_and_hides_the_panel) {
    // Taken before the call, so the check at the end can name every word that the routine may
    // write.
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(save_and_hide_tool_panel));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // EAX still holds the last word saved, so it must be read before that word is cleared.
    EXPECT_EQ(regs.eax, 0x51u);  // the flip request as it was
    // A hidden panel stands at position 176 with the speed and all three flags at 0. Zero for the
    // position as well would be wrong.
    EXPECT_EQ(live_panel(), (std::vector<u32>{176, 0, 0, 0, 0}));
    for (u32 k = 0; k < 5; ++k) EXPECT_EQ(mem_read32(saved_words[k]), half_open[k]) << k;
    EXPECT_EQ(mem_read32(go::tool_name_delay), 7u);
    // The save area is 20 bytes, five words of 4, and the live words are listed one by one because
    // nothing here says that they lie together.
    EXPECT_EQ(snapshot.writes_outside({{tool_panel_save::first, 20},
                                       {tool_panel::position, 4},
                                       {tool_panel::velocity, 4},
                                       {tool_panel::open_flag, 4},
                                       {tool_panel::pointer_active, 4},
                                       {tool_panel::flip_request, 4},
                                       {regs.esp - 64, 64}}),
              "");
}

TEST_F(in_game_menu_test, restore_tool_panel_puts_the_saved_words_back) {
    ASSERT_TRUE(call_guest(save_and_hide_tool_panel));
    // The save has just left 0x51 in EAX too, so without this marker the check below could pass on
    // the old value.
    regs.eax = register_marker(reg_eax);
    ASSERT_TRUE(call_guest(restore_tool_panel));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0x51u);
    // All five words come back, the position 150 and speed -2 included, so the panel goes on with
    // its movement where it stopped.
    EXPECT_EQ(live_panel(), std::vector<u32>(std::begin(half_open), std::end(half_open)));
}

TEST_F(in_game_menu_test, open_page_30_pauses_hides_the_panel_and_points_at_item_3) {
    for (bool scenario : {false, true}) {
        SCOPED_TRACE(scenario);
        // The round before has hidden the panel, so its words are planted again.
        for (u32 k = 0; k < 5; ++k) mem_write32(panel_words[k], half_open[k]);
        mem_write32(rg::game_pause_flag, 0);
        // The ticks 900 and 901 differ, so the opening tick must be read anew in the second round.
        mem_write32(ts::game_tick_count, 900 + scenario);
        open(scenario);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        expect_page_opened(30, 900 + scenario);
        EXPECT_EQ(mem_read32(rg::game_pause_flag), 1u);
        EXPECT_EQ(live_panel()[0], 176u);
        EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
        // The pointer goes 6 rows below the top of item 3: 96 + 6 in a match and 84 + 6 in a
        // scenario. A click without moving therefore resumes play.
        EXPECT_EQ(mem_read32(ms::pointer_y), scenario ? 90u : 102u);
        // The pointer lies inside item 3 of the page just built.
        const u32 top = mem_read32(menu_item_entry::at(3) + menu_item_entry::top);
        EXPECT_LT(top, mem_read32(ms::pointer_y));
        EXPECT_LT(mem_read32(ms::pointer_y), top + 10);
    }
    // Opening the menu sets the pause flag but makes none of the recorded clock, music or fade
    // calls.
    EXPECT_TRUE(trace.names().empty());
}

TEST_F(in_game_menu_test, item_3_resumes_play_with_the_panel_as_it_was) {
    open(false);
    // The saved flag is 1 and the live one 0, so the 1 expected below can only come from bringing
    // the saved one back.
    mem_write32(menu_driver_words::saved_target_flag, 1);
    mem_write32(ts::target_choice_active, 0);
    click(3);
    // All four items are tested in the tick, so the handler goes on to item 4 after the hit on
    // item 3.
    EXPECT_EQ(hit.calls.count(), 4u);
    // The disc and the music are started again while the clock is frozen, so their time does not
    // count as play. The picture fades in only after the clock runs.
    EXPECT_EQ(trace.names(),
              (names{"freeze_game_clock", "cd_resume", "fade_music_in", "resume_game_clock", "start_fade_in"}));
    EXPECT_EQ(live_panel(), std::vector<u32>(std::begin(half_open), std::end(half_open)));
    EXPECT_EQ(mem_read32(rg::game_pause_flag), 0u);
    EXPECT_EQ(mem_read32(go::tool_name_delay), 50u);
    EXPECT_EQ(mem_read32(ts::target_choice_active), 1u);
    EXPECT_EQ(mem_read32(ts::round_in_play), 1u);
    EXPECT_EQ(mem_read32(creature_record::at(creature) + creature_record::marker_release), 1u);
    // Read as signed, since the page that marks the way back into play is negative.
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), -3);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
}

TEST_F(in_game_menu_test, item_1_gives_extra_time_and_leaves_the_panel_hidden) {
    open(false);
    mem_write32(menu_driver_words::saved_target_flag, 1);
    // The played ticks must survive the extra time; only the timer and the time-up flag are
    // changed.
    mem_write32(round_timer::round_ticks_played, 6543);
    mem_write32(round_timer::time_up_flag, 1);
    click(1);
    // The same way back as item 3, with the timer set after the clock has been resumed and before
    // the fade.
    EXPECT_EQ(trace.names(), (names{"freeze_game_clock", "cd_resume", "fade_music_in", "resume_game_clock",
                                    "round_timer_set", "start_fade_in"}));
    EXPECT_EQ(mem_read32(round_timer::address), 15250u);
    EXPECT_EQ(mem_read32(round_timer::round_ticks_played), 6543u);
    EXPECT_EQ(mem_read32(round_timer::time_up_flag), 0u);
    EXPECT_EQ(mem_read32(round_timer::extra_time_used), 1u);
    EXPECT_EQ(mem_read32(go::one_health_request), 1u);
    EXPECT_EQ(mem_read32(ts::target_choice_active), 1u);
    EXPECT_EQ(mem_read32(go::tool_name_delay), 50u);
    EXPECT_EQ(mem_read32(rg::game_pause_flag), 0u);
    EXPECT_EQ(mem_read32(creature_record::at(creature) + creature_record::marker_release), 1u);
    // Unlike item 3, this item does not bring the saved panel back; it stays at 176 with its other
    // words at 0.
    EXPECT_EQ(live_panel(), (std::vector<u32>{176, 0, 0, 0, 0}));
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), -3);
}

TEST_F(in_game_menu_test, item_2_asks_for_a_new_round_with_the_stock_kept_and_a_fresh_landscape) {
    open(false);
    // Planted as 1 so that the 0 below proves that item 2 clears it.
    mem_write32(menu_driver_words::quiet_flag, 1);
    click(2);
    // A new round only fades out. The clock, disc and music calls made by items 1 and 3 must not
    // appear here.
    EXPECT_EQ(trace.names(), names{"start_fade_out"});
    // -2 asks for a new round, where items 1 and 3 leave with -3 for the round already in play.
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), -2);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), 0u);
    EXPECT_EQ(mem_read32(go::fresh_match_flag), 1u);
    EXPECT_EQ(mem_read32(go::landscape_reuse_block), 1u);
    EXPECT_EQ(mem_read32(rg::game_pause_flag), 0u);
}

TEST_F(in_game_menu_test, item_4_stops_round_and_replay_for_page_1_without_fade_music_or_clock) {
    open(false);
    mem_write32(ts::round_in_play, 1);
    // The four replay words get different nonzero values, so each must be cleared by the handler
    // and none passes by being 0 already.
    mem_write32(rg::replay_state, 3);
    mem_write32(replay_words::recording, 11);
    mem_write32(replay_words::playing, 12);
    mem_write32(replay_words::tick_index, 13);
    click(4);
    EXPECT_TRUE(trace.names().empty());
    EXPECT_EQ(mem_read32(ms::page_id), 1u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    // The round stops and the zoom transition is set in the same tick, while page 1 is entered at
    // once instead of through a negative page.
    EXPECT_EQ(mem_read32(ts::zoom_transition), 1u);
    EXPECT_EQ(mem_read32(ts::round_in_play), 0u);
    EXPECT_EQ(mem_read32(rg::game_pause_flag), 0u);
    for (u32 w : {rg::replay_state, replay_words::recording, replay_words::playing, replay_words::tick_index})
        EXPECT_EQ(mem_read32(w), 0u);
}

// A scenario shows placeholders for items 1 and 2, and the handler must skip them rather than rely
// on their text.
TEST_F(in_game_menu_test, scenario_mode_tests_only_items_3_and_4) {
    open(true);
    // Item 0 stands for a pointer on no item; it must end just as the two placeholders do.
    for (u32 item : {1u, 2u, 0u}) {
        SCOPED_TRACE(item);
        const u32 before = hit.calls.count();
        click(item);
        // Two hit tests for each click, against four in a match, show that items 1 and 2 are not
        // even asked about.
        EXPECT_EQ(hit.calls.count() - before, 2u);
        EXPECT_EQ(mem_read32(ms::page_id), 30u);
        EXPECT_EQ(mem_read32(ms::slide_in), 1u);
        EXPECT_EQ(mem_read32(rg::game_pause_flag), 1u);
    }
    EXPECT_TRUE(trace.names().empty());
    // The pause is still on from the opening, so this click resumes from the same state as in a
    // match and brings the panel back.
    click(3);
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), -3);
    EXPECT_EQ(live_panel(), std::vector<u32>(std::begin(half_open), std::end(half_open)));
}

TEST_F(in_game_menu_test, run_page_30_ignores_the_right_button) {
    open(false);
    // Item 3 is under the pointer and the right button is down, so only the missing left button
    // can keep the menu open.
    hit.item = 3;
    mem_write32(frame_globals_block::mouse_left_button, 0);
    mem_write32(frame_globals_block::mouse_right, 2);
    mem_write32(ms::slide_in, 1);
    regs.eax = register_marker(reg_eax);
    ASSERT_TRUE(call_guest(run_page_30));
    // EAX is on the list only here: with the left button up the handler returns without using any
    // register, while its other paths may change EAX.
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(hit.calls.count(), 0u);
    EXPECT_EQ(mem_read32(ms::page_id), 30u);
    EXPECT_TRUE(trace.names().empty());
}

}  // namespace
