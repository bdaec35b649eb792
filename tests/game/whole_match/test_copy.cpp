/*
 * Builds the match image in guest memory and the folder a run plays from. write_match_image_data
 * lays the match's films, texts and settings over the whole game's data, and build_match_image
 * makes the program file from that. The same build feeds both BIN/KRNX.EXE and the digest in
 * match_game_record, so the two agree. write_test_copy runs the file side in order: the tone, the
 * game files, ALPHA's bank, then the disc, whose callback reads the tone from copy_tone.
 */
#include "tests/game/whole_match/test_copy.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/link/link_setup_messages.h"
#include "game/main/movie_table.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/match_pages.h"
#include "host/core/guest.h"
#include "programs/program_records.h"
#include "tests/game/menu_pages_b/match_pages_support.h"
#include "tests/game/sound/bank_files.h"
#include "tests/game/whole_game/game_disc.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/player/intros/intro_movies.h"
#include "tests/player/player_image.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_memory.h"
#include "tests/support/le_builder.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_disc.h"

namespace {

using namespace test_copy;
namespace si = settings_image;
namespace tr = team_record;

// The settings of the match, in the live image and in its built-in copy.
void write_match_settings(u32 base) {
    // Moves a live settings address to the same offset in the block at `base`: si::first + 12
    // becomes base + 12. With base equal to si::first it changes nothing.
    const auto at = [base](u32 address) { return base + (address - si::first); };
    // ALPHA and BETA: one creature each, the other three lines blank and out
    // of use, as the team editor leaves a line emptied.
    for (u32 t = 0; t < 2; ++t)
        for (u32 k = 2; k < tr::entries; ++k) {
            // k starts at 2 because entry 1 is the one creature that each team keeps. Name and
            // in-use word are cleared together, so that no line is blank yet still in use.
            write_guest_bytes(at(tr::at(t) + tr::entry(k)), std::string(tr::creature_name_length, ' '));
            mem_write32(at(tr::at(t) + tr::in_use + 4 * k), 0);
        }
    mem_write32(at(si::team_control) + 4 * keyboard_team, person_control);
    mem_write32(at(si::team_control) + 4 * computer_team, 0);
    mem_write32(at(si::team_start_health) + 4 * keyboard_team, static_cast<u32>(start_health));
    mem_write32(at(si::team_start_health) + 4 * computer_team, static_cast<u32>(computer_start_health));
    const std::pair<u32, u32> options[] = {
        {si::round_time_option, round_minutes},
        {si::wins_option, wins_to_match},
        {si::turn_time_option, turn_seconds},
        {si::movie_option, 1},
        {si::extra_time_option, 0},
        {si::mine_count_option, 0},
        {si::crate_drop_option, 0},
    };
    for (const auto& [address, value] : options) mem_write32(at(address), value);
}

#if defined(_WIN32)
// The intros' tone, made before the run.
std::string tone_made_before_run() {
    const std::string made = made_before_run("KRANX_TEST_COPY");
    // An empty path passes through intro_tone as an empty tone, which write_test_copy then reports
    // as a failure.
    return made.empty() ? "" : made + "/tone.raw";
}
#endif

// Held here because write_copy_disc is given only the tree's path. write_test_copy has to fill it
// before make_test_disc runs.
std::vector<u8> copy_tone;

// A bank of `count` samples that all play the same bytes: both offset tables
// name the one sample for every entry up to `count`, the rest empty.
std::vector<u8> shared_sample_bank(const std::vector<u8>& sample, u32 count) {
    // Two tables of 256 four-byte offsets take the first 2048 bytes; the sample follows, and
    // offset 0 means its first byte.
    std::vector<u8> image(2048, 0);
    const auto put = [&image](u32 at, u32 value) {
        // Low byte first, whatever the byte order of the host.
        for (u32 k = 0; k < 4; ++k) image[at + k] = static_cast<u8>(value >> (8 * k));
    };
    const u32 length = static_cast<u32>(sample.size());
    for (u32 n = 0; n < 256; ++n) {
        // The first table holds starts, the second ends. For a 1000-byte sample and a count of 3,
        // entries 0 to 2 run from 0 to 1000, while entry 3 onwards runs from 1000 to 1000 and so
        // holds nothing.
        put(4 * n, n < count ? 0 : length);
        put(1024 + 4 * n, length);
    }
    image.insert(image.end(), sample.begin(), sample.end());
    return image;
}

// The CD's tree over the copy's tone, for make_test_disc.
void write_copy_disc(const std::string& tree) { write_copy_disc_tree(tree, copy_tone); }

}  // namespace

void write_copy_disc_tree(const std::string& tree, const std::vector<u8>& tone) {
    make_folders(tree + "/FMV");
    save_bytes(tree + "/FMV/ZUZI.EXE", build_player_image());
    // The same pictures and tone serve both films; only the hold differs. 0.4 s of pictures and 5
    // s held make LOGO2's 5.4 s, against 2.4 s with the default hold.
    save_bytes(tree + "/FMV/LOGO2.AVI", make_first_intro(tone, test_copy::logo_held_seconds).file.bytes);
    save_bytes(tree + "/FMV/" + match_film + ".AVI", make_first_intro(tone).file.bytes);
}

