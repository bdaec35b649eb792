#include "tests/game/whole_game/game_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/landscape/landscape_picture.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/game_state_region.h"
#include "game/main/landscape_name.h"
#include "game/main/main_loop_data.h"
#include "game/main/music_table.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/creature_ranking_page.h"
#include "game/menu_pages_a/display_page.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/option_labels.h"
#include "game/menu_pages_a/option_mode.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/sound_page.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_a/team_tallies_reset_page.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/further_option_pages.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/text_pages.h"
#include "game/sound/sb_state.h"
#include "game/system/packed_file.h"
#include "game/system/palette_fader_state.h"
#include "game/sound/sound_driver_strings.h"
#include "game/system/file_loader_strings.h"
#include "host/core/guest.h"
#include "host/core/process.h"
#include "programs/program_records.h"
#include "runtime/entries.h"
#include "tests/game/ai/ai_fixture.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_a/sound_page_fixture.h"
#include "tests/game/menu_pages_b/menu_scene_fixture.h"
#include "tests/game/menu_pages_b/option_page_tables.h"
#include "tests/game/menu_pages_b/round_game_data.h"
#include "tests/game/projectiles/projectiles_doubles.h"
#include "tests/game/turn/tool_slot_selectors.h"
#include "tests/game/sound/bank_files.h"
#include "tests/game/whole_game/game_disc.h"
#include "tests/game/whole_game/level_picture.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_memory.h"
#include "tests/support/le_builder.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_disc.h"

namespace {

using namespace game_image;

// The size of each start-up file, in the order the game loads them (the
// palette file twice).
constexpr u32 startup_file_sizes[startup_files::count] = {
    95040, 250880, 30720, 10240, 3840, 16128, 3840, 7104, 53760, 6400, 8320, 1024, 1024, 82944, 83968,
};

// Distinct bytes for each file, none of them 0.
std::string file_bytes(u32 name_at, u32 size) {
    std::string bytes(size, '\0');
    for (u32 i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + (name_at + i * 13) % 251);
    return bytes;
}

// The data files of the image, as write_game_image_data names them: each
// after the guest address of its name ("F" and four hex digits), the first
// file given a name kept.
struct game_file {
    std::string name;
    std::string bytes;
};
std::vector<game_file> files;

void add_file(u32 name_at, const std::string& bytes) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04X.DAT", name_at & 0xFFFF);
    for (const game_file& f : files)
        if (f.name == name) return;
    files.push_back({name, bytes});
    write_guest_string(name_at, name);
}

// The tones of each of the four sound banks the teams name.
using game_image::bank_names;
const char* const bank_tones[4][2] = {
    {"0.2 sine 500", "0.1 square 300"}, {"0.2 sine 500", ""}, {"0.2 sine 700", ""}, {"0.2 sine 900", ""}};

constexpr u32 music_entries = 19;

const char* const team_names[4] = {"ALPHA", "BETA", "GAMMA", "DELTA"};

