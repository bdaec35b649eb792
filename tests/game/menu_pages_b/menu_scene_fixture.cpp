/*
 * Brings the game, on emulated hardware, to the moment its first menu page is about to open, and
 * then plays it frame by frame as a user would. SetUp makes the files, the machine and the guest
 * data before it runs the game's own start routines, since those read all three. After that
 * everything goes through pass, which moves the fake clock, feeds input, runs the due game ticks
 * and draws; pointing, clicking and typing set up device input and then call it. The free
 * functions build settings images in host memory, which tests can load into the guest or compare
 * with a saved file.
 */
#include "tests/game/menu_pages_b/menu_scene_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_file_pages.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_page_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/page_handler_table.h"
#include "game/link/entries.h"
#include "game/sound/entries.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_strings.h"
#include "game/system/entries.h"
#include "game/system/file_loader_strings.h"
#include "game/system/key_queues.h"
#include "game/system/packed_file.h"
#include "game/system/palette_fader_state.h"
#include "game/system/timer_state.h"
#include "host/core/memory_pools.h"
#include "host/core/pic.h"
#include "host/core/process.h"
#include "host/core/time_slice.h"
#include "host/devices/mouse.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "host/dos/program_exec.h"
#include "programs/program_records.h"
#include "runtime/library.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/sound/bank_files.h"
#include "tests/support/fake_clock.h"
#include "tests/support/le_builder.h"
#include "tests/support/shell_commands.h"
#include "tests/support/timed_game_fixture.h"

using namespace krnx;
namespace ms = menu_state_block;
namespace md = menu_driver_words;
namespace ts = turn_state_block;
namespace si = settings_image;
namespace tr = team_record;
namespace sp = settings_file_pages;

