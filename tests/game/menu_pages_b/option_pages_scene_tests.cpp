// The option and information pages as a user goes through them, on the
// menu scene's machine (tests/game/menu_pages_b/menu_scene_fixture.h): every
// row is the game's own, keys go through the keyboard controller, the
// pointer and buttons through the mouse driver, effects through the Sound
// Blaster driver and the CD track through the CD audio player into the
// sample ring, the display through the VGA. The game options, rules and
// further rules are stepped, tool amounts changed and the option mode typed
// in, the sound page's items heard (a bank of sox's tones, an Ogg track on
// an xorriso image), the display switched both ways, the ranking, the two
// text pages shown, and the settings saved: the file is the image with
// exactly the stepped words changed.
#include <cstdlib>
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/music_table.h"
#include "game/main/round_globals.h"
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
#include "game/menu_pages_b/further_option_pages.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/text_pages.h"
#include "game/creatures_text/entries.h"
#include "game/sound/sound_driver_state.h"
#include "game/system/directory_names.h"
#include "host/devices/mouse.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "host/dos/cd_audio.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/menu_pages_a/sound_page_fixture.h"
#include "tests/game/menu_pages_b/menu_scene_fixture.h"
#include "tests/game/menu_pages_b/option_page_tables.h"
#include "tests/game/sound/sound_scene_disc.h"
#include "tests/game/system/directory_entry.h"
#include "tests/player/ring_note.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/test_disc.h"

namespace {

using namespace krnx;
using namespace menu_scene;
namespace ms = menu_state_block;
namespace si = settings_image;
namespace tr = team_record;
namespace sds = sound_driver_state;

// BANKA: sample 1 a second of 1000 Hz at full scale, samples 3-5 (the
// effects volume's previews) 700 Hz; sample 0 is silence.
const std::vector<std::string> bank_a_tones = {
    "", "1 sine 1000 gain -n", "", "0.2 sine 700", "0.2 sine 700", "0.2 sine 700"};
constexpr double preview_frequency = 700;
constexpr u32 preview_music_entry = 5, leave_music_entry = 6;

// Page 5's items: turn time, round time, mines; 9 opens page 8, 12 goes
// back, 13 on to page 41.
constexpr u32 round_time_item = 2, turn_time_item = 3, mines_item = 5, to_page_41 = 13;
// Page 41 item 1 (a count), 13 on to page 42; page 42 item 3 (the five-way
// mine fuse), 6 back to page 4.
constexpr u32 to_page_42 = 13, page_42_back = 6;
// Page 4's items: 1 game options, 2 tools, 3 settings file, 4 sound, 5
// display, 6 back to page 1. Page 1's item 4 the options, 5 the text pages,
// 6 the ranking.
constexpr u32 hub_game = 1, hub_tools = 2, hub_file = 3, hub_sound = 4, hub_display = 5, hub_back = 6;
constexpr u32 first_options = 4, first_texts = 5, first_ranking = 6;
// Page 6: item t + 1 tool t, 19 back. Page 9: item 2 the display, 4 back.
constexpr u32 tools_back = 19, display_item = 2, display_back = 4;
constexpr char on_code[] = "KRANXY", off_code[] = "QWERTZ";
// The amounts of tools 20, 18 and 19 the option mode brings back.
constexpr i32 kept_20 = 5, kept_18 = 6, kept_19 = 7;

class option_pages_scene_test : public menu_scene_fixture {
protected:
    option_pages_scene_test() : menu_scene_fixture(bank_a_tones) {}

    // The CD: the sound scene's disc, its first audio track a 250-Hz tone.
    void make_game_files() override {
        cd_image = folders.game + "/KRANX.ISO";
        make_test_disc(folders.game, folders.root + "/disc", write_scene_disc_tree, scene_disc_tracks,
                       "KRANX_SOUND_SCENE");
    }

