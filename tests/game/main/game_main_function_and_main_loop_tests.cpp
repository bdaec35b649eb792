// main on the emulated PC with the fake clock: every callee a recording
// double except the game's own timer, which runs through install_timer and
// its handler so that the fake clock drives the game clock. The start-up and
// shutdown orders, one game_tick per elapsed tick, a stall and a rewind
// caught up, link play's granted tick, the quit keys; and the small routines
// main uses: the key-state copy, the critical-error answer, the tick-counter
// reset and the random seed.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/main_loop_data.h"
#include "game/main/movie_table.h"
#include "game/main/palettes.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "game/system/palette_fader_state.h"
#include "game/system/palettes.h"
#include "game/system/random_stream.h"
#include "game/system/timer_state.h"
#include "host/core/interrupts.h"
#include "runtime/entries.h"
#include "tests/game/main/main_doubles.h"
#include "tests/support/fake_clock.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/timed_game_fixture.h"

namespace {

// Stands for the guest address of the variable's text. It differs from the 0x450700 that SetUp
// puts in cd_path_pointer, so the pointer shows afterwards whether main took the variable's value
// or kept the old path.
constexpr u32 env_value = 0x470000;
// Left in eax by the rt_printf double. Finding 0x2a in eax when main returns shows that main hands
// back the result of its last call unchanged.
constexpr u32 printf_result = 0x2a;

u32 clock_now() { return mem_read32(timer_state::game_clock); }
u32 ticks_run() { return mem_read32(turn_state_block::game_tick_count); }

// What main's doubles saw of one pass of the loop.
struct pass_seen {
    // Both values are taken at poll_mouse, before the pass has run a tick, so their difference is
    // the number of ticks the pass still owes.
    u32 clock_at_poll = 0, count_at_poll = 0;  // when poll_mouse ran
    u32 target = 0;                            // loop_target_tick at the frame
    // Ticks that run_to_tick replays are left out, so in a pass with a rewind this differs from
    // the number of game_tick calls.
    u32 ticks = 0;                             // game_tick calls of main itself in the pass
    u32 count_at_frame = 0;
};

// Runs the real main against recording doubles. The poll_mouse double opens a pass_seen entry, and
// the game_tick and draw_frame doubles then fill in the newest one, so the doubles rely on main
// polling the mouse before it ticks or draws. Tests steer a run through on_poll, on_tick and
// on_frame, and end it with quit_after_passes, the quit keys or link_abort.
class main_loop_test : public timed_game_fixture {
protected:
    void SetUp() override {
        timed_game_fixture::SetUp();
        cycle_budget = 1;
        fake_clock_read_step = 100;  // the host clock moves on while the guest polls
        // Non-zero patterns, one per palette, make cleared bytes countable later and tell them
        // from bytes that were left alone.
        fill_guest_memory(0x5a, krnx::work_palette, 1024);
        fill_guest_memory(0x5b, krnx::faded_palette, 1024);
        mem_write32(frame_globals_block::display_flag, 1);
        mem_write32(movie_table::cd_path_pointer, 0x450700);

        // A result of 0 means that the variable is absent. When it is set, main asks twice, once
        // to test it and once to fetch the pointer, so this double runs twice in a normal start.
        trace.watch(rt_getenv, "rt_getenv", 0, [this](const recorded_call& call) {
            EXPECT_EQ(call.registers.eax, main_strings::movie_path_variable);
            regs.eax = variable_set ? env_value : 0;
        });
        watch(krnx::init_globals, "init_globals");
        // The handler is passed as a far pointer, offset in eax and selector in edx, which is why
        // its own test below enters it with a selector on the stack.
        trace.watch(rt_set_critical_error_handler, "rt_set_critical_error_handler", 0, [](const recorded_call& call) {
            EXPECT_EQ(call.registers.eax, krnx::critical_error_handler_address);
            EXPECT_EQ(call.registers.edx, regs.cs);
        });
        watch(krnx::init_mouse, "init_mouse");
        // The game's own timer, so that the fake clock moves the game clock.
        trace.pass(krnx::install_timer, "install_timer");
        trace.pass(krnx::remove_timer, "remove_timer");
        // Vector 8 is the timer interrupt. Reading it inside the double catches the short time the
        // game's handler is hooked, which can't be seen after main has returned.
        trace.watch(krnx::link_setup, "link_setup", 0, [this](const recorded_call&) {
            timer_hooked_at_link_setup = get_pm_vector(8) == krnx::timer_isr_address;
        });
        // The argument 0 is a null pointer, so the time comes back in eax alone. The two halves of
        // the value differ, so the seed shows which half was used.
        trace.watch(rt_time, "rt_time", 0, [](const recorded_call& call) {
            EXPECT_EQ(call.registers.eax, 0u);
            regs.eax = 0x1234abcd;
        });
        watch(krnx::apply_link_seed, "apply_link_seed");
        trace.watch(krnx::set_random_seed, "set_random_seed", 0,
                    [this](const recorded_call& call) { seed = call.registers.eax; });
        watch(krnx::random_landscape_name, "random_landscape_name");
        trace.watch(krnx::cd_init, "cd_init", 0, [this](const recorded_call&) {
            timer_hooked_at_cd_init = get_pm_vector(8) == krnx::timer_isr_address;
            regs.eax = 0;
        });
        watch(krnx::load_settings, "load_settings");
        // The rate option is read at the moment of the call, so the test proves that it was in
        // place before sound_init ran, not merely by the end of main.
        trace.watch(krnx::sound_init, "sound_init", 0, [this](const recorded_call& call) {
            sound_rate = call.registers.eax;
            quality_at_sound_init = mem_read32(settings_image::rate_level_option);
        });
        trace.watch(krnx::set_screen_mode, "set_screen_mode", 0,
                    [this](const recorded_call& call) { modes.push_back(call.registers.eax); });
        trace.watch(krnx::set_palette, "set_palette", 0,
                    [this](const recorded_call& call) { palettes.push_back(call.registers.eax); });
        watch(krnx::wait_in_retrace, "wait_in_retrace");
        watch(krnx::install_keyboard, "install_keyboard");
        watch(krnx::remove_keyboard, "remove_keyboard");
        watch(krnx::reset_round_tables, "reset_round_tables");
        watch(krnx::wait_retrace, "wait_retrace");
        watch(krnx::load_startup_data, "load_startup_data");
        // The answer 6 lies inside the asked range and is expected again in movie_index, which
        // ties the film chosen to this call.
        trace.watch(krnx::random_range, "random_range", 0, [](const recorded_call& call) {
            EXPECT_EQ(call.registers.eax, 0u);
            EXPECT_EQ(call.registers.edx, 8u);
            regs.eax = 6;
        });
        // The state has to be caught during the fade because main changes some of it straight
        // afterwards: mode_set_flag is 1 here and 0 by the first quit_fade_done. The order of this
        // list is the order of the expected values in the start-up test.
        trace.watch(krnx::fade_run, "fade_run", 0, [this](const recorded_call& call) {
            EXPECT_EQ(call.registers.eax, 0u);
            EXPECT_EQ(mem_read32(krnx::palette_fader_state::crossfade_palette), krnx::work_palette);
            flags_at_fade = {mem_read32(game_options_block::round_start_request),
                             mem_read32(game_options_block::mode_set_flag),
                             mem_read32(game_options_block::preview_countdown),
                             mem_read32(frame_globals_block::mouse_left_button),
                             ticks_run(),
                             mem_read32(game_options_block::status_strip_offset)};
        });
        // Called at the top of the loop, before poll_mouse opens a pass, so passes.size() is the
        // number of passes already begun. With quit_after_passes 0 the first call ends the loop
        // and no pass runs; with 4, the fifth call ends it after four.
        trace.watch(krnx::quit_fade_done, "quit_fade_done", 0, [this](const recorded_call&) {
            regs.eax = passes.size() >= quit_after_passes ? 1 : 0;
            if (passes.size() == 0) mode_flag_in_loop = mem_read32(game_options_block::mode_set_flag);
        });
        trace.watch(krnx::poll_mouse, "poll_mouse", 0, [this](const recorded_call&) {
            passes.push_back({clock_now(), ticks_run()});
            // The entry has been added by now, so the callback's pass number counts from 1, while
            // indexes into passes count from 0.
            if (on_poll) on_poll(static_cast<u32>(passes.size()));
        });
        watch(krnx::link_exchange_tick, "link_exchange_tick");
        // Nothing after link_abort may run, so the double leaves main by an exception, which
        // run_until_exit turns into the status 1.
        trace.watch(krnx::link_abort, "link_abort", 0, [](const recorded_call&) { throw guest_program_exit{1}; });
        watch(krnx::apply_remote_input, "apply_remote_input");
        // The double does no game work and doesn't advance the tick count; it notes the count and
        // clock at entry. on_tick comes last, so a count that it rewrites doesn't alter what was
        // noted for the tick.
        trace.watch(krnx::game_tick, "game_tick", 0, [this](const recorded_call& call) {
            // main's own ticks come back to main; run_to_tick's to run_to_tick.
            if (call.return_address == krnx::main_address && !passes.empty()) ++passes.back().ticks;
            tick_counts.push_back(ticks_run());
            tick_clocks.push_back(clock_now());
            if (on_tick) on_tick();
        });
        // A return address outside main marks a frame drawn during a replay, which must not
        // overwrite the pass's own figures.
        trace.watch(krnx::draw_frame, "draw_frame", 0, [this](const recorded_call& call) {
            if (call.return_address != krnx::main_address) {
                if (++replay_frames > 500) {  // frames without ticks: end the replay
                    ADD_FAILURE() << "replay frames drawn without a tick between them";
                    // Lowering the target to the present count gives the replay nothing left to
                    // reach, so a stuck replay ends as a test failure instead of a hang.
                    mem_write32(round_globals_block::loop_target_tick, ticks_run());
                }
                return;
            }
            passes.back().target = mem_read32(round_globals_block::loop_target_tick);
            passes.back().count_at_frame = ticks_run();
            if (on_frame) on_frame(static_cast<u32>(passes.size()));
        });
        watch(krnx::sound_stop, "sound_stop");
        trace.watch(krnx::cd_get_volume, "cd_get_volume", 0, [](const recorded_call&) { regs.eax = 200; });
        trace.watch(krnx::fade_cd_volume, "fade_cd_volume", 0, [this](const recorded_call& call) {
            cd_fade = {call.registers.eax, call.registers.edx};
        });
        watch(krnx::cd_halt, "cd_halt");
        watch(krnx::link_shutdown, "link_shutdown");
        // The arguments are read from the stack, the format's address first and then the value to
        // print.
        trace.watch(rt_printf, "rt_printf", 0, [this](const recorded_call& call) {
            printf_arguments = {call.arguments[0], call.arguments[1]};
            regs.eax = printf_result;
        });
    }

