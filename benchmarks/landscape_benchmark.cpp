// A round's landscape from its seed through generate_landscape: the outline,
// the ground passes, the scenery objects and the bridge, the bottom rows, the
// four teams and eight mines placed, spread from the left or at random spots.
// The scenery set's picture is planted in place of its files, and the
// computer player's stream and near_mine (not in this build) run as models.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "game/ai/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_tables.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "tests/game/landscape/landscape_fixtures.h"

namespace {

using namespace krnx;

constexpr u32 stack_top = 0x671200;
constexpr u32 seed = 2256916;

void scenery_stand_in() {
    static const std::string sheet = landscape_fixtures::scenery_sheet_bytes(13);
    for (u32 i = 0; i < sheet.size(); ++i) mem_write8(scenery_sheet::first + i, static_cast<u8>(sheet[i]));
    guest_return();
}
void ai_stand_in() {
    landscape_fixtures::ai_random_range_model();
    guest_return();
}
void near_mine_stand_in() {
    landscape_fixtures::near_mine_model();
    guest_return();
}

void generate_round(benchmark::State& state) {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    landscape_fixtures::plant_generator_tables();
    mem_write32(round_globals_block::special_landscape, 0xFFFFFFFFu);
    mem_write32(game_options_block::team_count, 4);
    mem_write32(settings_image::landscape_option, 8);  // mine_count_option
    mem_write32(settings_image::random_placement_option, static_cast<u32>(state.range(0)));
    mem_write32(landscape_fixtures::ai_addend, 0x1234);
    function_double scenery(load_scenery_set, scenery_stand_in);
    function_double ai(ai_random_range, ai_stand_in);
    function_double mines(near_mine, near_mine_stand_in);
    u32 failed = 0;
    for (auto _ : state) {
        regs.eax = seed;
        push32(0);
        generate_landscape();
        failed += mem_read32(round_globals_block::placement_failed);
    }
    state.counters["failed_rounds"] = failed;
}
BENCHMARK(generate_round)->ArgName("random_placement")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
