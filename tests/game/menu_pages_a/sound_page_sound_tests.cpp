// The sound page's previews over the real neighbours: the bank item walks
// the real directory scan of bank files made from sox's samples and loads
// each through the real sound bank loader into sample buffer 0; the music
// item starts the real play_music on a disc made by xorriso whose audio
// track oggenc made, heard in the sample ring, and the way back stops it.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/link/clock_freeze_stack.h"
#include "game/main/game_options.h"
#include "game/main/music_table.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/sound/entries.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "game/sound/sound_driver_strings.h"
#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "game/system/file_loader_strings.h"
#include "game/system/packed_file.h"
#include "host/dos/cd_audio.h"
#include "tests/game/main/music_cd.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_a/sound_page_fixture.h"
#include "tests/game/sound/bank_files.h"
#include "tests/game/system/directory_entry.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/runtime_doubles.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace sds = sound_driver_state;

// The guest address the test gives to sample buffer 0, through the first entry of
// sample_buffer_table.
constexpr u32 sample_buffer = 0x1000000;
// Entries of the music table: the first one plays track 2, and the other has track 0, which stops
// the CD.
constexpr u32 preview_entry = 5, leave_entry = 6;

// The banks on C:\SND, with the samples of each.
const std::map<std::string, std::vector<std::string>> bank_tones{
    {"ALPHA", {"0.05 sine 440", "0.02 square 1000"}},
    {"BRAVO", {"0.03 sine 300"}},
    {"CHARLIE", {"0.01 sine 2000"}},
};
const tone_spec music_tone{44100, 2, 440, 660, 0.5};

// The bank files and the disc are made once for the suite and shared; the guest memory, doubles
// and open page are new for each test. Tests drive page 7 through click() and compare guest memory
// and mixed sound with the files on disk.
class sound_page_sound_test : public menu_fixture {
protected:
    static void SetUpTestSuite() {
        folders = std::make_unique<temp_folders>();
        make_folders(folders->game + "/SND");
        for (const auto& [name, tones] : bank_tones) {
            std::vector<std::vector<u8>> samples;
            for (const std::string& effects : tones) samples.push_back(sox_tone(folders->root, effects));
            // Kept under the bare name, without .BNK, because that is how the scanned directory
            // entries are looked up later.
            images[name] = bank_image(samples);
            save_bytes(folders->game + "/SND/" + name + ".BNK", images[name]);
        }
        // The ISO carries just a small data tree. The audio is a separate file beside it,
        // KRANX1.OGG, which the music test hears as track 2.
        const std::string tree = folders->root + "/disc-tree";
        make_folders(tree + "/FMV");
        write_file(tree + "/FMV/README.TXT", "films");
        make_iso_xorriso(tree, folders->game + "/KRANX.ISO", "deep_paths:long_paths");
        make_tone_ogg(folders->game + "/KRANX1.OGG", music_tone);
    }
    static void TearDownTestSuite() {
        images.clear();
        folders.reset();
    }
    // The page is opened last, because opening it scans the directory: the pattern, tables and
    // strings have to be in guest memory by then.
    void SetUp() override {
        menu_fixture::SetUp();
        start_music_cd(folders->game, folders->save);
        plant_sound_page();
        write_guest_string(menu_texts::bank_pattern, "C:\\SND\\*.BNK");
        write_guest_string(file_loader_strings::read_mode, "rb");
        write_guest_string(packed_file::magic_string, "PACK");
        mem_write32(packed_file::back_reference_mask, 0x7FFFFFFF);
        // Prefix, entry name and suffix make the path to load, such as C:\SND\ALPHA.BNK, so the
        // prefix must name the same folder as the scan pattern.
        write_guest_string(sound_driver_strings::bank_file_prefix, "C:\\SND\\");
        write_guest_string(sound_driver_strings::bank_file_suffix, ".BNK");
        mem_write32(sds::sample_buffer_table, sample_buffer);
        mem_write32(sb_state::sb_in_use, 0x220);
        // -1 means no bank chosen yet; a step forward from it lands on file 0.
        mem_write32(round_globals_block::file_list_position, static_cast<u32>(-1));
        mem_write32(game_options_block::menu_open_flag, 1);
        mem_write32(settings_image::music_volume_option, 10);
        // Has to follow plant_sound_page, which fills this table with 100 + k. Index 1 is where
        // the first click on the music item arrives, and index 0 is the entry used on the way
        // back.
        mem_write32(sound_page::preview_music_table + 4, preview_entry);
        mem_write32(sound_page::preview_music_table, leave_entry);
        mem_write32(music_table::at(preview_entry) + music_table::track, 2);
        mem_write32(music_table::at(preview_entry) + music_table::play_time, 3000);
        mem_write32(music_table::at(leave_entry) + music_table::track, 0);
        mem_write32(turn_state_block::game_tick_count, 100);
        ASSERT_TRUE(call_guest(krnx::open_page_7));
    }
    // The CD is taken down before the fixture it was set up on.
    void TearDown() override {
        end_music_cd();
        menu_fixture::TearDown();
    }
    // Both buttons up for a tick, then a press on the item.
    void click(u32 item, bool left = true) {
        // Without this released tick a second click would reach the page as a button still held
        // down from the first.
        run_handler(krnx::run_page_7, tick++, 0, 0, 0);
        run_handler(krnx::run_page_7, tick++, item, left ? 1 : 0, left ? 0 : 2);
    }
    // Needs a chosen bank: at position -1 there is no entry to name.
    static std::string chosen_name() {
        return directory_entry_name(mem_read32(round_globals_block::file_list_position));
    }

