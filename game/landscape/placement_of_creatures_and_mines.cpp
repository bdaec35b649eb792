// Placement of creatures and mines: the creatures of every team put on the
// finished landscape, spread from the left or at random spots, with the
// landscape reported as unusable when one finds no place; and the round's
// mines laid at random spots of the top surface, each possibly a dud.
#include "game/landscape/entries.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/surface_search.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr i32 spread_start = 32, spread_end = 928, creature_spacing = 24, team_spacing = 128;
constexpr i32 spread_team_limit = 960;
constexpr u32 creatures_per_team = 4;
// A creature or mine takes the first usable spot of its first 512 searches.
constexpr u32 search_limit = 512;
constexpr i32 mine_lift = 2;  // a mine lies two rows above the surface found
constexpr u32 dud_odds = 4;   // a dud when random_range(0, 4) gives 0

void fail_landscape() { mem_write32(round_globals_block::placement_failed, 1); }

// find_ground_spot into two dwords below the caller's saved registers.
struct spot {
    i32 x, y;
};
spot search(u32 mode, u32 return_address) {
    regs.esp -= 8;
    const u32 x_address = regs.esp, y_address = regs.esp + 4;
    regs.eax = x_address;
    regs.edx = y_address;
    regs.ebx = mode;
    guest_call(find_ground_spot, return_address);
    const spot found{static_cast<i32>(mem_read32(x_address)), static_cast<i32>(mem_read32(y_address))};
    regs.esp += 8;
    return found;
}

bool unusable(i32 x, i32 y, u32 return_address) {
    regs.eax = static_cast<u32>(x) * 512;
    regs.edx = static_cast<u32>(y) * 512;
    guest_call(spot_unusable, return_address);
    return regs.eax != 0;
}

void place_spread(u32 teams) {
    // 1.
    i32 x = spread_start;
    u32 placed = 0;
    // 2.
    for (u32 t = 0; t < teams && x < spread_team_limit; ++t) {
        for (u32 k = creatures_per_team * t; k < creatures_per_team * (t + 1); ++k) {
            // a.
            i32 y = -1;
            while (y < 0 && x < spread_end) {
                ++x;
                regs.eax = static_cast<u32>(x);
                guest_call(find_ground_row, place_creatures_on_map_address);
                y = static_cast<i32>(regs.eax);
                back_edge();
            }
            // b.
            if (x < spread_end) {
                const u32 record = creature_record::at(k);
                mem_write32(record + creature_record::x, static_cast<u32>(x) * 512);
                ++placed;
                mem_write32(record + creature_record::y, static_cast<u32>(y) * 512);
            }
            // c.
            x += creature_spacing;
            back_edge();
        }
        // 3.
        x += team_spacing;
        back_edge();
    }
    // 4.
    if (placed < creatures_per_team * teams) fail_landscape();
}

void place_at_random(u32 teams) {
    // 1.
    u32 mode = 0;
    // 2.
    for (u32 k = 0; k < creatures_per_team * teams; ++k) {
        for (u32 tries = 0;; ++tries) {
            // a.
            const spot s = search(mode, place_creatures_on_map_address);
            mode ^= 1;
            // b.-d.
            const bool refused = unusable(s.x, s.y, place_creatures_on_map_address);
            if (tries >= search_limit) {
                // 4.
                fail_landscape();
                break;
            }
            if (!refused) {
                // 3.
                const u32 record = creature_record::at(k);
                mem_write32(record + creature_record::x, static_cast<u32>(s.x) * 512);
                mem_write32(record + creature_record::y, static_cast<u32>(s.y - 1) * 512);
                mem_write32(record + creature_record::box_x, mem_read32(record + creature_record::x));
                mem_write32(record + creature_record::box_y, mem_read32(record + creature_record::y));
                break;
            }
            back_edge();
        }
        back_edge();
    }
}

// Step 2 of place_mines: the spot is refused by spot_unusable, near_mine or a
// pixel that is not empty, tested in that order.
bool mine_spot_refused(i32 x, i32 y) {
    if (unusable(x, y, place_mines_address)) return true;
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    guest_call(near_mine, place_mines_address);
    if (regs.eax == 1) return true;
    return !ground_pixel_empty(x, y);
}

}  // namespace

// place_creatures_on_map (0x4190fc): no arguments; creature records 0 .. 4 x
// teams - 1: spread from column 33 on with find_ground_row when
// random_placement_option is 0, else at random spots with find_ground_spot
// (mode alternating over all searches) and spot_unusable. A creature that
// finds no place keeps its record and sets landscape_failed_flag. Keeps every
// register but EAX.
GUEST_FUNCTION(place_creatures_on_map) {
    push_registers({ebx, edx});
    const u32 teams = mem_read32(game_options_block::team_count);
    if (static_cast<i32>(teams) > 0) {
        if (mem_read32(settings_image::random_placement_option) == 0)
            place_spread(teams);
        else
            place_at_random(teams);
    }
    pop_registers({ebx, edx});
    guest_return();
}

// place_mines (0x4192a8): no arguments; mine records 0 .. mine_count_option -
// 1 at spots of the top surface two rows up, found with find_ground_spot mode
// 0 and refused by spot_unusable, near_mine or a pixel that is not empty; the
// first acceptable spot of 512 searches, else the record stays free. With
// dud_mines_option on, one random_range(0, 4) draw per laid mine, 0 making
// it a dud. A count from a settings file of more than the 24 records lays 24.
// Keeps every register but EAX.
GUEST_FUNCTION(place_mines) {
    push_registers({ebx, edx});
    i32 count = static_cast<i32>(mem_read32(settings_image::mine_count_option));  // mine_count_option
    if (count > static_cast<i32>(mine_record::count)) count = mine_record::count;
    for (i32 i = 0; i < count; ++i) {
        const u32 record = mine_record::at(static_cast<u32>(i));
        for (u32 tries = 0;; ++tries) {
            // 1.
            spot s = search(0, place_mines_address);
            s.y -= mine_lift;
            // 2.-3.
            const bool refused = mine_spot_refused(s.x, s.y);
            if (tries >= search_limit) {
                // 5.
                mem_write32(record + mine_record::x, 0);
                break;
            }
            if (!refused) {
                // 4.
                mem_write32(record + mine_record::speed_x, 0);
                mem_write32(record + mine_record::speed_y, 0);
                mem_write32(record + mine_record::animation_counter, 0);
                mem_write32(record + mine_record::x, static_cast<u32>(s.x) * 512);
                mem_write32(record + mine_record::fuse_timer, 0);
                mem_write32(record + mine_record::y, static_cast<u32>(s.y) * 512);
                mem_write32(record + mine_record::trigger_mode, 0);
                mem_write32(record + mine_record::motion_hold, 0);
                if (mem_read32(settings_image::dud_mines_option) != 0) {
                    regs.eax = 0;
                    regs.edx = dud_odds;
                    guest_call(random_range, place_mines_address);
                    if (regs.eax == 0) mem_write32(record + mine_record::trigger_mode, mine_record::dud);
                }
                break;
            }
            back_edge();
        }
        back_edge();
    }
    pop_registers({ebx, edx});
    guest_return();
}

}  // namespace krnx
