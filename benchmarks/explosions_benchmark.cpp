// The explosions' and mines' work of a game tick and a frame: explosion_tick
// with all 8 explosions live (one blasting, one running its kind) and every
// particle and effect group full; draw_particles of 1024 particles at zoom
// 1:1 and 2:1; mine_tick with 24 mines in flight; and a tick plus a frame of
// all of it. Each iteration starts from the same records (a host copy of
// them, included in the time). In microseconds, as a share of the 20 ms tick,
// and in time slices of 4000 back edges per call. Every callee runs for real
// (the mines' bounce, the box and distance tests among them) but the sound, a
// silent stand-in: the sound driver is not started.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/explosions/effect_record.h"
#include "game/explosions/entries.h"
#include "game/explosions/explosion_record.h"
#include "game/explosions/particle_record.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/sound/entries.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace er = explosion_record;
namespace pr = particle_record;
namespace ef = effect_record;
namespace mr = mine_record;

constexpr u32 stack_top = krnx_initial_esp;
constexpr i32 ground_row = 300;
constexpr i32 budget = 1 << 30;

void returns() { guest_return(); }

struct stand_ins {
    function_double sound{play_sound, returns};
};

// A guest range and its saved bytes.
struct saved_range {
    u32 first, size;
    std::vector<u8> bytes;
    void save() { bytes.assign(guest_memory_base + first, guest_memory_base + first + size); }
    void restore() const { std::memcpy(guest_memory_base + first, bytes.data(), size); }
};

void set_up() {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    std::memset(guest_memory_base, 0, guest_memory_size);
    cycle_budget = budget;
    regs = guest_registers{};
    regs.esp = stack_top;
    for (u32 r = 0; r < landscape_map::height; ++r)
        for (u32 c = 0; c < landscape_map::width; ++c)
            mem_write8(landscape_map::at(c, r), r < ground_row ? landscape_map::empty : 0x20 + (r + c) % 7);
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
    mem_write32(ts::gravity, 61);
    mem_write32(ts::zoom, 0x10000);
    mem_write32(settings_image::secondary_effects_option, 1);
    for (u32 n = 0; n < cr::count; ++n) {
        mem_write32(cr::at(n) + cr::x, (30 + 58 * n) * 512);
        mem_write32(cr::at(n) + cr::y, (ground_row - 10) * 512);
        mem_write32(cr::at(n) + cr::health, 100);
        mem_write32(cr::at(n) + cr::moving, 1);
    }
}

// 8 explosions at phases 0 to 7 along the ground, and every particle and
// effect group full and moving.
void fill_explosions() {
    for (u32 g = 0; g < er::count; ++g) {
        const u32 r = er::at(g);
        mem_write32(r + er::x, (40 + 110 * g) * 512);
        mem_write32(r + er::y, (ground_row - 40) * 512);
        mem_write32(r + er::phase, g);
        mem_write32(r + er::blast_size, 45);
        mem_write32(r + er::strength, 50);
        mem_write32(r + er::lift, 5);
        mem_write32(particle_group_flags::at(g), 50);
        mem_write32(effect_group_flags::at(g), 50);
    }
    for (u32 i = 0; i < pr::count; ++i) {
        const u32 p = pr::at(i);
        mem_write32(p + pr::x, (20 + (i * 7) % 900) * 512);
        mem_write32(p + pr::y, (20 + (i * 13) % 300) * 512);
        mem_write32(p + pr::speed_x, static_cast<u32>(static_cast<i32>(i % 200) - 100));
        mem_write32(p + pr::speed_y, static_cast<u32>(-300));
        mem_write8(p + pr::colour, 0x40 + i % 4);
    }
    for (u32 i = 0; i < ef::count; ++i) {
        const u32 e = ef::at(i);
        mem_write32(e + ef::x, (20 + (i * 7) % 900) * 512);
        mem_write32(e + ef::y, (20 + (i * 11) % 300) * 512);
        mem_write32(e + ef::speed_x, 200);
        mem_write32(e + ef::speed_y, static_cast<u32>(-400));
        mem_write32(e + ef::age, (i % 16) * 4);
    }
}

