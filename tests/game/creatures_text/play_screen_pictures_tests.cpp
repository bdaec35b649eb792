// Pictures of the play screen's helpers compared with ImageMagick's drawing
// of the same layout: the label sheet, the status strip with its bars and
// names in both layouts, and the turn timer with the fixed icon. The real
// sprite drawer and rectangle copies draw; the round clock and the rounds
// won are doubles that paint their places.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/creatures_text/labels.h"
#include "game/creatures_text/team_bars.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/round_setup_data.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/creatures_text/label_glyphs.h"
#include "tests/game/creatures_text/play_screen_pictures.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;
namespace options = game_options_block;

constexpr u8 playfield = 0x77, clock_colour = 90, wins_colour = 91;
constexpr guest_picture whole_screen = {work_buffer::first, 320, 320, 200};

void write_name(u32 address, const std::string& text) {
    for (u32 k = 0; k < 16; ++k) mem_write8(address + k, k < text.size() ? static_cast<u8>(text[k]) : ' ');
}

// The glyph blocks of a text drawn from (x, y), as label_glyphs.h shapes them.
void add_text(std::vector<index_rect>& rects, u32 team, const std::string& text, int x, int y) {
    for (size_t k = 0; k < text.size(); ++k) {
        const u32 code = static_cast<u8>(text[k]);
        const int left = x + 5 * static_cast<int>(k);
        rects.push_back(
            {glyph_colour(team, code), left, y, left + static_cast<int>(code % 5), y + static_cast<int>(code / 5 % 6)});
    }
}

using label_sheet_picture_test = game_fixture;

TEST_F(label_sheet_picture_test, the_label_sheet_holds_names_and_health_in_each_teams_glyphs) {
    write_label_glyph_strips();
    const std::string names[16] = {"ALPHA", "BETA",  "GAMMA",  "DELTA", "EPS", "ZETA", "ETA",     "THETA",
                                   "IOTA",  "KAPPA", "LAMBDA", "MU",    "NU",  "XI",   "OMICRON", "PI"};
    for (u32 i = 0; i < 16; ++i) {
        write_name(creature_names::at(i), names[i]);
        write_i32(creature_record::at(i) + creature_record::x, i == 4 ? 0 : 512 * 100);
        write_i32(creature_record::at(i) + creature_record::health, static_cast<i32>(4 * i * i));
    }
    ASSERT_TRUE(call_guest(build_creature_labels));

    std::vector<index_rect> rects = {{128, 0, 0, 319, 71}};
    for (u32 i = 0; i < 16; ++i) {
        const int x = 100 * static_cast<int>(i % 3), y = 12 * static_cast<int>(i / 3);
        std::string cells = names[i];
        cells.resize(16, ' ');
        add_text(rects, i / 4, cells, x, y);
        if (i == 4) continue;
        const std::string health = std::to_string(4 * i * i);
        add_text(rects, i / 4, std::string(3 - health.size(), ' ') + health, x, y + 6);
    }
    EXPECT_EQ(differing_pixels("label_sheet", {label_sheet::first, 320, 320, 72}, rects), 0);
}

class status_strip_picture_test : public game_fixture {
protected:
    u32 strip_top = 0;
    recording_double clock{draw_round_clock, 0, [](const recorded_call& call) {
                               for (u32 y = 0; y < 10; ++y)
                                   for (u32 x = 150; x < 170; ++x)
                                       mem_write8(work_buffer::first + 320 * (call.registers.eax + y) + x,
                                                  clock_colour);
                           }};
    recording_double wins{draw_round_wins, 0, [](const recorded_call& call) {
                              for (u32 y = 0; y < 16; ++y)
                                  for (u32 x = 2; x < 14; ++x)
                                      mem_write8(work_buffer::first + 320 * (call.registers.eax + y) + x, wins_colour);
                          }};

