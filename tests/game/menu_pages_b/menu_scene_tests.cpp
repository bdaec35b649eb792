// The first menu pages as a user goes through them, from the built-in
// settings with no team in use: everything runs as the main loop runs it, a
// pass for every tick of the game's own clock (its timer handler on the fake
// clock), with the mouse driver polled, the key states copied and the typed
// characters moved on by the link exchange, then game_tick and draw_frame.
// Keys go through the keyboard controller to the game's keyboard handler, the
// pointer and buttons through the mouse driver, the click sample through the
// Sound Blaster driver into the sample ring; the settings file goes through
// the game's run-time library and the DOS layer into the save folder. No
// routine is a double: new_game is watched for what it is started with, and
// the scene ends with the match it asks for (whose rounds the match scene
// plays).
#include <algorithm>
#include <string>
#include <vector>

#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_file_pages.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/creatures_text/entries.h"
#include "game/system/entries.h"
#include "game/sound/sound_driver_state.h"
#include "game/system/palette_fader_state.h"
#include "host/devices/mouse.h"
#include "host/devices/sound_mixer.h"
#include "game/menu_pages_a/menu_items.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/menu_pages_b/menu_scene_fixture.h"
#include "tests/player/ring_note.h"
#include "tests/support/timed_game_fixture.h"

namespace {

using namespace krnx;
using namespace menu_scene;
namespace ms = menu_state_block;
namespace si = settings_image;
namespace tr = team_record;
namespace sp = settings_file_pages;

class menu_scene_test : public menu_scene_fixture {
protected:
    // The team editor's five lines typed in turn, Enter after each.
    void type_names(const team_names& names) {
        ASSERT_EQ(read_i32(ms::editor_state), 1);
        type(names.team);
        press(enter_key);
        for (u32 c = 0; c < 4; ++c) {
            ASSERT_EQ(read_i32(ms::editor_state), static_cast<i32>(c + 2)) << names.creatures[c];
            EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 1u);
            type(names.creatures[c]);
            press(enter_key);
        }
        EXPECT_EQ(read_i32(ms::editor_state), 0);
        EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 0u);
    }
    static std::string line_name(u32 line, u32 n) {
        return read_guest_string(mem_read32(ms::editor_line_table + 4 * line) + ms::name_offset, n);
    }

    // What new_game is started with, and the frames menu_tick drew before;
    // then the real new_game runs.
    struct start {
        u32 mask, count, bank_team, menu_tick_frames;
        i32 slide, level;
    };
    std::vector<start> starts;
    pass_through frames{draw_frame};
    pass_through game_start{
        new_game, [this](const recorded_call&) {
            const u32 drawn = static_cast<u32>(
                std::count_if(frames.calls().begin(), frames.calls().end(),
                              [](const recorded_call& c) { return c.return_address == menu_tick_address; }));
            starts.push_back({mem_read32(chosen_teams::chosen_team_mask), mem_read32(chosen_teams::chosen_team_count),
                              mem_read32(ms::sound_bank_team), drawn, read_i32(ms::slide_offset),
                              read_i32(palette_fader_state::level)});
        }};
    pass_through page_3{run_page_3}, page_1{run_page_1}, display{setup_display}, fade_out{fade_out_blocking};
};