    void watch(recompiled_fn& slot, const std::string& name) { trace.watch(slot, name); }

    // main as the C start-up calls it: the status when link_abort ended it.
    std::optional<u32> run_main() {
        // Stands for argc 1 and an argv address in the registers main takes them in. The argv
        // value is also what the start-up test expects to find in edx on return.
        regs.eax = 1;
        regs.edx = 0x400100;
        return run_until_exit(krnx::main);
    }

    // The trace from the first name to the one before `end`, counting from `from`.
    std::vector<std::string> names_between(const std::string& first, const std::string& end) const {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& n : trace.names()) {
            if (n == first) in = true;
            if (in && n == end) break;
            if (in) out.push_back(n);
        }
        return out;
    }

    interrupt_doubles runtime;  // the real timer's vector calls
    call_trace trace;

    bool variable_set = true;
    u32 quit_after_passes = 0;
    std::function<void(u32 pass)> on_poll, on_frame;
    std::function<void()> on_tick;

    // The starting values are the opposite of what the test expects, so a double that never ran
    // makes the test fail. The 99 in mode_flag_in_loop serves the same purpose.
    bool timer_hooked_at_link_setup = false, timer_hooked_at_cd_init = true;
    u32 seed = 0, sound_rate = 0, quality_at_sound_init = 0, mode_flag_in_loop = 99, replay_frames = 0;
    std::vector<u32> modes, palettes, flags_at_fade, cd_fade, printf_arguments;
    std::vector<pass_seen> passes;
    std::vector<u32> tick_counts, tick_clocks;
};

