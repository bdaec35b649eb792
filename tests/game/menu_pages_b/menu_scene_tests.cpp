// The first menu pages as a user goes through them, from the built-in
// settings with no team in use: everything runs as the main loop runs it, a
// pass for every tick of the game's own clock (its timer handler on the fake
// clock), with the mouse driver polled, the key states copied and the typed
// characters moved on by the link exchange, then game_tick and draw_frame.
// Keys go through the keyboard controller to the game's keyboard handler, the
// pointer and buttons through the mouse driver, the click sample through the
// Sound Blaster driver into the sample ring; the settings file goes through
// the game's run-time library and the DOS layer into the save folder. Only the
// match flow's routines that are not written yet are doubles: new_game
// records what it is started with.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_file_pages.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_page_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/page_handler_table.h"
#include "game/creatures_text/entries.h"
#include "game/link/entries.h"
#include "game/sound/entries.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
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
#include "runtime/library.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/sound/bank_files.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/shell_commands.h"
#include "tests/support/timed_game_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace md = menu_driver_words;
namespace ts = turn_state_block;
namespace si = settings_image;
namespace tr = team_record;
namespace sp = settings_file_pages;

constexpr u32 krnx_image_end = 0x671200;
constexpr u64 wait_slice_us = 100;
// Texts and lines of the game's data that the test writes (the game's own
// come with its image), in the sprite sheet's room, which nothing draws from
// here.
constexpr u32 file_name = 0x500000, texts = 0x500100;
const char* const bank_names[4] = {"BANKA", "BANKB", "BANKC", "BANKD"};
// The click sample: sample 26 of bank 0, the bank of creature 0.
constexpr u32 click_sample = 26;
const char* const click_tone = "0.2 sine 500";
constexpr double click_frequency = 500;

// A name field of n characters: the name padded with spaces.
std::string padded(const std::string& name, u32 n) { return name + std::string(n - name.size(), ' '); }

void put_text(std::vector<u8>& image, u32 address, const std::string& text) {
    std::copy(text.begin(), text.end(), image.begin() + (address - si::first));
}
void put_word(std::vector<u8>& image, u32 address, u32 value) {
    for (u32 i = 0; i < 4; ++i) image[address - si::first + i] = static_cast<u8>(value >> (8 * i));
}

// The built-in settings: twenty blank teams (16 spaces a name, nothing in
// use) played by a person with health 100, banks BANKA-BANKD, sound at full
// effects volume and the display flag 0.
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

// The scene's names: a team and its four creatures.
struct team_names {
    std::string team;
    std::string creatures[4];
};
const team_names alpha = {"ALPHA", {"AXE", "BOLT", "CRANK", "DUKE"}};
const team_names beta = {"BETA", {"EMBER", "FLINT", "GRIT", "HAWK"}};

// A team record as the editor leaves it: the names in, every entry in use.
void put_team(std::vector<u8>& image, u32 t, const team_names& names, u32 control) {
    put_text(image, tr::at(t) + tr::entry(0), padded(names.team, tr::team_name_length));
    for (u32 c = 0; c < 4; ++c)
        put_text(image, tr::at(t) + tr::entry(c + 1), padded(names.creatures[c], tr::creature_name_length));
    for (u32 k = 0; k < tr::entries; ++k) put_word(image, tr::at(t) + tr::in_use + 4 * k, 1);
    put_word(image, si::team_control + 4 * t, control);
}

// The game's texts of the pages the scene passes, at the addresses the code
// knows them by, and the lines its tables point to.
class text_writer {
public:
    u32 add(const std::string& text) {
        const u32 at = next_;
        write_guest_string(at, text.c_str());
        next_ += static_cast<u32>(text.size()) + 1;
        return at;
    }

private:
    u32 next_ = texts;
};

