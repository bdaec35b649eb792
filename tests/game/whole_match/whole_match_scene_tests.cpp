// A match in the test copy, from the host's own start-up (game_main) on the
// fake clock: the real video player plays the first intro, the game shows
// page 1 with its CD music, a user sets a match up with clicks through the
// mouse driver, the match film runs through play_movie with the real player
// as the game's child program, and ALPHA's turn is played from the keyboard
// through the keyboard controller: Esc opens the in-game menu, whose extra
// time holds the turn and sets the round timer, then ALPHA aims and fires
// and the round ends with BETA the last team standing. No routine is a
// double but the stop point and the fixed start time; the observers call
// the real routines.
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
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/game_state_region.h"
#include "game/main/movie_table.h"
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
#include "tests/game/whole_match/match_programs.h"
#include "tests/game/whole_match/test_copy.h"
#include "tests/player/intros/intro_movies.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/log_capture.h"

namespace {

namespace ms = menu_state_block;
namespace md = menu_driver_words;
namespace ts = turn_state_block;
namespace cr = creature_record;
namespace si = settings_image;

i32 word(u32 address) { return static_cast<i32>(mem_read32(address)); }

bool tracing() { return std::getenv("KRANX_MATCH_TRACE") != nullptr; }
#define TRACE(...)                                                                               \
    do {                                                                                         \
        if (tracing()) {                                                                         \
            std::fprintf(stderr, "[%.1f] ", static_cast<double>(std::clock()) / CLOCKS_PER_SEC); \
            std::fprintf(stderr, __VA_ARGS__);                                                   \
        }                                                                                        \
    } while (0)

// What a user does at the machine, step by step: each step is tried after
// every game tick until it is done, then the next.
class user_script {
public:
    using step = std::function<bool()>;
    void then(step s) { steps_.push_back(std::move(s)); }
    void wait_for_page(i32 page) {
        then([page] { return menu_scene::page_in_place(page); });
    }
    void key_down(u32 scancode) {
        then([scancode] {
            queue_key_event(scancode, 1);
            return true;
        });
    }
    void key_up(u32 scancode) {
        then([scancode] {
            queue_key_event(scancode, 0);
            return true;
        });
    }
    // A key held for a number of ticks.
    void hold(u32 scancode, u32 ticks) {
        key_down(scancode);
        auto left = std::make_shared<u32>(ticks);
        then([left] { return (*left)-- == 0; });
        key_up(scancode);
    }
    void click_on(u32 item) {
        then([item] {
            mouse_move_relative(target_x(item) - word(ms::pointer_x), target_y(item) - word(ms::pointer_y));
            return true;
        });
        then([item] {
            if (word(ms::pointer_x) != target_x(item) || word(ms::pointer_y) != target_y(item)) return false;
            mouse_set_buttons(1);
            return true;
        });
        then([] {
            if (word(frame_globals_block::mouse_left_button) == 0) return false;
            mouse_set_buttons(0);
            return true;
        });
    }
    void tick() {
        if (next_ < steps_.size() && steps_[next_]()) ++next_;
    }
    bool done() const { return next_ == steps_.size(); }
    std::size_t steps_done() const { return next_; }

private:
    static i32 target_x(u32 item) {
        return word(menu_item_entry::at(item) + menu_item_entry::left) +
               word(menu_item_entry::at(item) + menu_item_entry::width) / 2;
    }
    static i32 target_y(u32 item) { return word(menu_item_entry::at(item) + menu_item_entry::top) + 5; }
    std::vector<step> steps_;
    std::size_t next_ = 0;
};

class whole_match : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folders = new temp_folders;
        copy_made = write_test_copy(folders->game);
        before = new std::map<std::string, std::string>(snapshot_tree(folders->game));
    }
    static void TearDownTestSuite() {
        delete before;
        delete folders;
    }
    void SetUp() override {
        ASSERT_TRUE(copy_made);
        match_krnx_record = match_game_record();
        match_zuzi_record = match_player_record();
        start_interrupts_on_fake_clock(1000000);
        fake_clock_read_step = 5000;
        cycle_budget = cycles_per_slice;
        std::snprintf(configuration.game_folder, sizeof configuration.game_folder, "%s", folders->game.c_str());
        std::snprintf(configuration.save_folder, sizeof configuration.save_folder, "%s", folders->save.c_str());
    }
    void TearDown() override {
        remove_fake_clock();
        reset_cd_audio();
        unmap_drives();
    }

    static temp_folders* folders;
    static bool copy_made;
    static std::map<std::string, std::string>* before;
    launch_configuration configuration{};
    fixed_start_time fixed_time;
};
temp_folders* whole_match::folders = nullptr;
bool whole_match::copy_made = false;
std::map<std::string, std::string>* whole_match::before = nullptr;

