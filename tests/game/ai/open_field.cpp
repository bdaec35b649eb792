/*
 * Fills guest memory with one fixed scene for the computer player's searches: landscape, search
 * bounds, creatures, stock and turn settings. It only writes the fields it names, so mines,
 * creatures 1 to 3 and the shooter's health keep whatever the caller left there.
 */
#include "tests/game/ai/open_field.h"

#include "game/ai/computer_player.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "host/core/guest.h"

namespace ai_test {

using namespace krnx;

void plant_open_field() {
    namespace cp = computer_player;
    namespace cr = creature_record;
    namespace ts = turn_state_block;
    constexpr i32 ground_row = open_field_ground_row;
    for (u32 i = 0; i < landscape_map::size; ++i)
        mem_write8(landscape_map::first + i, i / landscape_map::width < static_cast<u32>(ground_row) ? 0x80 : 0x20);
    mem_write16(occupancy_test_mask, 0xffff);
    // A nearest-distance query such as ai_mine_distance returns its bound when nothing is closer,
    // so the largest i32 lets any real distance win.
    for (u32 a : {computer_player_code::mine_distance_bound, computer_player_code::crate_distance_bound,
                  computer_player_code::creature_distance_bound, computer_player_code::clearance_bound,
                  computer_player_code::aim_search_miss_start})
        mem_write32(a, 0x7fffffff);
    const u32 records[6] = {65536, 16384, 4096, 4096, 2304, 1024};
    for (u32 k = 0; k < 6; ++k) mem_write32(computer_player_code::safe_spot_spacing + 4 * k, records[k]);
    mem_write32(cp::creature, 0);
    mem_write32(cp::level, 0);
    // Positions are stored in 1/512 px; creature 0 stands at column 480, one row above the ground.
    mem_write32(cr::at(0) + cr::x, 480 * 512);
    mem_write32(cr::at(0) + cr::y, (ground_row - 1) * 512);
    // Teams hold four creatures each, so 4 to 15 are all enemies of creature 0. They stand 70 px
    // apart from column 60 to 830; number 10 lands on 480, the shooter's own column.
    for (u32 n = 4; n < 16; ++n) {
        mem_write32(cr::at(n) + cr::x, (60 + 70 * (n - 4)) * 512);
        mem_write32(cr::at(n) + cr::y, (ground_row - 1) * 512);
        mem_write32(cr::at(n) + cr::health, 100);
    }
    for (u32 t = 0; t < 4; ++t)
        for (u32 k = 0; k < tool_stock_table::tool_count; ++k)
            mem_write32(tool_stock_table::at(t, k), static_cast<u32>(tool_stock_table::unlimited));
    mem_write32(ts::gravity, 40);
    mem_write32(ts::wind, 12);
    mem_write32(ts::turn_length, 3500);
    mem_write32(cp::shot_x, 479 * 512);
    mem_write32(cp::shot_y, (ground_row - 7) * 512);
    mem_write32(game_options_block::team_count, 2);
}

}  // namespace ai_test