// The settings the image starts with, and its built-in copy: four teams of
// four creatures each (team records 0-3, the match set-up's first four
// lines), played by the computer at level 0, each naming a bank, and the
// demonstration's four (records 16-19) the same; records 4-15 empty, as
// clear_team_record leaves a record (played by a person, health 100). As the
// team editor keeps them: an entry is named exactly when it is in use, and
// no two entries of records 0-15 share a name (each creature's name holds its
// record's number). Rounds of 5 minutes, two wins a match, no films.
void write_settings(u32 base) {
    namespace tr = team_record;
    const auto at = [base](u32 address) { return base + (address - settings_image::first); };
    for (u32 t = 0; t < tr::count; ++t) {
        const u32 record = at(tr::at(t));
        const bool named = t < 4 || t >= 16;
        for (u32 k = 0; k < tr::entries; ++k) {
            std::string name;
            if (named)
                name = k == 0 ? team_names[t % 4]
                              : std::string(team_names[t % 4]).substr(0, 3) + " " + std::to_string(t) + "-" +
                                    std::to_string(k);
            name.resize(tr::creature_name_length, ' ');
            write_guest_bytes(record + tr::entry(k), name);
            mem_write32(record + tr::in_use + 4 * k, named ? 1 : 0);
        }
        mem_write32(at(settings_image::team_control) + 4 * t, named ? 0 : 3);
        mem_write32(at(settings_image::team_start_health) + 4 * t, 100);
        mem_write32(at(team_picture_number::at(t)), t % 8);
        std::string bank = bank_names[t % 4];
        bank.resize(8, ' ');
        write_guest_bytes(at(bank_name_record::at(t)), bank);
    }
    namespace si = settings_image;
    const std::pair<u32, u32> options[] = {
        {si::replay_option, 1},
        {si::random_placement_option, 1},
        {si::round_clock_option, 1},
        {si::wins_option, 2},
        {si::round_time_option, 5},
        {si::turn_time_option, 30},
        {si::team_limit_option, 4},
        {si::music_volume_option, 5},
        {si::effects_volume_option, 10},
        {si::rate_level_option, 7},
        {si::mine_count_option, 4},
        {si::game_option_a44, 1},
        {si::crate_drop_option, 1},
        {si::wind_option, 1},
        {si::creature_switch_option, 1},
        {si::retreat_time_option, 3},
        {si::secondary_effects_option, 1},
        {si::crate_contents_option, 1},
        {si::mine_fuse_option, 4},
    };
    for (const auto& [address, value] : options) mem_write32(at(address), value);
    for (u32 tool = 0; tool < 21; ++tool) mem_write32(at(si::tool_amounts) + 4 * tool, tool == 0 ? 0xFFFFFFFFu : 3);
}

// The option pages' labels: each option's name, then its value field in
// characters 24-29. Page 5 (the button to page 8 its name only), page 41,
// page 42.
const char* const option_names[option_labels::count] = {
    "ROUNDS TO WIN",
    "ROUND TIME",
    "TURN TIME",
    "PLACING",
    "MINES",
    "REPLAYS",
    "ROUND CLOCK",
    "EXTRA TIME",
    "",
    "BIG BLASTS",
    "AUTO CAMERA",
    "TOOL 11 WAIT",
    "TOOL 10 WAIT",
    "TOOL 1 WAIT",
    "CRATES",
    "WIND",
    "CREATURE SWITCH",
    "RETREAT TIME",
    "PLACE NEAR",
    "SECONDARY EFFECTS",
    "FALL DAMAGE",
    "KEEP TOOLS",
    "CRATE CONTENTS",
    "DUD MINES",
    "MINE FUSE",
    "SAME LANDSCAPE",
    "PLAIN SCENERY",
};
constexpr u32 tallies_button = 8;

const char* const info_lines[2][text_pages::line_count] = {
    {"THE TEST COPY", "", "MADE BY THE TESTS:", "TEST IMAGES, SHORT FILMS,", "DATA AND A CD OF TONES.", "", "", "", "",
     "", ""},
    {"IT HOLDS NO SCENARIO", "THAT PLAYS.", "", "", "", "", "", "", "", "", ""},
};