TEST_F(main_loop_test, starts_up_in_order_and_shuts_down_in_order_when_the_quit_fade_is_done) {
    EXPECT_EQ(run_main(), std::nullopt);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi}));
    EXPECT_EQ(regs.edx, 0x400100u) << "argv comes back";
    EXPECT_EQ(regs.eax, printf_result);

    // The timer appears twice: hooked and removed around link_setup, then installed for good once
    // the screen is set. No poll_mouse or draw_frame occurs, as quit_after_passes is 0 and the
    // loop ends at its first test.
    std::vector<std::string> start_up = {
        "rt_getenv",         "rt_getenv",       "init_globals",    "rt_set_critical_error_handler",
        "init_mouse",        "install_timer",   "link_setup",      "remove_timer",
        "rt_time",           "apply_link_seed", "set_random_seed", "random_landscape_name",
        "cd_init",           "load_settings",   "sound_init",      "set_screen_mode",
        "set_palette",       "wait_in_retrace", "install_timer",   "install_keyboard",
        "reset_round_tables"};
    // These waits come from reset_tick_counters, which has no double here and runs for real, so it
    // shows up in the trace through its calls alone.
    start_up.insert(start_up.end(), 25, "wait_retrace");
    for (const char* n : {"load_startup_data", "reset_round_tables", "random_range", "fade_run", "quit_fade_done"})
        start_up.push_back(n);
    for (const char* n : {"set_screen_mode", "remove_keyboard", "remove_timer", "sound_stop", "cd_get_volume",
                          "fade_cd_volume", "cd_halt", "link_shutdown", "rt_printf"})
        start_up.push_back(n);
    EXPECT_EQ(trace.names(), start_up);

    // The films' path from the second look-up, the timer only around link_setup
    // at first, the seed from the clock's low word, sound at 15000 Hz.
    EXPECT_EQ(mem_read32(movie_table::cd_path_pointer), env_value);
    EXPECT_TRUE(timer_hooked_at_link_setup);
    EXPECT_FALSE(timer_hooked_at_cd_init);
    // rt_time gave 0x1234abcd; its low word 0xabcd is repeated in both halves and 0x1234 is
    // dropped.
    EXPECT_EQ(seed, 0xabcdabcdu);
    EXPECT_EQ(sound_rate, 15000u);
    EXPECT_EQ(quality_at_sound_init, 10u);
    // Mode 0x13 is the 256-colour graphics mode for the game, and 3 is the text mode restored on
    // the way out.
    EXPECT_EQ(modes, (std::vector<u32>{0x13, 3}));
    EXPECT_EQ(palettes, std::vector<u32>{0});
    EXPECT_EQ(mem_read32(movie_table::movie_index), 6u);
    // First round requested, display-mode word up for the fade and down after it.
    EXPECT_EQ(flags_at_fade, (std::vector<u32>{1, 1, 1, 1, 0, 40}));
    EXPECT_EQ(mode_flag_in_loop, 0u);
    // 176 colours of both palettes black, the rest of the work palette kept.
    const std::vector<u8> work = read_guest_bytes(krnx::work_palette, 1024);
    const std::vector<u8> faded = read_guest_bytes(krnx::faded_palette, 1024);
    // A colour takes four bytes, so 176 colours are 704 bytes, and 1024 - 704 leaves 320 with the
    // old pattern.
    EXPECT_EQ(std::count(work.begin(), work.begin() + 704, 0), 704);
    EXPECT_EQ(std::count(work.begin() + 704, work.end(), 0x5a), 320);
    EXPECT_EQ(std::count(faded.begin(), faded.end(), 0), 1024);  // reset_tick_counters cleared it all
    // The CD fades from its volume to silence; the final line prints the display flag.
    EXPECT_EQ(cd_fade, (std::vector<u32>{200, 0}));
    EXPECT_EQ(printf_arguments, (std::vector<u32>{main_strings::final_message, 1}));
    EXPECT_NE(get_pm_vector(8), krnx::timer_isr_address);
}

