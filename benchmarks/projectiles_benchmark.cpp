// The projectiles' work of a game tick and a frame: bouncing_projectile_tick
// with the projectile rebounding off the floor in every tick (trace, rebound,
// squashed image, camera), volley_tick firing its shots into the steered
// records, and the cross-hair, target cursor and projectile queued for the
// frame; steer_projectile on the guest x87 inside its steering window, and
// steered_projectile_tick with eight steered records in flight (the real
// isqrt and the computer player's hook, which ends no flight of a person's
// shot). A game tick lasts 20 ms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "benchmarks/guest_memory_scope.h"
#include "benchmarks/steering_setup.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/steered_projectile_record.h"
#include "game/renderer/sine_table.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;
namespace bp = bouncing_projectile_record;
namespace cr = creature_record;
namespace sp = steered_projectile_record;
namespace ts = turn_state_block;

constexpr u32 stack_top = krnx_initial_esp, thrower = 3;

void set_up() {
    cycle_budget = 1 << 30;
    regs.esp = stack_top;
    for (u32 i = 0; i < landscape_map::size; ++i) mem_write8(landscape_map::first + i, i / 960 < 300 ? 0x80 : 0x20);
    mem_write16(occupancy_test_mask, 0xffff);
    for (u32 a = 0; a < sine_table::count; ++a)
        mem_write32(sine_table::at(a),
                    static_cast<u32>(static_cast<i32>(std::lround(std::sin(a * 6.2831853 / 256) * 65536))));
    mem_write32(menu_driver_words::quiet_flag, 1);  // play_sound returns at once
    mem_write32(ts::current_creature, thrower);
    const u32 c = cr::at(thrower);
    mem_write32(c + cr::x, 200 * 512);
    mem_write32(c + cr::y, 299 * 512);
    mem_write32(c + cr::box_x, 200 * 512);
    mem_write32(c + cr::box_y, 290 * 512);
    mem_write32(c + cr::facing, 1);
    mem_write32(c + cr::tool_state, 47);
    mem_write32(ts::controls_enabled, 1);
    mem_write32(ts::gravity, 61);
    mem_write32(ts::target_choice_active, 1);
    mem_write32(ts::aim_angle, 40);
}

// A projectile 10 pixels above the floor falling onto it: every tick traces
// and rebounds.
void drop_projectile() {
    mem_write32(bp::first + bp::x, 400 * 512);
    mem_write32(bp::first + bp::y, 290 * 512);
    mem_write32(bp::first + bp::speed_x, 300);
    mem_write32(bp::first + bp::speed_y, 6000);
    mem_write32(bp::first + bp::timer, 1000);
    mem_write32(bp::first + bp::launch_code, 4);
}

void call(recompiled_fn fn) {
    push32(0);
    fn();
}

void projectile_tick_and_frame(benchmark::State& state) {
    guest_memory_scope memory;
    set_up();
    drop_projectile();
    call(bouncing_projectile_tick);
    if (static_cast<i32>(mem_read32(bp::first + bp::speed_y)) >= 0)
        state.SkipWithError("the projectile did not rebound");
    for (auto _ : state) {
        drop_projectile();
        if (mem_read32(ts::aim_locked) == 0) {  // a new volley of 72, the steered records free again
            mem_write32(ts::aim_locked, 72);
            for (u32 k = 0; k < sp::count; ++k) mem_write32(sp::at(k) + sp::x, 0);
        }
        call(volley_tick);
        call(bouncing_projectile_tick);
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        call(draw_target_cursor);
        call(draw_crosshair);
        call(draw_bouncing_projectiles);
        benchmark::DoNotOptimize(mem_read32(bp::first + bp::speed_y));
    }
    state.counters["tick_multiple"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void bounce_per_call(benchmark::State& state) {
    guest_memory_scope memory;
    set_up();
    constexpr u32 speed_x = 0x700000, speed_y = 0x700004;
    for (auto _ : state) {
        mem_write32(speed_x, 800);
        mem_write32(speed_y, 1000);
        push32(1);
        regs.eax = 400;
        regs.edx = 299;
        regs.ebx = speed_x;
        regs.ecx = speed_y;
        call(bounce_move);
        benchmark::DoNotOptimize(mem_read32(speed_y));
    }
}

void steer_per_call(benchmark::State& state) {
    guest_memory_scope memory;
    set_up();
    plant_steering();
    for (auto _ : state) {
        mem_write32(sp::at(0) + sp::x, 300 * 512);
        mem_write32(sp::at(0) + sp::y, 200 * 512);
        mem_write32(sp::at(0) + sp::speed_x, 900);
        mem_write32(sp::at(0) + sp::speed_y, -300);
        mem_write32(ts::steer_ticks, 100);
        regs.eax = 0;
        call(steer_projectile);
        benchmark::DoNotOptimize(mem_read32(sp::at(0) + sp::speed_x));
    }
}

void steered_tick_with_eight_in_flight(benchmark::State& state) {
    guest_memory_scope memory;
    set_up();
    plant_steering();
    mem_write32(ts::aim_locked, 0);
    for (auto _ : state) {
        for (u32 k = 0; k < sp::count; ++k) {
            const u32 r = sp::at(k);
            mem_write32(r + sp::x, (100 + 60 * k) * 512);
            mem_write32(r + sp::y, 100 * 512);
            mem_write32(r + sp::speed_x, 600);
            mem_write32(r + sp::speed_y, -200);
            mem_write32(r + sp::launch_code, 2);
        }
        mem_write32(ts::steer_ticks, 100);
        call(steered_projectile_tick);
        benchmark::DoNotOptimize(mem_read32(sp::at(7) + sp::speed_x));
    }
    state.counters["tick_multiple"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(steer_per_call)->Unit(benchmark::kMicrosecond);
BENCHMARK(steered_tick_with_eight_in_flight)->Unit(benchmark::kMicrosecond);
BENCHMARK(projectile_tick_and_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(bounce_per_call)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
