// A match in the test copy, from the host's own start-up (game_main) on the
// fake clock: the real video player plays the first intro, the game shows
// page 1 with its CD music, a user sets a match up with clicks through the
// mouse driver, the match film runs through play_movie with the real player
// as the game's child program, and ALPHA's turns are played from the
// keyboard through the keyboard controller: in the first round ALPHA walks,
// aims, sets the fuse and throws with power; the throw lands by BETA, its
// explosion is heard at the tone of ALPHA's bank and takes BETA out, and the
// round ends with one team left. In the second the computer plays BETA's
// turns, Esc opens the in-game menu, which holds the turn and the round's
// time until its "play on", and the round ends by the time-up; the match and
// awards pages follow, the awards page's SAVE writes the settings file, the
// match set-up page shows each team's line with the creatures that fell in
// the rounds, and the user quits through pages 1 and 2. No routine is a
// double but the stop point and the fixed start time; the observers call the
// real routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/game_state_region.h"
#include "game/main/movie_table.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/steered_projectile_record.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/launch_configuration.h"
#include "host/core/log.h"
#include "host/core/process.h"
#include "host/devices/keyboard.h"
#include "host/devices/mouse.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga_frame.h"
#include "host/dos/cd_audio.h"
#include "host/dos/dos_console.h"
#include "player/main/entries.h"
#include "player/screen/entries.h"
#include "tests/game/menu_pages_b/menu_scene_fixture.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/game/whole_game/user_script.h"
#include "tests/game/whole_match/copy_run.h"
#include "tests/game/whole_match/match_checks.h"
#include "tests/game/whole_match/match_set_up_lines.h"
#include "tests/game/whole_match/ring_spectrum.h"
#include "tests/game/whole_match/test_copy.h"
#include "tests/player/intros/intro_movies.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/log_capture.h"
#include "tests/support/shell_commands.h"