// The menu's own texts of the image beyond write_menu_texts, in its text
// room, and the switch tables of the option pages and the sound page.
void write_menu_pages() {
    menu_scene::text_writer w(menu_text_room);
    // The team editor (page 3), the match set-up's team lines (page 10), the
    // options page (4) and the settings-file pages (12-14).
    menu_scene::write_first_page_texts(w);
    // Pages 5, 41 and 42: labels of 30 characters; page 8 from page 5.
    for (u32 k = 0; k < option_labels::count; ++k)
        mem_write32(option_labels::first + 4 * k,
                    w.add(k == tallies_button ? "CLEAR TEAM TALLIES" : menu_scene::padded(option_names[k], 30)));
    write_guest_string(game_options_page_texts::title, "GAME OPTIONS");
    write_guest_string(further_option_page_texts::page_41_title, "RULES");
    write_guest_string(further_option_page_texts::page_42_title, "MORE RULES");
    write_guest_string(team_tallies_reset_page::title, "CLEAR ALL TEAM TALLIES?");
    plant_option_page_tables();
    // Page 6: the name of 11 characters and the amount per tool.
    for (u32 t = 0; t < tool_item_labels::count; ++t)
        mem_write32(tool_item_labels::at(t), w.add(menu_scene::padded("TOOL " + std::to_string(t), 14)));
    write_guest_string(tool_amount_page_texts::title, "TOOLS");
    // Page 7: its labels and tables; the previews the music table's first
    // entries, entry 0 on the way back.
    plant_sound_page_tables();
    for (u32 i = 0; i < sound_page::sound_items; ++i)
        mem_write32(sound_page::sound_item_labels + 4 * i, w.add(sound_page_labels[i]));
    for (u32 k = 0; k < sound_page::preview_music_count; ++k) mem_write32(sound_page::preview_music_table + 4 * k, k);
    write_guest_string(sound_page::title, "SOUND");
    write_guest_string(menu_texts::bank_pattern, "C:\\SND\\*.BNK");
    // Page 9: the state in characters 24-26.
    const char* const display_labels[display_page::switch_items] = {"FILMS", "DISPLAY", "HAND OVER"};
    for (u32 i = 0; i < display_page::switch_items; ++i)
        mem_write32(display_page::display_item_labels + 4 * i, w.add(menu_scene::padded(display_labels[i], 27)));
    write_guest_string(display_page::title, "SCREEN");
    // Page 16: eight lines of 30 characters; pages 11 and 46.
    for (u32 r = 0; r < figure_row_texts::count; ++r)
        mem_write32(figure_row_texts::at(r), w.add(std::string(figure_row_texts::end, ' ')));
    write_guest_string(creature_ranking_texts::title, "RANKING");
    write_guest_string(creature_ranking_texts::heading, "CREATURE TEAM FIGURE");
    write_guest_string(text_pages::page_11_title, "INFO");
    write_guest_string(text_pages::page_46_title, "MORE INFO");
    for (u32 k = 0; k < text_pages::line_count; ++k) {
        mem_write32(text_pages::page_11_texts + 4 * k, w.add(info_lines[0][k]));
        mem_write32(text_pages::page_46_texts + 4 * k, w.add(info_lines[1][k]));
    }
    EXPECT_LE(w.end(), menu_text_room_end) << "the menu texts run past their room";
}

}  // namespace