namespace menu_scene {

// These names serve both as the files made under SND and as the bank names in the default
// settings, so the two must stay in step for a team's bank to be found.
const char* const bank_names[4] = {"BANKA", "BANKB", "BANKC", "BANKD"};
const char* const click_tone = "0.2 sine 500";

// Keys along one keyboard row have consecutive scancodes, so the position in the row is added to
// the row's first code: E is third after 0x10, giving 0x12. Anything not listed, lower-case
// letters included, comes out as the space key.
u32 scancode_of(char c) {
    static const char* const rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const u32 first[] = {0x02, 0x10, 0x1e, 0x2c};
    for (u32 r = 0; r < 4; ++r)
        for (u32 i = 0; rows[r][i] != 0; ++i)
            if (rows[r][i] == c) return first[r] + i;
    return space_key;
}

// The name must not be longer than n: the subtraction is unsigned and would wrap to a huge length.
// "AXE" padded to 8 gets five spaces.
std::string padded(const std::string& name, u32 n) { return name + std::string(n - name.size(), ' '); }

// Addresses are guest addresses inside the settings block and are turned into image offsets here,
// so the same constants serve for the image and for live memory. No terminating zero is written,
// and the text must fit the image.
void put_text(std::vector<u8>& image, u32 address, const std::string& text) {
    std::copy(text.begin(), text.end(), image.begin() + (address - si::first));
}
// Low byte first, as the guest stores its words: 100 becomes 64 00 00 00 in hex.
void put_word(std::vector<u8>& image, u32 address, u32 value) {
    for (u32 i = 0; i < 4; ++i) image[address - si::first + i] = static_cast<u8>(value >> (8 * i));
}

// Collects the game's own figures for a match, so that a test can work out the totals the settings
// should hold. Each team slot has four creatures, so creature 6 belongs to slot 1, and
// slot_team_table turns the slot into a team record. Creatures whose state is 0 are left out, but
// the others keep their index.
std::vector<match_tally> playing_creatures() {
    namespace cs = creature_stats_record;
    std::vector<match_tally> playing;
    const u32 creatures = 4 * mem_read32(game_options_block::team_count);
    for (u32 c = 0; c < creatures && c < cs::count; ++c) {
        if (mem_read32(cs::at(c) + cs::state) == 0) continue;
        playing.push_back({c, mem_read32(ms::slot_team_table + 4 * (c / 4)), read_i32(cs::at(c) + cs::enemy_kills),
                           read_i32(cs::at(c) + cs::times_killed), read_i32(cs::at(c) + cs::turns)});
    }
    return playing;
}

// Entry 0 of a record is the team itself, so the creatures take entries 1 to 4: creature 6 gives 6
// % 4 + 1 = 3, twelve bytes into each list. The values are added to what the image holds, so
// applying the same tallies twice counts them twice. The team's own entry isn't changed.
void add_match_tallies(std::vector<u8>& image, const std::vector<match_tally>& tallies) {
    const auto add = [&image](u32 address, i32 value) {
        put_word(image, address, get_u32(image, address - si::first) + static_cast<u32>(value));
    };
    for (const match_tally& t : tallies) {
        const u32 entry = tr::at(t.record) + 4 * (t.creature % 4 + 1);
        add(entry + tr::sum_a, t.kills);
        add(entry + tr::sum_b, t.deaths);
        add(entry + tr::rounds, 1);
    }
}

// Whatever isn't set here stays zero. Names are spaces rather than zeros, control 3 is the index
// of HUMAN in the control texts, and the bank names repeat after four teams.
std::vector<u8> default_image() {
    std::vector<u8> image(si::size, 0);
    for (u32 t = 0; t < tr::count; ++t) {
        for (u32 k = 0; k < tr::entries; ++k) put_text(image, tr::at(t) + tr::entry(k), std::string(16, ' '));
        put_word(image, si::team_control + 4 * t, 3);
        put_word(image, si::team_start_health + 4 * t, 100);
        put_word(image, si::team_image + si::team_entry_size * t, t % 8);
        put_text(image, bank_name_record::at(t), bank_names[t % 4]);
    }
    const struct {
        u32 address, value;
    } options[] = {{si::replay_option, 1},       {si::round_clock_option, 1},     {si::wins_option, 2},
                   {si::round_time_option, 35},  {si::turn_time_option, 30},      {si::team_limit_option, 4},
                   {si::music_volume_option, 5}, {si::effects_volume_option, 10}, {si::rate_level_option, 10},
                   {si::mine_count_option, 4},   {si::crate_drop_option, 1}};
    for (const auto& o : options) put_word(image, o.address, o.value);
    for (u32 t = 0; t < 21; ++t) put_word(image, si::tool_amounts + 4 * t, t == 0 ? 0xffffffffu : 3);
    return image;
}

// Hands out guest memory in one direction, one byte more than the text for its terminating zero,
// and never takes any back; the returned addresses can therefore be stored in the game's pointer
// tables for the rest of the test.
u32 text_writer::add(const std::string& text) {
    const u32 at = next_;
    write_guest_string(at, text.c_str());
    next_ += static_cast<u32>(text.size()) + 1;
    return at;
}

// The page id alone isn't enough: it already matches while the page is sliding in, with the offset
// still below 0, and slide_in is 0 once the page is leaving.
bool page_in_place(i32 page) {
    return read_i32(ms::page_id) == page && read_i32(ms::slide_in) == 1 && read_i32(ms::slide_offset) == 0;
}

const team_names alpha = {"ALPHA", {"AXE", "BOLT", "CRANK", "DUKE"}};
const team_names beta = {"BETA", {"EMBER", "FLINT", "GRIT", "HAWK"}};

// Writes the team name as entry 0 and the creatures as entries 1 to 4, padded to full length so
// that nothing of a longer earlier name remains. All entries are marked in use.
void put_team(std::vector<u8>& image, u32 t, const team_names& names, u32 control) {
    put_text(image, tr::at(t) + tr::entry(0), padded(names.team, tr::team_name_length));
    for (u32 c = 0; c < 4; ++c)
        put_text(image, tr::at(t) + tr::entry(c + 1), padded(names.creatures[c], tr::creature_name_length));
    for (u32 k = 0; k < tr::entries; ++k) put_word(image, tr::at(t) + tr::in_use + 4 * k, 1);
    put_word(image, si::team_control + 4 * t, control);
}

// The tables filled here hold pointers to texts placed by the writer, while the single lines are
// written straight to their fixed addresses. A team line comes to 13 + 8 + 1 = 22 characters and a
// creature line to 13 + 16 + 1 = 30.
void write_first_page_texts(text_writer& w) {
    // Page 3: the five name lines (13 characters, the field, one more), the
    // control texts, the start-health and sound-bank lines and the picture.
    for (u32 k = 0; k < 5; ++k)
        mem_write32(ms::editor_line_table + 4 * k,
                    w.add((k == 0 ? std::string("TEAM NAME    ") : "CREATURE " + std::to_string(k) + "   ") +
                          std::string(k == 0 ? 8 : 16, ' ') + " "));
    // The order matters: the control word in the settings is the index into this table.
    const char* const control[4] = {"CPU 1", "CPU 2", "CPU 3", "HUMAN"};
    for (u32 c = 0; c < 4; ++c) mem_write32(ms::control_text_table + 4 * c, w.add(control[c]));
    write_guest_string(ms::start_health_line, "HEALTH    ");
    write_guest_string(ms::sound_bank_line, "SOUNDS                  ");
    write_guest_string(ms::picture_item_text, "PICTURE");
    // Page 10: the sixteen statistics lines.
    for (u32 t = 0; t < 16; ++t) mem_write32(ms::team_line_table + 4 * t, w.add(std::string(30, ' ')));
    // Page 4: the title and its five items; page 12: its five items; page 14.
    write_guest_string(options_hub_texts::title, "OPTIONS");
    const char* const hub[5] = {"GAME", "TOOLS", "FILE", "SOUND", "SCREEN"};
    for (u32 k = 0; k < 5; ++k) mem_write32(options_hub_texts::item_texts + 4 * k, w.add(hub[k]));
    const char* const file[5] = {"SAVE", "LOAD", "RESET", "--", "FILES"};
    for (u32 k = 0; k < 5; ++k) mem_write32(menu_page_words::settings_item_labels + 4 * k, w.add(file[k]));
    write_guest_string(sp::save_title, "SAVE?");
    write_guest_string(sp::load_title, "LOAD?");
    write_guest_string(sp::reset_title, "RESET?");
    write_guest_string(sp::save_message, "SAVING");
    write_guest_string(sp::load_message, "LOADING");
}

// The page handlers' jump table as the game's code holds it: a call site for
// each page with a handler, in page order, the exit for the others.
void write_page_handler_table() {
    namespace pt = page_handler_table;
    // Call site k belongs to the k-th page listed, so the order must not change. Page 13 has no
    // handler, which puts page 14 at call site 12 but in table slot 13, since slots are numbered
    // from page 1.
    const u32 pages[pt::call_site_count] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 15,
                                            16, 20, 21, 22, 23, 30, 40, 41, 42, 43, 44, 45, 46};
    for (u32 p = 1; p <= pt::count; ++p) mem_write32(pt::at(p - 1), pt::exit);
    for (u32 k = 0; k < pt::call_site_count; ++k) mem_write32(pt::at(pages[k] - 1), pt::call_site(k));
}