void write_match_image_data() {
    // Has to come first: the writes below replace parts of what it leaves, such as the settings of
    // the first two teams.
    write_game_image_data();
    // The films: every entry names the match film; the player's command line.
    write_guest_string(match_film_name, match_film);
    // Each entry gets the address of the one string, so whichever film the game picks, it plays
    // this one.
    for (u32 n = 0; n < movie_table::count; ++n) mem_write32(movie_table::at(n), match_film_name);
    // With "D:" and "MATCH" this gives D:\FMV\MATCH.AVI, the place where write_copy_disc_tree puts
    // the film.
    write_guest_string(movie_table::path_format, "%s\\FMV\\%s.AVI");
    write_guest_string(movie_table::second_format, player_second_argument);
    write_guest_string(movie_table::option_mode_x, "/modex");
    write_guest_string(movie_table::option_b, player_option_b);
    write_guest_string(movie_table::option_a, player_option_a);
    write_guest_string(movie_table::player_name, player_program);
    // The environment variable that names the settings file (the host's
    // environment gives C:\KRANX.CFG, in the save folder).
    write_guest_string(link_setup_messages::settings_variable, settings_variable);
    // The in-game menu and the result pages.
    namespace tx = match_page_texts;
    const std::pair<u32, const char*> page_texts[] = {
        {tx::round_over_title, "ROUND OVER"}, {tx::time_up_line, "TIME IS UP"},
        {tx::extra_time_item, "EXTRA TIME"},  {tx::next_round_item, "NEXT ROUND"},
        {tx::round_title, "ROUND 00"},        {tx::time_up_round_title, "ROUND 00"},
        {tx::tied_match_title, "A TIE"},      {tx::match_title, "MATCH OVER"},
        {tx::awards_title, "AWARDS"},         {tx::save_item, "SAVE"},
        {tx::in_game_title, "PAUSED"},        {tx::new_round_item, "NEW ROUND"},
        {tx::resume_item, "PLAY ON"},         {tx::leave_item, "LEAVE"},
    };
    for (const auto& [address, text] : page_texts) write_guest_string(address, text);
    const char* const headings[] = {"DAMAGE BALANCE", "BEST TURN", "MOST KILLS", "LEAST DAMAGE"};
    for (u32 k = 0; k < 4; ++k) write_guest_string(match_awards::heading_texts[k], headings[k]);
    plant_match_awards_tables();
    plant_team_line_templates();
    write_match_settings(si::first);
    write_match_settings(default_settings::first);
}

std::vector<u8> build_match_image() {
    return build_image_from_guest_data(write_match_image_data, game_image::code_base, game_image::data_base,
                                       game_image::image_end);
}

const program_record& match_game_record() {
    // Buffer and record are both static, so the image is built for its digest only on the first
    // call and the returned reference stays valid.
    static char digest[41];
    static const program_record record = record_with_digest(krnx_program, build_match_image(), digest);
    return record;
}

const program_record& match_player_record() { return player_image_record(); }

std::vector<u8> intro_tone(const std::string& raw) {
    if (raw.empty()) return {};
#if !defined(_WIN32)
    // A raw file that is already there is used as it is; the command runs only when it is missing.
    if (!file_exists(raw) && run_command(intro_tone_command(raw)) != 0) return {};
#endif
    // An empty vector stands for failure, so callers need to check the size.
    return file_exists(raw) ? load_bytes(raw) : std::vector<u8>{};
}

bool write_test_copy(const std::string& folder) {
    make_folders(folder);
#if defined(_WIN32)
    copy_tone = intro_tone(tone_made_before_run());
#else
    copy_tone = intro_tone(folder + "/tone.raw");
    // Its bytes are in copy_tone by now, and the raw file is no part of the copy.
    std::remove((folder + "/tone.raw").c_str());
#endif
    // The films need intro_record_sound bytes for every frame. The exact size is asked for, so
    // this catches an empty tone as well as one cut short.
    if (copy_tone.size() != intro_movie::frames * intro_record_sound) {
        std::fprintf(stderr, "the intros' tone could not be made\n");
        return false;
    }
    write_game_files(folder, build_match_image());
    // ALPHA's bank: every effect a second of 1000 Hz at full scale.
    const std::vector<u8> effect = sox_tone(folder + "/SND", effect_tone);
    // Saved after write_game_files, so that this bank is the one left under the name.
    save_bytes(folder + "/SND/SCENEA.BNK", shared_sample_bank(effect, effect_samples));
    std::remove((folder + "/SND/tone.raw").c_str());
    // write_copy_disc fills disc-tree during this call, from the tone loaded above.
    make_test_disc(folder, folder + "/disc-tree", write_copy_disc, game_disc_tracks, "KRANX_TEST_COPY");
    // Success is judged by what is on the disk: the CD image, made last, and the game's program.
    const bool made = file_exists(folder + "/KRANX.ISO") && file_exists(folder + "/BIN/KRNX.EXE");
    if (!made) std::fprintf(stderr, "the copy in %s is incomplete\n", folder.c_str());
    return made;
}
