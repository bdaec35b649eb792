// The menu driver tick by tick: Esc opening the in-game menu (or page 1 in a
// demonstration) only with no page up and the palette at full level, the
// close and re-open on one tick, the menu results held until the page has
// left and the fade has arrived, a typed key ending a demonstration, the
// first page starting a demonstration after demo_idle_seconds x 50 idle
// ticks, and the slides of menu_dispatch with its handler, redraw and opener.
#include <string>
#include <vector>

#include "game/ai/entries.h"
#include "game/landscape/replay_words.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "game/system/palette_fader_state.h"
#include "game/system/timer_state.h"
#include "tests/game/main/main_doubles.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace md = menu_driver_words;
namespace go = game_options_block;
namespace ts = turn_state_block;
namespace rg = round_globals_block;
namespace fg = frame_globals_block;
using names = std::vector<std::string>;

// The address of the Esc key's byte in the key snapshot, at scan code 1. The tests write 1 there
// to hold the key down, and it stays down until something clears it.
constexpr u32 esc = key_state_snapshot::at(1);

// Runs menu_tick one call at a time over planted state words. The routines that would start games,
// draw or open pages are doubles, so a test sees which of them a tick chose and in what order, and
// reads the words the tick left behind.
class menu_driver_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The table holds the addresses of the function slots, not the functions, because watch
        // has to replace what each slot calls.
        for (auto [slot, name] : {std::pair<recompiled_fn*, const char*>{&track_turn_stats, "track_turn_stats"},
                                  {&poll_option_keys, "poll_option_keys"},
                                  {&end_of_round, "end_of_round"},
                                  {&new_game, "new_game"},
                                  {&start_game_from_settings, "start_game_from_settings"},
                                  {&draw_frame, "draw_frame"},
                                  {&open_page_1, "open_page_1"},
                                  {&open_page_30, "open_page_30"},
                                  {&run_page_handler, "run_page_handler"},
                                  {&open_page, "open_page"},
                                  {&draw_item_text, "draw_item_text"}})
            trace.watch(*slot, name);
        // The double keeps the two bounds passed in eax and edx and answers with random_result,
        // which makes the number of teams in a demonstration predictable.
        trace.watch(ai_random_range, "ai_random_range", 0, [this](const recorded_call& c) {
            random_range = {c.registers.eax, c.registers.edx};
            regs.eax = random_result;
        });
        // These run for real while being recorded, since the tests check what they leave behind:
        // the fade's target, the slide offset and the calls menu_dispatch makes in turn.
        for (auto [slot, name] : {std::pair<recompiled_fn*, const char*>{&start_fade_dim, "start_fade_dim"},
                                  {&start_fade_out, "start_fade_out"},
                                  {&centre_menu_pointer, "centre_menu_pointer"},
                                  {&menu_dispatch, "menu_dispatch"}})
            trace.pass(*slot, name);
        // Play with no menu up: no page, the last page gone, full level.
        mem_write32(ms::slide_offset, 168);
        // Level equal to target means that no fade is under way, and 255 is the full level without
        // which Esc is not looked at.
        mem_write32(palette_fader_state::level, 255);
        mem_write32(palette_fader_state::target, 255);
        mem_write32(ts::game_tick_count, 1000);
        // At 50 ticks a second this makes the idle limit 100 ticks.
        mem_write32(md::demo_idle_seconds, 2);
        mem_write32(settings_image::team_limit_option, 4);
        // Equal previous and current positions mean a mouse at rest; a test that wants movement
        // changes only mouse_x.
        mem_write32(fg::mouse_prev_x, 512);
        mem_write32(fg::mouse_prev_y, 512);
        mem_write32(fg::mouse_x, 512);
        mem_write32(fg::mouse_y, 512);
    }

    // One menu_tick; the names of the doubles it reached.
    names tick() {
        // The trace grows over the whole test, so the tick's own calls are those recorded after
        // this count.
        const std::size_t before = trace.names().size();
        EXPECT_TRUE(call_guest(menu_tick));
        EXPECT_TRUE(preserved({reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The clock moves on after the call, so a word the tick stamped with the time equals the
        // present count minus 1.
        mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
        return trace.names_from(before);
    }

    // The open menu with the page in place.
    static void page_in_place(i32 page) {
        // An offset of 0 with slide_in set is a page at rest on the screen, the state in which its
        // handler runs.
        mem_write32(go::menu_open_flag, 1);
        mem_write32(ms::page_id, static_cast<u32>(page));
        mem_write32(ms::slide_in, 1);
        mem_write32(ms::slide_offset, 0);
    }

    call_trace trace;
    std::pair<u32, u32> random_range{};
    // Used as the number of teams: 3 leads to a team mask of 0b111.
    u32 random_result = 3;
};

const names every_tick_first = {"track_turn_stats"};

// Every tick starts with track_turn_stats and ends with poll_option_keys, so a test names only
// what it expects between them.
names with_frame(names middle) {
    names all = {"track_turn_stats"};
    all.insert(all.end(), middle.begin(), middle.end());
    all.push_back("poll_option_keys");
    return all;
}

TEST_F(menu_driver_test, esc_opens_the_in_game_menu_over_a_held_turn) {
    // Together with the words below, this describes a running turn: input free, 37 ticks of delay
    // left, a target being chosen and a name being typed. Each value differs from what the open
    // menu needs, so saving and overwriting can be told apart.
    mem_write8(esc, 1);
    mem_write32(ts::input_blocked, 0);
    mem_write32(ts::turn_start_delay, 37);
    mem_write32(ts::target_choice_active, 1);
    mem_write32(ts::name_entry_active, 1);
    EXPECT_EQ(tick(),
              with_frame({"centre_menu_pointer", "open_page_30", "start_fade_dim", "menu_dispatch", "open_page"}));
    EXPECT_EQ(mem_read32(go::menu_open_flag), 1u);
    EXPECT_EQ(mem_read32(ts::name_entry_active), 0u);
    // The flag moves to its saved word and the live one is cleared, so the choice is suspended
    // while the menu is up but not forgotten.
    EXPECT_EQ(mem_read32(md::saved_target_flag), 1u);
    EXPECT_EQ(mem_read32(ts::target_choice_active), 0u);
    // Holds input_blocked as it was before the menu set it to 1. Saving after the block instead
    // would store 1 here, and the turn would come back blocked.
    EXPECT_EQ(mem_read32(md::saved_turn_ended), 0u);
    EXPECT_EQ(mem_read32(ts::input_blocked), 1u);
    // The 37 is kept in the saved word while the live delay is 0, so the countdown cannot run out
    // behind the menu.
    EXPECT_EQ(mem_read32(md::saved_turn_countdown), 37u);
    EXPECT_EQ(mem_read32(ts::turn_start_delay), 0u);
    EXPECT_EQ(mem_read32(palette_fader_state::target), 80u);
    // During a demonstration the first page opens instead.
    mem_write32(go::menu_open_flag, 0);
    // Esc is still down and the palette level still 255, as nothing here moves the fade along, so
    // clearing the open flag is enough for a second opening. The quiet flag alone changes page 30
    // to page 1.
    mem_write32(md::quiet_flag, 1);
    EXPECT_EQ(tick(),
              with_frame({"centre_menu_pointer", "open_page_1", "start_fade_dim", "menu_dispatch", "open_page"}));
}

TEST_F(menu_driver_test, esc_is_looked_at_only_with_no_page_up_and_the_palette_at_full_level) {
    struct esc_case {
        const char* name;
        i32 page_id, offset, level;
        u32 preview, decided, replay;
        names run;
    };
    // Each row after the first changes one word from the state of plain play. In the two rows with
    // a replay, state 3 sends Esc to end_of_round while state 2 still lets the menu open.
    const esc_case cases[] = {
        {"play: the menu opens", 0, 168, 255, 0, 0, 0, {"centre_menu_pointer", "open_page_30", "start_fade_dim"}},
        {"a page leaving for play: nothing", 0, 100, 255, 0, 0, 0, {}},
        {"a page up: nothing", 30, 0, 255, 0, 0, 0, {}},
        {"a fade under way: nothing at all", 0, 168, 200, 0, 0, 0, {}},
        {"the preview runs: end_of_round", 0, 168, 255, 5, 0, 0, {"end_of_round"}},
        {"the round is decided: end_of_round", 0, 168, 255, 0, 1, 0, {"end_of_round"}},
        {"a replay plays back: end_of_round", 0, 168, 255, 0, 0, 3, {"end_of_round"}},
        {"a replay starting: the menu opens",
         0,
         168,
         255,
         0,
         0,
         2,
         {"centre_menu_pointer", "open_page_30", "start_fade_dim"}},
    };
    for (const esc_case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the words are written again for each case, since a case that opened the menu leaves
        // the flag set and would hide the next one's result.
        mem_write32(go::menu_open_flag, 0);
        mem_write8(esc, 1);
        mem_write32(ms::page_id, static_cast<u32>(c.page_id));
        mem_write32(ms::slide_offset, static_cast<u32>(c.offset));
        mem_write32(palette_fader_state::level, static_cast<u32>(c.level));
        mem_write32(go::preview_countdown, c.preview);
        mem_write32(rg::round_end_replay_requested, c.decided);
        mem_write32(rg::replay_state, c.replay);
        names run = tick();
        // Only what lies between the first and last call of every tick.
        run.erase(run.begin());
        // Takes off poll_option_keys. The loop below then drops menu_dispatch and open_page, which
        // follow whenever the menu is up, so that the expected lists hold only what Esc decided.
        run.pop_back();
        while (!run.empty() && (run.back() == "menu_dispatch" || run.back() == "open_page")) run.pop_back();
        EXPECT_EQ(run, c.run);
    }
}

TEST_F(menu_driver_test, the_menu_closes_once_the_page_has_left_and_opens_again_with_esc_still_down) {
    mem_write32(go::menu_open_flag, 1);
    // What the closing menu has to restore: input free and 12 ticks of delay. The live word is set
    // to blocked below, so a missing restore would show.
    mem_write32(md::saved_turn_ended, 0);
    mem_write32(md::saved_turn_countdown, 12);
    mem_write32(ts::input_blocked, 1);
    mem_write32(palette_fader_state::level, 254);
    EXPECT_EQ(tick(), with_frame({"menu_dispatch", "open_page"}));  // not yet at full level
    EXPECT_EQ(mem_read32(go::menu_open_flag), 1u);
    mem_write32(palette_fader_state::level, 255);
    // On the closing tick end_of_round stands in place of menu_dispatch, and the two saved words
    // go back to the live ones.
    EXPECT_EQ(tick(), with_frame({"end_of_round"}));
    EXPECT_EQ(mem_read32(go::menu_open_flag), 0u);
    EXPECT_EQ(mem_read32(ts::input_blocked), 0u);
    EXPECT_EQ(mem_read32(ts::turn_start_delay), 12u);
    // Closing with Esc held: open again on the same tick.
    mem_write32(go::menu_open_flag, 1);
    // With Esc down the tick closes and opens again without calling end_of_round, unlike the close
    // above. The delay of 12 goes back to the live word and is saved again, so it is not lost in
    // the exchange.
    mem_write8(esc, 1);
    EXPECT_EQ(tick(),
              with_frame({"centre_menu_pointer", "open_page_30", "start_fade_dim", "menu_dispatch", "open_page"}));
    EXPECT_EQ(mem_read32(go::menu_open_flag), 1u);
    EXPECT_EQ(mem_read32(md::saved_turn_countdown), 12u);
}

TEST_F(menu_driver_test, menu_results_wait_for_the_page_and_the_fade) {
    // A negative page_id is no page but a result left by the menu, acted on once the page is out
    // of sight and the fade has arrived.
    struct result_case {
        const char* name;
        i32 result;
        i32 waiting_level;  // the level while the fade has not arrived
        i32 arrived_level;
        names run;
    };
    // The target is 200 in every case, yet results -1 and -2 are carried out at level 0 and only
    // -3 at level 200. The first two therefore wait for black itself, the last for the target,
    // whatever it is.
    const result_case cases[] = {
        {"-1 new game after the fade to black", -1, 80, 0, {"draw_frame", "new_game"}},
        {"-2 next game from the settings", -2, 40, 0, {"draw_frame", "start_game_from_settings"}},
        {"-3 close once the fade is at its target", -3, 100, 200, {"draw_frame"}},
    };
    for (const result_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(go::menu_open_flag, 1);
        mem_write32(ms::page_id, static_cast<u32>(c.result));
        mem_write32(ms::slide_in, 0);
        mem_write32(palette_fader_state::target, 200);
        mem_write32(ts::input_blocked, 1);
        mem_write32(ts::turn_start_delay, 9);
        // The page still leaving: nothing, whatever the level.
        mem_write32(ms::slide_offset, 160);
        mem_write32(palette_fader_state::level, static_cast<u32>(c.arrived_level));
        EXPECT_EQ(tick(), with_frame({"menu_dispatch", "draw_item_text"}));
        EXPECT_EQ(mem_read32(ms::slide_offset), 165u);
        mem_write32(ms::slide_offset, 168);
        // Gone, the fade not arrived: held tick after tick.
        mem_write32(palette_fader_state::level, static_cast<u32>(c.waiting_level));
        // With the page out at 168 menu_dispatch calls the opener on each tick, and the result
        // must outlast these calls unchanged.
        for (int t = 0; t < 3; ++t) EXPECT_EQ(tick(), with_frame({"menu_dispatch", "open_page"}));
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), c.result);
        mem_write32(palette_fader_state::level, static_cast<u32>(c.arrived_level));
        // The frame is drawn before the new game starts, and menu_dispatch no longer runs on this
        // tick.
        EXPECT_EQ(tick(), with_frame(c.run));
        // Clearing page_id keeps the result from being carried out a second time; the open flag,
        // the input block and the delay of 9 are gone as well.
        for (u32 word : {go::menu_open_flag, ts::input_blocked, ts::turn_start_delay, ms::page_id})
            EXPECT_EQ(mem_read32(word), 0u) << std::hex << word;
    }
}