void write_scene_texts() {
    text_writer w;
    // Page 3: the five name lines (13 characters, the field, one more), the
    // control texts, the start-health and sound-bank lines and the picture.
    for (u32 k = 0; k < 5; ++k)
        mem_write32(ms::editor_line_table + 4 * k,
                    w.add((k == 0 ? std::string("TEAM NAME    ") : "CREATURE " + std::to_string(k) + "   ") +
                          std::string(k == 0 ? 8 : 16, ' ') + " "));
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

i32 word(u32 address) { return static_cast<i32>(mem_read32(address)); }

class menu_scene_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        // The game folder: four bank files, sample 26 of the first the tone.
        make_folders(folders.game + "/SND");
        std::vector<std::vector<u8>> click(click_sample + 1);
        click[click_sample] = sox_tone(folders.root, click_tone);
        ASSERT_FALSE(click[click_sample].empty());
        save_bytes(folders.game + "/SND/BANKA.BNK", bank_image(click));
        for (u32 b = 1; b < 4; ++b) save_bytes(folders.game + "/SND/" + bank_names[b] + ".BNK", bank_image({{}}));
        // The machine as a run starts it: drives, devices, DOS memory, the
        // run-time library and the program's PSP with its environment.
        map_drives(folders.game, folders.save);
        install_fake_clock(1000000);
        reset_host_state();
        start_interrupts_on_fake_clock(fake_clock_now);
        fake_clock_read_step = 7;  // the clock moves on while the guest polls (retrace waits end)
        image_end = krnx_image_end;
        dpmi_memory_init();
        rt_reset_state();
        build_psp(0x2000, "", "C:\\BIN\\KRNX.EXE");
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
        write_guest_string(sound_driver_strings::bank_file_prefix, "C:\\SND\\");
        write_guest_string(sound_driver_strings::bank_file_suffix, ".BNK");
        write_guest_string(file_name, "C:\\KRANX.CFG");
        mem_write32(settings_file_name::address, file_name);
        write_scene_texts();
        write_scancode_table();
        write_page_handler_table();
        // The settings: the built-in image, and the live one as a reset
        // leaves it.
        defaults = default_image();
        write_guest_bytes(default_settings::first, defaults.data(), si::size);
        write_guest_bytes(si::first, defaults.data(), si::size);
        // The game's start: handlers, mouse and sound driver, the instant
        // replay on, music playing, the palette at full level and the first
        // page about to open.
        ASSERT_TRUE(call_guest(install_timer));
        ASSERT_TRUE(call_guest(install_keyboard));
        ASSERT_TRUE(call_guest(init_mouse));
        ASSERT_TRUE(call_guest(setup_mouse));
        regs.eax = 15000;
        ASSERT_TRUE(call_guest(sound_init));
        ASSERT_EQ(regs.eax, 1u) << "no Sound Blaster";
        mem_write32(game_options_block::instant_replay_option, 1);
        mem_write32(frame_globals_block::music_ticks_left, 1000000);
        mem_write32(palette_fader_state::level, 255);
        mem_write32(palette_fader_state::target, 255);
        mem_write32(palette_fader_state::entries, 256);
        mem_write32(md::demo_idle_seconds, 60);
        mem_write32(game_options_block::menu_open_flag, 1);
        mem_write32(ms::page_id, 1);
        mem_write32(ms::slide_in, 0);
        mem_write32(ms::slide_offset, 168);
        mem_write32(ts::game_tick_count, 0);
        mem_write32(timer_state::game_clock, 0);
    }
    void TearDown() override {
        unmap_drives();
        remove_fake_clock();
        menu_fixture::TearDown();
    }

    static u32 tick_count() { return mem_read32(ts::game_tick_count); }

    // One pass of the main loop: the wait for the game clock to move on (a
    // time slice every 100 us of it, which delivers the timer's and the
    // card's interrupts), the mouse polled, the key states copied, the typed
    // characters moved on, then every tick the clock has reached and one
    // frame.
    void pass() {
        while (mem_read32(timer_state::game_clock) <= tick_count()) {
            fake_clock_now += wait_slice_us;
            time_slice();
        }
        call(poll_mouse);
        call(copy_key_states);
        call(link_exchange_tick);
        const u32 target = mem_read32(timer_state::game_clock);
        while (tick_count() < target) {
            call(apply_remote_input);
            call(game_tick);
            mem_write32(ts::game_tick_count, tick_count() + 1);
            call(run_to_tick);
        }
        call(draw_frame);
    }
    static void call(recompiled_fn fn) {
        for (guest_register_name r : {reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp})
            register_of(r) = register_marker(r);
        ASSERT_TRUE(call_guest(fn));
    }
    void passes_until(const std::function<bool()>& done, u32 most, const char* what) {
        for (u32 i = 0; i < most && !done(); ++i) pass();
        ASSERT_TRUE(done()) << what;
    }
    // Until the handler of the page runs: the page in place.
    void until_page(i32 page) {
        passes_until(
            [page] { return word(ms::page_id) == page && word(ms::slide_in) == 1 && word(ms::slide_offset) == 0; }, 200,
            ("page " + std::to_string(page)).c_str());
    }

    // The pointer moved onto the middle of an item by the mouse, in one pass.
    void point_at(u32 item) {
        const i32 x = item_left(item) + item_width(item) / 2, y = item_top(item) + 5;
        mouse_move_relative(x - word(ms::pointer_x), y - word(ms::pointer_y));
        pass();
        ASSERT_EQ(word(ms::pointer_x), x) << "item " << item;
        ASSERT_EQ(word(ms::pointer_y), y) << "item " << item;
    }
    // The left button down for one pass and up again for the next; the tick
    // the handler saw the button down.
    u32 click() {
        mouse_set_buttons(1);
        const u32 tick = tick_count();
        pass();
        mouse_set_buttons(0);
        pass();
        return tick;
    }
    u32 click_on(u32 item) {
        point_at(item);
        return click();
    }
    // One key pressed and let go through the keyboard controller, then a pass.
    void press(u32 scancode) {
        type_key_event(scancode, 1);
        type_key_event(scancode, 0);
        pass();
    }
    void type(const std::string& text) {
        for (char c : text) press(scancode_of(c));
    }
    // The team editor's five lines typed in turn, Enter after each.
    void type_names(const team_names& names) {
        ASSERT_EQ(word(ms::editor_state), 1);
        type(names.team);
        press(enter_key);
        for (u32 c = 0; c < 4; ++c) {
            ASSERT_EQ(word(ms::editor_state), static_cast<i32>(c + 2)) << names.creatures[c];
            EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 1u);
            type(names.creatures[c]);
            press(enter_key);
        }
        EXPECT_EQ(word(ms::editor_state), 0);
        EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 0u);
    }
    static u32 hit_at_pointer() {
        regs.eax = mem_read32(ms::pointer_x);
        regs.edx = mem_read32(ms::pointer_y);
        EXPECT_TRUE(call_guest(menu_hit_test));
        return regs.eax;
    }
    static std::string line_name(u32 line, u32 n) {
        return read_guest_string(mem_read32(ms::editor_line_table + 4 * line) + ms::name_offset, n);
    }
    // The frames the ring received from frame `from` on, left channel.
    static std::vector<i16> ring_left(u32 from) {
        std::vector<i16> left;
        for (u32 i = from; i != sample_ring.write; ++i) left.push_back(sample_ring.frames[i % sample_ring_frames][0]);
        return left;
    }
    static std::string saved_path(const temp_folders& f) { return f.save + "/KRANX.CFG"; }

    temp_folders folders;
    std::vector<u8> defaults;
    // The match flow's routines that are not written yet.
    recording_double turn_stats{track_turn_stats}, option_keys{poll_option_keys}, round_end{end_of_round},
        round_clock{draw_round_clock}, round_timer{round_timer_tick};
    // What new_game is started with, and the frames menu_tick drew before.
    struct start {
        u32 mask, count, bank_team, menu_tick_frames;
        i32 slide, level;
    };
    std::vector<start> starts;
    counted_call frames{draw_frame};
    recording_double game_start{
        new_game, 0, [this](const recorded_call&) {
            const u32 drawn = static_cast<u32>(
                std::count_if(frames.calls().begin(), frames.calls().end(),
                              [](const recorded_call& c) { return c.return_address == menu_tick_address; }));
            starts.push_back({mem_read32(chosen_teams::chosen_team_mask), mem_read32(chosen_teams::chosen_team_count),
                              mem_read32(ms::sound_bank_team), drawn, word(ms::slide_offset),
                              word(palette_fader_state::level)});
        }};
    counted_call page_3{run_page_3}, page_1{run_page_1}, display{setup_display}, fade_out{fade_out_blocking};
};