// Of the ring's frames from `from` on (left channel), the share of their
// energy at a frequency: Goertzel's power of the tone over the frames' own.
double tone_share(u32 from, u32 frames, double frequency) {
    const double w = 2 * 3.14159265358979 * frequency / mix_rate;
    double s1 = 0, s2 = 0, energy = 0;
    for (u32 k = 0; k < frames; ++k) {
        const double x = sample_ring.frames[(from + k) & (sample_ring_frames - 1)][0];
        energy += x * x;
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return energy > 0 ? 2 * power / (frames * energy) : 0;
}

constexpr u32 key_esc = 0x01, key_right = 0x4d, key_down = 0x50, key_space = 0x39;
constexpr u32 round_stop = 0x56;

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

TEST_F(whole_match, the_start_up_the_menus_the_match_film_and_a_first_round_won_by_the_last_team_standing) {
    log_capture log;
    user_script user;
    std::vector<i32> pages;  // each page as its handler first runs, in order
    recompiled_fn real_handler = krnx::run_page_handler;
    recording_double on_handler(krnx::run_page_handler, 0, [&](const recorded_call&) {
        const i32 page = word(ms::page_id);
        if (pages.empty() || pages.back() != page) {
            pages.push_back(page);
            TRACE("tick %u page %d\n", game_tick_count(), page);
        }
        guest_call(real_handler, krnx::menu_dispatch_address);
    });
    // The player: each run, its frames and its last screen; the host clock
    // moves on faster while it polls.
    struct player_run {
        u32 presents = 0, refills = 0;
        std::vector<u32> last_screen;
        bool child = false;
    };
    std::vector<player_run> player_runs;
    recompiled_fn real_player_main = zuzi::player_main, real_present = zuzi::present_frame_modex,
                  real_refill = zuzi::audio_refill_callback;
    recording_double on_player(zuzi::player_main, 0, [&](const recorded_call&) {
        player_runs.push_back({});
        player_runs.back().child = current_process && current_process->parent;
        TRACE("player run %zu\n", player_runs.size());
        guest_call(real_player_main, 0);
    });
    recording_double on_present(zuzi::present_frame_modex, 0, [&](const recorded_call&) {
        guest_call(real_present, 0);
        player_run& run = player_runs.back();
        ++run.presents;
        static indexed_frame frame;
        run.last_screen.assign(320 * 200, 0xff00ff);
        if (vga_frame(frame) == 1 && frame.width == 320 && frame.height >= 200)
            for (u32 i = 0; i < 320 * 200; ++i) run.last_screen[i] = frame.palette[frame.pixels[i]];
    });
    recording_double on_refill(zuzi::audio_refill_callback, 0, [&](const recorded_call&) {
        ++player_runs.back().refills;
        guest_call(real_refill, 0);
    });
    // The film between the game's handlers: the game's state around it.
    std::vector<u8> region_before_film, region_after_film;
    u32 ring_before_film = 0, ring_after_film = 0;
    i32 cd_paused_after_film = -1;
    recompiled_fn real_play_movie = krnx::play_movie;
    recording_double on_play_movie(krnx::play_movie, 0, [&](const recorded_call&) {
        region_before_film = read_guest_bytes(game_state_region::first, game_state_region::size);
        ring_before_film = sample_ring.write;
        guest_call(real_play_movie, 0);
        region_after_film = read_guest_bytes(game_state_region::first, game_state_region::size);
        ring_after_film = sample_ring.write;
        cd_paused_after_film = cd_audio.playing && cd_audio.paused ? 1 : 0;
    });
    // The end of each round as the evaluation finds it.
    std::vector<round_seen> rounds;
    u32 round_start_tick = 0;
    recompiled_fn real_rank = krnx::rank_teams;
    recording_double on_rank(krnx::rank_teams, 0, [&](const recorded_call&) {
        guest_call(real_rank, 0);
        round_seen r;
        r.mask = regs.eax;
        r.length = game_tick_count() - round_start_tick;
        r.timer = word(round_timer::address);
        r.digest = game_state_digest();
        r.health[0] = word(cr::at(0) + cr::health);
        r.health[1] = word(cr::at(4) + cr::health);
        rounds.push_back(r);
        TRACE("round %zu ends: mask %u timer %d health %d %d digest %s\n", rounds.size(), r.mask, r.timer, r.health[0],
              r.health[1], r.digest.c_str());
    });
    // 2. The match set up from page 1: PLAY, both teams' lines, GO.
    seen at_page_1;
    user.wait_for_page(1);
    user.then([&] {
        at_page_1 = look();
        return true;
    });
    user.click_on(1);
    user.wait_for_page(10);
    user.click_on(1);
    user.click_on(2);
    user.click_on(10);
    // 3., 4. ALPHA's first turn: Esc opens the in-game menu, its first item
    // gives extra time; then walk, aim and fire.
    const auto alphas_turn = [] {
        return word(ts::round_in_play) != 0 && mem_read32(ts::current_creature) == 0 &&
               word(ts::controls_enabled) != 0 && word(game_options_block::menu_open_flag) == 0 &&
               word(game_options_block::preview_countdown) == 0 && word(ts::turn_countdown) > 0;
    };
    i32 countdown_at_esc = 0, countdown_back = 0, timer_back = 0, health_back = 0;
    u32 ring_at_fire = 0, x_before_walk = 0, x_after_walk = 0;
    user.then(alphas_turn);
    user.then([&] {
        countdown_at_esc = word(ts::turn_countdown);
        return true;
    });
    user.key_down(key_esc);
    user.wait_for_page(30);
    user.key_up(key_esc);
    user.click_on(1);
    user.then([&] {
        if (word(game_options_block::menu_open_flag) != 0) return false;
        countdown_back = word(ts::turn_countdown);
        timer_back = word(round_timer::address);
        health_back = word(cr::at(0) + cr::health);
        x_before_walk = mem_read32(cr::at(0) + cr::x);
        return true;
    });
    user.hold(key_right, 20);
    user.then([&] {
        x_after_walk = mem_read32(cr::at(0) + cr::x);
        return true;
    });
    user.hold(key_down, 40);
    user.then([&] {
        ring_at_fire = sample_ring.write;
        return true;
    });
    user.hold(key_space, 10);
    // 5. The round over: the round-won page, where the scene stops.
    seen at_page_21;
    user.wait_for_page(21);
    user.then([&] {
        at_page_21 = look();
        clear_console_output();
        exit_process(round_stop);
        return true;
    });

    u32 last_creature = 99;
    std::vector<u32> turns;
    round_tick_watch ticks(
        [&](u32 round_ticks) {
            if (round_ticks == 0) round_start_tick = game_tick_count();
            const u32 c = mem_read32(ts::current_creature);
            if (word(ts::round_in_play) != 0 && word(game_options_block::preview_countdown) == 0 &&
                c != last_creature) {
                turns.push_back(c);
                last_creature = c;
                TRACE("round tick %u turn of %u\n", round_ticks, c);
            }
            if (round_ticks % 200 == 0)
                TRACE("round tick %u step %zu x0 %d\n", round_ticks, user.steps_done(), word(cr::at(0) + cr::x) / 512);
        },
        false,
        [&] {
            user.tick();
            if (game_tick_count() > 20000) exit_process(0x55);
        });
    const u32 result = game_main(configuration);
    std::vector<std::string> runs;
    for (const std::string& line : log.lines())
        if (line.rfind("run ", 0) == 0 || line.find(" exited with ") != std::string::npos) runs.push_back(line);
    TRACE("game_main %u, steps %zu, walk %u->%u, tone %f\n", result, user.steps_done(), x_before_walk / 512,
          x_after_walk / 512, tone_share(ring_at_fire, mix_rate / 2, test_copy::effect_frequency));
    ASSERT_EQ(result, round_stop) << "the game ended before the round's end";

    // 1. The start-up: the first intro played to its end by the real player
    // (the other three are not on the copy's CD and end at once), then the
    // game; page 1 on the screen with the CD's music.
    ASSERT_GE(runs.size(), 11u);
    EXPECT_EQ(runs[0], "run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\LOGO2.AVI");
    EXPECT_EQ(runs[1], "D:\\FMV\\ZUZI.EXE exited with 0");
    EXPECT_EQ(runs[8], "run C:\\BIN\\KRNX.EXE ");
    ASSERT_EQ(player_runs.size(), 5u);
    EXPECT_EQ(player_runs[0].presents, intro_movie::frames);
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
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages, (std::vector<i32>{1, 10, 30, 21}));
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

    // 4. The in-game menu held the turn: its countdown as Esc found it; its
    // extra time set the round timer to 15000 ticks and 250.
    EXPECT_EQ(countdown_back, countdown_at_esc);
    EXPECT_GE(timer_back, 15000);
    EXPECT_LE(timer_back, 15250);

    // 3., 5. ALPHA's shot from the keyboard hurt ALPHA itself, whose health
    // the extra time had brought to 1: the round ended with BETA the last
    // team standing, and page 21 showed.
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].mask, 1u << test_copy::computer_team);
    EXPECT_EQ(rounds[0].health[0], 0);
    EXPECT_GT(rounds[0].health[1], 0);
    EXPECT_GT(rounds[0].timer, 0) << "ended before its time";
    EXPECT_EQ(std::set<u32>(turns.begin(), turns.end()), std::set<u32>{0});
    ASSERT_TRUE(at_page_21.reached);
    EXPECT_EQ(at_page_21.frame_built, 1);

    // Nothing of the game folder or the CD image changed.
    EXPECT_TRUE(snapshot_tree(folders->game) == *before);
}

}  // namespace
