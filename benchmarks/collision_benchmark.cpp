// The collision work of one game tick: the occupancy update of all 16
// creatures, each having moved one pixel (so every box is cleared and marked
// again), plus one line_blocked over 1000 pixels of free landscape with the
// creatures in the mask. A game tick lasts 20 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/startup_files.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;
namespace cr = creature_record;

constexpr u32 stack_top = krnx_initial_esp;
constexpr u32 to_x = 0x700000, to_y = 0x700004, hit_x = 0x700008, hit_y = 0x70000c;

void set_up() {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    for (u32 i = 0; i < landscape_map::size; ++i) mem_write8(landscape_map::first + i, i / 960 < 350 ? 0x80 : 0x20);
    // Creature cells about half opaque.
    for (u32 i = 0; i < 320 * 784; ++i)
        mem_write8(sprite_files::sprite_sheet + i, (i * 7 + i / 320) % 5 < 2 ? 0x80 : 0x31);
    for (u32 n = 0; n < 16; ++n) {
        const u32 c = cr::at(n);
        mem_write32(c + cr::x, 1);
        mem_write32(c + cr::facing, n % 2 ? 1 : static_cast<u32>(-1));
        mem_write32(c + cr::sprite_set,
                    (n % 2 ? sprite_files::sprite_sheet : sprite_files::sprite_sheet_mirror) + 16 * n);
    }
    mem_write16(occupancy_test_mask, 0xffff);
}

void occupancy_and_line_per_tick(benchmark::State& state) {
    set_up();
    u32 tick = 0;
    for (auto _ : state) {
        ++tick;
        for (u32 n = 0; n < 16; ++n) {
            const u32 c = cr::at(n);
            mem_write32(c + cr::box_x, (40 + 55 * n + tick % 8) * 512);
            mem_write32(c + cr::box_y, (150 + 9 * n) * 512);
            regs.eax = n;
            push32(0);
            update_creature_occupancy();
        }
        mem_write32(to_x, 980);
        mem_write32(to_y, 140);
        push32(hit_y);
        push32(hit_x);
        push32(100);  // from y
        regs.eax = 3;
        regs.edx = to_x;
        regs.ebx = to_y;
        regs.ecx = static_cast<u32>(-20);
        push32(0);
        line_blocked();
        benchmark::DoNotOptimize(regs.eax);
    }
    state.counters["tick_multiple"] = benchmark::Counter(20e-3 * static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(occupancy_and_line_per_tick)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