    void SetUp() override {
        game_fixture::SetUp();
        write_label_glyph_strips();
        // Bar image k: rows 0-6 in colour 40 + 2k, rows 7-13 in 41 + 2k.
        for (u32 image = 0; image < 4; ++image)
            for (u32 y = 0; y < 14; ++y)
                for (u32 x = 0; x < 288; ++x)
                    mem_write8(team_bar_images::at(image) + 288 * y + x, static_cast<u8>(40 + 2 * image + (y >= 7)));
        plant_team_bar_jump_table();
        fill_guest_memory(playfield, work_buffer::first, work_buffer::size);
    }
    void set_teams(const std::string (&names)[4]) {
        for (u32 t = 0; t < 4; ++t) {
            write_name(team_names::at(t), names[t]);
            write_i32(team_names::widths + 4 * t, 5 * static_cast<i32>(names[t].size()));
        }
        ASSERT_TRUE(call_guest(build_team_labels));
    }
    // The round start's bitmap, one bar update a tick after the last, the
    // bars drawn and the strip drawn with the view at view_y.
    void draw_round(i32 teams, const i32 (&start)[4], const i32 (&shown)[4], const i32 (&total)[4], i32 view_y) {
        write_i32(options::team_count, teams);
        for (u32 t = 0; t < 4; ++t) {
            write_i32(options::start_health + 4 * t, start[t]);
            write_i32(team_totals_record::at(t) + team_totals_record::displayed, shown[t]);
            write_i32(team_totals_record::at(t) + team_totals_record::health, total[t]);
        }
        write_guest_bytes(round_setup_data::team_bar_image,
                          read_guest_bytes(team_bar_images::first, round_setup_data::team_bar_size).data(),
                          round_setup_data::team_bar_size);
        mem_write32(turn::game_tick_count, 500);
        mem_write32(round_globals_block::last_team_bar_tick, 499);
        mem_write32(options::status_strip_tick, 500);
        write_i32(options::status_strip_offset, 0);
        write_i32(turn::view_origin_y, view_y);
        regs.eax = round_setup_data::team_bar_image;
        regs.edx = round_setup_data::team_bar_width;
        ASSERT_TRUE(call_guest(update_team_bars));
        ASSERT_TRUE(call_guest(draw_team_bars));
        ASSERT_TRUE(call_guest(draw_status_strip));
    }
    // The names around the strip's top row y.
    static void add_names(std::vector<index_rect>& rects, const std::string (&names)[4], int y) {
        for (u32 t = 0; t < 4; ++t) {
            const int width = 5 * static_cast<int>(names[t].size());
            add_text(rects, t, names[t], t % 2 == 0 ? 18 : 304 - width, t < 2 ? y - 6 : y + 15);
        }
    }
};

TEST_F(status_strip_picture_test, two_team_bars_reach_their_widths_between_the_names) {
    const std::string names[4] = {"REDS", "BLUES", "GRN", "YELLOW"};
    set_teams(names);
    // Team 0 full (402 down to 400 of 400), team 1 at half (202 down to 200:
    // 66 of 133 pixels, empty width 67).
    draw_round(2, {100, 100, 100, 100}, {402, 202, 0, 0}, {400, 200, 0, 0}, 0);
    EXPECT_EQ(mem_read32(team_bar_slot::at(1) + team_bar_slot::empty_width), 67u);
    const int y = 16;
    std::vector<index_rect> rects = {{playfield, 0, 0, 319, 199}};
    add_names(rects, names, y);  // teams 2 and 3 too, with two teams
    rects.push_back({clock_colour, 150, y + 2, 169, y + 11});
    rects.push_back({wins_colour, 2, y, 13, y + 15});
    rects.push_back({40, 16, y, 149, y + 6});  // left bar full; bitmap column 133 is the start picture's
    rects.push_back({41, 16, y + 7, 149, y + 13});
    rects.push_back({40, 170, y, 236, y + 6});  // right bar: 66 filled pixels after column 154
    rects.push_back({41, 170, y + 7, 236, y + 13});
    rects.push_back({42, 237, y, 303, y + 6});  // and 67 empty ones
    rects.push_back({43, 237, y + 7, 303, y + 13});
    EXPECT_EQ(differing_pixels("two_team_strip", whole_screen, rects), 0);
}