// 24 mines in flight over the map.
void fill_mines() {
    for (u32 n = 0; n < mr::count; ++n) {
        const u32 m = mr::at(n);
        mem_write32(m + mr::x, (30 + 37 * n) * 512);
        mem_write32(m + mr::y, (50 + 8 * n) * 512);
        mem_write32(m + mr::speed_x, static_cast<u32>(n % 2 ? 700 : -700));
        mem_write32(m + mr::speed_y, static_cast<u32>(-500));
    }
}

std::vector<saved_range> state_ranges() {
    return {{er::first, er::size * er::count, {}},
            {pr::first, pr::size * pr::count, {}},
            {particle_group_flags::first, 4 * particle_group_flags::count, {}},
            {ef::first, ef::size * ef::count, {}},
            {effect_group_flags::first, 4 * effect_group_flags::count, {}},
            {mr::first, mr::size * mr::count, {}},
            {cr::first, cr::size * cr::count, {}},
            {landscape_map::first, landscape_map::size, {}}};
}

void report(benchmark::State& state, i64 back_edges) {
    state.counters["tick_share"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["time_slices"] = static_cast<double>(back_edges) / 4000.0 / static_cast<double>(state.iterations());
}

void run(benchmark::State& state, void (*fill)(), void (*step)(), bool restore_map) {
    set_up();
    const stand_ins doubles;
    fill();
    std::vector<saved_range> ranges = state_ranges();
    if (!restore_map) ranges.pop_back();
    for (saved_range& r : ranges) r.save();
    i64 back_edges = 0;
    for (auto _ : state) {
        for (const saved_range& r : ranges) r.restore();
        regs.esp = stack_top;
        cycle_budget = budget;
        step();
        back_edges += budget - cycle_budget;
    }
    report(state, back_edges);
}

void call(recompiled_fn fn) {
    push32(0);
    fn();
}

// The copy that starts each iteration of the two benchmarks above and below,
// alone: its time is to be taken off theirs.
void restore_only(benchmark::State& state) {
    run(
        state, fill_explosions, [] {}, true);
}
BENCHMARK(restore_only)->Unit(benchmark::kMicrosecond);

void explosion_tick_full(benchmark::State& state) {
    // The kind's crater changes the map: restored too (375 KB a call).
    run(
        state, fill_explosions, [] { call(explosion_tick); }, true);
}
BENCHMARK(explosion_tick_full)->Unit(benchmark::kMicrosecond);

void draw_particles_1024(benchmark::State& state) {
    set_up();
    fill_explosions();
    mem_write32(ts::zoom, static_cast<u32>(state.range(0)));
    i64 back_edges = 0;
    for (auto _ : state) {
        regs.esp = stack_top;
        cycle_budget = budget;
        call(draw_particles);
        back_edges += budget - cycle_budget;
    }
    report(state, back_edges);
}
BENCHMARK(draw_particles_1024)->Arg(0x10000)->Arg(0x20000)->Unit(benchmark::kMicrosecond);

void mine_tick_24(benchmark::State& state) {
    run(
        state, fill_mines, [] { call(mine_tick); }, false);
}
BENCHMARK(mine_tick_24)->Unit(benchmark::kMicrosecond);

// A tick and a frame of this code: mine_tick, explosion_tick, then the
// draw routines and the particles.
void tick_and_frame(benchmark::State& state) {
    run(
        state,
        [] {
            fill_explosions();
            fill_mines();
        },
        [] {
            call(mine_tick);
            call(explosion_tick);
            mem_write32(frame_globals_block::sprite_queue_count, 0);
            call(draw_explosions);
            call(draw_secondary_effects);
            call(draw_mines);
            call(draw_particles);
        },
        true);
}
BENCHMARK(tick_and_frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