void write_game_image_data() {
    files.clear();
    write_guest_string(main_strings::movie_path_variable, "KRANXCD");
    // The final line's format: five bytes lie before the packed files'
    // checksum message.
    write_guest_string(main_strings::final_message, final_format);
    for (u32 i = 0; i < startup_files::count; ++i) {
        const u32 name_at = startup_files::files[i].name;
        add_file(name_at, file_bytes(name_at, startup_file_sizes[i]));
    }
    landscape_fixtures::plant_scenery_game_folder(add_file);
    // The tables of the game's data and code the rounds read.
    projectiles_test::plant_sine_table();
    turn_fixtures::plant_tool_slot_selectors();
    ai_test::plant_code_words();
    ai_test::plant_switch_tables();
    ai_test::plant_arcsine_table();
    plant_team_bar_jump_table();
    // The creatures' animations: each action runs from its first frame to its
    // last, a throw or launch reaching its event frame on the way. (A table
    // of zeros ends every action in its first tick, before its event: no shot
    // ever leaves and the turn never ends.)
    round_game_data::plant_animation_rows();
    // The menu's texts and tables; the game starts with the menu open between
    // pages, page 1 next, and waits demo_idle_seconds on it.
    write_menu_texts();
    write_menu_pages();
    menu_scene::write_page_handler_table();
    menu_scene::write_scancode_table();
    mem_write32(game_options_block::menu_open_flag, 1);
    mem_write32(menu_state_block::page_id, 1);
    mem_write32(menu_state_block::slide_in, 0);
    mem_write32(menu_state_block::slide_offset, 168);
    mem_write32(menu_driver_words::demo_idle_seconds, demo_idle_seconds);
    // The screen starts at full brightness.
    mem_write32(krnx::palette_fader_state::level, 255);
    mem_write32(krnx::palette_fader_state::target, 255);
    mem_write32(krnx::palette_fader_state::entries, 256);
    // The music: the disc's tracks in turn, each played for its two seconds.
    for (u32 n = 0; n < music_entries; ++n) {
        mem_write32(music_table::at(n) + music_table::track, 2 + n % game_disc_track_count);
        mem_write32(music_table::at(n) + music_table::play_time, 100);
    }
    write_settings(settings_image::first);
    write_settings(default_settings::first);
    // The level directory, and the picture landscape's extensions, default
    // numbers and tables: gravity, friction and each CD track's play time.
    write_guest_string(level_file::search_pattern, level_picture::search_pattern);
    write_guest_string(level_file::entry_format, level_picture::entry_format);
    write_guest_string(krnx::landscape_extensions::first_scenery, "SC1");
    write_guest_string(krnx::landscape_extensions::second_scenery, "SC2");
    write_guest_string(krnx::landscape_extensions::picture, "PCX");
    write_guest_string(krnx::landscape_extensions::number_file, "NUM");
    write_guest_string(krnx::landscape_picture::default_numbers, "1 1 1 0 0 0");
    for (u32 i = 0; i < 3; ++i) mem_write32(krnx::landscape_physics::gravity_table + 4 * i, picture_gravity[i]);
    for (u32 i = 0; i < 3; ++i) mem_write32(krnx::landscape_physics::friction_table + 4 * i, picture_friction[i]);
    for (u32 t = 0; t < 14; ++t) mem_write32(krnx::landscape_physics::track_play_times + 4 * t, 100);
    write_guest_string(sb_state::sb_environment_name, "BLASTER");
    mem_write32(sb_state::sb_max_dsp_version, 0x302);
    write_guest_string(packed_file::magic_string, "PACK");
    mem_write32(packed_file::back_reference_mask, 0x7FFFFFFF);
    write_guest_string(packed_file::checksum_message, "checksum %08x, not %08x\n");
    write_guest_string(sound_driver_strings::bank_file_prefix, "C:\\SND\\");
    write_guest_string(sound_driver_strings::bank_file_suffix, ".BNK");
    namespace fl = file_loader_strings;
    write_guest_string(fl::read_mode, "rb");
    write_guest_string(fl::write_mode, "wb");
    write_guest_string(fl::cannot_open, "cannot open %s\n");
    write_guest_string(fl::cannot_open_header, "cannot read the header of %s\n");
    write_guest_string(fl::cannot_open_for_load, "cannot load %s\n");
    write_guest_string(fl::packed_too_large, "%s is too large\n");
    write_guest_string(fl::cannot_create, "cannot create %s\n");
    namespace sd = sound_driver_strings;
    write_guest_string(sd::no_dma_memory, "no memory for sound\n");
    write_guest_string(sd::dma_free_failed, "sound memory not freed\n");
    write_guest_string(sd::lock_failed, "lock failed\n");
    write_guest_string(sd::resampled_read_mode, "rb");
    write_guest_string(sd::resampled_cannot_open, "cannot open %s\n");
    write_guest_string(sd::no_sample_buffer_memory, "no memory for samples\n");
}

std::vector<u8> build_game_image() {
    return build_image_from_guest_data(write_game_image_data, game_image::code_base, game_image::data_base,
                                       game_image::image_end);
}

