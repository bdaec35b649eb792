// The whole game from its test image over a game folder with a level
// directory: its one picture, a 960 x 400 PCX made by ImageMagick from a
// valley the test draws, and the picture's number file. Left alone, page 1
// starts a demonstration game whose first round the round set-up plays on
// that picture: the real pick_random_level_file names it and the real
// load_landscape_picture takes it, and the round goes on over it. After a
// visit to the sound page, whose bank names fill the same file list, the
// demonstration round that asks for a picture takes that one all the same.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/music_table.h"
#include "game/main/palettes.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/entries.h"
#include "host/core/process.h"
#include "host/devices/vga_frame.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/whole_game/file_list_visits.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/game/whole_game/level_picture.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

namespace lp = level_picture;

// Four seconds after the scene's usual start: from this seed the game's
// random stream draws 0 of 0..3 at the first demonstration round's set-up,
// so the round takes a level picture (from the usual start time it draws
// another number, and that round's landscape is generated).
constexpr u32 picture_round_start_time = game_image::start_time + 4;

// game_state_region 600 ticks after the first tick on which the game is a
// demonstration round in play, counted as the scene's other digest is.
constexpr const char* picture_round_digest = "26c94b18131845039aaa99c33bbcd52755203904";
constexpr u32 digest_tick = 600;
constexpr u32 round_stop = 0x54;

// A colour of the picture as the DAC shows it: six bits a component, widened.
u32 dac_colour(u32 rgb) {
    u32 shown = 0;
    for (u32 shift : {16u, 8u, 0u}) {
        const u32 v = (rgb >> shift & 0xff) >> 2;
        shown |= (v << 2 | v >> 4) << shift;
    }
    return shown;
}

// What load_landscape_picture found and left.
struct picture_load {
    u32 calls = 0;
    u32 flag_before = 0, flag_after = 0;
    std::string name;
    u32 failed = 0;
    u32 wrong_pixels = 0;   // map bytes that are not the picture's
    u32 wrong_colours = 0;  // entries 16 to 175 of the undimmed palette that are not the picture's
    u32 gravity = 0, friction = 0, wind = 0, pair = 0, extra = 0, track = 0, music_entry_track = 0;
    u32 creatures = 0, creatures_on_ground = 0;
};

// The bytes of landscape_map that are not the picture's, whose top 32 and
// bottom 16 rows the loader empties.
u32 wrong_map_pixels() {
    u32 wrong = 0;
    for (u32 y = 0; y < lp::height; ++y)
        for (u32 x = 0; x < lp::width; ++x) {
            const u8 drawn = y < 32 || y >= 384 ? lp::empty : lp::pixel(x, y);
            if (mem_read8(krnx::landscape_map::at(x, y)) != drawn) ++wrong;
        }
    return wrong;
}

// The creatures placed on the map (the set-up leaves the others less than a
// pixel from the left edge until the teams are set up).
u32 creatures_on_the_map() {
    u32 count = 0;
    for (u32 c = 0; c < creature_record::count; ++c)
        if (mem_read32(creature_record::at(c) + creature_record::x) >= 512) ++count;
    return count;
}

// The creatures with room above them and the picture's ground at most 2 rows
// under their position.
u32 creatures_on_the_pictures_ground() {
    u32 count = 0;
    for (u32 c = 0; c < creature_record::count; ++c) {
        const u32 x = mem_read32(creature_record::at(c) + creature_record::x) / 512;
        const u32 y = mem_read32(creature_record::at(c) + creature_record::y) / 512;
        if (x == 0 || x >= lp::width || y <= 32 || y + 2 >= 384 || lp::pixel(x, y - 1) != lp::empty) continue;
        bool ground = false;
        for (u32 d = 0; d <= 2; ++d) ground = ground || lp::pixel(x, y + d) != lp::empty;
        if (ground) ++count;
    }
    return count;
}