    static std::unique_ptr<temp_folders> folders;
    static std::map<std::string, std::vector<u8>> images;
    stream_doubles streams;
    message_doubles messages;
    // Recorded instead of played, so no effect gets mixed into the CD sound that the music test
    // compares.
    recording_double effect{krnx::play_sound};
    recording_double retrace{krnx::wait_retrace};
    u32 tick = 1000;
};
std::unique_ptr<temp_folders> sound_page_sound_test::folders;
std::map<std::string, std::vector<u8>> sound_page_sound_test::images;

// The left button steps forward and the right one back, wrapping around the three files: -1 goes
// to 0 or to 2, and 2 goes on to 0.
TEST_F(sound_page_sound_test, the_bank_item_loads_the_files_of_the_real_scan_into_sample_buffer_0) {
    // Three already, before any click: the scan was made when the page opened.
    ASSERT_EQ(mem_read32(directory_names::directory_count), 3u);
    struct bank_case {
        const char* name;
        i32 from;
        bool left;
        i32 to;
    };
    const bank_case cases[] = {
        {"from -1 left: the first file", -1, true, 0},
        {"from -1 right: the last file", -1, false, 2},
        {"on from the last: the first again", 2, true, 0},
        {"on", 0, true, 1},
    };
    for (const bank_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(round_globals_block::file_list_position, static_cast<u32>(c.from));
        // Planted non-zero, so the 0 checked below must come from the preview.
        mem_write32(sds::bank_name_hashes, 0x1234);
        // Wipes the bank of the case before. The first and third cases choose the same file, so
        // old bytes could otherwise pass for a new load.
        fill_guest_memory(0xEE, sample_buffer, 4096);
        click(bank_item, c.left);
        ASSERT_EQ(static_cast<i32>(mem_read32(round_globals_block::file_list_position)), c.to);
        const std::string name = chosen_name();
        // Checked first because at() throws on a name that is not in the map.
        ASSERT_EQ(images.count(name), 1u) << name;
        const std::vector<u8>& image = images.at(name);
        // The buffer holds the bank file as it is on disk, byte for byte.
        EXPECT_EQ(read_guest_bytes(sample_buffer, static_cast<u32>(image.size())), image);
        EXPECT_EQ(mem_read32(sds::bank_name_hashes), 0u) << "the match's next set-up reloads buffer 0";
        // The name is set to the right in its eight characters: BRAVO gets three spaces in front
        // and CHARLIE one.
        EXPECT_EQ(sound_label(bank_item).substr(16), std::string(8 - name.size(), ' ') + name);
        EXPECT_EQ(mem_read32(clock_freeze_stack::depth), 0u);
    }
    // Over all four loads the loader never reached its exit.
    EXPECT_EQ(messages.exit.count(), 0u);
}

// The click moves the index from 0 to 1, whose table entry 5 has track 2; the way back plays the
// index 0 entry, whose track 0 halts the CD.
TEST_F(sound_page_sound_test, the_music_item_plays_its_track_from_the_disc_and_the_way_back_stops_it) {
    click(track_item);
    EXPECT_EQ(mem_read32(sound_page::preview_music_index), 1u);
    // 16, the largest value, stands in characters 18-19, and the index fills 22-23 from the right,
    // as a space and a 1.
    EXPECT_EQ(sound_label(track_item), "MUSIC             16   1");
    EXPECT_EQ(mem_read32(game_options_block::current_music_entry), preview_entry);
    EXPECT_EQ(mem_read32(clock_freeze_stack::depth), 0u);
    EXPECT_EQ(cd_audio.play_start_sector, cd_table.tracks[2].start_sector);
    // Heard at the volume faded in to (248: 10 x 255 / 10 in steps of 8), a
    // frame late.
    const std::vector<i16> heard = mix_frames(4097);
    // Steps of 8 can't land on 255: 31 of them make 248 and one more would pass it, so the track
    // is compared at 248.
    EXPECT_EQ(frames_unlike(std::vector<i16>(heard.begin() + 2, heard.end()), folders->game + "/KRANX1.OGG", 0, 248),
              0u);

    click(back_item);
    EXPECT_EQ(mem_read32(ms::page_id), 4u);
    // The first four values, two stereo frames, are left out of the silence check, as the end of
    // the music may still be in them.
    const std::vector<i16> after = mix_frames(4096);
    EXPECT_TRUE(std::all_of(after.begin() + 4, after.end(), [](i16 v) { return v == 0; })) << "entry 0 halts the CD";
}

}  // namespace