TEST_F(menu_scene_test, teams_made_saved_and_chosen_start_a_match_and_the_saved_file_loads_as_it_was) {
    // 1. The first page with no team in use: eight items, the pointer on
    // item 2, item 1 the placeholder.
    until_page(1);
    EXPECT_EQ(mem_read32(menu_items::menu_item_count), 8u);
    EXPECT_EQ(word(ms::pointer_x), 160);
    EXPECT_EQ(word(ms::pointer_y), 66);
    EXPECT_EQ(hit_at_pointer(), 2u);
    EXPECT_EQ(item_text(1), menu_texts::placeholder);
    // The frame on the screen: the page's title rows over the view, from the
    // menu buffer through draw_frame and the VGA.
    const std::unique_ptr<indexed_frame> frame = shown_frame();
    u32 wrong = 0;
    for (u32 y = 0; y < 40; ++y)
        for (u32 x = 0; x < 320; ++x)
            if (frame->pixels[320 * y + x] != mem_read8(menu_buffer::at(x, y))) ++wrong;
    EXPECT_EQ(wrong, 0u) << "title rows on the screen";

    // 2. Item 2: the team editor, its handler first running 69 ticks after
    // the click (34 ticks out, the opening, 34 ticks in).
    const u32 clicked = click();
    const u32 page_1_calls = page_1.count();
    passes_until([this] { return page_3.count() > 0; }, 100, "page 3's handler");
    EXPECT_EQ(tick_count() - 1, clicked + 69);
    EXPECT_EQ(page_1.count(), page_1_calls) << "no handler of the page after the click";
    EXPECT_EQ(word(ms::pointer_x), 265);
    EXPECT_EQ(word(ms::pointer_y), 150);
    EXPECT_EQ(word(ms::edited_team), 0);

    // 3. Team 0: the name line clicked, "ALPHA" and the four creatures typed
    // with Enter moving on, then item 6 makes it the computer's (3 -> 0).
    click_on(1);
    type_names(alpha);
    EXPECT_EQ(line_name(0, 8), padded(alpha.team, 8));
    EXPECT_EQ(line_name(4, 16), padded(alpha.creatures[3], 16));
    // On the page: the name's A after the line's 13 characters, and D of
    // the last creature, both in the normal colours once the lines closed.
    EXPECT_TRUE(shows_glyph(static_cast<u32>(item_left(1)) + 130, static_cast<u32>(item_top(1)), 0, 1));
    EXPECT_TRUE(shows_glyph(static_cast<u32>(item_left(5)) + 130, static_cast<u32>(item_top(5)), 0, 4));
    click_on(6);
    EXPECT_EQ(word(si::team_control), 0);
    EXPECT_EQ(item_text(6), mem_read32(ms::control_text_table));
    EXPECT_TRUE(shows_glyph(static_cast<u32>(item_left(6)), static_cast<u32>(item_top(6)), 1, 3)) << "C of CPU 1";
    EXPECT_EQ(mem_read32(tr::at(0) + tr::in_use), 1u);

    // 4. Item 8: team 1, "BETA" with its creatures, control 0.
    click_on(8);
    EXPECT_EQ(word(ms::edited_team), 1);
    EXPECT_EQ(line_name(0, 8), std::string(8, ' '));
    click_on(1);
    type_names(beta);
    click_on(6);
    EXPECT_EQ(word(si::team_control + 4), 0);

    // 5. Item 9: back to page 1, whose item 1 is live with two teams.
    click_on(9);
    until_page(1);
    EXPECT_EQ(item_text(1), menu_texts::page_1_play);
    EXPECT_EQ(word(ms::pointer_x), 160);
    EXPECT_EQ(word(ms::pointer_y), 54);
    EXPECT_EQ(hit_at_pointer(), 1u);

    // 6. Items 4, 3, 1, 1: the options hub, the settings-file page, save,
    // and yes: the message on row 114 at once, the file three ticks later.
    click_on(4);
    until_page(4);
    click_on(3);
    until_page(12);
    click_on(1);
    until_page(14);
    EXPECT_EQ(word(sp::settings_action), 0);
    point_at(1);
    mouse_set_buttons(1);
    const u32 saved_at = tick_count();
    pass();
    mouse_set_buttons(0);
    EXPECT_EQ(mem_read32(sp::settings_action_state), 0x20001u);
    // "SAVING" centred on column 160 from column 130, its S on row 114.
    EXPECT_TRUE(shows_glyph(130, 114, 0, 19));
    EXPECT_FALSE(::file_exists(saved_path(folders)));
    // The handler's third call after the click, in tick saved_at + 3,
    // writes the file.
    while (tick_count() <= saved_at + 3) {
        pass();
        if (tick_count() - 1 < saved_at + 3) {
            EXPECT_FALSE(::file_exists(saved_path(folders))) << tick_count();
        }
    }
    ASSERT_TRUE(::file_exists(saved_path(folders)));
    std::vector<u8> expected = defaults;
    put_team(expected, 0, alpha, 0);
    put_team(expected, 1, beta, 0);
    const std::string expected_path = folders.root + "/expected.cfg";
    save_bytes(expected_path, expected);
#if defined(_WIN32)
    // No cmp runs under Wine: the bytes compared here.
    EXPECT_TRUE(load_bytes(saved_path(folders)) == expected) << "the settings file differs from the image";
#else
    EXPECT_EQ(run_command("cmp " + shell_quote(saved_path(folders)) + " " + shell_quote(expected_path)), 0)
        << "the settings file differs from the image";
#endif
    EXPECT_TRUE(read_guest_bytes(si::first, si::size) == expected) << "the image as saved";

    // 7. Page 14 goes back to page 12 by itself; its item 6 leads to page 4,
    // whose item 6 (under the pointer as it opens) leads to page 1.
    until_page(12);
    click_on(6);
    until_page(4);
    click();
    until_page(1);

    // 8. Item 1: the match set-up page; the two teams' lines chosen, item 10
    // shown and clicked: the click sample, result -1, the fade to black.
    click();
    until_page(10);
    EXPECT_EQ(mem_read32(team_order_table::first), 0u);
    EXPECT_EQ(mem_read32(team_order_table::first + 4), 1u);
    EXPECT_TRUE(shows_background(item_left(10), item_top(10), item_width(10), 10)) << "item 10 hidden";
    click_on(1);
    click_on(2);
    EXPECT_EQ(mem_read32(chosen_teams::chosen_team_mask), 3u);
    EXPECT_FALSE(shows_background(item_left(10), item_top(10), item_width(10), 10)) << "item 10 shown";
    EXPECT_TRUE(shows_glyph(item_left(10), item_top(10), 0, 7)) << "G of GO";
    point_at(10);
    const std::vector<i16> before = ring_left(sample_ring.write - mix_rate / 10);
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](i16 v) { return v == 0; })) << "silence before";
    const u32 ring_at_click = sample_ring.write;
    const u32 voice_before = mem_read32(sound_driver_state::last_voice);
    mouse_set_buttons(1);
    pass();
    mouse_set_buttons(0);
    EXPECT_EQ(word(ms::page_id), -1);
    EXPECT_EQ(word(ms::slide_in), 0);
    EXPECT_EQ(word(palette_fader_state::target), 0);
    EXPECT_EQ(mem_read32(sound_driver_state::last_voice), (voice_before + 1) & 7) << "one voice taken";
    // A tenth of a second of the ring: the 500-Hz tone at full volume.
    passes_until([ring_at_click] { return sample_ring.write - ring_at_click >= mix_rate / 8; }, 50, "ring");
    const std::vector<i16> heard = ring_left(ring_at_click);
    const auto loudest =
        std::max_element(heard.begin(), heard.end(), [](i16 a, i16 b) { return std::abs(a) < std::abs(b); });
    EXPECT_GT(std::abs(*loudest), 4000);
    std::vector<std::size_t> ups;
    for (std::size_t i = 1; i < heard.size(); ++i)
        if (heard[i - 1] < 0 && heard[i] >= 0) ups.push_back(i);
    ASSERT_GT(ups.size(), 10u);
    const double frequency =
        static_cast<double>(ups.size() - 1) * mix_rate / static_cast<double>(ups.back() - ups.front());
    EXPECT_NEAR(frequency, click_frequency, click_frequency / 50);

    // 9. Once the page has slid out and the fade reached black, menu_tick
    // draws a frame and starts the game with the two teams, bank team 0.
    passes_until([this] { return !starts.empty(); }, 200, "new_game");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].mask, 3u);
    EXPECT_EQ(starts[0].count, 2u);
    EXPECT_EQ(starts[0].bank_team, 0u);
    EXPECT_EQ(starts[0].menu_tick_frames, 1u);
    EXPECT_GE(starts[0].slide, 168);
    EXPECT_EQ(starts[0].level, 0);
    EXPECT_EQ(mem_read32(game_options_block::menu_open_flag), 0u);
    EXPECT_EQ(word(ms::page_id), 0);
    EXPECT_EQ(display.count(), 0u);

    // 10. A new run over that file: the image as it was saved, no display
    // switch.
    write_guest_bytes(si::first, defaults.data(), si::size);
    call(load_settings);
    EXPECT_TRUE(read_guest_bytes(si::first, si::size) == expected) << "the image as saved";
    EXPECT_EQ(display.count(), 0u);
    EXPECT_EQ(fade_out.count(), 0u);
    EXPECT_EQ(mem_read32(frame_globals_block::display_flag), 0u);
}

}  // namespace