picture_load after_load() {
    picture_load seen;
    seen.flag_after = mem_read32(game_options_block::level_file_flag);
    seen.failed = mem_read32(round_globals_block::placement_failed);
    seen.wrong_pixels = wrong_map_pixels();
    for (u32 i = 16; i < 176; ++i) {
        const u32 entry = mem_read32(krnx::undimmed_palette + 4 * i);
        const u32 rgb = (entry >> 8 & 0xff) << 16 | (entry >> 16 & 0xff) << 8 | entry >> 24;
        if (rgb != lp::colour(i)) ++seen.wrong_colours;
    }
    seen.gravity = mem_read32(turn_state_block::gravity);
    seen.friction = mem_read32(turn_state_block::speed_damping);
    seen.wind = mem_read32(turn_state_block::wind_maximum);
    seen.pair = mem_read32(game_options_block::picture_pair);
    seen.extra = mem_read32(game_options_block::picture_extra);
    seen.track = mem_read32(game_options_block::picture_number);
    seen.music_entry_track = mem_read32(music_table::at(18) + music_table::track);
    seen.creatures = creatures_on_the_map();
    seen.creatures_on_ground = creatures_on_the_pictures_ground();
    return seen;
}

// The screen at a moment of the round.
struct screen {
    bool reached = false;
    int frame_built = 0;
    i32 width = 0;
    u32 grass_pixels = 0;    // of the picture's grass colour
    u32 wrong_colours = 0;   // DAC entries 16 to 175 that do not show the picture's colour
    u32 changed_pixels = 0;  // map bytes no longer the picture's
    u32 creatures = 0, creatures_on_ground = 0;
};

screen look_at_screen() {
    static indexed_frame frame;
    screen s;
    s.reached = true;
    s.frame_built = vga_frame(frame);
    s.width = frame.width;
    s.changed_pixels = wrong_map_pixels();
    s.creatures = creatures_on_the_map();
    s.creatures_on_ground = creatures_on_the_pictures_ground();
    if (!s.frame_built) return s;
    for (i32 i = 0; i < frame.width * frame.height; ++i)
        if (frame.pixels[i] == lp::grass) ++s.grass_pixels;
    for (u32 i = 16; i < 176; ++i)
        if (frame.palette[i] != dac_colour(lp::colour(i))) ++s.wrong_colours;
    return s;
}

class level_picture_round_test : public ::testing::Test {
protected:
    void SetUp() override {
        write_game_folder(folders.game);
        write_level_directory(folders.game);
        ASSERT_TRUE(start_game_run(folders.game, folders.save));
    }
    void TearDown() override { end_program_run(); }
    temp_folders folders;
};