// The scancode table of the game's keyboard handler: capitals, digits,
// space, backspace and Enter.
void write_scancode_table() {
    // Built from scancode_of, so a character typed by the fixture comes back as the same character
    // in the guest.
    for (char c : std::string("1234567890QWERTYUIOPASDFGHJKLZXCVBNM"))
        mem_write8(scancode_table::first + scancode_of(c), static_cast<u8>(c));
    mem_write8(scancode_table::first + space_key, ' ');
    mem_write8(scancode_table::first + backspace_key, 8);
    mem_write8(scancode_table::first + enter_key, 10);
}

}  // namespace menu_scene

using namespace menu_scene;

// The list is lengthened if needed so that the click sample exists, and a tone the caller gave at
// that index is replaced.
menu_scene_fixture::menu_scene_fixture(std::vector<std::string> bank_a_tones) : bank_a_tones_(std::move(bank_a_tones)) {
    if (bank_a_tones_.size() <= click_sample) bank_a_tones_.resize(click_sample + 1);
    bank_a_tones_[click_sample] = click_tone;
}

void menu_scene_fixture::SetUp() {
    menu_fixture::SetUp();
    // The game folder: four bank files, BANKA's samples the listed tones.
    make_folders(folders.game + "/SND");
    std::vector<std::vector<u8>> samples(bank_a_tones_.size());
    for (std::size_t n = 0; n < bank_a_tones_.size(); ++n) {
        // An empty description leaves an empty sample in its place, so the later samples keep
        // their numbers.
        if (bank_a_tones_[n].empty()) continue;
        samples[n] = sox_tone(folders.root, bank_a_tones_[n]);
        ASSERT_FALSE(samples[n].empty()) << bank_a_tones_[n];
    }
    save_bytes(folders.game + "/SND/BANKA.BNK", bank_image(samples));
    for (u32 b = 1; b < 4; ++b) save_bytes(folders.game + "/SND/" + bank_names[b] + ".BNK", bank_image({{}}));
    make_game_files();
    // The machine as a run starts it: drives, devices, DOS memory, the
    // run-time library and the program's PSP with its environment.
    if (cd_image.empty()) {
        // Without a CD image the drives, the clock and the host state are set up one by one; with
        // one, start_program_run takes the place of these three steps.
        map_drives(folders.game, folders.save);
        install_fake_clock(1000000);
        reset_host_state();
    } else {
        ASSERT_TRUE(start_program_run(folders.game, folders.save, cd_image)) << cd_image;
    }
    start_interrupts_on_fake_clock(fake_clock_now);
    fake_clock_read_step = 7;      // the clock moves on while the guest polls (retrace waits end)
    image_end = krnx_initial_esp;  // the game's image ends at its stack top
    dpmi_memory_init();
    rt_reset_state();
    build_psp(0x2000, "", "C:\\BIN\\KRNX.EXE");
    // With interrupts disabled the guest would get no timer or keyboard interrupts, and pass would
    // wait forever for the game clock.
    regs.if_ = 1;
    pic.mask[0] = 0xB8;
    vga_set_mode(0x13);
    load_default_dac();
    // The game's data the scene reads.
    write_guest_string(sb_state::sb_environment_name, "BLASTER");
    mem_write32(sb_state::sb_max_dsp_version, 0x302);
    write_guest_string(file_loader_strings::read_mode, "rb");
    write_guest_string(file_loader_strings::write_mode, "wb");
    write_guest_string(packed_file::magic_string, "PACK");
    mem_write32(packed_file::back_reference_mask, 0x7FFFFFFF);
    // Prefix, bank name and suffix together make a path such as C:\SND\BANKA.BNK, matching the
    // files made above.
    write_guest_string(sound_driver_strings::bank_file_prefix, "C:\\SND\\");
    write_guest_string(sound_driver_strings::bank_file_suffix, ".BNK");
    write_guest_string(file_name, "C:\\KRANX.CFG");
    mem_write32(settings_file_name::address, file_name);
    // Only the next free address lives in this object; the texts themselves are in guest memory
    // and outlast it.
    text_writer scene_texts;
    write_first_page_texts(scene_texts);
    write_scancode_table();
    write_page_handler_table();
    // The settings: the built-in image, and the live one as a reset leaves it.
    defaults = default_image();
    // The built-in and the live settings start out identical, so a difference seen later was made
    // by the test or the game. The host copy in defaults is the base from which expected images
    // can be built.
    write_guest_bytes(default_settings::first, defaults.data(), si::size);
    write_guest_bytes(si::first, defaults.data(), si::size);
    // The game's start: handlers, mouse and sound driver, the instant replay
    // on, music playing, the palette at full level and the first page about
    // to open.
    ASSERT_TRUE(call_guest(install_timer));
    ASSERT_TRUE(call_guest(install_keyboard));
    ASSERT_TRUE(call_guest(init_mouse));
    ASSERT_TRUE(call_guest(setup_mouse));
    // sound_init takes its argument in EAX and returns its result there, so the register is loaded
    // directly before the call.
    regs.eax = 15000;
    ASSERT_TRUE(call_guest(sound_init));
    ASSERT_EQ(regs.eax, 1u) << "no Sound Blaster";
    if (!cd_image.empty()) {
        ASSERT_TRUE(call_guest(cd_init));
        ASSERT_EQ(regs.eax, 1u) << "no CD drive";
    }
    mem_write32(game_options_block::instant_replay_option, 1);
    mem_write32(frame_globals_block::music_ticks_left, 1000000);
    mem_write32(palette_fader_state::level, 255);
    mem_write32(palette_fader_state::target, 255);
    mem_write32(palette_fader_state::entries, 256);
    mem_write32(md::demo_idle_seconds, 60);
    mem_write32(game_options_block::menu_open_flag, 1);
    mem_write32(ms::page_id, 1);
    mem_write32(ms::slide_in, 0);
    // Offset 168 with slide_in 0 is a page that has gone out completely, so nothing of it is
    // visible when the first pass begins.
    mem_write32(ms::slide_offset, 168);
    // Both counts are zeroed together and last, because the timer has been running since
    // install_timer; a clock already ahead would make the first pass run a burst of ticks.
    mem_write32(ts::game_tick_count, 0);
    mem_write32(timer_state::game_clock, 0);
}