TEST_F(menu_driver_test, the_replay_words_follow_each_other_through_the_tick) {
    // The option takes the replay flag first; the flag takes the option last.
    mem_write32(go::instant_replay_option, 5);
    mem_write32(settings_image::replay_option, 0);
    std::vector<u32> seen;
    // Replaces the plain double from SetUp. It looks at the settings word in the middle of the
    // tick, after the first copy and before the second, which a check after the tick could not do.
    trace.watch(poll_option_keys, "poll_option_keys", 0, [&seen](const recorded_call&) {
        seen.push_back(mem_read32(settings_image::replay_option));
        mem_write32(settings_image::replay_option, 0);  // page 5 switched it off
    });
    tick();
    EXPECT_EQ(seen, std::vector<u32>{1});
    EXPECT_EQ(mem_read32(go::instant_replay_option), 0u);
    // The flag lasts for one tick at most: it has to be set anew before each tick that should see
    // it.
    mem_write32(md::editor_active, 1);
    tick();
    EXPECT_EQ(mem_read32(md::editor_active), 0u);
}

TEST_F(menu_driver_test, a_typed_key_ends_a_demonstration_with_the_first_page) {
    mem_write32(md::quiet_flag, 1);
    mem_write32(md::demo_idle_seconds, 5);
    // With nothing in the queue the demonstration goes on, and neither the Esc byte nor the idle
    // time is touched.
    tick();  // an empty key queue
    EXPECT_EQ(mem_read8(esc), 0u);
    EXPECT_EQ(mem_read32(md::demo_idle_seconds), 5u);
    // One key waits: the read index is 3 and the write index 4. The tick takes it, which leaves
    // both at 4 and the queue empty, and makes the same calls as Esc would.
    mem_write8(key_queue::buffer + 3, 'Q');
    mem_write32(timer_state::key_queue_read, 3);
    mem_write32(timer_state::key_queue_write, 4);
    EXPECT_EQ(tick(),
              with_frame({"centre_menu_pointer", "open_page_1", "start_fade_dim", "menu_dispatch", "open_page"}));
    // The idle time rises from 5 to 30 seconds, which is 1500 ticks before the next demonstration.
    EXPECT_EQ(mem_read32(md::demo_idle_seconds), 30u);
    EXPECT_EQ(mem_read32(timer_state::key_queue_read), 4u);
}

