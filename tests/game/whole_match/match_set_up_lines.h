#pragma once
// The match set-up page's eight team lines as it shows them, line 1 first:
// the team's name (its 8 characters, trailing spaces cut) and its five
// figures as the line writes them, one space between each (played, won,
// other teams' creatures fallen in its turns, its own fallen, the signed
// difference: "1 1 1 0 +1"); both "" for a line that holds no team.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/team_record.h"
#include "tests/support/guest_memory.h"

struct shown_team_line {
    std::string name, figures;
};

inline std::vector<shown_team_line> shown_team_lines() {
    const std::string empty_line = read_guest_string(menu_texts::placeholder);
    std::vector<shown_team_line> lines;
    for (u32 item = 1; item <= 8; ++item) {
        const std::string text = read_guest_string(mem_read32(menu_item_entry::at(item) + menu_item_entry::text));
        shown_team_line line;
        if (text != empty_line) {
            line.name = text.substr(0, team_record::team_name_length);
            line.name.erase(line.name.find_last_not_of(' ') + 1);
            std::istringstream rest(text.substr(std::min<std::size_t>(text.size(), team_record::team_name_length)));
            for (std::string figure; rest >> figure;) line.figures += (line.figures.empty() ? "" : " ") + figure;
        }
        lines.push_back(line);
    }
    return lines;
}

// The names alone.
inline std::vector<std::string> shown_team_names() {
    std::vector<std::string> names;
    for (const shown_team_line& line : shown_team_lines()) names.push_back(line.name);
    return names;
}