namespace {

namespace ms = menu_state_block;
namespace md = menu_driver_words;
namespace ts = turn_state_block;
namespace cr = creature_record;
namespace si = settings_image;

bool tracing() { return std::getenv("KRANX_MATCH_TRACE") != nullptr; }
#define TRACE(...)                                                                               \
    do {                                                                                         \
        if (tracing()) {                                                                         \
            std::fprintf(stderr, "[%.1f] ", static_cast<double>(std::clock()) / CLOCKS_PER_SEC); \
            std::fprintf(stderr, __VA_ARGS__);                                                   \
        }                                                                                        \
    } while (0)

using whole_match = copy_run;

#if !defined(_WIN32)
// A user who writes the test copy sees no warning of its tools (a clipped
// tone, say), which would read as a fault.
TEST_F(whole_match, the_copy_is_written_without_a_word_from_its_tools) { EXPECT_EQ(shared_test_copy().tools_said, ""); }
#endif

constexpr u32 key_esc = 0x01, key_1 = 0x02, key_f2 = 0x3c, key_f9 = 0x43, key_left = 0x4b, key_right = 0x4d,
              key_up = 0x48, key_down = 0x50, key_space = 0x39;
// The sample an explosion plays, from the bank of the creature whose turn it
// is.
constexpr u32 explosion_sample = 55;
// Where a run that goes on too long is stopped.
constexpr u32 limit_stop = 0x55, tick_limit = 9000;

// What the screen and the speakers held at a point of the run.
struct seen {
    bool reached = false;
    u32 tick = 0;
    int frame_built = 0;
    u32 colours = 0;
    i32 cd_playing = 0;
    u32 cd_track = 0;
};
seen look() {
    seen s;
    s.reached = true;
    s.tick = game_tick_count();
    static indexed_frame frame;
    s.frame_built = vga_frame(frame);
    std::set<u32> colours;
    if (s.frame_built)
        for (i32 i = 0; i < frame.width * frame.height; ++i) colours.insert(frame.palette[frame.pixels[i]]);
    s.colours = static_cast<u32>(colours.size());
    s.cd_playing = cd_audio.playing;
    s.cd_track = cd_audio.open_track;
    return s;
}

struct round_seen {
    u32 mask = 0, length = 0;
    i32 timer = 0;
    std::string digest;
    i32 health[2] = {0, 0};
};

TEST_F(whole_match, from_the_start_up_through_two_rounds_to_the_quit) {
    log_capture log;
    user_script user;
    std::vector<i32> pages;  // each page as its handler first runs, in order
    pass_through on_handler(krnx::run_page_handler, [&](const recorded_call&) {
        const i32 page = read_i32(ms::page_id);
        if (pages.empty() || pages.back() != page) {
            pages.push_back(page);
            TRACE("tick %u page %d\n", game_tick_count(), page);
        }
    });
    // The player: each run, its frames and its last screen; the host clock
    // moves on faster while it polls.
    struct player_run {
        u32 presents = 0, refills = 0;
        std::vector<u32> last_screen;
        bool child = false;
    };
    std::vector<player_run> player_runs;
    pass_through on_player(zuzi::player_main, [&](const recorded_call&) {
        player_runs.push_back({});
        player_runs.back().child = current_process && current_process->parent;
        TRACE("player run %zu\n", player_runs.size());
    });
    pass_through on_present(zuzi::present_frame_modex, {}, [&](const recorded_call&) {
        player_run& run = player_runs.back();
        ++run.presents;
        static indexed_frame frame;
        run.last_screen.assign(320 * 200, 0xff00ff);
        if (vga_frame(frame) == 1 && frame.width == 320 && frame.height >= 200)
            for (u32 i = 0; i < 320 * 200; ++i) run.last_screen[i] = frame.palette[frame.pixels[i]];
    });
    pass_through on_refill(zuzi::audio_refill_callback, [&](const recorded_call&) { ++player_runs.back().refills; });
    // The film between the game's handlers: the game's state around it.
    std::vector<u8> region_before_film, region_after_film;
    u32 ring_before_film = 0, ring_after_film = 0;
    i32 cd_paused_after_film = -1;
    pass_through on_play_movie(
        krnx::play_movie,
        [&](const recorded_call&) {
            region_before_film = read_guest_bytes(game_state_region::first, game_state_region::size);
            ring_before_film = sample_ring.write;
        },
        [&](const recorded_call&) {
            region_after_film = read_guest_bytes(game_state_region::first, game_state_region::size);
            ring_after_film = sample_ring.write;
            cd_paused_after_film = cd_audio.playing && cd_audio.paused ? 1 : 0;
        });
    // The game's own main: its return and its closing line.
    bool main_returned = false;
    std::string closing_line;
    pass_through on_main(krnx::main, {}, [&](const recorded_call&) {
        main_returned = true;
        closing_line = console_output();
    });
    // The end of each round as the evaluation finds it.
    std::vector<round_seen> rounds;
    u32 round_start_tick = 0;
    pass_through on_rank(krnx::rank_teams, {}, [&](const recorded_call&) {
        round_seen r;
        r.mask = regs.eax;
        r.length = game_tick_count() - round_start_tick;
        r.timer = read_i32(round_timer::address);
        r.digest = game_state_digest();
        expect_round_digest(rounds.size(), r.digest);
        r.health[0] = read_i32(cr::at(0) + cr::health);
        r.health[1] = read_i32(cr::at(4) + cr::health);
        rounds.push_back(r);
        TRACE("round %zu ends: mask %u timer %d health %d %d digest %s\n", rounds.size(), r.mask, r.timer, r.health[0],
              r.health[1], r.digest.c_str());
    });
    // The turn code ending a round: the teams it found left, the time left.
    struct round_over_seen {
        std::size_t round = 0;
        i32 teams = 0, timer = 0;
    };
    std::vector<round_over_seen> ended_by_turn;
    i32 in_play_before_check = 0;
    pass_through on_round_over(
        krnx::check_round_over, [&](const recorded_call&) { in_play_before_check = read_i32(ts::round_in_play); },
        [&](const recorded_call&) {
            if (in_play_before_check != 0 && read_i32(ts::round_in_play) == 0)
                ended_by_turn.push_back({rounds.size(), read_i32(ts::teams_in_play), read_i32(round_timer::address)});
        });
    // The sound effects of ALPHA's first turn: the sample, the creature whose
    // bank it comes from, the game tick and where the ring stood.
    struct sound_played {
        u32 sample = 0, creature = 0, tick = 0, ring_at = 0;
    };
    std::vector<sound_played> sounds;
    bool listening = false;
    pass_through on_play_sound(krnx::play_sound, [&](const recorded_call& call) {
        if (listening) sounds.push_back({call.registers.eax, call.registers.ecx, game_tick_count(), sample_ring.write});
    });
    // The computer player's turns: its ticks, whether its plan ran, what BETA
    // did and what became of ALPHA.
    struct computer_turn {
        std::size_t round = 0;
        u32 ai_ticks = 0, planning_ticks = 0;
        bool projectile = false;
        i32 x_before = 0, x_after = 0, alpha_health_before = 0, alpha_health_after = 0;
        u32 aim_before = 0, aim_after = 0;
        u32 next_creature = 99;
    };
    std::vector<computer_turn> computer_turns;
    pass_through on_ai_tick(krnx::ai_tick, {}, [&](const recorded_call&) {
        if (!computer_turns.empty() && mem_read32(ts::current_creature) == 4 * test_copy::computer_team) {
            ++computer_turns.back().ai_ticks;
            if (read_i32(computer_player::state) != 0) ++computer_turns.back().planning_ticks;
        }
    });
    // The creatures that fell in the rounds, as the rounds showed it: those
    // standing (on the landscape, with health left) once a round is set up,
    // and each of them that stops standing while the round is in play, a
    // loss of its team and, when another team's creature had the turn in play
    // as the tick began, a kill of that team.
    struct fallen_count {
        bool in_play = false, setting_up = false;
        u32 turn = 0;
        bool standing[16] = {};
        i32 losses[4] = {}, kills[4] = {};
    } fallen;
    const auto count_fallen = [&fallen] {
        const auto stands = [](u32 c) {
            return read_i32(cr::at(c) + cr::x) != 0 && read_i32(cr::at(c) + cr::health) > 0;
        };
        const bool in_play = read_i32(ts::round_in_play) != 0;
        if (in_play && !fallen.in_play) {
            fallen.setting_up = true;  // the round's creatures are placed in a tick to come
        } else if (fallen.setting_up) {
            for (u32 c = 0; c < 16; ++c) fallen.standing[c] = stands(c);
            fallen.setting_up = false;
        } else if (fallen.in_play) {
            for (u32 c = 0; c < 16; ++c)
                if (fallen.standing[c] && !stands(c)) {
                    fallen.standing[c] = false;
                    ++fallen.losses[c / 4];
                    if (fallen.turn / 4 != c / 4) ++fallen.kills[fallen.turn / 4];
                    TRACE("creature %u fell in the turn of %u\n", c, fallen.turn);
                }
        }
        fallen.in_play = in_play;
        fallen.turn = mem_read32(ts::current_creature);
    };
    // 2. The match set up from page 1: PLAY, both teams' lines, GO.
    seen at_page_1;
    std::vector<u8> settings_at_start;
    user.wait_for_page(1);
    user.then([&] {
        at_page_1 = look();
        settings_at_start = read_guest_bytes(si::first, si::size);
        return true;
    });
    user.click_on(1);
    user.wait_for_page(10);
    user.click_on(1);
    user.click_on(2);
    user.click_on(10);
    // Each round's landscape preview runs out by its own countdown. Cursor
    // left does not end it: the round start runs on every tick the game's
    // key snapshot shows the key held, each posting two messages, and every
    // queued message holds the camera while it shows, so a press that the
    // snapshot keeps for many ticks keeps the first turn from ending.
    const auto skip_preview = [&user] {
        user.then("the landscape preview", [] {
            return read_i32(ts::round_in_play) != 0 && read_i32(game_options_block::preview_countdown) != 0 &&
                   read_i32(game_options_block::menu_open_flag) == 0;
        });
    };
    const auto turn_of = [](u32 creature) {
        return [creature] {
            return read_i32(ts::round_in_play) != 0 && mem_read32(ts::current_creature) == creature &&
                   read_i32(ts::controls_enabled) != 0 && read_i32(game_options_block::menu_open_flag) == 0 &&
                   read_i32(game_options_block::preview_countdown) == 0 && read_i32(ts::turn_countdown) > 0 &&
                   read_i32(ts::turn_start_delay) == 0 && read_i32(ts::input_blocked) == 0 &&
                   read_i32(cr::at(creature) + cr::speed_y) == 0 && read_i32(cr::at(creature) + cr::fall_counter) == 0;
        };
    };
    // 3. ALPHA's first turn from the keyboard: the cursor keys walk and aim,
    // F2 takes the first throwing tool, Space held powers the throw and its
    // release throws.
    struct turn_seen {
        i32 x_before = 0, x_after = 0;
        u32 aim_before = 0, aim_after = 0;
        u32 tool = 0;
        i32 fuse = 0, power = 0;
        bool thrown = false;
        i32 beta_health = 0, beta_damage = 0;
    } first_turn;
    skip_preview();
    user.then("ALPHA's first turn", turn_of(0));
    user.then([&] {
        first_turn.x_before = read_i32(cr::at(0) + cr::x);
        first_turn.beta_health = read_i32(cr::at(4) + cr::health);
        listening = true;
        return true;
    });
    user.hold(key_left, 25);
    user.then([&] {
        first_turn.x_after = read_i32(cr::at(0) + cr::x);
        first_turn.aim_before = mem_read32(ts::aim_angle);
        return true;
    });
    user.hold(key_up, 10);
    user.hold(key_f2, 2);
    // Key 1: the shortest fuse.
    user.hold(key_1, 2);
    user.then([&] {
        first_turn.aim_after = mem_read32(ts::aim_angle);
        first_turn.tool = mem_read32(ts::current_tool);
        first_turn.fuse = read_i32(ts::tool_timer_setting);
        return true;
    });
    user.key_down(key_space);
    user.wait_ticks(22);
    user.then([&] {
        first_turn.power = read_i32(ts::shot_power);
        return true;
    });
    user.key_up(key_space);
    // 5. The grenade lands by BETA, whose health the explosion takes: at the
    // change of turn the turn code finds one team left and ends the round.
    user.then("the first round's end", [&] { return rounds.size() == 1; });
    seen at_page_21;
    user.wait_for_page(21);
    user.then([&] {
        at_page_21 = look();
        return true;
    });
    user.click_on(1);
    // 4. The second round: Esc during ALPHA's turn opens the in-game menu,
    // which holds the turn and the round's time; its "play on" goes back to
    // the round, which ends by the time-up again.
    i32 countdown_at_esc = 0, countdown_back = 0, timer_at_esc = 0, timer_back = 0;
    skip_preview();
    user.then("ALPHA's turn in the second round", turn_of(0));
    user.key_down(key_esc);
    user.then("the in-game menu", [&] {
        if (read_i32(game_options_block::menu_open_flag) == 0) return false;
        countdown_at_esc = read_i32(ts::turn_countdown);
        timer_at_esc = read_i32(round_timer::address);
        return true;
    });
    user.wait_for_page(30);
    user.key_up(key_esc);
    user.wait_ticks(50);
    user.click_on(3);
    user.then("back in the round", [&] {
        if (read_i32(game_options_block::menu_open_flag) != 0) return false;
        countdown_back = read_i32(ts::turn_countdown);
        timer_back = read_i32(round_timer::address);
        return true;
    });
    // 6. The computer plays BETA's turns until the round's time runs out.
    // Once the round's time is out, F9 twice takes the action whose Space
    // ends the turn: the round ends at the change of turn.
    user.then("the second round's time", [] { return read_i32(round_timer::address) <= 0; });
    user.hold(key_f9, 2);
    user.wait_ticks(2);
    user.hold(key_f9, 2);
    user.wait_ticks(2);
    user.hold(key_space, 2);
    // 7. The match over: page 22, the awards page, whose SAVE writes the
    // settings file and leads to page 1; quit through pages 1 and 2.
    seen at_page_22, at_page_23, at_page_1_again;
    std::vector<menu_scene::match_tally> tallies;
    user.wait_for_page(22);
    user.then([&] {
        at_page_22 = look();
        return true;
    });
    user.click_on(1);
    user.wait_for_page(23);
    user.then([&] {
        at_page_23 = look();
        tallies = menu_scene::playing_creatures();
        return true;
    });
    user.click_on(2);
    user.wait_for_page(1);
    user.then([&] {
        at_page_1_again = look();
        return true;
    });
    // 8. The match set-up page's lines, with the match's figures.
    std::vector<shown_team_line> lines_after_match;
    user.click_on(1);
    user.wait_for_page(10);
    user.then([&] {
        lines_after_match = shown_team_lines();
        return true;
    });
    user.click_on(9);
    user.wait_for_page(1);
    user.click_on(3);
    user.wait_for_page(2);
    user.click_on(1);
    user.then("the quit", [] { return false; });

    // The ring from the explosion's sample on, for half a second.
    std::vector<i16> heard;
    u32 ring_read = 0, explosion_tick = 0;
    bool hearing = false, heard_all = false, ring_overrun = false;
    const auto hear = [&] {
        if (!hearing && !heard_all)
            for (const sound_played& sound : sounds)
                if (sound.sample == explosion_sample && sound.creature == 0) {
                    hearing = true;
                    ring_read = sound.ring_at;
                    explosion_tick = sound.tick;
                    break;
                }
        if (!hearing) return;
        if (sample_ring.write - ring_read > sample_ring_frames) ring_overrun = true;
        for (; ring_read != sample_ring.write; ++ring_read)
            heard.push_back(sample_ring.frames[ring_read & (sample_ring_frames - 1)][0]);
        if (heard.size() >= mix_rate / 2) {
            hearing = false;
            heard_all = true;
            listening = false;
        }
    };
    u32 last_creature = 99;
    std::vector<u32> turns;
    std::string stopped_at;
    round_tick_watch ticks(
        [&](u32 round_ticks) {
            if (round_ticks == 0) round_start_tick = game_tick_count();
            const u32 c = mem_read32(ts::current_creature);
            const bool playing =
                read_i32(ts::round_in_play) != 0 && read_i32(game_options_block::preview_countdown) == 0;
            if (playing && c != last_creature) {
                if (!computer_turns.empty() && computer_turns.back().next_creature == 99) {
                    computer_turn& ended = computer_turns.back();
                    ended.next_creature = c;
                    ended.x_after = read_i32(cr::at(4) + cr::x);
                    ended.aim_after = mem_read32(ts::aim_angle);
                    ended.alpha_health_after = read_i32(cr::at(0) + cr::health);
                }
                if (c == 4 * test_copy::computer_team) {
                    computer_turn turn;
                    turn.round = rounds.size();
                    turn.x_before = read_i32(cr::at(c) + cr::x);
                    turn.aim_before = mem_read32(ts::aim_angle);
                    turn.alpha_health_before = read_i32(cr::at(0) + cr::health);
                    computer_turns.push_back(turn);
                }
                turns.push_back(c);
                last_creature = c;
                TRACE("round tick %u turn of %u\n", round_ticks, c);
            }
            if (playing && c == 4 * test_copy::computer_team && !computer_turns.empty()) {
                bool flying = read_i32(bouncing_projectile_record::at(0) + bouncing_projectile_record::x) != 0;
                for (u32 n = 0; n < steered_projectile_record::count; ++n)
                    flying = flying || read_i32(steered_projectile_record::at(n) + steered_projectile_record::x) != 0;
                if (flying) computer_turns.back().projectile = true;
            }
            if (listening && read_i32(bouncing_projectile_record::at(0) + bouncing_projectile_record::x) != 0)
                first_turn.thrown = true;
            if (listening)
                first_turn.beta_damage = std::max(first_turn.beta_damage, read_i32(cr::at(4) + cr::pending_damage));
            if (round_ticks % 100 == 0)
                TRACE("round tick %u waiting for %s x0 %d h %d %d timer %d\n", round_ticks, user.waiting_for().c_str(),
                      read_i32(cr::at(0) + cr::x) / 512, read_i32(cr::at(0) + cr::health),
                      read_i32(cr::at(4) + cr::health), read_i32(round_timer::address));
        },
        false,
        [&] {
            hear();
            count_fallen();
            user.tick();
            if (game_tick_count() > tick_limit) {
                stopped_at = user.waiting_for();
                exit_process(limit_stop);
            }
        });
    const u32 result = game_main(configuration);
    std::vector<std::string> runs;
    for (const std::string& line : log.lines())
        if (line.rfind("run ", 0) == 0 || line.find(" exited with ") != std::string::npos) runs.push_back(line);
    TRACE("game_main %u, walk %d->%d, aim %u->%u tool %u power %d\n", result, first_turn.x_before / 512,
          first_turn.x_after / 512, first_turn.aim_before, first_turn.aim_after, first_turn.tool, first_turn.power);
    ASSERT_NE(result, limit_stop) << "the game stopped short, waiting for " << stopped_at;

    // 1. The start-up: the first intro played to its end by the real player
    // (the other three are not on the copy's CD and end at once), then the
    // game; page 1 on the screen with the CD's music.
    ASSERT_GE(runs.size(), 11u);
    EXPECT_EQ(runs[0], "run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\LOGO2.AVI");
    EXPECT_EQ(runs[1], "D:\\FMV\\ZUZI.EXE exited with 0");
    EXPECT_EQ(runs[8], "run C:\\BIN\\KRNX.EXE ");
    ASSERT_EQ(player_runs.size(), 5u);
    EXPECT_EQ(player_runs[0].presents, intro_movie::frames_holding(test_copy::logo_held_seconds));
    EXPECT_GT(player_runs[0].refills, 0u) << "LOGO2's sound through the Sound Blaster";
    EXPECT_FALSE(player_runs[0].child);
    ASSERT_TRUE(at_page_1.reached);
    EXPECT_EQ(at_page_1.frame_built, 1);
    EXPECT_GT(at_page_1.colours, 2u);
    EXPECT_EQ(at_page_1.cd_playing, 1);
    EXPECT_GE(at_page_1.cd_track, 2u);

    // 2., 5. The match started from the menus; the film played at its start
    // by play_movie through the real player as the game's child program, to
    // its end, with its sound; the game's state as before but for the turn
    // timer's stop word, which play_movie clears, and the CD music paused.
    EXPECT_EQ(pages, (std::vector<i32>{1, 10, 21, 30, 22, 23, 1, 10, 1, 2}));
    EXPECT_EQ(runs[9], "run D:\\FMV\\ZUZI.EXE  /sb /noskip /quiet D:\\FMV\\MATCH.AVI");
    EXPECT_EQ(runs[10], "D:\\FMV\\ZUZI.EXE exited with 0");
    EXPECT_TRUE(player_runs[4].child);
    EXPECT_EQ(player_runs[4].presents, intro_movie::frames);
    EXPECT_GT(player_runs[4].refills, 0u);
    EXPECT_GT(ring_after_film, ring_before_film);
    EXPECT_EQ(cd_paused_after_film, 1) << "the CD music paused while the film played";
    ASSERT_EQ(region_after_film.size(), region_before_film.size());
    std::vector<u32> changed;
    for (u32 i = 0; i < region_after_film.size(); ++i)
        if (region_after_film[i] != region_before_film[i]) changed.push_back(game_state_region::first + i);
    for (u32 a : changed) TRACE("changed by the film: %x\n", a);
    EXPECT_TRUE(changed.empty() || (changed.size() <= 4 && changed.front() >= ts::turn_timer_stopped &&
                                    changed.back() < ts::turn_timer_stopped + 4));

    // 3. ALPHA's first turn: the walk moved it left, the aim rose, key 1
    // set the shortest fuse, the throw took power and left; the explosion
    // hurt BETA.
    EXPECT_LT(first_turn.x_after, first_turn.x_before) << "the walk to the left";
    EXPECT_NE(first_turn.aim_after, first_turn.aim_before) << "the aim";
    EXPECT_EQ(first_turn.tool, 2u);
    EXPECT_EQ(first_turn.fuse, 50);
    EXPECT_GT(first_turn.power, 50) << "the power held with Space";
    EXPECT_TRUE(first_turn.thrown) << "the grenade in flight";
    EXPECT_EQ(first_turn.beta_health, test_copy::computer_start_health);
    EXPECT_GE(first_turn.beta_damage, test_copy::computer_start_health) << "the explosion's damage on BETA";
    // The explosion's samples from ALPHA's bank, heard in the ring at the
    // bank's tone (within 2 %: the spectrum's bins are 10.8 Hz wide, and the
    // card runs at the rate its time constant comes nearest to, which after
    // the film is 12000 Hz), its band stronger than everything but the
    // CD's tracks (300 to 600 Hz) together: the voices of the explosion and
    // of what follows it overlap and clip, which spreads some of the power.
    std::vector<u32> samples_played;
    for (const sound_played& sound : sounds) samples_played.push_back(sound.sample);
    EXPECT_NE(std::find(samples_played.begin(), samples_played.end(), explosion_sample), samples_played.end())
        << "the explosion's sample";
    EXPECT_TRUE(heard_all) << "half a second of the ring after the explosion";
    EXPECT_FALSE(ring_overrun);
    const std::vector<spectrum_bin> spectrum = ring_spectrum(heard, save_folder(), "explosion");
    ASSERT_FALSE(spectrum.empty());
    for (const sound_played& sound : sounds)
        TRACE("sound %u creature %u tick %u\n", sound.sample, sound.creature, sound.tick);
    const double tone = test_copy::effect_frequency;
    EXPECT_NEAR(peak_frequency(spectrum), tone, tone * 0.02) << "from game tick " << explosion_tick;
    const double effect = band_power(spectrum, tone * 0.95, tone * 1.05);
    const double rest = band_power(spectrum, 20, 250) + band_power(spectrum, 650, tone * 0.95) +
                        band_power(spectrum, tone * 1.05, 20000);
    EXPECT_GT(effect, rest) << "the effect's band";

    // 4. The in-game menu held the turn and the round's time while it was up.
    EXPECT_EQ(countdown_back, countdown_at_esc);
    EXPECT_EQ(timer_back, timer_at_esc);
    EXPECT_GT(timer_at_esc, 0);

    // 5. The first round ended by the turn code with one team left, more
    // than a second of the round's time to go; BETA's health gone.
    ASSERT_EQ(rounds.size(), 2u);
    for (const round_seen& r : rounds) EXPECT_EQ(r.mask, 1u << test_copy::keyboard_team);
    ASSERT_EQ(ended_by_turn.size(), 1u);
    EXPECT_EQ(ended_by_turn[0].round, 0u);
    EXPECT_EQ(ended_by_turn[0].teams, 1);
    EXPECT_GE(ended_by_turn[0].timer, 50) << "not the time-up";
    EXPECT_EQ(rounds[0].timer, ended_by_turn[0].timer) << "the round's time stopped at the end";
    EXPECT_EQ(rounds[0].health[1], 0);
    EXPECT_EQ(rounds[0].health[0], test_copy::start_health);
    // 6. The second round ended by the time-up at a change of turn.
    EXPECT_LE(rounds[1].timer, 0) << "the time-up end";
    // The computer played BETA's turns of the second round: its plan ran,
    // BETA threw or walked, and the turn passed on to ALPHA.
    std::size_t played = 0;
    bool alpha_hurt = false;
    for (const computer_turn& turn : computer_turns) {
        TRACE("computer turn in round %zu: ai %u plan %u projectile %d x %d->%d aim %u->%u ALPHA %d->%d next %u\n",
              turn.round + 1, turn.ai_ticks, turn.planning_ticks, turn.projectile ? 1 : 0, turn.x_before / 512,
              turn.x_after / 512, turn.aim_before, turn.aim_after, turn.alpha_health_before, turn.alpha_health_after,
              turn.next_creature);
        if (turn.alpha_health_after < turn.alpha_health_before) alpha_hurt = true;
        if (turn.round != 1 || turn.next_creature == 99) continue;
        ++played;
        EXPECT_GT(turn.ai_ticks, 0u);
        EXPECT_GT(turn.planning_ticks, 0u) << "the computer player's plan";
        EXPECT_TRUE(turn.projectile || turn.x_after != turn.x_before) << "BETA threw or walked";
        EXPECT_EQ(turn.next_creature, 4 * test_copy::keyboard_team);
    }
    EXPECT_GE(played, 1u) << "BETA's turns in the second round";
    EXPECT_TRUE(alpha_hurt) << "a turn of BETA's that hurt ALPHA";
    EXPECT_LT(rounds[1].health[0], test_copy::start_health);
    ASSERT_TRUE(at_page_21.reached);
    EXPECT_EQ(at_page_21.frame_built, 1);
    ASSERT_TRUE(at_page_22.reached);
    EXPECT_EQ(at_page_22.frame_built, 1);
    ASSERT_TRUE(at_page_23.reached);
    EXPECT_EQ(at_page_23.frame_built, 1);
    ASSERT_TRUE(at_page_1_again.reached);

    // 7. The settings file in the save folder: the image as the match began,
    // the match booked in the results of both teams (ALPHA won, BETA lost),
    // the awards page's tally of each creature that played, and the display
    // flag it was saved with.
    std::vector<u8> expected = settings_at_start;
    ASSERT_EQ(expected.size(), si::size);
    const auto put = [&expected](u32 address, i32 value) {
        for (u32 k = 0; k < 4; ++k)
            expected[address - si::first + k] = static_cast<u8>(static_cast<u32>(value) >> (8 * k));
    };
    // Each team's figures count the creatures that fell in the rounds: BETA's
    // one, in the first round, in ALPHA's turn that decided it, is BETA's
    // loss and ALPHA's kill; the teams' empty creature places count for
    // nothing. The awards page tallies every creature that played its kills,
    // its deaths and one match: the one creature of each team, whose figures
    // are its team's; the empty places, which do not play, stay as they
    // were.
    EXPECT_EQ(fallen.losses[test_copy::computer_team], 1);
    EXPECT_EQ(fallen.kills[test_copy::keyboard_team], 1);
    EXPECT_EQ(fallen.losses[test_copy::keyboard_team], 0);
    EXPECT_EQ(fallen.kills[test_copy::computer_team], 0);
    const auto results = [&](u32 slot, i32 won, i32 lost) {
        const u32 record = team_stats_record::at(slot);
        const i32 kills = fallen.kills[slot], losses = fallen.losses[slot];
        put(record + team_stats_record::played, 1);
        put(record + team_stats_record::won, won);
        put(record + team_stats_record::lost, lost);
        put(record + team_stats_record::kills, kills);
        put(record + team_stats_record::losses, losses);
        put(record + team_stats_record::score, won * 65536 + kills - losses);
    };
    results(test_copy::keyboard_team, 1, 0);
    results(test_copy::computer_team, 0, 1);
    ASSERT_EQ(tallies.size(), 2u) << "the teams' one creature each";
    for (const menu_scene::match_tally& t : tallies) {
        SCOPED_TRACE(t.creature);
        const u32 team = t.creature / 4;
        EXPECT_EQ(t.creature % 4, 0u);
        EXPECT_EQ(t.record, team);
        EXPECT_EQ(t.kills, fallen.kills[team]);
        EXPECT_EQ(t.deaths, fallen.losses[team]);
    }
    menu_scene::add_match_tallies(expected, tallies);
    const std::string saved = save_folder() + "/" + test_copy::settings_file;
    const std::string wanted = save_folder() + "/expected.cfg";
    save_bytes(wanted, expected);
    ASSERT_TRUE(file_exists(saved)) << "the settings file in the save folder";
    EXPECT_TRUE(same_file_bytes(wanted, saved));
    std::remove(wanted.c_str());

    // 8. The match set-up page after the match: ALPHA, which won, first and
    // BETA second, each line with one match played, the kills and losses
    // the rounds showed and their difference; the copy's other two teams,
    // which did not play, after them with none.
    const auto figures = [&fallen](u32 team, i32 won) {
        const i32 kills = fallen.kills[team], losses = fallen.losses[team], d = kills - losses;
        return "1 " + std::to_string(won) + " " + std::to_string(kills) + " " + std::to_string(losses) + " " +
               (d > 0 ? "+" : "") + std::to_string(d);
    };
    ASSERT_EQ(lines_after_match.size(), 8u);
    EXPECT_EQ(lines_after_match[0].name, "ALPHA");
    EXPECT_EQ(lines_after_match[0].figures, figures(test_copy::keyboard_team, 1));
    EXPECT_EQ(lines_after_match[1].name, "BETA");
    EXPECT_EQ(lines_after_match[1].figures, figures(test_copy::computer_team, 0));
    for (u32 line = 2; line < 4; ++line) EXPECT_EQ(lines_after_match[line].figures, "0 0 0 0 0") << "line " << line + 1;

    // 7. Quit through pages 1 and 2: the game's main returned with its
    // closing line; the game's own end is game_main's 0, with no box (a box
    // would have ended this process).
    EXPECT_TRUE(main_returned);
    EXPECT_EQ(closing_line, "0");
    EXPECT_EQ(result, 0u);

    // Nothing of the game folder or the CD image changed.
    EXPECT_TRUE(snapshot_tree(game_folder()) == shared_test_copy().tree);
}

}  // namespace
