// The teams of the whole game's test image and of the test copy, in the live
// settings and in the built-in copy the settings page's defaults bring back:
// each record as the team editor keeps it (an entry named exactly when it is
// in use, the team in use only with a creature named too; names unique among
// the editor's sixteen records), and the copy's team editor on its own data,
// typed through the real key queue: Enter on every name left as it stands is
// taken and changes nothing, a name of another team's is refused, a name
// typed into an empty line puts that creature in play, and a new team comes
// into use, and onto the match set-up page's list, with its first named
// creature. Last, the copy run from the host's start-up with a user's clicks
// and keys: a team taken out of use keeps the figures of its matches and
// stands as an empty line above the teams in use, until the game options'
// reset or the team editor's middle item clears them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/process.h"
#include "host/devices/keyboard.h"
#include "tests/game/system/key_queue_input.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/game/whole_game/user_script.h"
#include "tests/game/whole_match/copy_run.h"
#include "tests/game/whole_match/match_set_up_lines.h"
#include "tests/game/whole_match/test_copy.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace tr = team_record;
namespace ms = menu_state_block;

constexpr u32 editor_teams = 16;
constexpr char enter = 10;

u32 name_length(u32 k) { return k == 0 ? tr::team_name_length : tr::creature_name_length; }
bool blank(const std::string& name) { return name.find_first_not_of(' ') == std::string::npos; }

// The settings images of the data in guest memory: the live one and its
// built-in copy, each by the address its records start at.
struct settings_copy {
    const char* name;
    u32 base;
};
const settings_copy settings_copies[] = {{"live settings", settings_image::first},
                                         {"built-in settings", default_settings::first}};

// The guest address in the settings copy at `base` of what lies at
// `address` in the live settings.
u32 in_copy(u32 base, u32 address) { return base + (address - settings_image::first); }
std::string entry_name(u32 base, u32 t, u32 k) {
    return read_guest_text(in_copy(base, tr::at(t) + tr::entry(k)), name_length(k));
}
u32 entry_word(u32 base, u32 t, u32 field, u32 k) { return mem_read32(in_copy(base, tr::at(t) + field + 4 * k)); }

// Every record as update_team_in_use leaves it, and no name twice among the
// editor's records (team names among team names, creature names among
// creature names, as validate_name compares them).
void expect_teams_as_the_editor_keeps_them() {
    for (const settings_copy& copy : settings_copies) {
        SCOPED_TRACE(copy.name);
        std::set<std::string> team_names, creature_names;
        for (u32 t = 0; t < tr::count; ++t) {
            SCOPED_TRACE("record " + std::to_string(t));
            bool creature_named = false;
            for (u32 k = 1; k < tr::entries; ++k) {
                const std::string name = entry_name(copy.base, t, k);
                EXPECT_EQ(entry_word(copy.base, t, tr::in_use, k), blank(name) ? 0u : 1u) << "creature " << k;
                if (blank(name)) {
                    for (u32 field : {tr::sum_a, tr::sum_b, tr::rounds})
                        EXPECT_EQ(entry_word(copy.base, t, field, k), 0u) << "creature " << k << ", figure " << field;
                }
                creature_named = creature_named || !blank(name);
                if (t < editor_teams && !blank(name)) {
                    EXPECT_TRUE(creature_names.insert(name).second) << "\"" << name << "\" twice";
                }
            }
            const std::string team = entry_name(copy.base, t, 0);
            EXPECT_EQ(entry_word(copy.base, t, tr::in_use, 0), !blank(team) && creature_named ? 1u : 0u);
            if (t < editor_teams && !blank(team)) {
                EXPECT_TRUE(team_names.insert(team).second) << "\"" << team << "\" twice";
            }
        }
    }
}

