#pragma once
// The computer player's test base: the game fixture with an open landscape
// at hand, creatures placed by pixel, the controlled creature and level, and
// the code-image words and records the searches read planted with values of
// the test's choosing.
#include <initializer_list>

#include "game/ai/computer_player.h"
#include "game/landscape/landscape_map.h"
#include "game/main/creature_record.h"
#include "tests/support/game_fixture.h"

namespace ai_test {

using namespace krnx;
namespace cp = computer_player;
namespace cr = creature_record;

// Every general register but ESP back to its marker.
void reset_markers();

// The whole map empty (0x80), or solid (0x00) from a row down.
void open_landscape();
void fill_rows(u32 first_row, u32 end_row, u8 value);
void fill_box(u32 x, u32 y, u32 width, u32 height, u8 value);
// Open sky over solid ground from row 301 down.
void open_ground();

// Creature n at pixel (x, y) (1/512 pixel in the record) with a health.
void place_creature(u32 n, i32 x, i32 y, i32 health = 100);
void place_raw(u32 n, i32 raw_x, i32 raw_y, i32 health = 100);
void control(u32 creature, i32 level);
// Open ground, and the controlled creature (level 0) standing on it at x.
void stand_on_ground(u32 creature, i32 x);

// The code-image words: the start bounds of the searches (large values) and
// the level records (the two values the game leaves open chosen here).
void plant_code_words();
constexpr i32 level_2_health_limit = 40, level_0_miss_limit = 1600;
constexpr i32 distance_bound = 0x7fffffff, miss_start = 0x7fffffff;

// The state machine's switch tables.
void plant_switch_tables();

// A synthetic arcsine_table: entry R = 256 x asin(R / 2048) in 1/1024 of a
// quarter turn, as (R x 1024) / 2048 for a straight line through the middle.
void plant_arcsine_table();

// Stock of every tool of a team.
void set_stock(u32 team, i32 value);
void set_stock(u32 team, u32 tool, i32 value);

class ai_fixture : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        plant_code_words();
    }
};

}  // namespace ai_test