void menu_scene_fixture::TearDown() {
    end_program_run();
    menu_fixture::TearDown();
}

u32 menu_scene_fixture::tick_count() { return mem_read32(ts::game_tick_count); }

// Runs one frame of the game's main loop. The fake clock is advanced in small slices until the
// game clock is at least frame_ticks ahead of the ticks already played, with time_slice letting
// the timer run in between. Input is polled once before the ticks and the frame is drawn once
// after them.
void menu_scene_fixture::pass() {
    while (mem_read32(timer_state::game_clock) < tick_count() + frame_ticks) {
        fake_clock_now += wait_slice;
        time_slice();
    }
    call(poll_mouse);
    call(copy_key_states);
    call(link_exchange_tick);
    // Read once, so that clock ticks arriving while the game runs are left for the next pass. With
    // 100 ticks played and the clock at 105, the loop runs five times and ends at 105.
    const u32 target = mem_read32(timer_state::game_clock);
    while (tick_count() < target) {
        call(apply_remote_input);
        call(game_tick);
        // game_tick still sees the old count, run_to_tick the new one.
        mem_write32(ts::game_tick_count, tick_count() + 1);
        call(run_to_tick);
    }
    call(draw_frame);
}

void menu_scene_fixture::call(recompiled_fn fn) {
    reset_markers();
    ASSERT_TRUE(call_guest(fn));
}