// The team editor over the test copy's data in guest memory (written by
// each test).
class copy_team_editor : public game_fixture {
protected:
    // The editor page for team t, as "next team" or the page's opening builds it.
    void open(u32 t) {
        mem_write32(ms::edited_team, t);
        ASSERT_TRUE(call_guest(build_page_3));
    }
    // A click on name line `item` (1 the team name, 2-5 the creatures).
    void click(u32 item) {
        regs.eax = item;
        ASSERT_TRUE(call_guest(begin_field_edit));
    }
    // One tick of typing with this character in the key queue.
    void press(char character) {
        queue_keys(std::string(1, character));
        mem_write32(menu_driver_words::editor_active, 0);
        ASSERT_TRUE(call_guest(field_edit_tick));
    }
    void type(const std::string& text) {
        for (char c : text) press(c);
    }
    // Team t's name line `item` clicked, typed into, then Enter on it and on
    // every line after it: the typing ends.
    void retype(u32 t, u32 item, const std::string& keys) {
        open(t);
        click(item);
        type(keys);
        for (u32 next = item; next <= 5; ++next) press(enter);
        EXPECT_EQ(line(), 0u);
    }
    u32 line() const { return mem_read32(ms::editor_state); }
    u32 hint() const { return mem_read32(menu_page_words::editor_hint_flag); }
    std::vector<u8> record(u32 t) const { return read_guest_bytes(tr::at(t), tr::size); }
    u32 in_use(u32 t, u32 k) const { return mem_read32(tr::at(t) + tr::in_use + 4 * k); }
    // The match set-up page's lines as it opens.
    std::vector<std::string> match_set_up_lines() {
        EXPECT_TRUE(call_guest(open_page_10));
        return shown_team_names();
    }
};

TEST_F(copy_team_editor, every_record_is_as_the_team_editor_keeps_it_and_no_name_is_used_twice) {
    {
        SCOPED_TRACE("the whole game's test image");
        write_game_image_data();
        expect_teams_as_the_editor_keeps_them();
        // Four teams of four for the match set-up page, the other twelve
        // empty, the demonstration's four named.
        for (u32 t = 0; t < tr::count; ++t) EXPECT_EQ(mem_read32(tr::at(t) + tr::in_use), t < 4 || t >= 16 ? 1u : 0u);
    }
    {
        SCOPED_TRACE("the test copy");
        write_match_image_data();
        expect_teams_as_the_editor_keeps_them();
        // In both settings, so that the defaults bring the copy's teams back:
        // ALPHA from the keyboard and BETA by the computer with one creature
        // each, GAMMA and DELTA by the computer with four.
        for (const settings_copy& copy : settings_copies) {
            SCOPED_TRACE(copy.name);
            for (u32 t = 0; t < 4; ++t) {
                for (u32 k = 1; k < tr::entries; ++k)
                    EXPECT_EQ(entry_word(copy.base, t, tr::in_use, k), t >= 2 || k == 1 ? 1u : 0u) << t << " " << k;
                const u32 control = t == test_copy::keyboard_team ? test_copy::person_control : 0;
                EXPECT_EQ(mem_read32(in_copy(copy.base, settings_image::team_control + 4 * t)), control)
                    << "team " << t;
            }
        }
    }
}

TEST_F(copy_team_editor, enter_through_every_line_of_every_team_as_it_stands_is_taken_and_changes_nothing) {
    write_match_image_data();
    for (u32 t = 0; t < editor_teams; ++t) {
        SCOPED_TRACE("team " + std::to_string(t));
        const std::vector<u8> before = record(t);
        open(t);
        click(1);
        for (u32 item = 1; item <= 5; ++item) {
            SCOPED_TRACE("line " + std::to_string(item));
            ASSERT_EQ(line(), item);
            press(enter);
            EXPECT_EQ(hint(), 0u) << "refused";
            EXPECT_EQ(line(), item < 5 ? item + 1 : 0u);
        }
        EXPECT_EQ(record(t), before);
    }
}

TEST_F(copy_team_editor, another_teams_name_is_refused_and_a_name_typed_into_an_empty_line_plays) {
    write_match_image_data();
    // BETA renamed GAMMA: refused, the hint shown and the line kept open;
    // the record keeps BETA.
    open(1);
    const std::vector<u8> beta = record(1);
    click(1);
    type("\b\b\b\b");  // "BETA" gone
    type("GAMMA");
    press(enter);
    EXPECT_EQ(hint(), 1u);
    EXPECT_EQ(line(), 1u);
    EXPECT_EQ(record(1), beta);

    // ALPHA's empty second creature line named: taken, in play; the first
    // creature and the empty third and fourth as they were.
    open(0);
    ASSERT_EQ(in_use(0, 2), 0u);
    click(3);
    type("NEW ONE");
    press(enter);
    EXPECT_EQ(hint(), 0u);
    EXPECT_EQ(line(), 4u);
    EXPECT_EQ(read_guest_text(tr::at(0) + tr::entry(2), tr::creature_name_length), "NEW ONE         ");
    for (u32 k = 0; k < tr::entries; ++k) EXPECT_EQ(in_use(0, k), k <= 2 ? 1u : 0u) << k;
}