TEST_F(menu_driver_test, the_idle_first_page_starts_a_demonstration_after_its_idle_seconds) {
    // Page 1 in place; the mouse moves on the first tick only.
    page_in_place(1);
    // Three away from the previous position counts as movement and restarts the idle time at this
    // tick.
    mem_write32(fg::mouse_x, 515);
    tick();
    const u32 still_from = mem_read32(ts::game_tick_count) - 1;
    EXPECT_EQ(mem_read32(md::idle_since_tick), still_from);
    mem_write32(fg::mouse_x, 512);
    u32 ticks = 0;
    // The bound of 200 ends the loop if the demonstration never starts, so the test fails instead
    // of hanging.
    while (mem_read32(md::quiet_flag) == 0 && ticks < 200) {
        tick();
        ++ticks;
    }
    // The limit must be exceeded, not just reached: after 100 still ticks the difference is
    // exactly 2 x 50, and the 101st tick is the first above it.
    EXPECT_EQ(ticks, 2u * 50 + 1) << "the start comes on the first tick past 100 idle ticks";
    // The draw runs from 2 to 4 teams, 4 being the team limit planted in SetUp. The answer of 3
    // then gives count 3 and mask (1 << 3) - 1 = 7.
    EXPECT_EQ(random_range, (std::pair<u32, u32>{2, 4}));
    EXPECT_EQ(mem_read32(chosen_teams::chosen_team_count), 3u);
    EXPECT_EQ(mem_read32(chosen_teams::chosen_team_mask), 7u);
    // The page is let go with result -1 and the fade heads for 0, so the new game itself comes
    // later, once both have arrived.
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), -1);
    EXPECT_EQ(mem_read32(palette_fader_state::target), 0u);
    EXPECT_EQ(trace.count("start_fade_out"), 1u);
}