TEST_F(main_loop_test, an_absent_variable_is_looked_up_once_and_keeps_the_path) {
    variable_set = false;
    EXPECT_EQ(run_main(), std::nullopt);
    EXPECT_EQ(trace.count("rt_getenv"), 1u);
    EXPECT_EQ(mem_read32(movie_table::cd_path_pointer), 0x450700u);
}

TEST_F(main_loop_test, runs_one_game_tick_per_elapsed_tick_and_catches_up_a_stall_and_a_rewind) {
    // High enough not to interfere, yet it still ends the run if the quit keys should fail to.
    quit_after_passes = 1000;  // the quit keys end it
    bool rewound = false;
    u64 rewind_started = 0;
    u32 ticks_before_rewind = 0;
    on_tick = [&] {
        // The replay brings the count to 30 a second time; without the rewound flag the state
        // would be put back again and again and the replay would never finish.
        if (!rewound && ticks_run() == 30) {
            // The instant replay puts the state 25 ticks back.
            rewound = true;
            rewind_started = fake_clock_now;
            ticks_before_rewind = static_cast<u32>(tick_counts.size());
            mem_write32(turn_state_block::game_tick_count, 5);
        }
    };
    u32 lowered_at_pass = 0;
    on_frame = [&](u32 pass) {
        // on_frame runs at the end of a pass, so the stall shows in the pass after it: the fourth,
        // which is passes[3].
        if (pass == 3) run_timer_interrupts(15);  // a stall of about ten ticks
        if (pass == 6) {
            lowered_at_pass = pass;
            // Puts the clock three ticks behind the count. The effect shows in the seventh pass,
            // whose zero-based index is 6, so lowered_at_pass can be compared with p directly
            // below.
            mem_write32(timer_state::game_clock, ticks_run() - 3);
        }
    };
    u32 keys_down_at = 0;
    on_poll = [&](u32 pass) {
        // Count 40 is past the rewind at 30 and its replay, so the keys can't cut that part short.
        // keys_down_at keeps the first such pass.
        if (ticks_run() >= 40 && keys_down_at == 0) {
            keys_down_at = pass;
            mem_write8(key_table::first + key_state_snapshot::alt, 1);
            mem_write8(key_table::first + key_state_snapshot::pause, 1);
        }
    };
    EXPECT_EQ(run_main(), std::nullopt);

    // The pass structure: the clock first, then mouse, keys, link, the ticks, a frame.
    const std::vector<std::string> first_pass = names_between("quit_fade_done", "draw_frame");
    EXPECT_EQ(first_pass, (std::vector<std::string>{"quit_fade_done", "poll_mouse", "link_exchange_tick",
                                                    "apply_remote_input", "game_tick"}));
    ASSERT_GE(passes.size(), 8u);
    // The first pass finds the clock at 1 and runs the first tick at once.
    EXPECT_EQ(passes[0].clock_at_poll, 1u);
    EXPECT_EQ(passes[0].ticks, 1u);
    // Every pass of main runs exactly the ticks the clock gained, then one frame.
    u32 stall_ticks = 0;
    for (size_t p = 0; p < passes.size(); ++p) {
        const pass_seen& s = passes[p];
        SCOPED_TRACE(p + 1);
        // Holds even after the clock was lowered: main doesn't begin a pass until there is at
        // least one tick to run.
        EXPECT_GT(s.clock_at_poll, s.count_at_poll);
        EXPECT_EQ(s.target, s.clock_at_poll);
        EXPECT_EQ(s.count_at_frame, s.target);
        if (p == 3) stall_ticks = s.ticks;
        if (p == lowered_at_pass) {  // the pass after the clock was found behind
            EXPECT_EQ(s.clock_at_poll, s.count_at_poll + 1) << "no tick twice";
        }
    }
    EXPECT_GE(stall_ticks, 9u);
    // Each of main's own ticks after one apply_remote_input; run_to_tick's without.
    u32 main_ticks = 0;
    for (const pass_seen& s : passes) main_ticks += s.ticks;
    EXPECT_EQ(trace.count("apply_remote_input"), main_ticks);
    // The rewind: the 25 ticks from 5 up to the pass's target replayed at the
    // clock's pace, never ahead of the clock, with frames between batches.
    ASSERT_TRUE(rewound);
    u32 replayed = 0;
    for (size_t i = ticks_before_rewind; i < tick_counts.size(); ++i) {
        EXPECT_LT(tick_counts[i], tick_clocks[i]) << "tick " << i << " ran ahead of the clock";
        // The first replayed tick, 6, follows the recorded 30 and so isn't counted as consecutive.
        // Ticks 7 to 30 are, which makes 24.
        if (tick_counts[i] >= 6 && tick_counts[i] < 31 && tick_counts[i - 1] + 1 == tick_counts[i]) ++replayed;
    }
    EXPECT_GE(replayed, 24u);
    EXPECT_GE(replay_frames, 5u);
    const u64 replay_time = fake_clock_now - rewind_started;
    // At 51 game ticks per 1000000 units of the fake clock, 24 ticks take at least 470588 units.
    EXPECT_GE(replay_time, 24u * 1000000 / 51) << "the replay ran faster than the game clock";
    EXPECT_EQ(mem_read32(round_globals_block::highest_tick_count), ticks_run());
    // The quit pair ends the loop one pass after it went down.
    EXPECT_EQ(passes.size(), keys_down_at);
    // The extra call belongs to the round of the loop that finds the keys down: quit_fade_done is
    // asked first, then the key test ends the loop before another poll_mouse.
    EXPECT_EQ(trace.count("quit_fade_done"), keys_down_at + 1);
    const std::vector<std::string> all = trace.names();
    // base() of the reverse match points just past the last draw_frame, so the range holds what
    // main called after its final frame.
    const auto last_frame = std::find(all.rbegin(), all.rend(), "draw_frame").base();
    EXPECT_EQ(
        std::vector<std::string>(last_frame, all.end()),
        (std::vector<std::string>{"quit_fade_done", "set_screen_mode", "remove_keyboard", "remove_timer", "sound_stop",
                                  "cd_get_volume", "fade_cd_volume", "cd_halt", "link_shutdown", "rt_printf"}));
}