// A team the user makes in the first empty record: its name alone leaves it
// out of play and off the match set-up's list; its first named creature puts
// it on the list's fifth line, after the copy's four; emptying that
// creature's name takes the creature and the team out again.
TEST_F(copy_team_editor, a_new_team_plays_from_its_first_named_creature_to_its_last) {
    write_match_image_data();
    constexpr u32 team = 4;
    ASSERT_EQ(match_set_up_lines()[4], "");

    // Team 4's name line, then Enter through its four empty lines.
    retype(team, 1, "EPS");
    EXPECT_EQ(in_use(team, 0), 0u);
    EXPECT_EQ(match_set_up_lines()[4], "");

    retype(team, 2, "E ONE");
    EXPECT_EQ(hint(), 0u);
    for (u32 k = 0; k < tr::entries; ++k) EXPECT_EQ(in_use(team, k), k <= 1 ? 1u : 0u) << k;
    const std::vector<std::string> lines = match_set_up_lines();
    EXPECT_EQ(lines, (std::vector<std::string>{"ALPHA", "BETA", "GAMMA", "DELTA", "EPS", "", "", ""}));

    retype(team, 2, "\b\b\b\b\b");
    EXPECT_EQ(in_use(team, 1), 0u);
    EXPECT_EQ(in_use(team, 0), 0u);
    EXPECT_EQ(match_set_up_lines()[4], "");
}

// The figures of a match that DELTA (record 3) played and won, killing one
// creature: what the end of a match would have added.
constexpr u32 delta = 3;
void give_delta_a_won_match() {
    namespace st = team_stats_record;
    mem_write32(st::at(delta) + st::played, 1);
    mem_write32(st::at(delta) + st::won, 1);
    mem_write32(st::at(delta) + st::kills, 1);
    mem_write32(st::at(delta) + st::score, 65536 + 1);
}
std::vector<u8> figures(u32 t) { return read_guest_bytes(team_stats_record::at(t), team_stats_record::size); }

// What the team editor keeps of a team: its record, the figures of its
// matches, who plays it, its start health, its picture and its sound bank.
struct team_state {
    std::vector<u8> record, figures;
    i32 control = -1, health = 0;
    u32 picture = 99;
    std::string bank;
};
team_state state_of(u32 t) {
    return {.record = read_guest_bytes(tr::at(t), tr::size),
            .figures = figures(t),
            .control = read_i32(settings_image::team_control + 4 * t),
            .health = read_i32(settings_image::team_start_health + 4 * t),
            .picture = mem_read32(team_picture_number::at(t)),
            .bank = read_guest_text(team_picture_number::at(t) + 4, 8)};
}

using test_copy_team_figures = copy_run;

