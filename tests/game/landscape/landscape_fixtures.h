#pragma once
// What the landscape tests (and the landscape benchmark) plant in guest
// memory in place of the game's image: the sine table, the scenery case
// table, the scenery object table, the wind maxima and a scenery sheet; and
// models of two callees of other folders as the landscape code relies on
// them. None of it depends on GoogleTest.
#include <functional>
#include <string>

#include "host/core/types.h"

namespace landscape_fixtures {

// Entry a: the sine of a degrees x 65536 by an integer approximation, the same
// on every host.
i32 sine_entry(u32 degrees);
void plant_sine_table();
// Set n reaches the case of scenery_cases::cases[(5 n) mod 14].
u32 case_of_set(u32 set);
void plant_scenery_cases();
// 157 objects in the sheet's rows 136-199, 6 to 45 wide, 8 to 55 high.
void plant_scenery_objects();
constexpr i32 wind_maxima[4] = {5, 10, 20, 40};
void plant_wind_maxima();
void plant_generator_tables();  // all four above

// A 320 x 200 scenery sheet for set n: fill tile and edge strips with colours
// of 2 to 0x7f (never the outline value 1), objects with see-through holes,
// the bridge pieces with a see-through top.
std::string scenery_sheet_bytes(u32 set);

// Everything the scenery loader needs for a whole round from a game folder:
// the generator's tables, the loader's jump tables (set s, entry s + 1,
// reaches the case listed s-th, the picture landscape's case the last one),
// each set's palette and sheet, the scenery pairs and extras as files given
// to `add_file` (by the guest address of the name), and no pair or extra
// loaded yet.
void plant_scenery_game_folder(const std::function<void(u32 name_address, const std::string& bytes)>& add_file);

// The computer player's random stream (ai_random_range): EAX = low, EDX =
// high; seed := (seed x 25173 + addend + 13849) & 0xffff at 0x4626e0 (addend
// 0x4626e4); EAX = low + ((high - low + 1) x seed >> 16, arithmetic); EDX
// changed. The body without the return.
constexpr u32 ai_seed = 0x4626e0, ai_addend = 0x4626e4;
void ai_random_range_model();
// near_mine: EAX = x, EDX = y in pixels; EAX = 1 when one of the 24 mine
// records has |x / 512 - x| < 24 and |y / 512 - y| < 24; EDX changed.
void near_mine_model();

// Level ground over columns first to last: every row above ground_row
// emptied, every empty pixel from it down filled (the landscape's own colours
// kept where there was ground).
void level_ground(i32 first, i32 last, i32 ground_row);

}  // namespace landscape_fixtures