TEST_F(menu_driver_test, no_demonstration_from_other_pages_while_typing_or_while_a_button_is_down) {
    struct idle_case {
        const char* name;
        i32 page;
        u32 editor_state, button;
    };
    // Each case breaks one condition for a demonstration: the page must be page 1, no name may be
    // under edit, and the left button must be up.
    const idle_case cases[] = {
        {"page 4", 4, 0, 0},
        {"no page", 0, 0, 0},
        {"a name typed on page 1", 1, 2, 0},
        {"the left button held on page 1", 1, 0, 1},
    };
    for (const idle_case& c : cases) {
        SCOPED_TRACE(c.name);
        page_in_place(c.page);
        mem_write32(ms::editor_state, c.editor_state);
        mem_write32(fg::mouse_left_button, c.button);
        // The idle time starts afresh in each case, and 150 ticks take it well past the limit of
        // 100, so it is the case's own condition that holds the demonstration back.
        mem_write32(md::idle_since_tick, mem_read32(ts::game_tick_count));
        for (int t = 0; t < 150; ++t) tick();
        EXPECT_EQ(mem_read32(md::quiet_flag), 0u);
        EXPECT_EQ(trace.count("ai_random_range"), 0u);
    }
}

// Calls menu_dispatch directly, without the rest of menu_tick, to follow a slide step by step.
class menu_dispatch_test : public menu_driver_test {
protected:
    names dispatch() {
        const std::size_t before = trace.names().size();
        EXPECT_TRUE(call_guest(menu_dispatch));
        // Fewer registers are kept than by menu_tick: esi and edi are not promised here.
        EXPECT_TRUE(preserved({reg_ecx, reg_edx, reg_ebp}));
        mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
        names run = trace.names_from(before);
        // The routine is recorded as it is entered, so its own name comes first in every run.
        run.erase(run.begin());  // menu_dispatch itself
        return run;
    }
};