const program_record& game_image_record() {
    static char digest[41];
    static const program_record record = record_with_digest(krnx_program, build_game_image(), digest);
    return record;
}

void write_game_folder(const std::string& game) {
    write_game_files(game, build_game_image());
    make_test_disc(game, game + "/disc-tree", write_game_disc_tree, game_disc_tracks, "KRANX_GAME_DISC");
}

void write_game_files(const std::string& game, const std::vector<u8>& image) {
    make_folders(game + "/BIN");
    save_bytes(game + "/BIN/KRNX.EXE", image);
    for (const game_file& f : files) write_file(game + "/" + f.name, f.bytes);
    make_folders(game + "/SND");
    for (u32 b = 0; b < 4; ++b) {
        std::vector<std::vector<u8>> samples;
        for (const char* effects : bank_tones[b])
            if (*effects) samples.push_back(sox_tone(game + "/SND", effects));
        save_bytes(game + "/SND/" + bank_names[b] + ".BNK", bank_image(samples));
    }
    std::remove((game + "/SND/tone.raw").c_str());
}

void write_level_directory(const std::string& game) {
    const std::string levels = game + "/" + level_picture::folder;
    make_folders(levels);
    write_file(levels + "/" + level_picture::number_file, level_picture::numbers);
#if defined(_WIN32)
    // No ImageMagick runs under Wine: the picture is made before the run, on
    // the Linux side, by the same command.
    const std::string made = made_before_run("KRANX_LEVEL_PICTURE");
    if (made.empty()) return;
    save_bytes(levels + "/" + level_picture::picture_file, load_bytes(made + "/" + level_picture::picture_file));
#else
    // ImageMagick's PCX of the drawn BMP, beside the level directory.
    const std::string drawn = game + "/" + level_picture::drawn_file;
    save_bytes(drawn, level_picture::drawn_bmp());
    EXPECT_EQ(run_command("convert " + shell_quote(drawn) +
                          " pcx:" + shell_quote(levels + "/" + level_picture::picture_file)),
              0);
    std::remove(drawn.c_str());
#endif
}

bool start_game_run(const std::string& game, const std::string& save) {
    if (!start_program_run(game, save, game + "/KRANX.ISO")) return false;
    fake_clock_read_step = 250;
    return true;
}

u32 run_game_image() { return run_program(&game_image_record(), "C:\\BIN\\KRNX.EXE", ""); }

u32 game_tick_count() { return mem_read32(turn_state_block::game_tick_count); }

bool demonstration_round_started() {
    return mem_read32(menu_driver_words::quiet_flag) != 0 && mem_read32(turn_state_block::round_in_play) != 0 &&
           mem_read32(game_options_block::menu_open_flag) == 0;
}

bool demonstration_round_in_play() {
    return demonstration_round_started() && read_i32(game_options_block::preview_countdown) == 0 &&
           read_i32(krnx::palette_fader_state::level) == 255;
}

std::string game_state_digest() { return guest_sha1(game_state_region::first, game_state_region::size); }

fixed_start_time::fixed_start_time(u32 seconds)
    : on_time(rt_time, 0, [seconds](const recorded_call& call) {
          if (call.registers.eax) mem_write32(call.registers.eax, seconds);
          regs.eax = seconds;
      }) {}

round_tick_watch::round_tick_watch(behaviour each, bool demonstration, std::function<void()> every_tick)
    : each_(std::move(each)),
      demonstration_(demonstration),
      every_tick_(std::move(every_tick)),
      on_menu_tick_(krnx::menu_tick, {}, [this](const recorded_call&) {
          if (!round_start && mem_read32(turn_state_block::round_in_play) != 0 &&
              (mem_read32(menu_driver_words::quiet_flag) != 0) == demonstration_)
              round_start = game_tick_count();
          if (round_start) each_(game_tick_count() - round_start);
          if (every_tick_) every_tick_();
      }) {}
