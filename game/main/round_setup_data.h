#pragma once
// Further data the round set-up reads and writes: the team-bar picture and
// the text that clears the landscape name. The scenarios' landscape names it
// reads are fields of scenario_record, included here with it.
#include "game/menu_pages_a/scenario_record.h"
#include "host/core/types.h"

namespace round_setup_data {
constexpr u32 team_bar_image = 0x465390;  // 4032 bytes, working copy of the team-bar picture
constexpr u32 team_bar_size = 4032;       // 14 rows of 288
constexpr u32 team_bar_width = 288;
constexpr u32 name_reset_format = 0x450477;  // fixed text that clears the landscape name (landscape_name.h)
constexpr u32 no_creature = 16;              // last_hit_creature: none
}  // namespace round_setup_data