TEST_F(main_loop_test, the_quit_test_reads_the_snapshot_with_tab_seen_as_alt) {
    struct row {
        std::vector<u32> keys;
        bool quits;
    };
    const std::vector<row> rows = {
        {{key_state_snapshot::alt, key_state_snapshot::pause}, true},
        {{key_state_snapshot::tab, key_state_snapshot::pause}, true},
        {{key_state_snapshot::pause}, false},
        {{key_state_snapshot::alt}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.keys[0]);
        // The rows share one fixture and its guest memory, so the recorded passes, the highest
        // tick and the keys still down from the row before must be cleared before main starts
        // again.
        passes.clear();
        quit_after_passes = 4;
        mem_write32(round_globals_block::highest_tick_count, 0);
        fill_guest_memory(0, key_table::first, 256);
        fill_guest_memory(0, key_state_snapshot::first, 256);
        // Keys put down while pass 2 polls the mouse reach the snapshot in that same pass, so a
        // quitting row stops at 2 passes. The other rows run on until quit_fade_done ends them at
        // 4.
        on_poll = [&](u32 pass) {
            if (pass == 2)
                for (u32 k : r.keys) mem_write8(key_table::first + k, 1);
        };
        EXPECT_EQ(run_main(), std::nullopt);
        EXPECT_EQ(passes.size(), r.quits ? 2u : 4u);
    }
}

