/*
 * Prepares guest memory and the game folder so that a match between two computer teams can run
 * through the game's real code, and records what happens while it runs. SetUp plants the files,
 * tables and texts first, then initialises the CD player, then sends the settings through a saved
 * file into load_settings, and hooks the watchers last. The watchers fill the shared members
 * (round_start, ends, saved_at, turns, computer_turns) as the game calls the routines, and the
 * scenes read them afterwards. The helpers below SetUp click through the first pages or read the
 * teams' state straight from guest records.
 */
#include "tests/game/menu_pages_b/match_scene_fixture.h"

#include <gtest/gtest.h>

#include <utility>

#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_state_region.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/sound/entries.h"
#include "host/dos/cd_audio.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/menu_pages_b/match_pages_support.h"
#include "tests/game/menu_pages_b/round_game_data.h"

using namespace krnx;
using namespace menu_scene;
namespace ts = turn_state_block;
namespace si = settings_image;
namespace cr = creature_record;
namespace cp = computer_player;

void match_scene_fixture::SetUp() {
    menu_scene_fixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the set-up would go on over a half-prepared scene.
    if (HasFatalFailure()) return;
    // Each file is named after the low 16 bits of the address that holds its name: 0x1234 gives
    // F4660.D. The same name goes into guest memory and onto the disk, so the game finds the file
    // when it reads the name. At most five digits follow the F, which keeps the name within the
    // DOS 8.3 form.
    landscape_fixtures::plant_scenery_game_folder([this](u32 name_address, const std::string& bytes) {
        std::string name = "F";  // appended in steps: GCC 12 warns falsely on "F" + std::string
        name += std::to_string(name_address & 0xFFFF) + ".D";
        write_guest_string(name_address, name);
        write_file(folders.game + "/" + name, bytes);
    });
    // The distance of file_name from the start of the sprite sheet names, divided by the width of
    // one entry, gives an entry number instead of an address.
    round_game_data::plant((file_name - sprite_files::sprite_sheet) / sprite_files::sprite_sheet_width);
    plant_match_awards_tables();
    plant_team_line_templates();
    // The result pages' texts.
    namespace tx = match_page_texts;
    const std::pair<u32, const char*> page_texts[] = {{tx::round_over_title, "ROUND OVER"},
                                                      {tx::time_up_line, "TIME IS UP"},
                                                      {tx::extra_time_item, "EXTRA TIME"},
                                                      {tx::next_round_item, "NEXT ROUND"},
                                                      {tx::round_title, "ROUND 00"},
                                                      {tx::time_up_round_title, "ROUND 00"},
                                                      {tx::tied_match_title, "A TIE"},
                                                      {tx::match_title, "MATCH OVER"},
                                                      {tx::awards_title, "AWARDS"},
                                                      {tx::save_item, "SAVE"},
                                                      {menu_texts::back, "BACK"}};
    for (const auto& [address, text] : page_texts) plant_text(address, text);
    const char* const headings[] = {"DAMAGE BALANCE", "BEST TURN", "MOST KILLS", "LEAST DAMAGE"};
    for (u32 k = 0; k < 4; ++k) plant_text(match_awards::heading_texts[k], headings[k]);
    // The CD player as the game's start leaves it.
    reset_cd_audio();
    ASSERT_TRUE(call_guest(cd_init));
    ASSERT_EQ(regs.eax, 1u);
    // The settings file, loaded as the game's start loads it.
    settings = default_image();
    put_team(settings, 0, alpha, 0);
    put_team(settings, 1, beta, 0);
    // One word per team, 4 bytes apart; only the two teams put in above get the short health.
    put_word(settings, si::team_start_health, start_health);
    put_word(settings, si::team_start_health + 4, start_health);
    put_word(settings, si::round_time_option, 5);
    put_word(settings, si::wins_option, 2);
    put_word(settings, si::movie_option, 0);
    // Runs after the shared words are in and before the save, so a scene's own values win and
    // reach the game through the file.
    change_settings(settings);
    save_bytes(saved_path(), settings);
    call(load_settings);
    // The whole image must come back byte for byte; otherwise the scene would play with other
    // settings than those it compares against later.
    ASSERT_TRUE(read_guest_bytes(si::first, si::size) == settings);
    // What the scenes watch of the real routines.
    trace.pass(new_game, "new_game");
    trace.pass(copy_teams, "copy_teams");
    trace.pass(load_sound_banks, "load_sound_banks");
    // Taken anew at each set-up, so the length stored when the round ends counts from the latest
    // one.
    trace.pass(setup_teams, "setup_teams", [this](const recorded_call&) { round_start = tick_count(); });
    // The fields follow round_end's order: tick, mask, length, digest, timer, standing. The mask
    // is read from regs.eax, and the digest covers the whole game state region at that moment.
    trace.pass(rank_teams, "rank_teams", [this](const recorded_call&) {
        ends.push_back({tick_count(), regs.eax, tick_count() - round_start,
                        guest_sha1(game_state_region::first, game_state_region::size), read_i32(round_timer::address),
                        teams_standing()});
    });
    trace.pass(record_match_results, "record_match_results");
    trace.pass(save_settings, "save_settings", [this](const recorded_call&) { saved_at = tick_count(); });
    // A turn counts only while the round is in play and input is not blocked. The creature enters
    // computer_turns only if the computer player is active for that same creature, so a scene can
    // prove that no turn went unplayed by the computer by comparing the two sets.
    trace.pass(ai_tick, "ai_tick", [this](const recorded_call&) {
        if (read_i32(ts::round_in_play) == 0 || read_i32(ts::input_blocked) != 0) return;
        const u32 c = mem_read32(ts::current_creature);
        turns.insert(c);
        if (read_i32(cp::active) != 0 && mem_read32(cp::creature) == c) computer_turns.insert(c);
    });
}

match_scene_fixture::figures match_scene_fixture::team_figures(u32 array) {
    figures f{};
    for (u32 t = 0; t < 4; ++t) f[t] = read_i32(team_stats_block::at(array, t));
    return f;
}

void match_scene_fixture::choose_both_teams() {
    // Each page is awaited before its click, because the driver runs a page's handler only once
    // the page has slid into place.
    until_page(1);
    click();
    until_page(10);
    click_on(1);
    click_on(2);
}

u32 match_scene_fixture::teams_standing() {
    u32 mask = 0;
    // Four creatures in a row belong to one team, and an x of 0 means off the landscape. One
    // standing creature is enough: creature 5 alone sets bit 5 / 4 = 1 and gives mask 2.
    for (u32 c = 0; c < cr::count; ++c)
        if (mem_read32(cr::at(c) + cr::x) != 0 && mem_read32(cr::at(c) + cr::out_of_play) == 0) mask |= 1u << (c / 4);
    return mask;
}
