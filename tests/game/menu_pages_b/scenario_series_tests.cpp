// A scenario series over 25 synthetic scenarios through the real pages, the
// real set-up, score and results routines and a real settings file on the
// save folder: every game set up from the player's own settings, the scores
// of the won scenarios, page 45 after the last, page 44 entering the series
// (all 25 reached: drawn as "100", the line's own text kept) and saving the
// copy of the player's settings, and page 1 giving the player's image back
// byte for byte; then a series lost at its first scenario.
#include <algorithm>
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/scenario_pages.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_a/settings_file_fixture.h"
#include "tests/game/menu_pages_b/scenario_support.h"
#include "tests/support/shell_commands.h"

namespace {

using namespace krnx;
using namespace scenario_support;
using settings_file_fixture::as_text;
namespace ms = menu_state_block;
namespace re = scenario_result_entry;
namespace cr = creature_record;
namespace tx = scenario_page_texts;

constexpr u32 results_offset = re::first - si::first, results_size = re::size * re::count;

class scenario_series_test : public settings_file_fixture::settings_file_test {
protected:
    void SetUp() override {
        settings_file_test::SetUp();
        write_menu_font_and_texts();
        write_scenarios();
        player = player_image();
        write_guest_bytes(si::first, player.data(), si::size);
        for (u32 k = 0; k < 10; ++k) {
            mem_write32(tx::result_line_table + 4 * k, 0x4b0000 + 64 * k);
            write_guest_string(0x4b0000 + 64 * k, std::string(26, '.'));
        }
        write_guest_string(tx::final_item, "RESULTS");
        write_page_43_texts();
        mem_write32(ms::text_colour_bank, 0);
        mem_write32(frame_globals_block::display_flag, 1);
        write_guest_string(menu_texts::back, "BACK");
    }
    // A routine with its register inputs; it returns, it does not end the game.
    static void run(recompiled_fn fn, u32 eax = 0) {
        regs.eax = eax;
        ASSERT_FALSE(run_until_exit(fn).has_value());
    }
    // A click where the page's opener put the pointer, one handler tick.
    static void click(recompiled_fn handler) {
        mem_write32(frame_globals_block::mouse_left_button, 1);
        run(handler);
        mem_write32(frame_globals_block::mouse_left_button, 0);
    }
    // Page 1's item 7 (two teams in use) and page 10's choice of the team.
    void start_series() {
        fixed_hit_test hit{7};
        click(run_page_1);
        ASSERT_EQ(mem_read32(round_globals_block::scenario_mode_flag), 1u);
        ASSERT_EQ(mem_read32(sr::scenario_number), 0u);
        mem_write32(ms::slot_team_table, player_team);
    }
    // The next page opened by the dispatcher once the old one slid out.
    static void next_page(u32 expected) {
        ASSERT_EQ(mem_read32(ms::slide_in), 0u);
        ASSERT_EQ(mem_read32(ms::page_id), expected);
        run(open_page);
        ASSERT_EQ(mem_read32(ms::page_id), expected);
        ASSERT_EQ(mem_read32(ms::slide_in), 1u);
    }
    // The player's image as the series saves it: with the list after the
    // result is entered and the display the game runs in.
    std::vector<u8> player_with_list() const {
        std::vector<u8> image = player;
        for (u32 b = 0; b < 4; ++b)
            image[settings_file_fixture::display_offset + b] = mem_read8(frame_globals_block::display_flag + b);
        const std::vector<u8> list = read_guest_bytes(re::first, results_size);
        for (u32 i = 0; i < results_size; ++i)
            if (i % re::size < 8 || i % re::size >= 16) image[results_offset + i] = list[i];
        return image;
    }
    void expect_saved(const std::vector<u8>& image) {
        ASSERT_EQ(saved().size(), si::size);
        EXPECT_TRUE(saved() == as_text(image));
#if !defined(_WIN32)
        ::write_file(folders.root + "/expected.cfg", as_text(image));
        EXPECT_EQ(run_command("cmp -s " + shell_quote(folders.save + "/KRANX.CFG") + " " +
                              shell_quote(folders.root + "/expected.cfg")),
                  0);
#endif
    }