TEST_F(main_loop_test, with_link_play_a_pass_runs_to_the_granted_tick_and_a_missing_grant_aborts) {
    mem_write32(link_play::link_play_on, 0);
    quit_after_passes = 1000;
    constexpr u32 local = 3;
    // Takes the place of the double from SetUp and switches link play on where main sets the link
    // up, after start-up has begun with it off.
    trace.watch(krnx::link_setup, "link_setup", 0, [](const recorded_call&) {
        mem_write32(link_play::link_play_on, 1);
        mem_write32(link_play::leader_index, local);
    });
    u32 grants = 0;
    trace.watch(krnx::link_exchange_tick, "link_exchange_tick", 0, [&](const recorded_call&) {
        // Two ticks granted per pass, whatever the clock; the fifth pass none.
        ++grants;
        // Granting the present count leaves no tick to run, which is how the fifth pass meets a
        // missing grant.
        const u32 granted = grants == 5 ? ticks_run() : ticks_run() + 2;
        mem_write32(link_player_record::at(local) + link_player_record::frame, granted);
        // A huge frame in record 0 would send main far past two ticks if it read that record
        // instead of the one leader_index selects.
        mem_write32(link_player_record::at(0), 0xffffffff);  // another player's record
    });
    on_frame = [&](u32) { run_timer_interrupts(20); };  // the clock far ahead
    EXPECT_EQ(run_main(), std::optional<u32>(1));
    ASSERT_EQ(passes.size(), 5u);
    for (u32 p = 0; p < 4; ++p) {
        EXPECT_EQ(passes[p].ticks, 2u) << p;
        EXPECT_EQ(passes[p].count_at_frame, passes[p].count_at_poll + 2) << p;
        // Proves that the grant was the limit: the clock stood more than two ticks ahead, yet two
        // ran. The first pass isn't checked, as no on_frame had moved the clock before it.
        EXPECT_GT(passes[p + 1].clock_at_poll, passes[p + 1].count_at_poll + 2) << p;
    }
    EXPECT_EQ(passes[4].ticks, 0u);
    EXPECT_EQ(trace.names().back(), "link_abort");
}

