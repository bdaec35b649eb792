// The creatures' work of one game tick: creature_update and then
// physics_update with all 16 creatures in motion over flat ground (eight
// walking with the standing step and its ground probe, eight thrown and
// tumbling), each tick started from the same positions and speeds; in
// microseconds and as a share of the 20 ms tick. And draw_creatures of one
// frame with all 16 bodies and their name, health and damage labels queued.
// Every callee is the real routine: from these starts the ticks call none of
// those that would leave a trace beyond the creatures (no sample, blast,
// crater, chunk, message or launch), so each tick is the creatures' own work
// and starts from the same state.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace turn = turn_state_block;

constexpr u32 stack_top = krnx_initial_esp;
constexpr i32 ground_row = 350;

void set_up_guest() {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
}

void set_up_round() {
    set_up_guest();
    for (u32 r = 0; r < landscape_map::height; ++r)
        for (u32 c = 0; c < landscape_map::width; ++c)
            mem_write8(landscape_map::first + r * landscape_map::width + c,
                       r < ground_row ? landscape_map::empty : 0x20);
    // Every cell of both sheets opaque in its middle columns.
    for (u32 sheet : {sprite_files::sprite_sheet, sprite_files::sprite_sheet_mirror})
        for (u32 r = 0; r < sprite_files::sprite_sheet_rows; ++r)
            for (u32 c = 0; c < sprite_files::sprite_sheet_width; ++c)
                mem_write8(sheet + r * 320 + c, r % 16 >= 4 && c % 16 >= 4 && c % 16 < 12 ? 0x31 : 0x80);
    // The standing row of tool state 0 and its poses.
    for (u32 a = 0; a < 4; ++a) {
        const u32 row = animation_table::at(a);
        mem_write32(row + animation_table::first_frame, 60 + a);
        mem_write32(row + animation_table::last_frame, 64);
        mem_write32(row + animation_table::step, 4);
        mem_write32(row + animation_table::event_frame, 99);
    }
    mem_write32(turn::gravity, 40);
    mem_write32(turn::speed_damping, 230);
    mem_write32(turn::shot_power, 16);
    mem_write32(turn::current_creature, 0);
    mem_write32(turn::zoom, 0x10000);
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
}

// The same start for every tick: creature n at column 40 + 55 n on the
// ground, the even ones walking, the odd ones thrown.
void start_positions() {
    for (u32 n = 0; n < 16; ++n) {
        const u32 c = cr::at(n);
        const i32 facing = n % 4 < 2 ? 1 : -1;
        mem_write32(c + cr::x, (40 + 55 * n) * 512 + 256);
        mem_write32(c + cr::y, static_cast<u32>(ground_row - 1) * 512);
        mem_write32(c + cr::facing, static_cast<u32>(facing));
        mem_write32(c + cr::marker_word, static_cast<u32>(facing));
        mem_write32(c + cr::health, 100);
        mem_write32(c + cr::action_state, 0);
        mem_write32(c + cr::fall_counter, 0);
        if (n % 2 == 0) {
            mem_write32(c + cr::walking, 1);
            mem_write32(c + cr::motion_word, static_cast<u32>(facing * 176));
            mem_write32(c + cr::moving, 0);
            mem_write32(c + cr::speed_x, 0);
            mem_write32(c + cr::speed_y, 0);
        } else {
            mem_write32(c + cr::walking, 0);
            mem_write32(c + cr::motion_word, 0);
            mem_write32(c + cr::moving, 1);
            mem_write32(c + cr::speed_x, static_cast<u32>(facing * 700));
            mem_write32(c + cr::speed_y, static_cast<u32>(-600));
        }
    }
}

void creature_and_physics_tick(benchmark::State& state) {
    set_up_round();
    start_positions();
    push32(0);
    update_all_occupancy();
    for (auto _ : state) {
        start_positions();
        push32(0);
        creature_update();
        push32(0);
        physics_update();
    }
    u32 moving = 0;
    for (u32 n = 0; n < 16; ++n) moving += mem_read32(cr::at(n) + cr::x) != 0 ? 1 : 0;
    state.counters["creatures_on_map"] = moving;
    state.counters["tick_share"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(creature_and_physics_tick)->Unit(benchmark::kMicrosecond);

void draw_creatures_with_labels(benchmark::State& state) {
    set_up_round();
    start_positions();
    for (u32 n = 0; n < 16; ++n) {
        const u32 c = cr::at(n);
        mem_write32(c + cr::box_x, mem_read32(c + cr::x));
        mem_write32(c + cr::box_y, mem_read32(c + cr::y));
        mem_write32(c + cr::second_sprite_set, sprite_files::sprite_sheet + 16 * n);
        mem_write32(c + cr::damage_mark, 0);
        mem_write32(c + cr::damage_countdown, 20000);
        mem_write32(c + cr::name_length, 8);
        mem_write32(c + cr::label_health, 3);
        mem_write32(c + cr::label_value, 2);
    }
    u32 queued = 0;
    for (auto _ : state) {
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        push32(0);
        draw_creatures();
        queued = mem_read32(frame_globals_block::sprite_queue_count);
    }
    state.counters["sprites"] = queued;
}
BENCHMARK(draw_creatures_with_labels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