    void SetUp() override {
        menu_scene_fixture::SetUp();
        if (HasFatalFailure()) return;
        write_page_texts();
        // The settings the scene starts from: turn time and rounds off,
        // eight mines, a rule count at 3, the mine fuse at R, tool 2 at 9,
        // and two creatures with tallied matches.
        const struct {
            u32 address, value;
        } start[] = {{si::turn_time_option, 70}, {si::round_time_option, 35}, {si::mine_count_option, 8},
                     {page_41_words::at(0), 3},  {page_42_words::at(2), 4},   {si::tool_amounts + 4 * 2, 9}};
        for (const auto& s : start) put_word(defaults, s.address, s.value);
        put_text(defaults, tr::at(2) + tr::entry(0), padded("ALPHA", 16));
        put_text(defaults, tr::at(2) + tr::entry(1), padded("AXE", 16));
        put_text(defaults, tr::at(7) + tr::entry(0), padded("BETA", 16));
        put_text(defaults, tr::at(7) + tr::entry(3), padded("GRIT", 16));
        put_word(defaults, tr::at(2) + tr::sum_a + 4, 5);
        put_word(defaults, tr::at(2) + tr::rounds + 4, 2);
        put_word(defaults, tr::at(7) + tr::sum_a + 12, 500);
        put_word(defaults, tr::at(7) + tr::rounds + 12, 3);
        // Saved on the four mode-X pages: the display set up so at the start.
        put_word(defaults, si::display_option, 1);
        write_guest_bytes(default_settings::first, defaults.data(), si::size);
        write_guest_bytes(si::first, defaults.data(), si::size);
        mem_write32(frame_globals_block::display_flag, 1);
        mem_write32(game_options_block::mode_set_flag, 0);
        call(setup_display);
        // The bank position as the team editor leaves it; the option mode off.
        mem_write32(round_globals_block::file_list_position, static_cast<u32>(-1));
        mem_write32(round_globals_block::option_mode_word, 0);
    }

    // The texts, labels and switch tables of the pages the scene passes.
    void write_page_texts() {
        text_writer w(extra_texts);
        write_guest_string(menu_texts::editor_next, "NEXT");
        // Page 5, 41 and 42: labels of 30 characters, the value in 24-29.
        for (u32 k = 0; k < option_labels::count; ++k) {
            option_label[k] =
                w.add("OPTION " + std::string(1, static_cast<char>('A' + k)) + std::string(16, ' ') + "......");
            mem_write32(option_labels::first + 4 * k, option_label[k]);
        }
        write_guest_string(game_options_page_texts::title, "GAME");
        write_guest_string(further_option_page_texts::page_41_title, "RULES");
        write_guest_string(further_option_page_texts::page_42_title, "MORE");
        write_guest_string(team_tallies_reset_page::title, "CLEAR");
        plant_option_page_tables();
        // Page 6: a name of 11 characters and the amount field per tool, the
        // option mode's names, codes and kept amounts.
        for (u32 t = 0; t < tool_item_labels::count; ++t) {
            tool_label[t] = w.add(padded("TOOL " + std::to_string(t), 11) + "???");
            mem_write32(tool_item_labels::at(t), tool_label[t]);
        }
        const std::string names = "ROCKET     SPADE      LASER      DRILL      MAGNET     HAMMER     ";
        write_guest_bytes(option_tool_names::first, names.data(), static_cast<u32>(names.size()));
        write_guest_bytes(option_codes::on, on_code, 6);
        write_guest_bytes(option_codes::off, off_code, 6);
        mem_write32(saved_option_amounts::tool_20, kept_20);
        mem_write32(saved_option_amounts::tool_18, kept_18);
        mem_write32(saved_option_amounts::tool_19, kept_19);
        write_guest_string(tool_amount_page_texts::title, "TOOLS");
        // Page 7: its labels and tables; the preview music entry 1 plays the
        // CD's first audio track, entry 0 (on the way back) stops the CD.
        plant_sound_page();
        write_guest_string(menu_texts::bank_pattern, "C:\\SND\\*.BNK");
        mem_write32(sound_page::preview_music_table, leave_music_entry);
        mem_write32(sound_page::preview_music_table + 4, preview_music_entry);
        mem_write32(music_table::at(preview_music_entry) + music_table::track, 2);
        mem_write32(music_table::at(preview_music_entry) + music_table::play_time, 3000);
        mem_write32(music_table::at(leave_music_entry) + music_table::track, 0);
        // Page 9.
        const char* const display_labels[3] = {"MOVIES", "DISPLAY", "HAND OVER"};
        for (u32 i = 0; i < 3; ++i)
            mem_write32(display_page::display_item_labels + 4 * i, w.add(padded(display_labels[i], 24) + "???"));
        write_guest_string(display_page::title, "SCREEN");
        // Page 16: eight lines of 30 characters.
        for (u32 r = 0; r < figure_row_texts::count; ++r)
            mem_write32(figure_row_texts::at(r), w.add(std::string(30, '.')));
        write_guest_string(creature_ranking_texts::title, "RANKING");
        write_guest_string(creature_ranking_texts::heading, "NAME TEAM FIGURE");
        // Pages 11 and 46.
        write_guest_string(text_pages::page_11_title, "HELP");
        write_guest_string(text_pages::page_46_title, "MORE HELP");
        for (u32 k = 0; k < text_pages::line_count; ++k) {
            mem_write32(text_pages::page_11_texts + 4 * k, w.add("LINE A" + std::to_string(k)));
            mem_write32(text_pages::page_46_texts + 4 * k, w.add("LINE B" + std::to_string(k)));
        }
    }
    // The text drawn from (x, y) on in a bank of the font (1: the item under
    // the pointer): each capital and digit its glyph (spaces and other
    // characters not looked at).
    static bool shows_text(i32 x, i32 y, const std::string& text, u32 bank = 0) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (glyph_of(text[i]) != 0 && !shows_glyph(static_cast<u32>(x) + 10 * static_cast<u32>(i),
                                                       static_cast<u32>(y), bank, glyph_of(text[i])))
                return false;
        return true;
    }
    static bool shows_centred(i32 y, const std::string& text) {
        return shows_text(160 - 5 * static_cast<i32>(text.size()), y, text);
    }
    // The item's own text as the page shows it.
    static std::string item_label(u32 item) { return read_guest_string(item_text(item)); }

