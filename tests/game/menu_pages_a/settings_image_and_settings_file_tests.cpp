// The settings file through the DOS layer and the save folder, with the real
// file loader and saver: a short file over the defaults, the exact round
// trip, what no file leaves alone, files too large for the image refused, the
// settings applied (volume, rate, display) with words of any value, and a
// reset that switches the display on the real VGA.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/link/clock_freeze_stack.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/file_loader_strings.h"
#include "game/system/packed_file.h"
#include "host/devices/vga.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_memory.h"
#include "tests/support/packer.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/shell_commands.h"
#include "tests/support/timed_game_fixture.h"
#include "tests/game/menu_pages_a/settings_file_fixture.h"

namespace {

using namespace krnx;
using namespace settings_file_fixture;

// Loading lays the file over the defaults, not over the live image: bytes 0 to 99 come from the
// file and the rest from default_settings, with nothing of the earlier image left.
TEST_F(settings_file_test, a_short_file_changes_only_its_bytes_of_the_defaults) {
    // The seed sets the sources apart: byte 0 is 31 in the defaults (seed 1), 62 in the live image
    // (seed 2) and 93 in this file (seed 3).
    const std::vector<u8> file = pattern(100, 3);
    ::write_file(folders.game + "/KRANX.CFG", as_text(file));
    call(krnx::load_settings);
    EXPECT_EQ(regs.eax, 0u);
    std::vector<u8> expected = read_guest_bytes(default_settings::first, si::size);
    std::copy(file.begin(), file.end(), expected.begin());
    EXPECT_TRUE(image() == expected);
    EXPECT_EQ(volume.count(), 1u);  // applied
    EXPECT_EQ(rate.count(), 1u);
}

// The backup goes to the file under the usual name, with its display word replaced by the current
// display flag, and the live image is the same afterwards.
TEST_F(settings_file_test, the_backup_is_saved_in_the_image_place) {
    const std::vector<u8> backup = pattern(si::size, 5);
    write_guest_bytes(settings_backup::first, backup.data(), si::size);
    mem_write32(frame_globals_block::display_flag, 1);
    call(krnx::save_settings_backup);
    std::vector<u8> expected = backup;
    // The display word is four bytes, low byte first, so a flag of 1 is 1, 0, 0, 0 over the
    // pattern.
    for (u32 i = 0; i < 4; ++i) expected[display_offset + i] = i == 0 ? 1 : 0;
    EXPECT_TRUE(saved() == as_text(expected));
    EXPECT_TRUE(image() == image_before);
}

// Two ways to have no file: a name that leads to none, and a zero name pointer. Neither falls back
// to the defaults; the live image stays as it was.
TEST_F(settings_file_test, without_a_file_nothing_is_loaded_applied_or_saved) {
    call(krnx::load_settings);  // no file of that name
    EXPECT_TRUE(image() == image_before);
    EXPECT_EQ(volume.count(), 0u);
    EXPECT_EQ(rate.count(), 0u);

    ::write_file(folders.game + "/KRANX.CFG", "file");
    // The file exists by now, so the zero pointer alone is what stops the load.
    mem_write32(settings_file_name::address, 0);  // no name
    call(krnx::load_settings);
    EXPECT_TRUE(image() == image_before);
    call(krnx::save_settings);
    call(krnx::save_settings_backup);
    // saved() looks in the save folder, where neither of the two save calls may have put anything.
    EXPECT_EQ(saved(), "");
    EXPECT_EQ(volume.count(), 0u);
}

// The limit is the image's size, inclusive: one byte more is refused, and a packed file that
// unpacks to exactly that size is loaded.
TEST_F(settings_file_test, files_that_would_run_past_the_image_are_refused) {
    // The bytes right behind the image, among them the pointer to the settings file name. An
    // overlong load would spill into them first, so they are compared as well as the image.
    const std::vector<u8> state = menu_state();
    struct large_case {
        const char* what;
        std::vector<u8> file;
    };
    const large_case cases[] = {
        {"one byte more than the image", pattern(si::size + 1, 4)},
        {"a packed file of 5000 bytes", pack_bytes(pattern(5000, 6), "PACK")},
    };
    for (const large_case& c : cases) {
        ::write_file(folders.game + "/KRANX.CFG", as_text(c.file));
        call(krnx::load_settings);
        // A refused file leaves even the defaults uncopied: the image still has its old contents.
        EXPECT_TRUE(image() == image_before) << c.what;
        EXPECT_TRUE(menu_state() == state) << c.what;
        EXPECT_EQ(volume.count(), 0u) << c.what;
    }
    // A packed file of the image's size loads.
    const std::vector<u8> file = pattern(si::size, 7);
    ::write_file(folders.game + "/KRANX.CFG", as_text(pack_bytes(file, "PACK")));
    // This pattern is not zeroed at the display word: its low byte is 0 + 217 + 16 = 233.
    // setup_display and the fades are doubles here, so a switch it causes is merely recorded.
    call(krnx::load_settings);
    EXPECT_TRUE(image() == file);
    EXPECT_TRUE(menu_state() == state);
}

// Reset copies the defaults over the image and applies them. A file is present so that opening it
// by mistake would succeed and show in the fopen count.
TEST_F(settings_file_test, reset_takes_the_defaults_and_applies_them) {
    ::write_file(folders.game + "/KRANX.CFG", "unused");
    reset_register_markers();
    ASSERT_FALSE(run_until_exit(krnx::reset_settings).has_value());
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_TRUE(image() == read_guest_bytes(default_settings::first, si::size));
    EXPECT_EQ(volume.count(), 1u);
    EXPECT_EQ(streams.fopen.count(), 0u);  // the file is neither read nor written
}

// The answer is 1 or 0 in eax, found by opening the name for reading. A file that opened is closed
// again; a failed open has nothing to close.
TEST_F(settings_file_test, file_exists_opens_and_closes) {
    ::write_file(folders.game + "/THERE.BIN", "x");
    write_guest_string(name_address + 32, "C:\\THERE.BIN");
    write_guest_string(name_address + 64, "C:\\MISSING.BIN");
    for (const auto& [address, result] : {std::pair{name_address + 32, 1u}, std::pair{name_address + 64, 0u}}) {
        // Markers go in before the argument. eax is neither marked nor checked, since it takes the
        // name in and brings the result out.
        reset_register_markers({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp});
        regs.eax = address;
        ASSERT_TRUE(call_guest(krnx::file_exists));
        EXPECT_EQ(regs.eax, result);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // edx carries the mode string: the menu's own read_mode, not the file loader's string of the
    // same text.
    EXPECT_EQ(streams.fopen.calls()[0].registers.edx, menu_texts::read_mode);
    EXPECT_EQ(streams.fclose.count(), 1u);
}

// Works on the plain game fixture without files. The tests set up their own doubles before calling
// apply(), because they sample guest memory at the moment of a call.
class apply_settings_test : public game_fixture {
protected:
    // A failed ASSERT leaves just this helper, not the test that called it.
    void apply() {
        ASSERT_TRUE(call_guest(krnx::apply_settings));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

// Volume is music x 255 / 10 and rate is level x 1000 + 5000, both wrapped to 32 bits: 3 gives 765
// / 10 = 76, and 7 gives 12000. The division is signed and drops the fraction, so 0xFFFFFFFF
// counts as -1 and gives -255 / 10 = -25. For the level 0x80000000 the product wraps to 0, leaving
// 5000.
TEST_F(apply_settings_test, volume_and_rate_from_their_words_with_the_guest_arithmetic) {
    struct apply_case {
        u32 music, rate_level, volume, rate;
    };
    const apply_case cases[] = {
        {3, 0, 76, 5000},
        {10, 10, 255, 15000},
        {0, 7, 0, 12000},
        {0x7FFFFFFF, 0x7FFFFFFF, static_cast<u32>(static_cast<i32>(0x7FFFFFFFu * 255u) / 10),
         0x7FFFFFFFu * 1000u + 5000u},
        {0xFFFFFFFF, 0x80000000, static_cast<u32>(-25), 0x80000000u * 1000u + 5000u},
    };
    for (const apply_case& c : cases) {
        mem_write32(settings_image::music_volume_option, c.music);
        mem_write32(settings_image::rate_level_option, c.rate_level);
        // 99 can't be a proper depth here, so it would show that the callback never ran.
        u32 depth_at_volume = 99;
        // Built anew in each round, so the counts below start from 0 for every case.
        recording_double volume(krnx::cd_set_volume, 0,
                                [&](const recorded_call&) { depth_at_volume = mem_read32(clock_freeze_stack::depth); });
        recording_double rate(krnx::set_sb_rate);
        recording_double display(krnx::setup_display);
        apply();
        ASSERT_EQ(volume.count(), 1u);
        EXPECT_EQ(volume.calls()[0].registers.eax, c.volume) << c.music;
        EXPECT_EQ(depth_at_volume, 1u);  // the game clock frozen around the volume request
        EXPECT_EQ(mem_read32(clock_freeze_stack::depth), 0u);
        ASSERT_EQ(rate.count(), 1u);
        EXPECT_EQ(rate.calls()[0].registers.eax, c.rate) << c.rate_level;
        EXPECT_EQ(display.count(), 0u);
    }
}

// The order matters: the screen is faded out, the new flag stored and mode_set_flag cleared before
// setup_display runs, and the fade in comes last.
TEST_F(apply_settings_test, a_different_display_flag_switches_the_display_between_fades) {
    std::vector<std::string> order;
    u32 flag_at_display = 99, eax_at_display = 99, mode_set_at_display = 99;
    recording_double volume(krnx::cd_set_volume);
    recording_double rate(krnx::set_sb_rate);
    recording_double out(krnx::fade_out_blocking, 0, [&](const recorded_call&) { order.push_back("out"); });
    // The words are read during the call, because setup_display sets mode_set_flag again and a
    // look afterwards would miss the 0.
    recording_double display(krnx::setup_display, 0, [&](const recorded_call& c) {
        order.push_back("display");
        flag_at_display = mem_read32(frame_globals_block::display_flag);
        eax_at_display = c.registers.eax;
        mode_set_at_display = mem_read32(game_options_block::mode_set_flag);
    });
    recording_double in(krnx::fade_in_blocking, 0, [&](const recorded_call&) { order.push_back("in"); });
    mem_write32(settings_image::display_option, 1);
    mem_write32(frame_globals_block::display_flag, 0x100);  // the low byte is the switch
    mem_write32(game_options_block::mode_set_flag, 1);
    apply();
    EXPECT_EQ(order, (std::vector<std::string>{"out", "display", "in"}));
    // Just the low byte takes the option: 0x100 becomes 0x101, with the upper bytes kept. The
    // whole word is then passed on in eax.
    EXPECT_EQ(flag_at_display, 0x101u);
    EXPECT_EQ(eax_at_display, 0x101u);
    EXPECT_EQ(mode_set_at_display, 0u);
}

// The display switch of a reset on the real VGA, fades and display set-up.
class settings_display_test : public play_screen_fixture {};

TEST_F(settings_display_test, a_reset_with_another_display_flag_sets_mode_x) {
    set_mode_13h();
    ASSERT_NE(vga.sequencer[4] & 0x08, 0) << "chain-4 on: mode 13h";
    recording_double volume(krnx::cd_set_volume);
    recording_double rate(krnx::set_sb_rate);
    // Planted in the defaults rather than in the live image, since the reset overwrites the image
    // with them before applying it.
    mem_write32(default_settings::first + (settings_image::display_option - settings_image::first), 1);
    mem_write32(frame_globals_block::display_flag, 0);
    mem_write32(game_options_block::mode_set_flag, 1);
    ASSERT_TRUE(call_guest(krnx::reset_settings));
    EXPECT_EQ(mem_read32(frame_globals_block::display_flag), 1u);
    // Applying clears this flag ahead of the display set-up, so the 1 here was put back by the
    // real setup_display.
    EXPECT_EQ(mem_read32(game_options_block::mode_set_flag), 1u);
    EXPECT_EQ(vga.sequencer[4] & 0x08, 0) << "chain-4 off: mode X";
    EXPECT_EQ(mem_read32(settings_image::display_option), 1u);
}

}  // namespace
