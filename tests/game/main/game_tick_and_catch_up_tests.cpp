// game_tick with every updater a recording double: the order on the play
// path and on the pause/menu path, the new-round request, the music restart,
// the one-health request and the countdowns the tick keeps; run_to_tick
// recording the highest count, and replaying a rewind at the game clock's
// pace with the game's real timer on the fake clock.
#include <string>
#include <vector>

#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/objects/entries.h"
#include "game/physics/entries.h"
#include "game/projectiles/entries.h"
#include "game/renderer/entries.h"
#include "game/system/entries.h"
#include "game/system/timer_state.h"
#include "game/turn/entries.h"
#include "tests/game/main/main_doubles.h"
#include "tests/support/fake_clock.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/timed_game_fixture.h"

namespace {

using names = std::vector<std::string>;

// Call order expected while play runs with no name entry open. The preview stands here as next to
// last, and a new-round request calls it once more ahead of this list, so the two calls must not
// be merged into one expectation.
const names play_updaters = {
    "round_timer_tick",
    "update_screen_shake",
    "ai_tick",
    "replay_control",
    "frame_moving_objects",
    "camera_control",
    "update_message_bar",
    "turn_update",
    "creature_update",
    "physics_update",
    "mine_tick",
    "explosion_tick",
    "update_turn_marker",
    "steered_projectile_tick",
    "placement_tool_tick",
    "impact_marker_tick",
    "bouncing_projectile_tick",
    "chunk_tick",
    "fragment_tick",
    "crate_tick",
    "step_shown_power_and_wind",
    "rope_tick",
    "cord_tick",
    "walker_tick",
    "update_zoom",
    "turn_sequence_tick",
    "run_landscape_preview",
    "apply_pointer_motion",
};
// The pause and menu path shares two updaters with the play path but calls them the other way
// round: zoom before the message bar, where play has the message bar seventh and zoom
// twenty-fifth.
const names pause_updaters = {"update_zoom", "update_message_bar"};

names joined(std::initializer_list<names> parts) {
    names out;
    for (const names& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Takes the list by value, so the shared constant stays whole. Each name in gone must be in the
// list: the result of std::find goes straight to erase, and erasing at end() is undefined.
names without(names list, const std::vector<std::string>& gone) {
    for (const std::string& g : gone) list.erase(std::find(list.begin(), list.end(), g));
    return list;
}

// Puts a double on each callee named in the expected lists, so one real game_tick runs alone and
// leaves a trace of names. The tests set the flags and counters in guest memory, call run_tick and
// compare what came back.
class game_tick_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        struct slot {
            recompiled_fn& fn;
            const char* name;
        };
        const slot slots[] = {
            {krnx::update_pause_state, "update_pause_state"},
            {krnx::round_timer_tick, "round_timer_tick"},
            {krnx::update_screen_shake, "update_screen_shake"},
            {krnx::ai_tick, "ai_tick"},
            {krnx::replay_control, "replay_control"},
            {krnx::frame_moving_objects, "frame_moving_objects"},
            {krnx::camera_control, "camera_control"},
            {krnx::update_message_bar, "update_message_bar"},
            {krnx::turn_update, "turn_update"},
            {krnx::creature_update, "creature_update"},
            {krnx::physics_update, "physics_update"},
            {krnx::mine_tick, "mine_tick"},
            {krnx::explosion_tick, "explosion_tick"},
            {krnx::update_turn_marker, "update_turn_marker"},
            {krnx::steered_projectile_tick, "steered_projectile_tick"},
            {krnx::placement_tool_tick, "placement_tool_tick"},
            {krnx::impact_marker_tick, "impact_marker_tick"},
            {krnx::bouncing_projectile_tick, "bouncing_projectile_tick"},
            {krnx::chunk_tick, "chunk_tick"},
            {krnx::fragment_tick, "fragment_tick"},
            {krnx::crate_tick, "crate_tick"},
            {krnx::step_shown_power_and_wind, "step_shown_power_and_wind"},
            {krnx::rope_tick, "rope_tick"},
            {krnx::cord_tick, "cord_tick"},
            {krnx::walker_tick, "walker_tick"},
            {krnx::update_zoom, "update_zoom"},
            {krnx::turn_sequence_tick, "turn_sequence_tick"},
            {krnx::apply_pointer_motion, "apply_pointer_motion"},
            {krnx::freeze_game_clock, "freeze_game_clock"},
            {krnx::restart_music, "restart_music"},
            {krnx::resume_game_clock, "resume_game_clock"},
            {krnx::menu_tick, "menu_tick"},
            {krnx::fade_step, "fade_step"},
            {krnx::clear_mouse_motion, "clear_mouse_motion"},
            {krnx::reduce_health_to_one, "reduce_health_to_one"},
            {krnx::name_entry, "name_entry"},
            {krnx::play_next_movie, "play_next_movie"},
            {krnx::update_play_screen, "update_play_screen"},
        };
        // The callback outlives the slots table, which is local to SetUp, so it copies the name
        // pointer and works out inline_body now instead of holding on to the slot.
        for (const slot& s : slots)
            // clear_mouse_motion stands inline in the guest; its call pushes the address after that body
            trace.watch(s.fn, s.name, 0,
                        [name = s.name, inline_body = &s.fn == &krnx::clear_mouse_motion](const recorded_call& call) {
                            EXPECT_EQ(call.return_address, inline_body ? 0x405d78u : krnx::game_tick_address) << name;
                            // Filling six registers with junk after each of these calls shows that
                            // the tick keeps no value in them across a call. Together with the
                            // preserved check in run_tick it also proves that the tick saves and
                            // restores them itself.
                            regs.ebx = regs.ecx = regs.edx = regs.esi = regs.edi = regs.ebp =
                                0x0badbad0;  // callees clobber
                        });
        // Watched apart from the table because this double has to look at memory at the moment of
        // the call: what the tick prepares for the preview can only be told from what it changes
        // later if it is read here.
        trace.watch(krnx::run_landscape_preview, "run_landscape_preview", 0, [this](const recorded_call&) {
            preview_saw.push_back({mem_read32(game_options_block::preview_countdown),
                                   mem_read32(frame_globals_block::mouse_right),
                                   mem_read32(krnx::play_screen_words::panel_lock_ticks)});
            // Stands in for a preview that opens the menu, so a test can see whether the tick
            // reads the menu flag before or after the preview call.
            if (opens_menu) mem_write32(game_options_block::menu_open_flag, 1);
        });
    }

    // Runs one tick and returns the names of that tick alone. The trace keeps growing over the
    // rows of a test, so the count taken before the call marks where this tick's names start.
    names run_tick() {
        const size_t first = trace.names().size();
        EXPECT_TRUE(call_guest(krnx::game_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return trace.names_from(first);
    }

    call_trace trace;
    bool opens_menu = false;
    // One entry for each preview call, in call order: the preview countdown, the right mouse word
    // and the panel lock ticks as they stood on entry.
    std::vector<std::vector<u32>> preview_saw;
};

// Closes both paths. When the one-health request is carried out, reduce_health_to_one goes between
// clear_mouse_motion and name_entry, which is why tail_with_health is spelled out in full and not
// joined from this list.
const names tail = {"menu_tick",  "fade_step",       "clear_mouse_motion",
                    "name_entry", "play_next_movie", "update_play_screen"};

TEST_F(game_tick_test, the_paths_call_their_updaters_in_order) {
    struct row {
        const char* what;
        u32 paused, menu, name_entry, music, one_health;
        names expected;
    };
    const names tail_with_health = {"menu_tick",  "fade_step",       "clear_mouse_motion", "reduce_health_to_one",
                                    "name_entry", "play_next_movie", "update_play_screen"};
    const names music_restart = {"freeze_game_clock", "restart_music", "resume_game_clock"};
    // The rows pin three choices. An open name entry drops turn_update and update_zoom in play,
    // but a paused tick still calls update_zoom. The one-health request is carried out in play and
    // when paused, yet not with the menu open. The music is restarted from the menu but not in
    // play: the count of 1 is taken to 0 by this same tick and the restart follows at once, and a
    // count already below 0 restarts it as well.
    const row rows[] = {
        {"play", 0, 0, 0, 10, 0, joined({{"update_pause_state"}, play_updaters, tail})},
        {"play, music over", 0, 0, 0, 0, 0, joined({{"update_pause_state"}, play_updaters, tail})},
        {"play, name entry", 0, 0, 1, 10, 0,
         joined({{"update_pause_state"}, without(play_updaters, {"turn_update", "update_zoom"}), tail})},
        {"play, one health", 0, 0, 0, 10, 1, joined({{"update_pause_state"}, play_updaters, tail_with_health})},
        {"paused", 1, 0, 1, 10, 1, joined({{"update_pause_state"}, pause_updaters, tail_with_health})},
        {"menu", 0, 1, 0, 10, 1, joined({{"update_pause_state"}, pause_updaters, tail})},
        {"menu, music over", 0, 1, 0, 1, 0, joined({{"update_pause_state"}, pause_updaters, music_restart, tail})},
        {"menu, music below 0", 0, 1, 0, static_cast<u32>(-4), 0,
         joined({{"update_pause_state"}, pause_updaters, music_restart, tail})},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // All five inputs are written for each row, since the rows share one guest memory and a
        // flag left from the row before would choose the wrong path.
        mem_write32(round_globals_block::game_pause_flag, r.paused);
        mem_write32(game_options_block::menu_open_flag, r.menu);
        mem_write32(turn_state_block::name_entry_active, r.name_entry);
        mem_write32(frame_globals_block::music_ticks_left, r.music);
        mem_write32(game_options_block::one_health_request, r.one_health);
        EXPECT_EQ(run_tick(), r.expected);
        reset_register_markers({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp});
    }
}

// The request makes the tick call the preview straight after update_pause_state, and only then is
// the path chosen. With the menu opened by the preview the pause list follows, although the flag
// was 0 when the tick began; otherwise the play list follows, with its own second preview call.
TEST_F(game_tick_test, a_new_round_request_runs_the_preview_first_and_the_path_follows_the_flags_after_it) {
    for (bool menu_after : {false, true}) {
        SCOPED_TRACE(menu_after);
        opens_menu = menu_after;
        // Emptied for each pass so that entry 0 is the call made for the request, not one left
        // over from the pass before.
        preview_saw.clear();
        mem_write32(game_options_block::menu_open_flag, 0);
        mem_write32(game_options_block::round_start_request, 1);
        mem_write32(game_options_block::preview_countdown, 0);
        mem_write32(frame_globals_block::mouse_right, 2);
        mem_write32(frame_globals_block::music_ticks_left, 10);
        const names got = run_tick();
        const names expected = menu_after
                                   ? joined({{"update_pause_state", "run_landscape_preview"}, pause_updaters, tail})
                                   : joined({{"update_pause_state", "run_landscape_preview"}, play_updaters, tail});
        EXPECT_EQ(got, expected);
        ASSERT_FALSE(preview_saw.empty());
        // The countdown went in as 0 and the right mouse word as 2, so the 1 and 1 seen here were
        // written by the tick before it called the preview, along with the 25 lock ticks.
        EXPECT_EQ(preview_saw[0], (std::vector<u32>{1, 1, 25}));
        reset_register_markers({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp});
    }
}

TEST_F(game_tick_test, the_tick_counts_its_countdowns_down_by_their_rules) {
    // Several columns go by other names than the words they fill: pre_round is preview_countdown,
    // input_ended is turn_timer_stopped, hand_over is handover_step and end_of_turn is
    // turn_start_delay. Each counter has its value before and after one tick.
    struct row {
        const char* what;
        i32 option, pre_round, input_ended, hand_over, end_of_turn, paused;
        i32 turn, turn_after;
        i32 camera, camera_after, marker, marker_after, music, music_after;
    };
    // With turn option 0 the turn countdown falls by one if it is not 0 and the three stop words
    // are all 0; any one of them holds it, as 100 stays 100. Option 70 swaps the rule: it falls
    // only while pre_round is set, ignores the stop words and does not halt at 0, so 0 gives -1.
    // The other counters halt at exactly 0, not at a sign change, so -1 gives -2. A pause holds
    // all but the music.
    const row rows[] = {
        {"play", 0, 0, 0, 0, 0, 0, 100, 99, 10, 9, 3, 2, 5, 4},
        {"stopped countdowns stay at 0", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"input ended", 0, 0, 1, 0, 0, 0, 100, 100, 1, 0, 1, 0, 1, 0},
        {"hand-over running", 0, 0, 0, 16, 0, 0, 100, 100, 2, 1, 2, 1, 2, 1},
        {"end of turn counting", 0, 0, 0, 0, 7, 0, 100, 100, 2, 1, 2, 1, 2, 1},
        {"first rule before play too", 0, 1, 0, 0, 0, 0, 100, 99, 2, 1, 2, 1, 2, 1},
        {"option 70 outside the pre-round phase", 70, 0, 0, 0, 0, 0, 100, 100, 2, 1, 2, 1, 2, 1},
        {"option 70 in the pre-round phase", 70, 1, 1, 16, 7, 0, 100, 99, 2, 1, 2, 1, 2, 1},
        {"option 70 goes below 0", 70, 1, 0, 0, 0, 0, 0, -1, 2, 1, 2, 1, 2, 1},
        {"option 70 keeps falling", 70, 1, 0, 0, 0, 0, -5, -6, 2, 1, 2, 1, 2, 1},
        {"paused: only the music", 0, 0, 0, 0, 0, 1, 100, 100, 10, 10, 3, 3, 5, 4},
        {"negative counts are not 0", 0, 0, 0, 0, 0, 0, -3, -4, -1, -2, -1, -2, -1, -2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        mem_write32(settings_image::turn_time_option, static_cast<u32>(r.option));
        mem_write32(game_options_block::preview_countdown, static_cast<u32>(r.pre_round));
        mem_write32(turn_state_block::turn_timer_stopped, static_cast<u32>(r.input_ended));
        mem_write32(turn_state_block::handover_step, static_cast<u32>(r.hand_over));
        mem_write32(turn_state_block::turn_start_delay, static_cast<u32>(r.end_of_turn));
        mem_write32(round_globals_block::game_pause_flag, static_cast<u32>(r.paused));
        mem_write32(turn_state_block::turn_countdown, static_cast<u32>(r.turn));
        mem_write32(turn_state_block::camera_hold, static_cast<u32>(r.camera));
        mem_write32(turn_state_block::turn_marker_flag, static_cast<u32>(r.marker));
        mem_write32(frame_globals_block::music_ticks_left, static_cast<u32>(r.music));
        // Taken after the row's inputs are written, so the comparison below sees the tick's own
        // writes: the four counters and up to 64 bytes of stack, nothing else.
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        run_tick();
        EXPECT_EQ(static_cast<i32>(mem_read32(turn_state_block::turn_countdown)), r.turn_after);
        EXPECT_EQ(static_cast<i32>(mem_read32(turn_state_block::camera_hold)), r.camera_after);
        EXPECT_EQ(static_cast<i32>(mem_read32(turn_state_block::turn_marker_flag)), r.marker_after);
        EXPECT_EQ(static_cast<i32>(mem_read32(frame_globals_block::music_ticks_left)), r.music_after);
        EXPECT_EQ(snapshot.writes_outside({{turn_state_block::turn_countdown, 4},
                                           {turn_state_block::camera_hold, 4},
                                           {turn_state_block::turn_marker_flag, 4},
                                           {frame_globals_block::music_ticks_left, 4},
                                           {regs.esp - 64, 64}}),
                  "");
        EXPECT_EQ(mem_read32(turn_state_block::game_tick_count), 0u) << "the caller counts the ticks";
        reset_register_markers({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp});
    }
}

// ---- run_to_tick -------------------------------------------------------------

using run_to_tick_record_test = game_fixture;

TEST_F(run_to_tick_record_test, a_count_at_or_above_the_highest_is_recorded_and_nothing_runs) {
    recording_double tick(krnx::game_tick);
    recording_double frame(krnx::draw_frame);
    // The count is 500 each time, so the highest values cover far below, one below and equal. The
    // equal case matters: it must count as ordinary play and not start a replay.
    for (u32 highest : {0u, 499u, 500u}) {
        SCOPED_TRACE(highest);
        mem_write32(turn_state_block::game_tick_count, 500);
        mem_write32(round_globals_block::highest_tick_count, highest);
        mem_write32(round_globals_block::loop_target_tick, 700);
        // Target 700 and clock 650 both lie ahead of count 500, so a replay started by mistake
        // would have ticks to run and the two doubles would show it.
        mem_write32(timer_state::game_clock, 650);
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(krnx::run_to_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(round_globals_block::highest_tick_count), 500u);
        EXPECT_EQ(mem_read32(timer_state::game_clock), 650u);
        EXPECT_EQ(snapshot.writes_outside({{round_globals_block::highest_tick_count, 4}, {regs.esp - 64, 64}}), "");
    }
    EXPECT_EQ(tick.count(), 0u);
    EXPECT_EQ(frame.count(), 0u);
}

class run_to_tick_replay_test : public timed_game_fixture {
protected:
    void SetUp() override {
        timed_game_fixture::SetUp();
        // The replay waits for the game clock, so time has to move on during the call; on a clock
        // that stands still the wait would not end.
        fake_clock_read_step = 100;
        ASSERT_TRUE(call_guest(krnx::install_timer));  // the game's timer moves the game clock
        cycle_budget = 1;
    }
    interrupt_doubles runtime;
};

TEST_F(run_to_tick_replay_test, a_rewind_replays_up_to_the_target_at_clock_pace_with_a_frame_after_each_batch) {
    // Restored 450 and target 500 give 50 ticks to replay. The highest count of 520 lies above
    // both, which is what makes run_to_tick replay instead of recording the count.
    constexpr u32 restored = 450, target = 500, highest = 520;
    mem_write32(turn_state_block::game_tick_count, restored);
    mem_write32(round_globals_block::highest_tick_count, highest);
    mem_write32(round_globals_block::loop_target_tick, target);
    // The clock starts 50 ahead of the restored count. Left there, all 50 ticks would be due at
    // once; the time bounds below hold only if the replay first sets the clock back.
    mem_write32(timer_state::game_clock, target);  // where main's pass stood
    std::vector<u32> counts, clocks;
    std::vector<std::string> order;
    bool highest_moved = false;
    // The double never moves the tick count, so the rising counts it notes come from run_to_tick
    // stepping the count between calls.
    recording_double tick(krnx::game_tick, 0, [&](const recorded_call& call) {
        EXPECT_EQ(call.return_address, krnx::run_to_tick_address);
        counts.push_back(mem_read32(turn_state_block::game_tick_count));
        clocks.push_back(mem_read32(timer_state::game_clock));
        if (mem_read32(round_globals_block::highest_tick_count) != highest) highest_moved = true;
        order.push_back("t");
    });
    recording_double frame(krnx::draw_frame, 0, [&](const recorded_call&) {
        order.push_back("f");
        // A guard against an endless loop. 50 ticks with a frame after each make about 100
        // entries, so more than 200 means that frames come without ticks; lowering the target to
        // the present count lets the replay finish and the test fail instead of hanging.
        if (order.size() > 4 * (target - restored)) {  // frames without ticks: end the replay
            ADD_FAILURE() << "frames drawn without a tick between them";
            mem_write32(round_globals_block::loop_target_tick, mem_read32(turn_state_block::game_tick_count));
        }
    });
    const u64 started = fake_clock_now;
    ASSERT_TRUE(call_guest(krnx::run_to_tick));
    const u64 took = fake_clock_now - started;
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));

    // Every tick from the restored count to the target, once, in order, each
    // only once the clock has passed it.
    ASSERT_EQ(counts.size(), target - restored);
    // The first tick sees 450 and the last 499: the target is where the count ends, not a tick
    // that is run. The tick at 450 needs a clock of at least 451.
    for (u32 i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(counts[i], restored + i);
        EXPECT_LT(counts[i], clocks[i]) << "tick " << counts[i] << " ran ahead of the clock";
    }
    // 50 ticks take a second of the game clock.
    EXPECT_GE(took, 970000u);
    // At 20000 clock units a tick, 50 ticks make 1000000. The bounds leave one and a half ticks
    // below that and five above.
    EXPECT_LE(took, 1100000u);
    // A frame after every batch, the last one after the last tick.
    EXPECT_EQ(order.back(), "f");
    // At least 25 frames for 50 ticks means batches of two ticks on average at most. The next
    // check keeps two frames from standing side by side.
    EXPECT_GE(frame.count(), 25u);
    for (size_t i = 1; i < order.size(); ++i) EXPECT_FALSE(order[i] == "f" && order[i - 1] == "f") << i;
    // Noted inside the ticks because a highest count that was changed and put back during the
    // replay would pass the final comparison.
    EXPECT_FALSE(highest_moved);
    EXPECT_EQ(mem_read32(round_globals_block::highest_tick_count), highest);
    EXPECT_EQ(mem_read32(turn_state_block::game_tick_count), target);
    EXPECT_EQ(mem_read32(timer_state::game_clock), target);
}

}  // namespace