TEST_F(test_copy_team_figures, a_team_out_of_use_keeps_its_figures_and_its_line_until_they_are_cleared) {
    configuration.no_intro = 1;
    constexpr u32 key_backspace = 0x0e, key_enter = 0x1c, key_left_shift = 0x2a;
    constexpr u32 done_stop = 0x63, limit_stop = 0x64, tick_limit = 6000;
    // The items clicked: the first page's, the team editor's, the match
    // set-up's, the options pages' and the reset page's.
    constexpr u32 match_set_up_item = 1, team_editor_item = 2, options_item = 4;
    constexpr u32 team_name_item = 1, control_item = 6, next_item = 8, back_item = 9, health_item = 10,
                  middle_item = 11;
    constexpr u32 match_set_up_back_item = 9;
    constexpr u32 game_options_item = 1, options_back_item = 6, reset_item = 9, game_options_back_item = 12;
    constexpr u32 reset_choice = 1;
    const std::vector<std::string> delta_first = {"DELTA", "ALPHA", "BETA", "GAMMA", "", "", "", ""};
    const std::vector<std::string> delta_out_first = {"", "ALPHA", "BETA", "GAMMA", "", "", "", ""};
    const std::vector<std::string> delta_out_last = {"ALPHA", "BETA", "GAMMA", "", "", "", "", ""};

    user_script user;
    std::vector<std::vector<std::string>> lists;  // the match set-up's lines, each time it was in place
    const auto look_at_the_list = [&] {
        user.wait_for_page(1);
        user.click_on(match_set_up_item);
        user.wait_for_page(10);
        user.then([&] {
            lists.push_back(shown_team_names());
            return true;
        });
        user.click_on(match_set_up_back_item);
        user.wait_for_page(1);
    };
    std::vector<u8> delta_won, figures_after_emptying, figures_after_reset;
    u32 delta_in_use_after_emptying = 99;
    team_state before_middle, after_middle;

    user.wait_for_page(1);
    user.then([&] {
        give_delta_a_won_match();
        delta_won = figures(delta);
        return true;
    });
    look_at_the_list();  // DELTA in use, the one team that has played: first

    // DELTA's name emptied in the team editor, its creatures' lines taken as
    // they stand.
    user.click_on(team_editor_item);
    user.wait_for_page(3);
    for (int step = 0; step < 3; ++step) user.click_on(next_item);
    user.then("DELTA in the editor", [] { return mem_read32(ms::edited_team) == delta; });
    user.click_on(team_name_item);
    user.key_down(key_left_shift);
    user.wait_ticks(2);
    user.press(key_backspace);
    user.wait_ticks(3);
    user.key_up(key_left_shift);
    for (int line = 0; line < 5; ++line) {
        user.press(key_enter);
        user.wait_ticks(3);
    }
    user.then("the typing's end", [&] {
        if (mem_read32(ms::editor_state) != 0) return false;
        delta_in_use_after_emptying = mem_read32(tr::at(delta) + tr::in_use);
        figures_after_emptying = figures(delta);
        return true;
    });
    user.click_on(back_item);
    look_at_the_list();  // DELTA out of use with its figures

    // The game options' reset, then back to the first page.
    user.click_on(options_item);
    user.wait_for_page(4);
    user.click_on(game_options_item);
    user.wait_for_page(5);
    user.click_on(reset_item);
    user.wait_for_page(8);
    user.click_on(reset_choice);
    user.wait_for_page(5);
    user.then([&] {
        figures_after_reset = read_guest_bytes(team_stats_record::first, editor_teams * team_stats_record::size);
        return true;
    });
    user.click_on(game_options_back_item);
    user.wait_for_page(4);
    user.click_on(options_back_item);
    look_at_the_list();  // DELTA without figures: with the other empty lines

    // DELTA's figures again, its health and who plays it stepped, then the
    // editor's middle item.
    user.then([] {
        give_delta_a_won_match();
        return true;
    });
    look_at_the_list();
    user.click_on(team_editor_item);
    user.wait_for_page(3);
    user.click_on(health_item);
    user.click_on(control_item);
    user.then("DELTA stepped", [&] {
        if (mem_read32(ms::edited_team) != delta) return false;
        before_middle = state_of(delta);
        return true;
    });
    user.click_on(middle_item);
    user.then([&] {
        after_middle = state_of(delta);
        return true;
    });
    user.click_on(back_item);
    look_at_the_list();
    user.end_run(done_stop);
    menu_tick_script script(user, tick_limit, limit_stop);
    ASSERT_EQ(game_main(configuration), done_stop) << "waiting for " << user.waiting_for();

    ASSERT_EQ(lists.size(), 5u);
    EXPECT_EQ(lists[0], delta_first);
    // Emptying the name took DELTA out of use and left its figures; its line,
    // empty, stands above the three teams in use, which have not played.
    EXPECT_EQ(delta_in_use_after_emptying, 0u);
    EXPECT_EQ(figures_after_emptying, delta_won);
    EXPECT_EQ(lists[1], delta_out_first);
    // The reset cleared every team's figures: DELTA's line with the empty ones.
    EXPECT_EQ(figures_after_reset, std::vector<u8>(editor_teams * team_stats_record::size, 0));
    EXPECT_EQ(lists[2], delta_out_last);
    EXPECT_EQ(lists[3], delta_out_first);
    // The middle item: names, figures and the match figures gone, a person
    // playing at 100 health, the picture and bank as they were.
    EXPECT_EQ(before_middle.health, 125);
    EXPECT_NE(before_middle.control, static_cast<i32>(test_copy::person_control));
    ASSERT_EQ(after_middle.record.size(), tr::size);
    const auto bytes = [&](u32 offset, u32 count) {
        return std::string(after_middle.record.begin() + offset, after_middle.record.begin() + offset + count);
    };
    for (u32 k = 0; k < tr::entries; ++k) {
        EXPECT_EQ(bytes(tr::entry(k), 16), std::string(16, ' ')) << "entry " << k;
        for (u32 field : {tr::sum_a, tr::sum_b, tr::in_use, tr::rounds})
            EXPECT_EQ(bytes(field + 4 * k, 4), std::string(4, '\0')) << "entry " << k << ", field " << field;
    }
    EXPECT_EQ(after_middle.figures, std::vector<u8>(team_stats_record::size, 0));
    EXPECT_EQ(after_middle.health, 100);
    EXPECT_EQ(after_middle.control, static_cast<i32>(test_copy::person_control));
    EXPECT_EQ(after_middle.picture, before_middle.picture);
    EXPECT_EQ(after_middle.bank, before_middle.bank);
    EXPECT_EQ(lists[4], delta_out_last);
}

}  // namespace
