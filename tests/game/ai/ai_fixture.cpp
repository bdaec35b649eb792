/*
 * Sets up guest memory for the computer player's tests: map cells, creature records, the
 * controlled creature and level, tool stock, and the words and tables its code reads. The larger
 * helpers build on the smaller ones, so a call to open_landscape, open_ground or stand_on_ground
 * repaints the whole map and wipes any box filled before it.
 */
#include "tests/game/ai/ai_fixture.h"

#include "game/main/tool_stock_table.h"
#include "game/renderer/sine_table.h"

namespace ai_test {

void reset_markers() { reset_register_markers(); }

void fill_rows(u32 first_row, u32 end_row, u8 value) {
    for (u32 y = first_row; y < end_row; ++y)
        for (u32 x = 0; x < landscape_map::width; ++x) mem_write8(landscape_map::at(x, y), value);
}

void open_landscape() { fill_rows(0, landscape_map::height, landscape_map::empty); }

void fill_box(u32 x, u32 y, u32 width, u32 height, u8 value) {
    for (u32 r = y; r < y + height; ++r)
        for (u32 c = x; c < x + width; ++c) mem_write8(landscape_map::at(c, r), value);
}

void place_raw(u32 n, i32 raw_x, i32 raw_y, i32 health) {
    write_i32(cr::at(n) + cr::x, raw_x);
    write_i32(cr::at(n) + cr::y, raw_y);
    write_i32(cr::at(n) + cr::health, health);
}

// Record positions are 512 to the pixel: pixel 300 is stored as 153600. Use place_raw for a
// position between pixels.
void place_creature(u32 n, i32 x, i32 y, i32 health) { place_raw(n, x * 512, y * 512, health); }

void open_ground() {
    open_landscape();
    fill_rows(301, landscape_map::height, 0);
}

void control(u32 creature, i32 level) {
    mem_write32(cp::creature, creature);
    write_i32(cp::level, level);
}

// Pixel row 300 is the last empty row, right above the solid ground that begins at 301.
void stand_on_ground(u32 creature, i32 x) {
    open_ground();
    control(creature, 0);
    place_creature(creature, x, 300);
}

void plant_code_words() {
    namespace code = computer_player_code;
    for (u32 a : {code::mine_distance_bound, code::crate_distance_bound, code::creature_distance_bound,
                  code::team_distance_bound, code::clearance_bound})
        write_i32(a, distance_bound);
    write_i32(code::aim_search_miss_start, miss_start);
    write_i32(code::straight_miss_start, miss_start);
    const i32 records[5][3] = {{17, 25, level_2_health_limit},
                               {level_0_miss_limit, 64, 256},
                               {16384, 4096, 1024},
                               {65536, 16384, 4096},
                               {4096, 2304, 1024}};
    for (u32 r = 0; r < 5; ++r)
        for (u32 level = 0; level < 3; ++level)
            write_i32(code::straight_health_limits + code::level_record_size * r + 4 * level, records[r][level]);
}

void plant_switch_tables() {
    namespace code = computer_player_code;
    const u32 states[30] = {960, 955, 950, 910, 905, 900, 800, 710, 700, 500, 400, 240, 230, 220, 210,
                            205, 200, 110, 100, 92,  91,  90,  11,  10,  9,   8,   7,   5,   2,   1};
    // The table holds each state less one in 16 bits, so 960 is stored as 959.
    for (u32 i = 0; i < 30; ++i) mem_write16(code::state_values + 2 * i, states[i] - 1);
    for (u32 i = 0; i < code::state_count; ++i) mem_write32(code::state_targets + 4 * i, code::state_places[i]);
}

void plant_arcsine_table() {
    // The division truncates toward zero, which keeps the table symmetric: entries 3 and -3 hold 1
    // and -1.
    for (i32 r = -2048; r <= 2048; ++r) write_i32(arcsine_table::at(r), r * 1024 / 2048);
}

void set_stock(u32 team, i32 value) {
    for (u32 t = 0; t < tool_stock_table::tool_count; ++t) set_stock(team, t, value);
}

void set_stock(u32 team, u32 tool, i32 value) { write_i32(tool_stock_table::at(team, tool), value); }

}  // namespace ai_test