TEST_F(menu_dispatch_test, a_page_slides_in_over_34_ticks_and_out_over_34_before_the_next_opens) {
    trace.watch(move_menu_pointer, "move_menu_pointer");
    mem_write32(ms::slide_in, 1);
    mem_write32(ms::slide_offset, static_cast<u32>(-168));
    mem_write32(ms::hovered_item, 6);
    // 33 steps of 5 take the offset from -168 to -3, and no handler runs while the page is still
    // moving.
    for (int t = 1; t < 34; ++t) EXPECT_EQ(dispatch(), names{}) << t;
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::slide_offset)), -3);
    // The next step would reach 2 and is held at 0. The pointer and the handler start on this same
    // tick, not on the one after.
    EXPECT_EQ(dispatch(), (names{"move_menu_pointer", "run_page_handler"}));
    EXPECT_EQ(mem_read32(ms::slide_offset), 0u);
    EXPECT_EQ(dispatch(), (names{"move_menu_pointer", "run_page_handler"}));
    // The word is written again on each tick with the page in place, so it holds the time of the
    // latest such tick.
    EXPECT_EQ(mem_read32(ms::page_open_tick), mem_read32(ts::game_tick_count) - 1);
    // Let go: 33 steps of 5, then 168 with the hit flag cleared, then the opener.
    mem_write32(ms::slide_in, 0);
    mem_write32(fg::menu_hit_flag, 1);
    // This double stands outside the trace, so the redraws do not appear in dispatch()'s names and
    // are counted on their own.
    recording_double redraws(draw_item_text);
    for (int t = 1; t < 34; ++t) EXPECT_EQ(dispatch(), names{}) << t;
    EXPECT_EQ(mem_read32(ms::slide_offset), 165u);
    EXPECT_EQ(mem_read32(fg::menu_hit_flag), 1u);
    // Step 34 would give 170 and is held at 168. Only here is the hit flag cleared; through the 33
    // steps before it stayed set.
    EXPECT_EQ(dispatch(), names{});
    EXPECT_EQ(mem_read32(ms::slide_offset), 168u);
    EXPECT_EQ(mem_read32(fg::menu_hit_flag), 0u);
    // One redraw per step of the way out, the last one included, each of the hovered item: the
    // first gets item 6 in eax.
    EXPECT_EQ(redraws.count(), 34u);
    EXPECT_EQ(redraws.calls()[0].registers.eax, 6u);
    // The opener waits for a tick that begins with the page already out, so the next page never
    // opens on the tick of the last step.
    EXPECT_EQ(dispatch(), names{"open_page"});
}

TEST_F(menu_dispatch_test, every_tick_stops_the_instant_replay) {
    mem_write32(rg::replay_state, 3);
    mem_write32(replay_words::recording, 1);
    mem_write32(replay_words::playing, 1);
    mem_write32(replay_words::tick_index, 500);
    mem_write32(rg::replay_event_count, 2);
    mem_write32(ms::slide_in, 1);
    // A page halfway in runs no handler, so what clears the replay words is menu_dispatch itself
    // and not something a page does.
    mem_write32(ms::slide_offset, static_cast<u32>(-100));
    dispatch();
    for (u32 word : {rg::replay_state, replay_words::recording, replay_words::playing, replay_words::tick_index})
        EXPECT_EQ(mem_read32(word), 0u);
    // The event count is not zeroed like the other words but ends at -16, so code that reads it
    // must expect a negative number.
    EXPECT_EQ(static_cast<i32>(mem_read32(rg::replay_event_count)), -16);
    // stop_replay keeps every register.
    ASSERT_TRUE(call_guest(stop_replay));
    // Here eax and ebx are checked too, which the checks on menu_tick and menu_dispatch leave out.
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
