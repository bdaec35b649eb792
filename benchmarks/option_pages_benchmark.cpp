// One step of an option page: page 5's handler with a fresh click on the turn
// time item (the step with its wrap, the label's value rewritten and the item
// redrawn over the menu background, the hit tests of all 13 items), and the
// same on the tool amount page, in microseconds per call; and a whole menu
// tick with such a step on page 5 in place (the turn statistics, the
// replay option copies, the page dispatch with the pointer move and the
// handler through the game's jump table, the option code poll and the idle
// count).
#include <benchmark/benchmark.h>

#include <string>

#include "benchmarks/guest_memory_scope.h"
#include "benchmarks/menu_page_setup.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/option_labels.h"
#include "game/menu_pages_a/option_mode.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/main/game_options.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/page_handler_table.h"
#include "game/system/palette_fader_state.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;

constexpr u32 stack_top = krnx_initial_esp, labels = 0x520000;

// Into the guest memory of the benchmark's scope.
void set_up_menu() {
    cycle_budget = 1 << 30;
    regs.esp = stack_top;
    plant_menu_pictures();
    write_text(menu_texts::back, "BACK");
    write_text(menu_texts::editor_next, "NEXT");
    write_text(game_options_page_texts::title, "GAME OPTIONS");
    write_text(tool_amount_page_texts::title, "TOOLS");
    for (u32 i = 0; i < 11; ++i) {
        mem_write32(game_option_value_cases::table + 4 * i, game_option_value_cases::cases[i]);
        mem_write32(game_option_action_cases::table + 4 * i, game_option_action_cases::cases[i]);
        mem_write32(option_labels::page_5 + 4 * i, labels + 40 * i);
        write_text(labels + 40 * i, "GAME OPTION NUMBER " + std::to_string(10 + i) + "   ......");
    }
    for (u32 t = 0; t < tool_item_labels::count; ++t) {
        mem_write32(tool_item_labels::at(t), labels + 0x1000 + 16 * t);
        write_text(labels + 0x1000 + 16 * t, "TOOL NAME " + std::to_string(t % 10) + "???");
    }
    mem_write32(settings_image::turn_time_option, 40);
}

// A fresh press on the item: the pointer on it, the repeat tick as after a
// release, the left button down.
void press_on(u32 item) {
    mem_write32(ms::pointer_x, mem_read32(menu_item_entry::at(item) + menu_item_entry::left) + 3);
    mem_write32(ms::pointer_y, mem_read32(menu_item_entry::at(item) + menu_item_entry::top) + 3);
    mem_write32(ms::button_repeat_tick, 0);
    mem_write32(turn_state_block::game_tick_count, 1000);
    mem_write32(frame_globals_block::mouse_left_button, 1);
}

// A click on the item: the press, the handler run once.
void click(recompiled_fn handler, u32 item) {
    press_on(item);
    push32(0);
    handler();
}

void page_5_step(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_menu();
    push32(0);
    open_page_5();
    for (auto _ : state) {
        click(run_page_5, 3);
        benchmark::DoNotOptimize(mem_read32(settings_image::turn_time_option));
    }
}
BENCHMARK(page_5_step)->Unit(benchmark::kMicrosecond);

void page_6_step(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_menu();
    push32(0);
    open_page_6();
    for (auto _ : state) {
        click(run_page_6, 10);
        benchmark::DoNotOptimize(mem_read32(settings_image::tool_amounts + 4 * 9));
    }
}
BENCHMARK(page_6_step)->Unit(benchmark::kMicrosecond);

// The menu open on page 5 in place, the handlers' jump table as the game's
// code holds it, the first page's demonstration far off.
void menu_tick_with_a_page_5_step(benchmark::State& state) {
    guest_memory_scope memory;
    namespace pt = page_handler_table;
    set_up_menu();
    const u32 pages[pt::call_site_count] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 15,
                                            16, 20, 21, 22, 23, 30, 40, 41, 42, 43, 44, 45, 46};
    for (u32 p = 1; p <= pt::count; ++p) mem_write32(pt::at(p - 1), pt::exit);
    for (u32 k = 0; k < pt::call_site_count; ++k) mem_write32(pt::at(pages[k] - 1), pt::call_site(k));
    mem_write32(palette_fader_state::level, 255);
    mem_write32(palette_fader_state::target, 255);
    mem_write32(menu_driver_words::demo_idle_seconds, 60);
    mem_write32(game_options_block::menu_open_flag, 1);
    push32(0);
    open_page_5();
    mem_write32(ms::slide_in, 1);
    mem_write32(ms::slide_offset, 0);
    for (auto _ : state) {
        press_on(3);  // the turn time item
        push32(0);
        menu_tick();
        benchmark::DoNotOptimize(mem_read32(settings_image::turn_time_option));
    }
    if (mem_read32(ms::page_id) != 5) state.SkipWithError("the page left");
}
BENCHMARK(menu_tick_with_a_page_5_step)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
