#pragma once
// The switch tables of the option pages 5, 41 and 42 and of their value
// texts as the game's code holds them: each entry the case address of its
// index.
#include <cstddef>

#include "game/menu_pages_a/option_labels.h"
#include "game/menu_pages_b/further_option_pages.h"
#include "host/core/guest.h"

template <std::size_t n>
void plant_cases(u32 table, const u32 (&cases)[n]) {
    for (std::size_t k = 0; k < n; ++k) mem_write32(table + 4 * static_cast<u32>(k), cases[k]);
}

inline void plant_further_option_tables() {
    plant_cases(level_value_cases::table, level_value_cases::cases);
    plant_cases(page_41_value_cases::table, page_41_value_cases::cases);
    plant_cases(page_41_action_cases::table, page_41_action_cases::cases);
    plant_cases(page_42_value_cases::table, page_42_value_cases::cases);
    plant_cases(five_way_value_cases::table, five_way_value_cases::cases);
    plant_cases(page_42_action_cases::table, page_42_action_cases::cases);
}

// Page 5's two tables, then those of pages 41 and 42.
inline void plant_option_page_tables() {
    plant_cases(game_option_value_cases::table, game_option_value_cases::cases);
    plant_cases(game_option_action_cases::table, game_option_action_cases::cases);
    plant_further_option_tables();
}
