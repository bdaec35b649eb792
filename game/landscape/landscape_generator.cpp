// Landscape generator: from a seed, the scenery set and a new landscape
// (outline, ground runs and textures, scenery objects, bridge, empty bottom
// rows), or the previous round's landscape kept; then the creatures and mines
// placed and the wind maximum set.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 last_limited_set = 9, last_set = 13;
constexpr u32 normal_gravity = 61;
constexpr u32 reuse_kept = 2;

void call(recompiled_fn callee) { guest_call(callee, generate_landscape_address); }

u32 draw(u32 low, u32 high) {
    regs.eax = low;
    regs.edx = high;
    call(random_range);
    return regs.eax;
}

void scatter(const scenery_cases::scatter& s) {
    regs.eax = s.step;
    regs.edx = s.chance;
    regs.ebx = s.range;
    regs.ecx = s.first;
    call(scatter_scenery_objects);
}

const scenery_cases::scenery_case* find_case(u32 code) {
    for (const scenery_cases::scenery_case& c : scenery_cases::cases)
        if (c.code == code) return &c;
    return nullptr;
}

bool keep_requested() {
    return mem_read32(settings_image::same_landscape_option) != 0 &&
           mem_read32(game_options_block::landscape_source) != 0 &&  // landscape_reuse_state
           mem_read32(game_options_block::landscape_reuse_block) == 0;
}

}  // namespace

// set_wind_maximum (0x4199c9): wind maximum := wind_maximum_table[wind_option];
// EAX = the value stored. A wind option from a settings file outside 0..3 is
// taken as the nearest of them. Keeps every register but EAX.
GUEST_FUNCTION(set_wind_maximum) {
    i32 option = static_cast<i32>(mem_read32(settings_image::wind_option));
    if (option < 0) option = 0;
    if (option >= static_cast<i32>(wind_maximum_table::count)) option = wind_maximum_table::count - 1;
    regs.eax = mem_read32(wind_maximum_table::first + 4 * static_cast<u32>(option));
    mem_write32(turn_state_block::wind_maximum, regs.eax);
    guest_return();
}

// generate_landscape (0x419a13): EAX = the seed. Seeds the game's random
// stream, makes three draws it does not use and draws the scenery set (0..9
// under scenery_limit_option, else 0..13). A set other than a required one
// sets landscape_failed_flag and returns. Otherwise it keeps the landscape
// (same_landscape_option, landscape_reuse_state set, landscape_reuse_block
// clear: surface heights rebuilt, the previous set and name back) or makes a
// new one: load_scenery_set, clear_landscape_map, draw_terrain_outline,
// mark_ground_runs, fill_ground_runs, edge_run_tops, edge_run_bottoms, gravity
// 61, the two scatters of the set's case (read from the game's case table;
// two cases then set gravity 40), build_bridge, clear_bottom_rows. Then
// place_creatures_on_map, place_mines and set_wind_maximum. Saves and restores
// EBX, ECX, EDX, EDI; EAX changed.
GUEST_FUNCTION(generate_landscape) {
    push_registers({ebx, ecx, edx, edi});
    const u32 seed = regs.eax;
    // 1.
    regs.eax = seed;
    call(set_random_seed);
    // 2.
    draw(0, 1);
    draw(0, 3);
    draw(0, 3);
    // 3.
    const u32 previous_set = mem_read32(frame_globals_block::scenery_set);
    const u32 set = draw(0, mem_read32(settings_image::scenery_rule) != 0 ? last_limited_set : last_set);
    mem_write32(frame_globals_block::scenery_set, set);
    // 4.
    const i32 required = static_cast<i32>(mem_read32(round_globals_block::special_landscape));
    if (required >= 0 && static_cast<u32>(required) != set) {
        mem_write32(round_globals_block::placement_failed, 1);
        pop_registers({ebx, ecx, edx, edi});
        guest_return();
        return;
    }
    if (keep_requested()) {
        // 5.
        mem_write32(game_options_block::landscape_source, reuse_kept);
        call(compute_surface_heights);
        mem_write32(frame_globals_block::scenery_set, previous_set);
        call(load_scenery_set);
        for (u32 i = 0; i < landscape_name::size; ++i) {
            const u32 c = mem_read8(landscape_name::previous + i);
            mem_write8(landscape_name::first + i, c);
            mem_write8(landscape_name::copy + i, c);
            back_edge();
        }
    } else {
        // 6.
        mem_write32(game_options_block::landscape_reuse_block, 0);
        mem_write32(game_options_block::landscape_source, 0);
        call(load_scenery_set);
        call(clear_landscape_map);
        call(draw_terrain_outline);
        call(mark_ground_runs);
        regs.eax = scenery_sheet::fill_texture;
        call(fill_ground_runs);
        regs.eax = scenery_sheet::top_edge_strip;
        regs.edx = landscape_map::run_start;
        call(edge_run_tops);
        regs.eax = scenery_sheet::bottom_edge_strip;
        regs.edx = landscape_map::run_end;
        call(edge_run_bottoms);
        mem_write32(turn_state_block::gravity, normal_gravity);
        const u32 drawn = mem_read32(frame_globals_block::scenery_set);
        if (drawn <= last_set) {
            const u32 code = mem_read32(scenery_cases::jump_table + 4 * drawn);
            const scenery_cases::scenery_case* c = find_case(code);
            if (!c) {
                // Another address continues in place of the rest of this
                // routine, with the saved registers still on the stack.
                call_indirect(code);
                return;
            }
            scatter(c->first_call);
            scatter(c->second_call);
            if (c->gravity != normal_gravity) mem_write32(turn_state_block::gravity, c->gravity);
        }
        call(build_bridge);
        call(clear_bottom_rows);
    }
    // 7.
    mem_write32(round_globals_block::placement_failed, 0);
    call(place_creatures_on_map);
    call(place_mines);
    // 8.
    call(set_wind_maximum);
    // 9.
    if (mem_read32(round_globals_block::placement_failed) != 0 &&
        mem_read32(settings_image::same_landscape_option) != 0)
        mem_write32(game_options_block::landscape_source, 0);
    // 10.
    pop_registers({ebx, ecx, edx, edi});
    guest_return();
}

}  // namespace krnx
