// The match flow's work on every game tick, in microseconds per tick:
// track_turn_stats followed by end_of_round as menu_tick runs them during a
// round (the round in play, the time-out test only), and the same with a
// change of the current creature on every tick, so that each tick books a
// whole turn of four teams (creatures counted, losses and kills, sixteen
// health comparisons). With a round of the no-limit option the timer does not
// end it.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace cs = creature_stats_record;
namespace ts = turn_state_block;

constexpr u32 stack_top = 0x671200;

void set_up_round() {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    mem_write32(game_options_block::team_count, 4);
    mem_write32(settings_image::round_time_option, round_timer::no_limit_minutes);
    mem_write32(round_timer::address, 35 * round_timer::ticks_per_minute + 250);
    for (u32 c = 0; c < cr::count; ++c) {
        mem_write32(cr::at(c) + cr::x, (20 + 50 * c) * 512);
        mem_write32(cr::at(c) + cr::health, 100);
        mem_write32(cs::at(c) + cs::last_health, 100);
        mem_write32(cs::at(c) + cs::state, cs::playing);
    }
    mem_write32(ts::round_in_play, 1);
    mem_write32(ts::current_creature, 0);
    mem_write32(turn_tracking_block::tracked_creature, static_cast<u32>(turn_tracking_block::first_check));
}

void tick() {
    push32(0);
    track_turn_stats();
    push32(0);
    end_of_round();
    mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
}

void tick_within_a_turn(benchmark::State& state) {
    set_up_round();
    for (auto _ : state) {
        tick();
        benchmark::DoNotOptimize(mem_read32(turn_tracking_block::tracked_creature));
    }
}
BENCHMARK(tick_within_a_turn)->Unit(benchmark::kMicrosecond);

void tick_booking_a_turn(benchmark::State& state) {
    set_up_round();
    u32 n = 0;
    for (auto _ : state) {
        // The next team's creature takes over; a creature's health changes.
        mem_write32(ts::current_creature, (++n * 5) % cr::count);
        mem_write32(cr::at(n % cr::count) + cr::health, 50 + n % 40);
        tick();
        benchmark::DoNotOptimize(mem_read32(cs::at(0) + cs::turns));
    }
}
BENCHMARK(tick_booking_a_turn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