// ---- the routines main uses --------------------------------------------------

using main_routines_test = game_fixture;

TEST_F(main_routines_test, copy_key_states_copies_the_table_and_makes_tab_alt_m) {
    for (bool tab : {false, true}) {
        SCOPED_TRACE(tab);
        std::vector<u8> keys(256);
        // 37 leaves remainder 1 when divided by 3, so the keys whose number is a multiple of 3 are
        // down: 0, 3, 6 and so on.
        for (u32 i = 0; i < 256; ++i) keys[i] = static_cast<u8>(i * 37 % 3 == 0 ? 1 : 0);
        keys[key_state_snapshot::tab] = tab;
        // With both up in the table, a 1 found for them in the snapshot can come from tab alone.
        keys[key_state_snapshot::alt] = keys[key_state_snapshot::zoom] = 0;
        write_guest_bytes(key_table::first, keys.data(), 256);
        // 0x77 is neither of the key values in use, so a byte the copy missed would stand out.
        fill_guest_memory(0x77, key_state_snapshot::first, 256);
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(krnx::copy_key_states));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, 256u);
        std::vector<u8> expected = keys;
        if (tab) expected[key_state_snapshot::alt] = expected[key_state_snapshot::zoom] = 1;
        EXPECT_EQ(read_guest_bytes(key_state_snapshot::first, 256), expected);
        EXPECT_EQ(read_guest_bytes(key_table::first, 256), keys) << "key_table itself is not changed";
        // The 64 bytes below the stack pointer allow for the routine's own pushes; any other
        // changed byte in the range is reported.
        EXPECT_EQ(snapshot.writes_outside({{key_state_snapshot::first, 256}, {regs.esp - 64, 64}}), "");
        regs.edx = register_marker(reg_edx);
    }
}