    std::vector<u8> player;
    recording_double music{play_music};
};

// Seconds of scenario n's round and its score with creature 0 on the
// landscape at health 50.
u32 round_ticks(u32 n) { return n == 0 ? 600 * 50 : n == 1 ? 300 * 50 : n == 2 ? 149 : 3000 * n + 49; }
i32 won_score(u32 n) { return std::max(1000 - static_cast<i32>(round_ticks(n) / 50), 500) + 150; }

TEST_F(scenario_series_test, a_series_of_all_25_scenarios_is_entered_saved_and_the_players_settings_come_back) {
    start_series();
    i32 total = 0;
    for (u32 n = 0; n < sr::count; ++n) {
        SCOPED_TRACE(n);
        // Page 43 shows the scenario; its item 2 starts the game.
        mem_write32(ms::page_id, 43);
        run(open_page);
        EXPECT_EQ(read_guest_string(code_entry::item_text + 9), code_of(n));
        click(run_page_43);
        ASSERT_EQ(static_cast<i32>(mem_read32(ms::page_id)), -1);
        // The game's start sets the scenario up.
        run(setup_scenario, mem_read32(sr::scenario_number));
        EXPECT_TRUE(read_guest_bytes(si::first, si::size) == image_for_scenario(player, n));
        EXPECT_TRUE(read_guest_bytes(settings_backup::first, si::size) == player);
        // The round is won; page 21 scores all but the last and moves on.
        mem_write32(round_timer::round_ticks_played, round_ticks(n));
        for (u32 c = 0; c < 4; ++c) {
            mem_write32(cr::at(c) + cr::x, c == 0 ? 0x9000 : 0);
            mem_write32(cr::at(c) + cr::health, 50 + c);
        }
        if (n + 1 < sr::count) {
            run(add_scenario_score);
            total += won_score(n);
            EXPECT_EQ(static_cast<i32>(mem_read32(sr::scenario_score)), total);
            mem_write32(sr::scenario_number, n + 1);
        }
    }
    EXPECT_EQ(won_score(0), 650);
    EXPECT_EQ(won_score(1), 850);
    EXPECT_EQ(won_score(2), 1148);
    // Page 45 after the last, with its music; its item leads to page 44.
    mem_write32(tx::final_music, 6);
    run(open_page_45);
    EXPECT_EQ(music.count(), 1u);
    click(run_page_45);
    next_page(44);
    // The series stands first in the list, all 25 reached, saved in the copy
    // of the player's settings.
    EXPECT_EQ(read_guest_text(re::at(0), 8), "HEROES  ");
    EXPECT_EQ(static_cast<i32>(mem_read32(re::at(0) + re::score)), total);
    EXPECT_EQ(mem_read32(re::at(0) + re::reached), 25u);
    const std::string line = read_guest_string(mem_read32(tx::result_line_table));
    const std::string score = std::to_string(total);
    EXPECT_EQ(line.substr(0, 17), "HEROES      " + std::string(5 - score.size(), ' ') + score);
    EXPECT_EQ(line.substr(17), "   ..00..");
    // The page shows the line, centred on row 24, with 100 where the share
    // stands between the line's own dots.
    constexpr u32 dot_glyph = 47;  // '.', the second of the font's further characters
    const u32 left = 160 - 5 * static_cast<u32>(line.size());
    const std::string shown = ".100.";
    for (u32 k = 0; k < shown.size(); ++k) {
        const u32 glyph = shown[k] == '.' ? dot_glyph : glyph_of(shown[k]);
        EXPECT_TRUE(shows_glyph(left + 10 * (20 + k), 24, 0, glyph)) << "character " << 20 + k;
    }
    EXPECT_EQ(mem_read32(sr::scenario_score), 0u);
    expect_saved(player_with_list());
    // Page 1 gives the player's settings back and ends the series.
    click(run_page_44);
    next_page(1);
    EXPECT_TRUE(read_guest_bytes(si::first, si::size) == player_with_list());
    EXPECT_EQ(mem_read32(round_globals_block::scenario_mode_flag), 0u);
    EXPECT_EQ(mem_read32(menu_page_words::scenario_backup_done), 0u);
}

TEST_F(scenario_series_test, a_series_lost_at_the_first_scenario_enters_4_per_cent) {
    // The last shown result lower than a lost series' 0.
    mem_write32(re::at(9) + re::score, static_cast<u32>(-5));
    player = read_guest_bytes(si::first, si::size);
    start_series();
    mem_write32(sr::scenario_score, 999);  // left from before: the first set-up zeroes it
    run(setup_scenario, 0);
    // Lost: page 21 leads to page 44 without a score.
    mem_write32(ms::page_id, 44);
    run(open_page);
    EXPECT_EQ(static_cast<i32>(mem_read32(re::at(10) + re::score)), -5);
    const std::string line = read_guest_string(mem_read32(tx::result_line_table + 4 * 9));
    EXPECT_EQ(line.substr(0, 24), "HEROES          0   .. 4");
    expect_saved(player_with_list());
    click(run_page_44);
    next_page(1);
    EXPECT_TRUE(read_guest_bytes(si::first, si::size) == player_with_list());
    // Without scenario mode the page shows the list and saves nothing.
    ::write_file(folders.save + "/KRANX.CFG", "kept");
    const std::vector<u8> image = read_guest_bytes(si::first, si::size);
    mem_write32(ms::page_id, 44);
    run(open_page);
    EXPECT_TRUE(read_guest_bytes(si::first, si::size) == image);
    EXPECT_EQ(saved(), "kept");
}

}  // namespace
