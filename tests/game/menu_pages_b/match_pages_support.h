#pragma once
// What the tests of the pages around the end of a round share: the texts the
// pages draw, recorded with their column and row as they stood at the call,
// the items they register through the real item routines, and the page's
// own texts planted at their addresses.
#include <string>
#include <vector>

#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/round_timer.h"
#include "tests/game/main/main_doubles.h"
#include "tests/support/game_fixture.h"

// One text drawn by draw_text_centred (column 160) or draw_text_centred_at.
struct drawn_text {
    u32 column, row;
    std::string text;
    bool operator==(const drawn_text&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const drawn_text& t) {
    return out << "(" << t.column << ", " << t.row << ", \"" << t.text << "\")";
}

// Both centred text routines recorded in one list, in call order.
struct text_recorder {
    std::vector<drawn_text> lines;
    recording_double centred{krnx::draw_text_centred, 0, [this](const recorded_call& c) {
                                 lines.push_back({160, c.registers.eax, read_guest_string(c.registers.edx)});
                             }};
    recording_double centred_at{
        krnx::draw_text_centred_at, 0, [this](const recorded_call& c) {
            lines.push_back({c.registers.eax, c.registers.edx, read_guest_string(c.registers.ebx)});
        }};
};

// A registered item: centre column, top row, text address and the return
// address its add_menu_item call pushed.
struct registered_item {
    u32 centre, top, text;
    bool operator==(const registered_item&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const registered_item& i) {
    return out << "(" << i.centre << ", " << i.top << ", 0x" << std::hex << i.text << std::dec << ")";
}

// The items of the page as the real add_menu_item registered them.
inline std::vector<registered_item> registered_items() {
    std::vector<registered_item> items;
    const u32 count = mem_read32(menu_items::menu_item_count);
    for (u32 n = 1; n <= count; ++n) {
        const u32 e = menu_item_entry::at(n);
        const u32 left = mem_read32(e + menu_item_entry::left), width = mem_read32(e + menu_item_entry::width);
        items.push_back(
            {left + width / 2, mem_read32(e + menu_item_entry::top), mem_read32(e + menu_item_entry::text)});
    }
    return items;
}

// The real add_menu_item behind a recording double, so that the return
// addresses its callers push are seen.
struct watched_items {
    pass_through calls{krnx::add_menu_item};
    std::vector<u32> return_addresses() const {
        std::vector<u32> r;
        for (const recorded_call& c : calls.calls()) r.push_back(c.return_address);
        return r;
    }
};

// round_timer_set's double for the pages that give extra time: the timer as
// the real one sets it with extra time used (15000 + 250, else 9999) and the
// round's ticks played cleared.
inline void answer_round_timer_set(const recorded_call&) {
    mem_write32(round_timer::address, mem_read32(round_timer::extra_time_used) != 0 ? 15250 : 9999);
    mem_write32(round_timer::round_ticks_played, 0);
}

// The text at an address is the given one (what the pages draw from there).
inline void plant_text(u32 address, const std::string& text) { write_guest_string(address, text); }

// The three team-line templates of the game's code, each 8 name characters
// then its own words: "........ WON THE ROUND!", "... MATCH!" and
// "... SCENARIO!!".
inline void plant_team_line_templates() {
    write_guest_string(team_line_templates::round_line, "........ WON THE ROUND!");
    write_guest_string(team_line_templates::match_line, "........ WON THE MATCH!");
    write_guest_string(team_line_templates::scenario_line, "........ WON THE SCENARIO!!");
}

// The awards page's jump tables and operands in the game's code: step k of
// each kind names category k's code; the least damage starts at and is
// empty while 0x7fffffff; the figure template "(00 K)".
inline void plant_match_awards_tables() {
    namespace ma = match_awards;
    for (u32 k = 0; k < 4; ++k) {
        mem_write32(ma::name_steps + 4 * k, ma::name_targets[k]);
        mem_write32(ma::figure_steps + 4 * k, ma::figure_targets[k]);
        mem_write32(ma::heading_steps + 4 * k, ma::heading_targets[k]);
    }
    mem_write32(ma::least_damage_start, 0x7fffffff);
    mem_write32(ma::least_damage_none, 0x7fffffff);
    write_guest_bytes(ma::figure_template, "(00 K)", 7);
}
