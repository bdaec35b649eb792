// The object kinds' per-frame work, in microseconds per call and as a share
// of the 20 ms game tick: draw_rope_lines with a rope of 150 pixels inside
// the view at zoom 1 and zoomed out (the rope then 75 pixels on the screen),
// and one tick of the flying debris with every record in use: the 32 chunks
// and 10 fragments moved through the real line trace and point tests, then
// queued for drawing; and the same tick with the five crates falling and the
// walker hopping as well. Everything flies in an empty sky, each tick started
// from the same places and speeds, every callee real (nothing lands or
// bounces within the tick, so no crater is drawn and no sound played).
//
// And a whole game_tick with every kind full: 8 steered shots steering, 10
// fragments, 32 chunks, 5 crates, the walker and the current creature
// swinging on its rope, every routine real, the menu driver's too with its
// words as a round in play leaves them (no page up, the round's first turn
// booked on the first tick, the gravity 61 as for every case here); ten
// minutes of the round left, and the game quiet as in a demonstration, so
// that play_sound returns at once (no sound driver is started) and the
// driver polls the key queue.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "benchmarks/steering_setup.h"
#include "game/ai/computer_player.h"
#include "game/explosions/explosion_record.h"
#include "game/explosions/particle_record.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/main/turn_state.h"
#include "game/objects/chunk_record.h"
#include "game/objects/crate_record.h"
#include "game/objects/entries.h"
#include "game/objects/fragment_record.h"
#include "game/objects/line_tool_state.h"
#include "game/objects/walker_record.h"
#include "game/projectiles/steered_projectile_record.h"
#include "game/renderer/sine_table.h"
#include "game/renderer/work_buffer.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"
#include "tests/game/menu_pages_b/round_in_play.h"