// The condition is tested before the first pass, so nothing runs if it already holds, and once
// more at the end, so it must not change anything itself. The limit turns a state that never comes
// into a failure instead of a hang.
void menu_scene_fixture::passes_until(const std::function<bool()>& done, u32 most, const char* what) {
    for (u32 i = 0; i < most && !done(); ++i) pass();
    ASSERT_TRUE(done()) << what;
}

void menu_scene_fixture::until_page(i32 page) {
    passes_until([page] { return page_in_place(page); }, 200, ("page " + std::to_string(page)).c_str());
}

// Aims at the middle of the item, five rows below its top. The mouse reports only motion, so the
// distance from the present pointer is sent: from 160 to 130 is -30. The checks catch a target
// beyond the pointer's limits, or a pointer held still while a name is typed.
void menu_scene_fixture::point_at(u32 item) {
    const i32 x = item_left(item) + item_width(item) / 2, y = item_top(item) + 5;
    mouse_move_relative(x - read_i32(ms::pointer_x), y - read_i32(ms::pointer_y));
    pass();
    ASSERT_EQ(read_i32(ms::pointer_x), x) << "item " << item;
    ASSERT_EQ(read_i32(ms::pointer_y), y) << "item " << item;
}

// Returns the tick count from before the press, the start for any timing that follows. The second
// pass lets the game see the button released, so that the next click is a new press and not a held
// button.
u32 menu_scene_fixture::click(u32 buttons) {
    mouse_set_buttons(buttons);
    const u32 tick = tick_count();
    pass();
    mouse_set_buttons(0);
    pass();
    return tick;
}