TEST_F(level_picture_round_test, the_demonstration_round_plays_on_the_level_directorys_picture) {
    fixed_start_time fixed_time(picture_round_start_time);
    picture_load loaded;
    u32 flag_before_load = 0;
    std::string name_before_load;
    pass_through on_load{krnx::load_landscape_picture,
                         [&](const recorded_call&) {
                             flag_before_load = mem_read32(game_options_block::level_file_flag);
                             name_before_load = read_guest_string(level_file::name);
                         },
                         [&](const recorded_call&) {
                             const u32 calls = loaded.calls;
                             loaded = after_load();
                             loaded.calls = calls + 1;
                             loaded.flag_before = flag_before_load;
                             loaded.name = name_before_load;
                         }};
    u32 teams = 0, generated = 0;
    screen at_digest;
    std::string digest;
    pass_through generate(krnx::generate_landscape);
    round_tick_watch on_tick([&](u32 round_ticks) {
        if (round_ticks == 0) {
            teams = mem_read32(game_options_block::team_count);
            generated = generate.count();
        }
        if (round_ticks < digest_tick) return;
        at_digest = look_at_screen();
        digest = game_state_digest();
        exit_process(round_stop);
    });
    ASSERT_EQ(run_game_image(), round_stop);
    // The round set-up named the directory's picture and loaded it, once.
    EXPECT_EQ(loaded.calls, 1u);
    EXPECT_EQ(loaded.flag_before, 1u);
    EXPECT_EQ(loaded.name, std::string("C:\\LEVELS\\") + lp::picture_file);
    EXPECT_EQ(loaded.flag_after, 0u);
    EXPECT_EQ(loaded.failed, 0u);
    EXPECT_EQ(generated, 0u);
    // The picture is the landscape, its top 32 and bottom 16 rows emptied,
    // and its colours 16 to 175 are the round's.
    EXPECT_EQ(loaded.wrong_pixels, 0u);
    EXPECT_EQ(loaded.wrong_colours, 0u);
    // The number file's choices.
    EXPECT_EQ(loaded.gravity, game_image::picture_gravity[1]);
    EXPECT_EQ(loaded.friction, game_image::picture_friction[0]);
    EXPECT_EQ(loaded.wind, static_cast<u32>(landscape_fixtures::wind_maxima[2]));
    EXPECT_EQ(loaded.pair, 3u);
    EXPECT_EQ(loaded.extra, 1u);
    EXPECT_EQ(loaded.track, lp::music_track);
    EXPECT_EQ(loaded.music_entry_track, lp::music_track);
    // Four creatures a team stand on the picture's ground.
    EXPECT_GE(teams, 2u);
    EXPECT_LE(teams, 4u);
    EXPECT_EQ(loaded.creatures, 4 * teams);
    EXPECT_EQ(loaded.creatures_on_ground, 4 * teams);
    // The round in play on the screen, in the picture's colours.
    ASSERT_TRUE(at_digest.reached);
    EXPECT_EQ(at_digest.frame_built, 1);
    EXPECT_EQ(at_digest.width, 320);
    EXPECT_GT(at_digest.grass_pixels, 100u);
    EXPECT_EQ(at_digest.wrong_colours, 0u);
    // The landscape is still the picture's, its creatures standing on it.
    EXPECT_LT(at_digest.changed_pixels, 10000u);
    EXPECT_EQ(at_digest.creatures, 4 * teams);
    EXPECT_EQ(at_digest.creatures_on_ground, 4 * teams);
    // The game's state at the round's tick 600, the same on every run and on
    // the Windows side.
    EXPECT_EQ(digest, picture_round_digest);
}

// The sound page visited first, then the first page left alone: the
// demonstration round that asks for a level picture finds the sound banks in
// the one file list, scans the level directory in their place and plays on
// its picture; a typed key ends the demonstration, and the sound page lists
// the banks again.
TEST_F(level_picture_round_test, after_the_sound_page_the_demonstration_round_takes_the_level_picture) {
    constexpr u32 key_k = 0x25;
    constexpr u32 done_stop = 0x55, limit_stop = 0x56, tick_limit = 20000;
    const std::vector<std::string> banks(std::begin(game_image::bank_names), std::end(game_image::bank_names));
    fixed_start_time fixed_time;
    user_script user;
    level_pick_watch picks;
    std::vector<std::string> loaded;
    pass_through on_load{krnx::load_landscape_picture,
                         [&](const recorded_call&) { loaded.push_back(read_guest_string(level_file::name)); }};
    std::vector<std::vector<std::string>> listed;
    const auto note_list = [&] { listed.push_back(file_list_names()); };
    visit_file_list_page(user, file_list_visit::sound_page, note_list);
    wait_for_a_demonstration_round_that_takes_a_level_picture(user, picks);
    std::vector<std::string> list_in_play;
    user.wait_ticks(50);
    user.then_do([&] { list_in_play = file_list_names(); });
    user.press(key_k);
    user.wait_for_page(1);
    visit_file_list_page(user, file_list_visit::sound_page, note_list);
    user.end_run(done_stop);
    menu_tick_script script(user, tick_limit, limit_stop);
    ASSERT_EQ(run_game_image(), done_stop) << "waiting for " << user.waiting_for();

    const level_pick_watch::pick* taking = picks.taking();
    ASSERT_NE(taking, nullptr);
    EXPECT_EQ(taking->list_before, banks);
    EXPECT_EQ(taking->scanned, std::vector<u32>{level_file::search_pattern});
    EXPECT_EQ(taking->list_after, std::vector<std::string>{lp::base_name});
    EXPECT_EQ(taking->picture, std::string("C:\\LEVELS\\") + lp::picture_file);
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.back(), taking->picture);
    EXPECT_EQ(list_in_play, std::vector<std::string>{lp::base_name});
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], banks);
    EXPECT_EQ(listed[1], banks);
}

}  // namespace