TEST_F(status_strip_picture_test, four_team_bars_fill_their_halves_and_stay_within_133_pixels) {
    const std::string names[4] = {"ONE", "TWO TEAM", "THREE", "FOUR"};
    set_teams(names);
    // Empty widths: team 0 34, team 1 67, team 2 133 (no health), team 3 0
    // (808 of 800: more than full).
    draw_round(4, {100, 50, 150, 200}, {302, 101, 3, 804}, {300, 100, 0, 900}, 30);
    const u32 slots[4] = {2, 4, 3, 5};
    const u32 empty[4] = {34, 67, 133, 0};
    for (u32 t = 0; t < 4; ++t)
        EXPECT_EQ(mem_read32(team_bar_slot::at(slots[t]) + team_bar_slot::empty_width), empty[t]) << t;
    const int y = 16 - 30 / 5;
    std::vector<index_rect> rects = {{playfield, 0, 0, 319, 199}};
    add_names(rects, names, y);
    rects.push_back({clock_colour, 150, y + 2, 169, y + 11});
    rects.push_back({wins_colour, 2, y, 13, y + 15});
    rects.push_back({46, 16, y, 49, y + 6});  // team 0: 34 empty, 99 filled
    rects.push_back({44, 50, y, 148, y + 6});
    rects.push_back({40, 149, y, 149, y + 6});      // bitmap column 133, never drawn
    rects.push_back({47, 16, y + 7, 148, y + 13});  // team 2: all empty
    rects.push_back({41, 149, y + 7, 149, y + 13});
    rects.push_back({40, 170, y, 170, y + 6});  // bitmap column 154, never drawn
    rects.push_back({44, 171, y, 236, y + 6});  // team 1: 66 filled, 67 empty
    rects.push_back({46, 237, y, 303, y + 6});
    rects.push_back({41, 170, y + 7, 170, y + 13});
    rects.push_back({45, 171, y + 7, 303, y + 13});  // team 3: full
    EXPECT_EQ(differing_pixels("four_team_strip", whole_screen, rects), 0);
}

TEST_F(status_strip_picture_test, the_turn_timer_and_the_fixed_icon_show_over_the_view) {
    // Digit d: a block of colour 60 + d, (d mod 8) + 1 wide and d + 3 high;
    // around it see-through values 0x80 and above.
    for (u32 d = 0; d < 10; ++d)
        for (u32 row = 0; row < 15; ++row)
            for (u32 column = 0; column < 8; ++column)
                mem_write8(sprite_files::sprite_at(240 + 8 * d + column, row),
                           column <= d % 8 && row < d + 3 ? 60 + d : 0x80 + 0x11 * ((row + column) % 8));
    // The icon: colour 70 with a see-through hole and a band of 0x90, which
    // the sprite drawer shows.
    for (u32 row = 0; row < 7; ++row)
        for (u32 column = 0; column < 20; ++column)
            mem_write8(sprite_files::sprite_at(288 + column, 561 + row),
                       column >= 15                                         ? 0x90
                       : row >= 2 && row <= 4 && column >= 5 && column <= 9 ? 0x80
                                                                            : 70);
    write_i32(settings_image::turn_time_option, 40);
    write_i32(turn::turn_countdown, 1234);  // 24 seconds
    write_i32(options::tool_panel_position, 150);
    ASSERT_TRUE(call_guest(draw_turn_timer));
    ASSERT_TRUE(call_guest(draw_fixed_icon));
    const int row = 150 - 40;
    const std::vector<index_rect> rects = {
        {playfield, 0, 0, 319, 199}, {62, 16, row, 18, row + 4},    {64, 24, row, 28, row + 6},
        {70, 44, 161, 58, 167},      {playfield, 49, 163, 53, 165}, {0x90, 59, 161, 63, 167},
    };
    EXPECT_EQ(differing_pixels("turn_timer_and_icon", whole_screen, rects), 0);
}

}  // namespace