namespace {

using namespace krnx;
namespace ts = turn_state_block;
namespace lt = line_tool_state;
namespace ch = chunk_record;
namespace fr = fragment_record;
namespace cr8 = crate_record;
namespace wr = walker_record;

constexpr u32 stack_top = krnx_initial_esp;

void set_up_guest() {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    std::memset(guest_ptr(landscape_map::first), landscape_map::empty, landscape_map::size);
    std::memset(guest_ptr(occupancy_mask::first), 0, occupancy_mask::size);
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
    mem_write32(ts::view_origin_x, 200);
    mem_write32(ts::view_origin_y, 100);
    mem_write32(ts::gravity, 61);
}

void rope_line(benchmark::State& state) {
    set_up_guest();
    // 150 pixels along x and 40 down, from (210, 110) to (360, 150).
    mem_write32(lt::line_end_x, 360 * 512);
    mem_write32(lt::line_end_y, 150 * 512);
    mem_write32(lt::line_far_x, 210 * 512);
    mem_write32(lt::line_far_y, 110 * 512);
    mem_write32(ts::zoom, static_cast<u32>(state.range(0)) * 0x10000);
    mem_write32(lt::cord_draw_shift, 0);
    mem_write32(lt::rope_state, 2);
    mem_write32(lt::cord_state, 0);
    for (auto _ : state) {
        push32(0);
        draw_rope_lines();
        benchmark::DoNotOptimize(mem_read8(work_buffer::first + 130 * 320 + 100));
    }
    state.counters["tick_share"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every chunk and fragment in flight, spread over the sky, before the tick.
void start_of_debris_tick() {
    for (u32 n = 0; n < ch::count; ++n) {
        const u32 r = ch::at(n);
        mem_write32(r + ch::x, (100 + 25 * n) * 512 + 100);
        mem_write32(r + ch::y, (60 + 3 * n) * 512 + 100);
        mem_write32(r + ch::speed_x, static_cast<u32>((n & 1 ? -1 : 1) * static_cast<i32>(300 + 40 * n)));
        mem_write32(r + ch::speed_y, static_cast<u32>(-900 + 20 * static_cast<i32>(n)));
        mem_write32(r + ch::image, 4 * n);
        mem_write32(r + ch::variant, n % 4 == 3 ? ch::marker : ch::piece);
    }
    constexpr i32 kinds[] = {0, fr::heavy, fr::boring};
    for (u32 n = 0; n < fr::count; ++n) {
        const u32 r = fr::at(n);
        mem_write32(r + fr::x, (150 + 70 * n) * 512 + 200);
        mem_write32(r + fr::y, (80 + 5 * n) * 512 + 200);
        mem_write32(r + fr::speed_x, static_cast<u32>((n & 1 ? -1 : 1) * static_cast<i32>(500 + 30 * n)));
        mem_write32(r + fr::speed_y, static_cast<u32>(-600));
        mem_write32(r + fr::fragment_kind, static_cast<u32>(kinds[n % 3]));
        mem_write32(r + fr::fuse_count, 0);
        mem_write32(r + fr::spin_angle, 8 * n);
    }
    mem_write32(frame_globals_block::sprite_queue_count, 0);
}

// The five crates falling side by side and the walker in the air, before
// the tick.
void start_of_crates_and_walker() {
    for (u32 n = 0; n < cr8::count; ++n) {
        const u32 r = cr8::at(n);
        std::memset(guest_ptr(r), 0, cr8::size);
        mem_write32(r + cr8::x, (300 + 40 * n) * 512);
        mem_write32(r + cr8::y, (100 + 10 * n) * 512);
        mem_write32(r + cr8::speed_y, 900);
    }
    std::memset(guest_ptr(wr::first), 0, wr::size);
    mem_write32(wr::first + wr::x, 600 * 512);
    mem_write32(wr::first + wr::y, 150 * 512);
    mem_write32(wr::first + wr::direction, 1);
    mem_write32(wr::first + wr::airborne, wr::hopping);
    mem_write32(wr::first + wr::speed_x, 593);
    mem_write32(wr::first + wr::speed_y, static_cast<u32>(-1280));
    mem_write32(wr::first + wr::fuse, 300);
}

// One tick of the debris (the chunks and fragments), or of every kind but
// the steered projectiles (the debris, five crates and the walker), their
// drawing included.
void object_tick(benchmark::State& state, bool every_kind) {
    set_up_guest();
    mem_write32(ts::zoom, 0x10000);
    const std::vector<recompiled_fn> debris{chunk_tick, fragment_tick, draw_chunks, draw_fragments};
    const std::vector<recompiled_fn> every{chunk_tick,  fragment_tick,  crate_tick,  walker_tick,
                                           draw_chunks, draw_fragments, draw_crates, draw_walker};
    for (auto _ : state) {
        start_of_debris_tick();
        if (every_kind) start_of_crates_and_walker();
        for (recompiled_fn step : every_kind ? every : debris) {
            push32(0);
            step();
        }
        benchmark::DoNotOptimize(mem_read32(frame_globals_block::sprite_queue_count));
    }
    // What the last tick left: the sprites queued and the first chunk's row.
    state.counters["sprites"] = mem_read32(frame_globals_block::sprite_queue_count);
    state.counters["chunk_row"] = mem_read32(ch::at(0) + ch::y) / 512;
    if (every_kind) state.counters["crate_row"] = mem_read32(cr8::at(0) + cr8::y) / 512;
    state.counters["tick_share"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void debris_tick(benchmark::State& state) { object_tick(state, false); }
void every_kind_tick(benchmark::State& state) { object_tick(state, true); }

// The current creature (0) hanging 100 pixels below its rope's anchor at
// (480, 60), swinging, with the rope's hold still running (so neither the
// keys nor the anchor test let it go).
void start_of_swing() {
    namespace cr = creature_record;
    constexpr u32 c = 0;
    mem_write32(ts::current_creature, c);
    mem_write32(cr::at(c) + cr::x, 480 * 512);
    mem_write32(cr::at(c) + cr::y, 160 * 512);
    mem_write32(cr::at(c) + cr::health, 100);
    mem_write32(cr::at(c) + cr::tool_state, 56);
    mem_write32(lt::rope_state, 2);
    mem_write32(lt::line_far_x, 480 * 512);
    mem_write32(lt::line_far_y, 60 * 512);
    mem_write32(lt::line_end_x, 480 * 512);
    mem_write32(lt::line_end_y, 160 * 512);
    mem_write32(lt::line_length, 100 * 512);
    mem_write32(lt::swing_angle, 900 * 512);
    mem_write32(lt::swing_speed, 3000);
    mem_write32(lt::rope_hold, 20);
}

// Eight steered shots (kind 2) flying across the sky toward the target point.
void start_of_steered_shots() {
    namespace sp = steered_projectile_record;
    for (u32 k = 0; k < sp::count; ++k) {
        const u32 r = sp::at(k);
        mem_write32(r + sp::x, (100 + 60 * k) * 512);
        mem_write32(r + sp::y, 100 * 512);
        mem_write32(r + sp::speed_x, 600);
        mem_write32(r + sp::speed_y, static_cast<u32>(-200));
        mem_write32(r + sp::launch_code, 2);
    }
    mem_write32(ts::steer_ticks, 100);
}

void game_tick_with_every_kind_full(benchmark::State& state) {
    set_up_guest();
    // The round's words, with the gravity the set-up gave the sky.
    round_in_play::put_round_in_play({.gravity = read_i32(ts::gravity)});
    mem_write32(menu_driver_words::quiet_flag, 1);  // play_sound returns at once
    mem_write32(ts::controls_enabled, 1);
    for (u32 team = 0; team < 4; ++team) mem_write32(computer_player::team_control(team), computer_player::human);
    for (u32 a = 0; a < fine_sine_table::count; ++a)
        mem_write32(fine_sine_table::at(a),
                    static_cast<u32>(static_cast<i32>(std::lround(std::sin(a * 6.283185307 / 4096) * 65536))));
    for (u32 k = 0; k < 9; ++k) mem_write32(lt::swing_drag_table + 4 * k, 65536 - 512 * k);
    plant_steering();
    for (auto _ : state) {
        start_of_debris_tick();
        start_of_crates_and_walker();
        start_of_swing();
        start_of_steered_shots();
        mem_write32(ts::turn_countdown, 1000);
        mem_write32(round_timer::address, 10 * round_timer::ticks_per_minute);
        for (u32 g = 0; g < explosion_record::count; ++g) mem_write32(explosion_record::at(g), 0);
        for (u32 g = 0; g < particle_group_flags::count; ++g) mem_write32(particle_group_flags::at(g), 0);
        push32(0);
        game_tick();
        benchmark::DoNotOptimize(mem_read32(lt::swing_angle));
    }
    // What the last tick left: the round still in play with no menu opened,
    // its gravity, the rope still swinging, the chunk's row, the steered
    // shots still flying.
    state.counters["round_in_play"] = mem_read32(ts::round_in_play);
    state.counters["menu_open"] = mem_read32(game_options_block::menu_open_flag);
    state.counters["gravity"] = read_i32(ts::gravity);
    state.counters["rope_state"] = mem_read32(lt::rope_state);
    state.counters["chunk_row"] = mem_read32(ch::at(0) + ch::y) / 512;
    u32 steered = 0;
    for (u32 k = 0; k < steered_projectile_record::count; ++k)
        steered += mem_read32(steered_projectile_record::at(k)) != 0;
    state.counters["steered"] = steered;
    state.counters["tick_share"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(rope_line)->ArgName("zoom")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(debris_tick)->Unit(benchmark::kMicrosecond);
BENCHMARK(every_kind_tick)->Unit(benchmark::kMicrosecond);
BENCHMARK(game_tick_with_every_kind_full)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