    // A click on an item, then the page's label field: characters from `at` on.
    std::string step(u32 item, u32 buttons, u32 at) {
        click_on(item, buttons);
        return item_label(item).substr(at);
    }
    // The ring from frame `from` on once it holds `frames` more.
    std::vector<i16> heard(u32 from, u32 frames) {
        passes_until([from, frames] { return sample_ring.write - from >= frames; }, 200, "ring");
        std::vector<i16> left = ring_left(from);
        left.resize(frames);
        return left;
    }
    double note_of(const std::vector<i16>& left) { return low_note_frequency(folders.root, left); }
    static bool chained() { return (vga.sequencer[4] & 8) != 0; }

    u32 option_label[option_labels::count] = {};
    u32 tool_label[tool_item_labels::count] = {};
};

TEST_F(option_pages_scene_test, options_rules_tools_sound_and_display_are_stepped_heard_shown_and_saved) {
    std::vector<u8> expected = defaults;
    const auto expect_word = [&expected](u32 address, i32 value) {
        EXPECT_EQ(read_i32(address), value) << std::hex << address;
        put_word(expected, address, static_cast<u32>(value));
    };

    // 1. Page 1, its item 4: the options hub; item 1: the game options,
    // each value in its label.
    until_page(1);
    go(first_options, 4);
    go(hub_game, 5);
    EXPECT_EQ(item_label(turn_time_item).substr(27), "OFF");
    EXPECT_EQ(item_label(round_time_item).substr(27), "OFF");
    EXPECT_EQ(item_label(mines_item).substr(27), "  8");
    EXPECT_TRUE(shows_text(item_left(1), item_top(1), "OPTION A")) << "the first label on the page";

    // 2. Turn time 70 -> 10 (turn length 500), round time 35 -> 5, mines
    // 8 -> 0, each with a left click, the new value on the page.
    EXPECT_EQ(step(turn_time_item, 1, 27), " 10");
    expect_word(si::turn_time_option, 10);
    EXPECT_EQ(read_i32(turn_state_block::turn_length), 500);
    EXPECT_TRUE(shows_text(item_left(turn_time_item) + 270, item_top(turn_time_item), " 10", 1)) << "hovered";
    EXPECT_EQ(step(round_time_item, 1, 27), "  5");
    expect_word(si::round_time_option, 5);
    EXPECT_EQ(step(mines_item, 1, 27), "OFF");
    expect_word(si::mine_count_option, 0);
    EXPECT_TRUE(shows_text(item_left(mines_item) + 270, item_top(mines_item), "OFF", 1)) << "hovered";

    // 3. On to page 41: its first count 3 -> 0; on to page 42: the mine
    // fuse R -> OFF (4 + 1 wraps to 0); back to the hub.
    go(to_page_41, 41);
    EXPECT_EQ(item_label(1).substr(27), "  3");
    EXPECT_EQ(step(1, 1, 27), "OFF");
    expect_word(page_41_words::at(0), 0);
    go(to_page_42, 42);
    EXPECT_EQ(item_label(3).substr(27), "  R");
    EXPECT_EQ(step(3, 1, 27), "OFF");
    expect_word(page_42_words::at(2), 0);
    go(page_42_back, 4);

    // 4. Page 6: tool 2 from 9 to ON.
    go(hub_tools, 6);
    EXPECT_EQ(item_label(3), "TOOL 2       9");
    EXPECT_EQ(step(3, 1, 11), " ON");
    expect_word(si::tool_amounts + 4 * 2, -1);
    // The on code typed through the keyboard: the mode on, tools 20, 18 and
    // 19 in the places of 3, 5 and 9 under their names with the kept
    // amounts, the page drawn again.
    type(on_code);
    passes_until([] { return mem_read32(round_globals_block::option_mode_word) != 0; }, 20, "the option mode");
    EXPECT_EQ(item_label(4), "LASER        5");
    EXPECT_EQ(item_label(6), "ROCKET       6");
    EXPECT_EQ(item_label(10), "MAGNET       7");
    EXPECT_TRUE(shows_text(item_left(4), item_top(4), "LASER        5"));
    expect_word(si::tool_amounts + 4 * 20, kept_20);
    expect_word(si::tool_amounts + 4 * 18, kept_18);
    expect_word(si::tool_amounts + 4 * 19, kept_19);
    // Tool 20 stepped through item 4: 5 -> 6; tool 3 stays as it was.
    EXPECT_EQ(step(4, 1, 11), "  6");
    expect_word(si::tool_amounts + 4 * 20, kept_20 + 1);
    EXPECT_EQ(read_i32(si::tool_amounts + 4 * 3), 3);
    go(tools_back, 4);

    // 5. Page 7: the effects volume 10 -> 5 with five right clicks, each
    // playing sample 3, 4 or 5 (700 Hz), the last at volume 127.
    go(hub_sound, 7);
    for (u32 k = 0; k < 4; ++k) step(effects_item, 2, 22);
    const u32 before_effect = sample_ring.write;
    EXPECT_EQ(step(effects_item, 2, 22), " 5");
    expect_word(si::effects_volume_option, 5);
    {
        const u32 voice = mem_read32(sds::last_voice);
        EXPECT_EQ(read_i32(voice_table::at(voice_table::volume, voice)), 127);
        const std::vector<i16> left = heard(before_effect, mix_rate / 6);
        EXPECT_NEAR(note_of(left), preview_frequency, 25);
        EXPECT_GT(peak(left), 1000);
    }
    const u32 before_sample = sample_ring.write;
    // The sample item stepped once: sample 1, a second of 1000 Hz, heard.
    EXPECT_EQ(step(sample_item, 1, 18), "68   1");
    {
        const std::vector<i16> left = heard(before_sample, mix_rate / 2);
        EXPECT_NEAR(note_of(std::vector<i16>(left.begin() + mix_rate / 10, left.end())), 1000, 30);
        EXPECT_GT(peak(left), 2000);
        EXPECT_LT(peak(left), 20000) << "at volume 127 of 255";
    }

    // 6. The rate level 10 -> 0 (10 + 1 wraps): the card at 5000 Hz, time
    // constant 56, blocks of 71 frames; sample 1 again (stepped down to the
    // silent sample 0 and back up) still 1000 Hz.
    EXPECT_EQ(step(rate_item, 1, 22), " 0");
    expect_word(si::rate_level_option, 0);
    EXPECT_EQ(mem_read32(sds::sb_time_constant), 56u);
    EXPECT_EQ(mem_read32(sds::block_frames), 71u);
    EXPECT_EQ(mem_read32(sds::output_rate), 5000u);
    step(sample_item, 2, 22);
    const u32 before_slow = sample_ring.write;
    EXPECT_EQ(step(sample_item, 1, 22), " 1");
    {
        const std::vector<i16> left = heard(before_slow, mix_rate / 2);
        EXPECT_NEAR(note_of(std::vector<i16>(left.begin() + mix_rate / 10, left.end())), 1000, 30);
        EXPECT_GT(peak(left), 2000);
    }

    // 7. The bank item from position -1: file 0 of the scan loaded into
    // sample buffer 0, its hash cleared so that the match loads the teams'
    // own banks again, its name on the label.
    mem_write32(sds::bank_name_hashes, 0x1234);
    click_on(bank_item);
    EXPECT_EQ(read_i32(round_globals_block::file_list_position), 0);
    EXPECT_EQ(mem_read32(sds::bank_name_hashes), 0u);
    {
        const std::string name = directory_entry_name(0);
        const std::vector<u8> file = load_bytes(folders.game + "/SND/" + name + ".BNK");
        ASSERT_FALSE(file.empty()) << name;
        EXPECT_TRUE(read_guest_bytes(mem_read32(sds::sample_buffer_table), static_cast<u32>(file.size())) == file)
            << name;
        EXPECT_EQ(sound_label(bank_item).substr(16), std::string(8 - name.size(), ' ') + name);
    }

    // 8. The music item: preview 1, the CD's first audio track (250 Hz) in
    // the ring at the music volume, once the effects have ended; the way
    // back stops it.
    passes_until(
        [] {
            for (u32 v = 0; v < voice_table::count; ++v)
                if (mem_read32(voice_table::at(voice_table::position, v)) != 0) return false;
            return true;
        },
        100, "the effects ended");
    EXPECT_EQ(step(track_item, 1, 18), "16   1");
    EXPECT_EQ(cd_audio.play_start_sector, cd_table.tracks[2].start_sector);
    {
        for (u32 i = 0; i < 20; ++i) pass();  // the volume faded in
        const std::vector<i16> left = heard(sample_ring.write, mix_rate / 2);
        EXPECT_NEAR(note_of(left), 250, 10);
        EXPECT_GT(peak(left), 2000);
    }
    go(back_item, 4);
    {
        for (u32 i = 0; i < 5; ++i) pass();
        const std::vector<i16> left = heard(sample_ring.write, mix_rate / 10);
        EXPECT_EQ(peak(left), 0) << "entry 0 stopped the CD";
    }

    // 9. Page 9: the display switched from the four mode-X pages to mode
    // 13h and back, the menu on the screen each time.
    go(hub_display, 9);
    EXPECT_FALSE(chained()) << "mode X";
    EXPECT_EQ(title_rows_wrong(), 0u) << "mode X";
    EXPECT_EQ(item_label(display_item).substr(24), " ON");
    click_on(display_item);
    EXPECT_EQ(mem_read32(frame_globals_block::display_flag), 0u);
    EXPECT_TRUE(chained()) << "mode 13h";
    EXPECT_EQ(item_label(display_item).substr(24), "OFF");
    pass();
    EXPECT_EQ(title_rows_wrong(), 0u) << "mode 13h";
    click_on(display_item);
    EXPECT_EQ(mem_read32(frame_globals_block::display_flag), 1u);
    EXPECT_FALSE(chained()) << "mode X again";
    EXPECT_EQ(item_label(display_item).substr(24), " ON");
    pass();
    EXPECT_EQ(title_rows_wrong(), 0u) << "mode X again";
    go(display_back, 4);
    go(hub_back, 1);

    // 10. Page 1 item 6: the ranking, best first (500 x 100 / 3 capped at
    // 9999, then 5 x 100 / 2), then the slots without a figure.
    go(first_ranking, 16);
    const auto line = [](u32 r) { return read_guest_string(mem_read32(figure_row_texts::at(r))); };
    const std::string first = padded("GRIT", 16) + "." + padded("BETA", 8) + " 9999",
                      second = padded("AXE", 16) + "." + padded("ALPHA", 8) + "  250";
    EXPECT_EQ(line(0), first);
    EXPECT_EQ(line(1), second);
    for (u32 r = 2; r < figure_row_texts::count; ++r)
        EXPECT_EQ(line(r), std::string(16, '-') + "." + std::string(8, '-') + "    0") << r;
    EXPECT_TRUE(shows_centred(42, first));
    EXPECT_TRUE(shows_centred(54, second));
    go(1, 1);

    // 11. Page 1 item 5: page 11 and, through its item, page 46, each with
    // its eleven lines; page 46's item back to page 1.
    go(first_texts, 11);
    EXPECT_TRUE(shows_centred(0, "HELP"));
    EXPECT_TRUE(shows_centred(18 + 12 * 10, "LINE A10"));
    go(1, 46);
    EXPECT_TRUE(shows_centred(0, "MORE HELP"));
    EXPECT_TRUE(shows_centred(18, "LINE B0"));
    go(1, 1);

    // 12. Pages 4, 12 and 14: saved. The file is the starting image with the
    // stepped words changed and nothing else.
    go(first_options, 4);
    go(hub_file, 12);
    go(1, 14);
    click_on(1);
    passes_until([this] { return ::file_exists(saved_path()); }, 20, "the settings file");
    expect_saved_file(expected);
    EXPECT_TRUE(read_guest_bytes(si::first, si::size) == expected) << "the image as saved";
}

}  // namespace