u32 menu_scene_fixture::click_on(u32 item, u32 buttons) {
    point_at(item);
    return click(buttons);
}

void menu_scene_fixture::go(u32 item, i32 page) {
    click_on(item);
    until_page(page);
}

// Press and release are both queued before the single pass, so one key takes one frame.
void menu_scene_fixture::press(u32 scancode) {
    type_key_event(scancode, 1);
    type_key_event(scancode, 0);
    pass();
}

void menu_scene_fixture::type(const std::string& text) {
    for (char c : text) press(scancode_of(c));
}

// Asks the game itself what lies under the pointer: x goes in EAX, y in EDX, and the item comes
// back in EAX. The registers carry arguments, so this doesn't go through call, which resets the
// markers first.
u32 menu_scene_fixture::hit_at_pointer() {
    regs.eax = mem_read32(ms::pointer_x);
    regs.edx = mem_read32(ms::pointer_y);
    EXPECT_TRUE(call_guest(menu_hit_test));
    return regs.eax;
}

// Compares palette indices of the top 40 rows with the page buffer. The page must be in place and
// the pointer below those rows, or their pixels count as wrong; so do the page's zero bytes where
// the picture behind shows a different index.
u32 menu_scene_fixture::title_rows_wrong() {
    const std::unique_ptr<indexed_frame> frame = shown_frame();
    u32 wrong = 0;
    for (u32 y = 0; y < 40; ++y)
        for (u32 x = 0; x < 320; ++x)
            if (frame->pixels[320 * y + x] != mem_read8(menu_buffer::at(x, y))) ++wrong;
    return wrong;
}

// Positions in the ring are running counts, reduced to an index only when a frame is read. The
// start must not be ahead of the write position, nor more than a ring's length behind it, where
// older frames have been overwritten.
std::vector<i16> menu_scene_fixture::ring_left(u32 from) {
    std::vector<i16> left;
    for (u32 i = from; i != sample_ring.write; ++i) left.push_back(sample_ring.frames[i % sample_ring_frames][0]);
    return left;
}

// Works in 32 bits because the magnitude of -32768 doesn't fit in an i16. An empty list gives 0.
i32 menu_scene_fixture::peak(const std::vector<i16>& frames) {
    i32 p = 0;
    for (i16 v : frames) p = std::max(p, std::abs(i32{v}));
    return p;
}

void menu_scene_fixture::expect_saved_file(const std::vector<u8>& expected) {
    ASSERT_TRUE(::file_exists(saved_path()));
#if defined(_WIN32)
    // No cmp runs under Wine: the bytes compared here.
    EXPECT_TRUE(load_bytes(saved_path()) == expected) << "the settings file differs from the image";
#else
    // The expected bytes go to a file of their own so that cmp can compare the two; it exits with
    // 0 only when they are identical and otherwise prints where they first differ.
    const std::string expected_path = folders.root + "/expected.cfg";
    save_bytes(expected_path, expected);
    EXPECT_EQ(run_command("cmp " + shell_quote(saved_path()) + " " + shell_quote(expected_path)), 0)
        << "the settings file differs from the image";
#endif
}
