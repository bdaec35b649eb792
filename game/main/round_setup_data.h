#pragma once
// Further data the round set-up reads and writes: the scenarios' landscape
// names, the team-bar picture and the text that clears the landscape name.
#include "host/core/types.h"

namespace scenario_record {
constexpr u32 first = 0x46293c, size = 294, count = 25;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 landscape_name = 0x28;       // u32, guest address of the landscape name
constexpr u32 code_text = 0xd6;            // u32, guest address of the scenario's code text
constexpr u32 scenario_number = 0x4645f6;  // i32
constexpr u32 scenario_score = 0x462938;   // i32, running score of the scenario series
}  // namespace scenario_record

namespace round_setup_data {
constexpr u32 team_bar_image = 0x465390;  // 4032 bytes, working copy of the team-bar picture
constexpr u32 team_bar_size = 4032;       // 14 rows of 288
constexpr u32 team_bar_width = 288;
constexpr u32 name_reset_format = 0x450477;  // fixed text that clears the landscape name (landscape_name.h)
constexpr u32 no_creature = 16;              // last_hit_creature: none
}  // namespace round_setup_data