TEST_F(main_routines_test, critical_error_handler_aborts_only_when_the_upper_flag_bits_are_clear) {
    struct row {
        u32 eax, answer;
    };
    // Bits 12 to 15 of eax decide: all clear gives 2, abort, and one or more set gives 0. 0x0f00
    // still aborts while 0x1001 doesn't, and 0xabcd0700 shows that the upper half of eax is
    // ignored.
    const row rows[] = {
        {0x0000, 2}, {0x0803, 2}, {0x0f00, 2}, {0x1001, 0}, {0x2000, 0},
        {0x3800, 0}, {0x4000, 0}, {0x8000, 0}, {0xffff, 0}, {0xabcd0700, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.eax);
        regs.eax = r.eax;
        push32(regs.cs);  // a far call: the selector below the offset
        ASSERT_TRUE(call_guest(krnx::critical_error_handler, 4));
        EXPECT_EQ(regs.eax, r.answer);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(main_routines_test, reset_tick_counters_waits_25_retraces_and_clears_the_palette_and_the_counts) {
    // Collects the routine's loop counter, which it holds in edx during the wait and which already
    // reads 1 at the first one.
    std::vector<u32> counters;
    recording_double wait(krnx::wait_retrace, 0, [&](const recorded_call& call) {
        counters.push_back(call.registers.edx);
        EXPECT_EQ(mem_read8(krnx::faded_palette), 0x33) << "the palette is cleared after the waits";
    });
    fill_guest_memory(0x33, krnx::faded_palette, 1024);
    // Two different non-zero counts, so that both zeros afterwards must have been written by the
    // routine.
    mem_write32(turn_state_block::game_tick_count, 1234);
    mem_write32(timer_state::game_clock, 1240);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(krnx::reset_tick_counters));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    std::vector<u32> expected;
    for (u32 i = 1; i <= 25; ++i) expected.push_back(i);
    EXPECT_EQ(counters, expected);
    const std::vector<u8> palette = read_guest_bytes(krnx::faded_palette, 1024);
    EXPECT_EQ(std::count(palette.begin(), palette.end(), 0), 1024);
    EXPECT_EQ(ticks_run(), 0u);
    EXPECT_EQ(clock_now(), 0u);
    EXPECT_EQ(snapshot.writes_outside({{krnx::faded_palette, 1024},
                                       {turn_state_block::game_tick_count, 4},
                                       {timer_state::game_clock, 4},
                                       {regs.esp - 64, 64}}),
              "");
}

TEST_F(main_routines_test, seed_random_from_clock_seeds_both_words_from_the_time_or_the_link_seed) {
    struct row {
        u32 link_seed;  // 0: link play off, the time passes unchanged
        u32 seed;
    };
    // The time 0x12345678 gives the seed 0x5678 when link play leaves it alone; the link's
    // 0xfedc4321 replaces it and gives 0x4321. The high half is dropped in both cases.
    for (const row r : {row{0, 0x5678}, row{0xfedc4321, 0x4321}}) {
        SCOPED_TRACE(r.link_seed);
        std::vector<std::string> order;
        recording_double time(rt_time, 0, [&](const recorded_call& call) {
            order.push_back("rt_time");
            EXPECT_EQ(call.registers.eax, 0u);
            regs.eax = 0x12345678;
        });
        recording_double link(krnx::apply_link_seed, 0, [&](const recorded_call& call) {
            order.push_back("apply_link_seed");
            EXPECT_EQ(call.registers.eax, 0x12345678u);
            // With link_seed 0, eax keeps the time it came in with, as when link play is off.
            if (r.link_seed) regs.eax = r.link_seed;
        });
        recording_double name(krnx::random_landscape_name, 0, [&](const recorded_call&) {
            order.push_back("random_landscape_name");
            // The name is drawn at random, so it must come after the seeding; otherwise linked
            // players with the same seed could get different names.
            EXPECT_EQ(mem_read32(random_stream::seed), r.seed) << "seeded before the name";
        });
        ASSERT_TRUE(call_guest(krnx::seed_random_from_clock));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(order, (std::vector<std::string>{"rt_time", "apply_link_seed", "random_landscape_name"}));
        // The real set_random_seed: the low word into both seed words.
        EXPECT_EQ(mem_read32(random_stream::seed), r.seed);
        EXPECT_EQ(mem_read32(random_stream::addend), r.seed);
    }
}

}  // namespace
