// The whole game from its test image: the host starts KRNX.EXE on the fake
// clock over a game folder of test-made files, with the CD image in the
// drive. The run goes through the real start-up, the main loop and the menu
// driver, with the user's clicks and keys through the mouse driver and the
// keyboard controller; it ends at stop points, doubles that note what the
// scene checks and end the run with exit_process, or by the game's own quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/ai/computer_player.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/process.h"
#include "host/devices/keyboard.h"
#include "host/devices/mouse.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga_frame.h"
#include "host/dos/cd_audio.h"
#include "tests/game/menu_pages_b/menu_scene_fixture.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/game/whole_game/user_script.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"

namespace {

namespace ms = menu_state_block;
namespace md = menu_driver_words;

// game_state_region at tick 3000 of the demonstration round from the chosen
// start time (game_image::start_time).
constexpr const char* demonstration_round_digest = "34786b2083ee04351fba985a18778e351839be4c";

constexpr u32 page_1_stop = 0x51, demo_stop = 0x52, match_stop = 0x53;
// The ticks of the match's first round the second run plays: team 0's turn,
// then team 1's up to its shot.
constexpr u32 match_round_ticks = 1600;
constexpr u32 shortest_turn_seconds = 10;
// The final line with the display flag 0: "0\n".
constexpr u32 final_line_length = 2;

// What the screen and the speakers held when the run reached a stop point.
struct seen {
    bool reached = false;
    u32 tick = 0;
    int frame_built = 0;
    i32 width = 0, height = 0;
    u32 colours = 0;           // distinct palette colours in the frame
    u32 ring_frames = 0;       // frames pushed into the sample ring
    u32 loud_ring_frames = 0;  // of the last 4096, those not silent
    i32 cd_playing = 0;
    u32 cd_track = 0;
    i32 page = 0, slide = 0, demo = 0;
};

// Of the last 4096 frames pushed into the sample ring, those not silent.
u32 loud_ring_frames() {
    u32 loud = 0;
    for (u32 k = 1; k <= 4096 && k <= sample_ring.write; ++k) {
        const i16* f = sample_ring.frames[(sample_ring.write - k) & (sample_ring_frames - 1)];
        if (f[0] != 0 || f[1] != 0) ++loud;
    }
    return loud;
}

seen look() {
    seen s;
    s.reached = true;
    s.tick = game_tick_count();
    static indexed_frame frame;
    s.frame_built = vga_frame(frame);
    s.width = frame.width;
    s.height = frame.height;
    std::set<u32> colours;
    if (s.frame_built)
        for (i32 i = 0; i < frame.width * frame.height; ++i) colours.insert(frame.palette[frame.pixels[i]]);
    s.colours = static_cast<u32>(colours.size());
    s.ring_frames = sample_ring.write;
    s.loud_ring_frames = loud_ring_frames();
    s.cd_playing = cd_audio.playing;
    s.cd_track = cd_audio.open_track;
    s.page = read_i32(ms::page_id);
    s.slide = read_i32(ms::slide_offset);
    s.demo = read_i32(md::quiet_flag);
    return s;
}

class whole_game_scene_test : public ::testing::Test {
protected:
    void SetUp() override {
        write_game_folder(folders.game);
        ASSERT_TRUE(start_game_run(folders.game, folders.save));
    }
    void TearDown() override { end_program_run(); }
    u32 run() { return run_game_image(); }
    temp_folders folders;
    fixed_start_time fixed_time;
};

// The page handler runs once its page is in place; the first time it runs
// for page 1 the run stops there, or goes on through `then`.
struct page_1_watch {
    seen at_page_1;
    u32 handler_ticks = 0;
    pass_through on_handler{krnx::run_page_handler, [this](const recorded_call&) {
                                if (read_i32(ms::page_id) == 1 && !at_page_1.reached) {
                                    at_page_1 = look();
                                    exit_process(page_1_stop);
                                }
                                ++handler_ticks;
                            }};
};

TEST_F(whole_game_scene_test, the_game_starts_up_loads_its_files_starts_the_music_and_shows_page_1) {
    page_1_watch watch;
    ASSERT_EQ(run(), page_1_stop);
    const seen& s = watch.at_page_1;
    ASSERT_TRUE(s.reached);
    // Page 1 came in over 34 ticks from the start of the menu.
    EXPECT_GE(s.tick, 34u);
    EXPECT_EQ(s.slide, 0);
    EXPECT_EQ(s.demo, 0);
    // The playfield and the page on the screen of the VGA model.
    EXPECT_EQ(s.frame_built, 1);
    EXPECT_EQ(s.width, 320);
    EXPECT_GE(s.height, 200);
    EXPECT_GT(s.colours, 2u);
    // The CD's music plays and reaches the sample ring.
    EXPECT_EQ(s.cd_playing, 1);
    EXPECT_GE(s.cd_track, 2u);
    EXPECT_GT(s.ring_frames, 0u);
    EXPECT_GT(s.loud_ring_frames, 1000u);
}

// Left alone, page 1 starts a demonstration game after demo_idle_seconds x
// 50 ticks: the page slides away while the screen fades to black, then the
// menu driver starts the new game.
TEST_F(whole_game_scene_test, page_1_left_alone_starts_a_demonstration_game) {
    page_1_watch watch;
    watch.at_page_1.reached = true;  // no stop at page 1
    seen at_new_game;
    recording_double new_game(krnx::new_game, 0, [&at_new_game](const recorded_call&) {
        at_new_game = look();
        exit_process(demo_stop);
    });
    ASSERT_EQ(run(), demo_stop);
    ASSERT_TRUE(at_new_game.reached);
    EXPECT_EQ(at_new_game.demo, 1);
    EXPECT_EQ(at_new_game.page, -1);
    EXPECT_GE(at_new_game.slide, 168);
    // Page 1 was in place from tick 34 on; the idle time counts from the
    // start (idle_since_tick 0), so the demonstration starts on tick
    // demo_idle_seconds x 50 + 1, the page slides away over 34 ticks and the
    // game starts once the screen is black.
    constexpr u32 start_tick = game_image::demo_idle_seconds * 50 + 1;
    EXPECT_EQ(watch.handler_ticks, start_tick - 34 + 1);
    EXPECT_GE(at_new_game.tick, start_tick + 35);
    EXPECT_LE(at_new_game.tick, start_tick + 70);
}

// The demonstration round, 3000 ticks after its start: its creatures and its
// state, whose digest the Windows side must reach as well. Then a key ends the
// demonstration: page 1 comes back, its quit item opens page 2, whose first
// answer fades the screen out, and the game ends by itself: main returns the
// result of its last printf, the length of its final line ("0" and the line's
// end, the display flag 0), which the run-time library's exit takes as the
// program's status.
TEST_F(whole_game_scene_test, the_demonstration_round_plays_for_3000_ticks_then_a_key_and_quit_end_the_game) {
    page_1_watch watch;
    watch.at_page_1.reached = true;
    seen at_3000, back_at_page_1, at_page_2;
    std::string digest;
    u32 teams = 0, creatures_in_play = 0;
    u32 most_loud_frames = 0, ticks_with_music = 0;
    user_script user;
    user.then("3000 ticks of the demonstration", [&at_3000] { return at_3000.reached; });
    user.press(menu_scene::scancode_of('K'));
    user.wait_for_page(1);
    user.then([&back_at_page_1] {
        back_at_page_1 = look();
        return true;
    });
    user.click_on(3);
    user.wait_for_page(2);
    user.then([&at_page_2] {
        at_page_2 = look();
        return true;
    });
    user.click_on(1);
    // The user's next step after every tick.
    round_tick_watch ticks(
        [&](u32 round_ticks) {
            if (at_3000.reached) return;
            if (round_ticks % 25 == 0) most_loud_frames = std::max(most_loud_frames, loud_ring_frames());
            if (cd_audio.playing) ++ticks_with_music;
            if (round_ticks < 3000) return;
            at_3000 = look();
            digest = game_state_digest();
            teams = mem_read32(game_options_block::team_count);
            for (u32 c = 0; c < 16; ++c)
                if (mem_read32(creature_record::at(c) + creature_record::x) != 0) ++creatures_in_play;
        },
        true, [&user] { user.tick(); });
    // The program's own end, no stop point.
    EXPECT_EQ(run(), final_line_length);
    ASSERT_TRUE(at_3000.reached);
    EXPECT_EQ(at_3000.demo, 1);
    EXPECT_GE(teams, 2u);
    EXPECT_LE(teams, 4u);
    EXPECT_GT(creatures_in_play, 0u);
    EXPECT_EQ(at_3000.frame_built, 1);
    EXPECT_GT(at_3000.colours, 2u);
    // The music of the landscape played in the round (each piece for its
    // time, started again at a change of turn) and reached the sample ring.
    EXPECT_GT(ticks_with_music, 50u);
    EXPECT_GT(most_loud_frames, 1000u);
    // The game's state at the round's tick 3000, the same on every run and
    // on the Windows side.
    EXPECT_EQ(digest, demonstration_round_digest);
    EXPECT_EQ(at_3000.tick - ticks.round_start, 3000u);
    // The key brought page 1 over the round, the demonstration over.
    ASSERT_TRUE(back_at_page_1.reached);
    EXPECT_EQ(back_at_page_1.demo, 0);
    EXPECT_GT(back_at_page_1.tick, at_3000.tick);
    EXPECT_LE(back_at_page_1.tick, at_3000.tick + 60);
    // Page 2 after page 1's quit item; its first answer ended the game.
    ASSERT_TRUE(at_page_2.reached);
    EXPECT_GT(at_page_2.tick, back_at_page_1.tick);
    EXPECT_TRUE(user.done());
}

// The second run: from page 1 the user starts a match of two teams played by
// the computer (page 10, both teams' lines, the start item); the match's
// first round is played by the computer, the turn going from team to team.
TEST_F(whole_game_scene_test, clicks_start_a_match_whose_first_round_the_computer_plays) {
    page_1_watch watch;
    watch.at_page_1.reached = true;
    seen at_page_10, at_stop;
    user_script user;
    user.wait_for_page(1);
    user.click_on(1);
    user.wait_for_page(10);
    user.then([&at_page_10] {
        at_page_10 = look();
        // The shortest turn the game options page offers, set in place of its
        // clicks: the turns change hands within the ticks the run plays.
        mem_write32(settings_image::turn_time_option, shortest_turn_seconds);
        return true;
    });
    user.click_on(1);
    user.click_on(2);
    user.click_on(10);
    u32 teams = 0, computer_ticks = 0, ticks_in_play = 0, rounds_ticks = 0, hurt_creatures = 0;
    std::vector<i32> slot_teams;
    std::vector<u32> turns;        // the creature of each turn, in order
    std::vector<u32> turn_starts;  // the round tick at which each turn began
    std::vector<u32> shot_ticks;   // the round tick of each turn's shot (its clock stopped), 0 for none
    std::set<u32> computer_teams;
    round_tick_watch ticks(
        [&](u32 round_ticks) {
            if (round_ticks == 0) teams = mem_read32(game_options_block::team_count);
            if (read_i32(turn_state_block::round_in_play) != 0) ++ticks_in_play;
            const u32 c = mem_read32(turn_state_block::current_creature);
            if (turns.empty() || turns.back() != c) {
                turns.push_back(c);
                turn_starts.push_back(round_ticks);
                shot_ticks.push_back(0);
            }
            if (read_i32(computer_player::active) != 0 && mem_read32(computer_player::creature) == c) {
                ++computer_ticks;
                computer_teams.insert(c / 4);
            }
            if (read_i32(turn_state_block::turn_timer_stopped) != 0 && !shot_ticks.back())
                shot_ticks.back() = round_ticks;
            if (round_ticks < match_round_ticks) return;
            rounds_ticks = round_ticks;
            at_stop = look();
            for (u32 t = 0; t < 4; ++t) slot_teams.push_back(read_i32(ms::slot_team_table + 4 * t));
            // Of the two teams' creatures, all starting with 100, those hurt.
            for (u32 n = 0; n < 8; ++n)
                if (read_i32(creature_record::at(n) + creature_record::health) < 100) ++hurt_creatures;
            exit_process(match_stop);
        },
        false, [&user] { user.tick(); });
    ASSERT_EQ(run(), match_stop);
    EXPECT_TRUE(user.done());
    ASSERT_TRUE(at_page_10.reached);
    ASSERT_TRUE(at_stop.reached);
    // A match, not a demonstration, of the two chosen teams.
    EXPECT_EQ(at_stop.demo, 0);
    EXPECT_EQ(teams, 2u);
    EXPECT_EQ(slot_teams, (std::vector<i32>{0, 1, -1, -1}));
    // The round ran all the ticks, the turn went from team to team and the
    // computer played them.
    EXPECT_EQ(at_stop.tick - ticks.round_start, rounds_ticks);
    EXPECT_EQ(ticks_in_play, rounds_ticks + 1);
    EXPECT_EQ(rounds_ticks, match_round_ticks);
    // The first turn, team 0's, played by the computer: its controls open
    // after the round's start, its plan carried out until its shot stopped
    // the turn's clock. The shot leaves at its throw's event frame, lands and
    // hurts; once everything has settled the turn passes to team 1's first
    // creature, whose computer player takes aim and shoots in its turn.
    EXPECT_EQ(turns, (std::vector<u32>{0, 4}));
    EXPECT_EQ(computer_teams, (std::set<u32>{0, 1}));
    EXPECT_GT(computer_ticks, 200u);
    ASSERT_EQ(shot_ticks.size(), 2u);
    EXPECT_GT(shot_ticks[0], 0u);
    EXPECT_GT(turn_starts[1], shot_ticks[0]);
    EXPECT_GT(shot_ticks[1], turn_starts[1]);
    EXPECT_GE(hurt_creatures, 1u);
    EXPECT_EQ(at_stop.frame_built, 1);
    EXPECT_GT(at_stop.colours, 2u);
}

}  // namespace