TEST_F(menu_scene_test, teams_made_saved_and_chosen_start_a_match_and_the_saved_file_loads_as_it_was) {
    // 1. The first page with no team in use: eight items, the pointer on
    // item 2, item 1 the placeholder.
    until_page(1);
    EXPECT_EQ(mem_read32(menu_items::menu_item_count), 8u);
    EXPECT_EQ(read_i32(ms::pointer_x), 160);
    EXPECT_EQ(read_i32(ms::pointer_y), 66);
    EXPECT_EQ(hit_at_pointer(), 2u);
    EXPECT_EQ(item_text(1), menu_texts::placeholder);
    // The frame on the screen: the page's title rows over the view, from the
    // menu buffer through draw_frame and the VGA.
    EXPECT_EQ(title_rows_wrong(), 0u) << "title rows on the screen";

    // 2. Item 2: the team editor, its handler first running 69 ticks after
    // the click (34 ticks out, the opening, 34 ticks in).
    const u32 clicked = click();
    const u32 page_1_calls = page_1.count();
    passes_until([this] { return page_3.count() > 0; }, 100, "page 3's handler");
    EXPECT_EQ(tick_count() - 1, clicked + 69);
    EXPECT_EQ(page_1.count(), page_1_calls) << "no handler of the page after the click";
    EXPECT_EQ(read_i32(ms::pointer_x), 265);
    EXPECT_EQ(read_i32(ms::pointer_y), 150);
    EXPECT_EQ(read_i32(ms::edited_team), 0);

    // 3. Team 0: the name line clicked, "ALPHA" and the four creatures typed
    // with Enter moving on, then item 6 makes it the computer's (3 -> 0).
    click_on(1);
    type_names(alpha);
    EXPECT_EQ(line_name(0, 8), padded(alpha.team, 8));
    EXPECT_EQ(line_name(4, 16), padded(alpha.creatures[3], 16));
    // On the page: the name's A after the line's 13 characters, and D of
    // the last creature, both in the normal colours once the lines closed.
    EXPECT_TRUE(shows_glyph(static_cast<u32>(item_left(1)) + 130, static_cast<u32>(item_top(1)), 0, glyph_of('A')));
    EXPECT_TRUE(shows_glyph(static_cast<u32>(item_left(5)) + 130, static_cast<u32>(item_top(5)), 0, glyph_of('D')));
    click_on(6);
    EXPECT_EQ(read_i32(si::team_control), 0);
    EXPECT_EQ(item_text(6), mem_read32(ms::control_text_table));
    EXPECT_TRUE(shows_glyph(static_cast<u32>(item_left(6)), static_cast<u32>(item_top(6)), 1, glyph_of('C')))
        << "C of CPU 1";
    EXPECT_EQ(mem_read32(tr::at(0) + tr::in_use), 1u);

    // 4. Item 8: team 1, "BETA" with its creatures, control 0.
    click_on(8);
    EXPECT_EQ(read_i32(ms::edited_team), 1);
    EXPECT_EQ(line_name(0, 8), std::string(8, ' '));
    click_on(1);
    type_names(beta);
    click_on(6);
    EXPECT_EQ(read_i32(si::team_control + 4), 0);

    // 5. Item 9: back to page 1, whose item 1 is live with two teams.
    go(9, 1);
    EXPECT_EQ(item_text(1), menu_texts::page_1_play);
    EXPECT_EQ(read_i32(ms::pointer_x), 160);
    EXPECT_EQ(read_i32(ms::pointer_y), 54);
    EXPECT_EQ(hit_at_pointer(), 1u);

    // 6. Items 4, 3, 1, 1: the options hub, the settings-file page, save,
    // and yes: the message on row 114 at once, the file three ticks later.
    go(4, 4);
    go(3, 12);
    go(1, 14);
    EXPECT_EQ(read_i32(sp::settings_action), 0);
    point_at(1);
    mouse_set_buttons(1);
    const u32 saved_at = tick_count();
    pass();
    mouse_set_buttons(0);
    EXPECT_EQ(mem_read32(sp::settings_action_state), 0x20001u);
    // "SAVING" centred on column 160 from column 130, its S on row 114.
    EXPECT_TRUE(shows_glyph(130, 114, 0, glyph_of('S')));
    EXPECT_FALSE(::file_exists(saved_path()));
    // The handler's third call after the click, in tick saved_at + 3,
    // writes the file.
    while (tick_count() <= saved_at + 3) {
        pass();
        if (tick_count() - 1 < saved_at + 3) {
            EXPECT_FALSE(::file_exists(saved_path())) << tick_count();
        }
    }
    ASSERT_TRUE(::file_exists(saved_path()));
    std::vector<u8> expected = defaults;
    put_team(expected, 0, alpha, 0);
    put_team(expected, 1, beta, 0);
    expect_saved_file(expected);
    EXPECT_TRUE(read_guest_bytes(si::first, si::size) == expected) << "the image as saved";

    // 7. Page 14 goes back to page 12 by itself; its item 6 leads to page 4,
    // whose item 6 (under the pointer as it opens) leads to page 1.
    until_page(12);
    go(6, 4);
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
    EXPECT_TRUE(shows_glyph(item_left(10), item_top(10), 0, glyph_of('G'))) << "G of GO";
    point_at(10);
    const std::vector<i16> before = ring_left(sample_ring.write - mix_rate / 10);
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](i16 v) { return v == 0; })) << "silence before";
    const u32 ring_at_click = sample_ring.write;
    const u32 voice_before = mem_read32(sound_driver_state::last_voice);
    mouse_set_buttons(1);
    pass();
    mouse_set_buttons(0);
    EXPECT_EQ(read_i32(ms::page_id), -1);
    EXPECT_EQ(read_i32(ms::slide_in), 0);
    EXPECT_EQ(read_i32(palette_fader_state::target), 0);
    EXPECT_EQ(mem_read32(sound_driver_state::last_voice), (voice_before + 1) & 7) << "one voice taken";
    // A tenth of a second of the ring: the 500-Hz tone at full volume.
    passes_until([ring_at_click] { return sample_ring.write - ring_at_click >= mix_rate / 8; }, 50, "ring");
    const std::vector<i16> heard = ring_left(ring_at_click);
    EXPECT_GT(peak(heard), 4000);
    EXPECT_NEAR(low_note_frequency(folders.root, heard), click_frequency, click_frequency / 50);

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
    EXPECT_EQ(read_i32(ms::page_id), 0);
    EXPECT_EQ(display.count(), 0u);
    // The match new_game asked for: the two teams in slots 0 and 1, the
    // other two empty, and a round to be set up at the next tick.
    EXPECT_EQ(mem_read32(game_options_block::team_count), 2u);
    for (u32 t = 0; t < 4; ++t) EXPECT_EQ(read_i32(ms::slot_team_table + 4 * t), t < 2 ? static_cast<i32>(t) : -1) << t;
    EXPECT_EQ(mem_read32(game_options_block::round_start_request), 1u);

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
